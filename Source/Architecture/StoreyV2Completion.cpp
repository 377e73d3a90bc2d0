#include "Architecture/Storey.h"

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/MergeService.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/RepairGroup.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace arch
{
namespace
{
// Two nodes of a list closer than this on both axes (bounds included) are
// one node twice.
constexpr float DUPLICATE_TOLERANCE = 0.01f;
// Grid cells twice the tolerance wide: a match lies in the same cell or a
// neighbouring one, with room to spare for rounding.
constexpr float CELL_SIZE = 2.0f * DUPLICATE_TOLERANCE;
// Beyond this a coordinate has no cell; such nodes are compared with all.
constexpr float GRIDDED_LIMIT = 1.0e6f;
// How far the wall objects look for the wall they hang on.
constexpr float WALL_OBJECT_REACH = 0.6f;

bool isDuplicate(const math::Vector2<float>& first, const math::Vector2<float>& second)
{
    return second.x >= first.x - DUPLICATE_TOLERANCE && second.x <= first.x + DUPLICATE_TOLERANCE &&
           second.y >= first.y - DUPLICATE_TOLERANCE && second.y <= first.y + DUPLICATE_TOLERANCE;
}

int idValue(const Element* element)
{
    return static_cast<int>(element->getId().value());
}

// One node list's walk, searched for the first pair of nodes (i, j), i < j,
// in that order, that stand at the same place. A grid of the positions keeps
// each search near linear. Removing a node creates no pair, so the search
// for the next one resumes at the last i instead of starting over.
class DuplicateScan
{
public:
    explicit DuplicateScan(NodeList* list) : mList(list)
    {
        list->nodes(mNodes);
        mAlive.assign(mNodes.size(), true);
        for (size_t i = 0; i < mNodes.size(); ++i)
        {
            uint64_t key = 0;
            if (cellKey(mNodes[i]->position(), 0, 0, key))
                mCells[key].push_back(i);
            else
                mUngridded.push_back(i);
        }
    }

    NodeList* list() const { return mList; }
    bool finished() const { return mFinished; }

    // The next pair, with the second node marked gone; false, for good, when
    // none is left.
    bool next(Node*& first, Node*& second)
    {
        for (; mNext < mNodes.size(); ++mNext)
        {
            if (!mAlive[mNext])
                continue;
            const size_t match = firstMatchAfter(mNext);
            if (match == NONE)
                continue;
            mAlive[match] = false;
            first = mNodes[mNext];
            second = mNodes[match];
            return true;
        }
        mFinished = true;
        return false;
    }

private:
    static constexpr size_t NONE = static_cast<size_t>(-1);

    static bool cellKey(const math::Vector2<float>& p, int dx, int dy, uint64_t& key)
    {
        if (!(std::fabs(p.x) <= GRIDDED_LIMIT && std::fabs(p.y) <= GRIDDED_LIMIT))
            return false;
        const int64_t cx = static_cast<int64_t>(std::floor(p.x / CELL_SIZE)) + dx;
        const int64_t cy = static_cast<int64_t>(std::floor(p.y / CELL_SIZE)) + dy;
        key = (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint32_t>(cy);
        return true;
    }

    size_t firstMatchAfter(size_t i) const
    {
        const math::Vector2<float>& p = mNodes[i]->position();
        size_t best = NONE;
        auto consider = [&](size_t j) {
            if (j > i && j < best && mAlive[j] && isDuplicate(p, mNodes[j]->position()))
                best = j;
        };
        uint64_t key = 0;
        if (cellKey(p, 0, 0, key))
        {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                {
                    cellKey(p, dx, dy, key);
                    const auto cell = mCells.find(key);
                    if (cell != mCells.end())
                        for (size_t j : cell->second)
                            consider(j);
                }
        }
        else
        {
            // Far out or not a number: only a plain comparison with every
            // node tells.
            for (size_t j = i + 1; j < mNodes.size(); ++j)
                consider(j);
        }
        for (size_t j : mUngridded)
            consider(j);
        return best;
    }

    NodeList* mList;
    std::vector<Node*> mNodes;
    std::vector<bool> mAlive;
    std::unordered_map<uint64_t, std::vector<size_t>> mCells;
    std::vector<size_t> mUngridded;
    size_t mNext = 0;
    bool mFinished = false;
};

// A node of a list with no control point (a damaged file) is given one of
// its own, so that every step of the completion finds one on each node.
void giveNodesControlPoints(Storey& storey, Architecture& architecture)
{
    std::string ids;
    for (Node* node : std::vector<Node*>(storey.nodes()))
    {
        if (node->controlPoint() || !node->nodeList())
            continue;
        ControlPointSnapshot snapshot;
        snapshot.id = architecture.newId();
        if (snapshot.id == Id::INVALID)
            continue;
        storey.createControlPointWithoutCommand(snapshot)->registerNode(node);
        ids += (ids.empty() ? "" : ", ") + std::to_string(idValue(node));
    }
    if (!ids.empty())
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Error import v2 : nodes ( %s ) without a control point, each given one", ids.c_str());
}

template <typename Kind>
std::vector<Id> idsOf(const std::vector<Kind*>& elements)
{
    std::vector<Id> ids;
    ids.reserve(elements.size());
    for (const Kind* element : elements)
        ids.push_back(element->getId());
    return ids;
}

// Runs the installed merge solver in a repair group; without one, the first
// merge asked for logs an ERROR and none runs.
class MergeRunner
{
public:
    explicit MergeRunner(Architecture& architecture) : mArchitecture(architecture) {}

    void run(const char* label, const std::vector<Id>& controlPoints, const std::vector<Id>& nodeLists)
    {
        MergeService* service = mArchitecture.mergeService();
        if (!service)
        {
            if (!mReported)
                utilities::log(eLogLevelError, __FILE__, __LINE__,
                               "No merge service installed: the imported project's walls and rooms are not merged");
            mReported = true;
            return;
        }
        runRepairGroup(mArchitecture, label,
                       [&]() { service->mergeSolve(false, controlPoints, nodeLists, false); });
    }

private:
    Architecture& mArchitecture;
    bool mReported = false;
};
} // namespace

void Storey::loadV2Project()
{
    giveNodesControlPoints(*this, *mArchitecture);
    removeV2DuplicateNodes();
    removeV2NodelessControlPoints();
    // The records were checked before the removals; check them again now
    // that segments have changed, before anything reads them.
    dropUnfittingLegacyRecords();

    MergeRunner merge(*mArchitecture);

    // Free walls, by the id of their first structure node: every merge may
    // destroy and create elements, so nothing is kept by pointer across one.
    std::vector<Id> freeWallNodes;
    for (const Wall* wall : std::vector<Wall*>(walls()))
    {
        if (!wall->isFree())
            continue;
        std::vector<Node*> structureNodes;
        wall->getStructureNodes(structureNodes);
        if (!structureNodes.empty())
            freeWallNodes.push_back(structureNodes.front()->getId());
    }
    for (Id id : freeWallNodes)
    {
        // Pointers only compared, never followed: a merge may delete them.
        std::vector<const Wall*> solved;
        while (Node* start = node(id))
        {
            const std::vector<Wall*> candidates = start->wallsToNextNode(true);
            const auto unsolved = std::find_if(candidates.begin(), candidates.end(), [&solved](const Wall* wall) {
                return std::find(solved.begin(), solved.end(), wall) == solved.end();
            });
            if (unsolved == candidates.end())
                break;
            Wall* wall = *unsolved;
            std::vector<ControlPoint*> points;
            wall->getControlPoints(points);
            std::vector<NodeList*> lists;
            wall->getNodeLists(lists);
            merge.run("Storey::loadV2Project mergeSolve freewalls", idsOf(points), idsOf(lists));
            solved.push_back(wall);
        }
    }

    std::vector<Id> roomIds;
    for (const Room* each : rooms())
        roomIds.push_back(each->getId());
    for (Id id : roomIds)
    {
        const Room* found = room(id);
        if (!found)
            continue;
        std::vector<ControlPoint*> points;
        found->getControlPoints(points);
        std::vector<Id> contour;
        if (found->contour())
            contour.push_back(found->contour()->getId());
        merge.run("Storey::loadV2Project mergeSolve rooms", idsOf(points), contour);
    }

    // By index, reading the list again each time: a change may add or
    // remove objects.
    for (size_t k = 0; k < objects().size(); ++k)
    {
        Object* object = objects()[k];
        if (object->constraintType() != ConstraintTypeWall)
            continue;
        runRepairGroup(*mArchitecture, "Storey::loadV2Project detectAndAssignConstraints", [object]() {
            const math::Transform3 current = object->transform();
            math::Transform3 placed;
            std::vector<ConstraintSurface> contacts;
            std::vector<ObjectConstraint2> records;
            object->computeConstraints2ForTransform(placed, current, current, ConstraintSurface(), {},
                                                    WALL_OBJECT_REACH, false, false, true, false, current.position,
                                                    false, true, false, contacts, records);
            // The older format hung wall objects square on the wall's face.
            if (!records.empty())
            {
                records.front().transform.rotation = math::Quaternion::IDENTITY;
                records.front().transform.position.y = 0.0f;
            }
            object->setConstraints2(records);
        });
    }
}

void Storey::removeV2DuplicateNodes()
{
    std::vector<DuplicateScan> scans;
    for (NodeList* list : nodeLists())
        scans.emplace_back(list);
    // One node per list and pass, the lists in order, as long as a pass
    // removes one.
    for (bool removed = true; removed;)
    {
        removed = false;
        for (DuplicateScan& scan : scans)
        {
            Node* first = nullptr;
            Node* second = nullptr;
            if (scan.finished() || !scan.next(first, second))
                continue;
            utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                           "Error import v2 : different nodes ( %d and %d ) from same nodelist ( %d ) at same "
                           "position ( %s )",
                           idValue(first), idValue(second), idValue(scan.list()),
                           first->position().toGeoGebraString().c_str());
            forgetInObjectRecords(second);
            destroyNodeWithoutCommand(second);
            removed = true;
        }
    }
}

void Storey::removeV2NodelessControlPoints()
{
    // Destroying a control point or a room leaves every other control point
    // its nodes: one walk in id order finds what repeated searches from the
    // start would.
    std::vector<Id> ids;
    for (const auto& entry : controlPoints())
        ids.push_back(entry.first);
    for (Id id : ids)
    {
        ControlPoint* point = controlPoint(id);
        if (!point || point->nodeCount() != 0)
            continue;
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Error import v2 : control point ( %d ) without a node",
                       idValue(point));
        // By id, each once: two walls may border the same room.
        std::vector<Wall*> walls;
        point->collectWalls(walls);
        std::vector<Id> roomIds;
        for (const Wall* wall : walls)
            for (const Room* each : std::vector<Room*>(wall->getRooms()))
                if (std::find(roomIds.begin(), roomIds.end(), each->getId()) == roomIds.end())
                    roomIds.push_back(each->getId());
        for (Id roomId : roomIds)
            if (Room* doomed = room(roomId))
            {
                forgetInObjectRecords(doomed);
                destroyRoomWithoutCommand(doomed);
            }
        forgetInObjectRecords(point);
        destroyControlPointWithoutCommand(point);
    }
}

