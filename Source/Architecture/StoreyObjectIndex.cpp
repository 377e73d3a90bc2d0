#include "Architecture/Storey.h"

#include "Architecture/BoxIndex.h"
#include "Architecture/Object.h"
#include "Architecture/StoreyIndexBoxes.h"
#include "Architecture/StoreyObjectCell.h"
#include "Math/AABB2.h"
#include "Math/Ring2.h"
#include "Utilities/PropertyEvaluationStack.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace arch
{
void Storey::onObjectAABBChanged(Object* object)
{
    if (storeyindex::isValidBox(object->lastAABB()))
    {
        mObjectIndex->remove(storeyindex::planBox(object->lastAABB()), object);
        touchObjectCells(mObjectCells, storeyindex::planBox(object->lastAABB()));
        if (object->constraintType() == ConstraintTypeRoof)
            touchObjectCells(mRoofObjectCells, storeyindex::planBox(object->lastAABB()));
    }
    if (storeyindex::isValidBox(object->cachedAABB()))
    {
        mObjectIndex->insert(storeyindex::planBox(object->cachedAABB()), object);
        touchObjectCells(mObjectCells, storeyindex::planBox(object->cachedAABB()));
        if (object->constraintType() == ConstraintTypeRoof)
            touchObjectCells(mRoofObjectCells, storeyindex::planBox(object->cachedAABB()));
    }
}

void Storey::onObjectAABBDirty(Object* object)
{
    if (object->isDestroyed())
        return;
    storeyindex::bumpRevision(mObjectRevision);
    // The cells it may leave are told now; those it enters when its new box
    // is evaluated, before any of their readers is read.
    if (storeyindex::isValidBox(object->lastAABB()))
        markObjectCellsDirty(storeyindex::planBox(object->lastAABB()));
    queueObject(object);
    if (object->constraintType() == ConstraintTypeRoof)
    {
        storeyindex::bumpRevision(mRoofObjectRevision);
        mPendingRoofObjects.insert(object);
    }
}

namespace
{
// The side of an object cell: a few rooms.
constexpr float OBJECT_CELL_SIZE = 8.0f;
// Beyond this many cells a query reads the whole index's revision.
constexpr int64_t MAX_OBJECT_CELLS = 64;

struct CellRange
{
    int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool valid = false;
    int64_t count() const { return valid ? (x1 - x0 + 1) * (y1 - y0 + 1) : 0; }
};

CellRange cellRange(const math::AABB2& box)
{
    CellRange range;
    const float limit = 1.0e6f;
    for (float value : {box.minimum.x, box.minimum.y, box.maximum.x, box.maximum.y})
        if (!(std::abs(value) < limit))
            return range;
    if (!(box.minimum.x <= box.maximum.x) || !(box.minimum.y <= box.maximum.y))
        return range;
    range.x0 = int64_t(std::floor(box.minimum.x / OBJECT_CELL_SIZE));
    range.y0 = int64_t(std::floor(box.minimum.y / OBJECT_CELL_SIZE));
    range.x1 = int64_t(std::floor(box.maximum.x / OBJECT_CELL_SIZE));
    range.y1 = int64_t(std::floor(box.maximum.y / OBJECT_CELL_SIZE));
    range.valid = true;
    return range;
}

// The cell's two indices (within 32 bits: the range keeps to a million
// metres) in one key.
uint64_t cellKey(int64_t x, int64_t y)
{
    return (uint64_t(uint32_t(int32_t(x))) << 32) | uint64_t(uint32_t(int32_t(y)));
}
} // namespace

void Storey::recordObjectCells(const math::AABB2& box, bool roofs)
{
    const CellRange range = cellRange(box);
    if (!range.valid || range.count() > MAX_OBJECT_CELLS)
    {
        flushObjects(roofs);
        return;
    }
    ObjectCells& cells = roofs ? mRoofObjectCells : mObjectCells;
    for (int64_t x = range.x0; x <= range.x1; ++x)
        for (int64_t y = range.y0; y <= range.y1; ++y)
        {
            std::unique_ptr<ObjectCell>& cell = cells[cellKey(x, y)];
            if (!cell)
                cell = std::make_unique<ObjectCell>(this, roofs);
            cell->value.get();
        }
    // An object whose transform was being evaluated stays queued with no
    // change of the revision: the query looks at it again, as it always did.
    if (roofs && !mPendingRoofObjects.empty())
        flushObjects(true);
    else if (!roofs)
        evaluateQueuedObjects();
}

template <typename Visit>
void Storey::forEachObjectCell(ObjectCells& cells, const math::AABB2& box, Visit visit)
{
    const CellRange range = cellRange(box);
    if (!range.valid || range.count() > MAX_OBJECT_CELLS * MAX_OBJECT_CELLS)
    {
        // Too wide to walk: every cell.
        for (auto& entry : cells)
            visit(*entry.second);
        return;
    }
    if (range.count() > int64_t(cells.size()))
    {
        for (auto& entry : cells)
        {
            const int64_t x = int32_t(uint32_t(entry.first >> 32));
            const int64_t y = int32_t(uint32_t(entry.first & 0xffffffffu));
            if (x >= range.x0 && x <= range.x1 && y >= range.y0 && y <= range.y1)
                visit(*entry.second);
        }
        return;
    }
    for (int64_t x = range.x0; x <= range.x1; ++x)
        for (int64_t y = range.y0; y <= range.y1; ++y)
        {
            const auto found = cells.find(cellKey(x, y));
            if (found != cells.end())
                visit(*found->second);
        }
}

void Storey::touchObjectCells(ObjectCells& cells, const math::AABB2& box)
{
    forEachObjectCell(cells, box, [](ObjectCell& cell) {
        ++cell.changes;
        cell.value.setDirty();
    });
}

void Storey::markObjectCellsDirty(const math::AABB2& box)
{
    forEachObjectCell(mObjectCells, box, [](ObjectCell& cell) { cell.value.setDirty(); });
}

void Storey::queueObject(Object* object)
{
    mPendingObjects.insert(object);
    mQueuedObjectsWork.schedule();
}

void Storey::flushObjects(bool roofs)
{
    (roofs ? mRoofObjectRevision : mObjectRevision).get();
    evaluateQueue(roofs);
}

void Storey::evaluateQueuedObjects()
{
    if (mPendingObjects.empty())
        return;
    // The boxes are the index's business, not the reader's: a reader that
    // recorded them would turn dirty with objects far from what it asked.
    utilities::ScopedDependencySuspension suspension;
    evaluateQueue(false);
}

void Storey::evaluateQueue(bool roofs)
{
    std::set<Object*>& queue = roofs ? mPendingRoofObjects : mPendingObjects;
    std::set<Object*> pending;
    pending.swap(queue);
    for (Object* object : pending)
    {
        // Evaluating its box now would re-enter the transform's evaluation;
        // the object is indexed by a later query, or before a later read of
        // a cell's reader, instead of being dropped.
        if (object->isTransformBeingEvaluated())
            roofs ? void(queue.insert(object)) : queueObject(object);
        else
            object->aabb();
    }
}

void Storey::queryObjects(const math::AABB2& box, float bottom, float height, std::vector<Object*>& out)
{
    recordObjectCells(box);
    std::vector<Object*> candidates;
    mObjectIndex->query(box, candidates);
    for (Object* object : candidates)
    {
        const math::AABB3& world = object->aabb();
        if (world.maximum.z >= bottom && world.minimum.z <= bottom + height)
            out.push_back(object);
    }
}

void Storey::queryRoofObjects(const math::AABB2& box, float bottom, float height, std::vector<Object*>& out)
{
    recordObjectCells(box, true);
    std::vector<Object*> candidates;
    mObjectIndex->query(box, candidates);
    for (Object* object : candidates)
    {
        if (object->constraintType() != ConstraintTypeRoof)
            continue;
        const math::AABB3& world = object->aabb();
        if (world.maximum.z >= bottom && world.minimum.z <= bottom + height)
            out.push_back(object);
    }
}

void Storey::queryObjectsInRing(const math::Ring2<float>& ring, float bottom, float height,
                                const std::function<bool(Object*)>& filter, std::vector<Object*>& out)
{
    recordObjectCells(math::AABB2::fromPoints(ring));
    // A key box that meets the ring meets the ring's box too.
    std::vector<Object*> candidates;
    mObjectIndex->queryInRing(ring, candidates);
    for (Object* object : candidates)
    {
        const math::AABB3& world = object->aabb();
        if (world.maximum.z >= bottom && world.minimum.z <= bottom + height && (!filter || filter(object)))
            out.push_back(object);
    }
}

size_t Storey::indexedObjectCount() const
{
    return mObjectIndex->size();
}
} // namespace arch