int Storey::forgetInObjectRecords(const Element* element)
{
    int changed = 0;
    for (Object* object : objects())
    {
        ObjectConstraint legacy = object->constraint();
        bool legacyChanged = false;
        if (legacy.nodeList == element || legacy.prevNode == element)
        {
            legacy.nodeList = nullptr;
            legacy.prevNode = nullptr;
            legacyChanged = true;
        }
        if (legacy.secondaryNodeList == element || legacy.secondaryPrevNode == element)
        {
            legacy.secondaryNodeList = nullptr;
            legacy.secondaryPrevNode = nullptr;
            legacyChanged = true;
        }
        if (legacy.object == element)
        {
            legacy.object = nullptr;
            legacyChanged = true;
        }
        if (legacy.secondaryObject == element)
        {
            legacy.secondaryObject = nullptr;
            legacyChanged = true;
        }
        if (legacyChanged)
            object->setConstraintWithoutCommand(legacy);
        bool recordsChanged = false;

        std::vector<ObjectConstraint2> records = object->constraints2();
        const auto kept = std::remove_if(records.begin(), records.end(),
                                         [element](const ObjectConstraint2& record) { return record.element == element; });
        if (kept != records.end())
        {
            records.erase(kept, records.end());
            object->setConstraints2WithoutCommand(records);
            recordsChanged = true;
        }
        changed += legacyChanged || recordsChanged ? 1 : 0;
    }
    return changed;
}
} // namespace arch
