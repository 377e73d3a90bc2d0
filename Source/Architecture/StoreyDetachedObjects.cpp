#include "Architecture/Storey.h"

#include "Architecture/ENodeAnchor.h"
#include "Architecture/FiniteNumbersRepair.h"
#include "Architecture/Node.h"
#include "Architecture/Object.h"
#include "Architecture/OpeningWallReach.h"

#include <cfloat>

#include <algorithm>

namespace arch
{
void Storey::addDetachedObject(Object* object, const ConstraintSurface& surface)
{
    if (!object)
        return;
    const bool known = std::any_of(mDetachedObjects.begin(), mDetachedObjects.end(),
                                   [object](const DetachedObject& record) { return record.object == object; });
    if (!known)
        mDetachedObjects.push_back({object, surface, surface.element ? surface.element->getId() : Id::INVALID});
}

void Storey::detachObjectsFrom(Element* element)
{
    if (!element)
        return;
    // A copy: each computation drops the object from the element's list.
    const std::vector<Object*> attached = element->objects();
    for (Object* object : attached)
    {
        const ConstraintSurface support = object->computeSupportSurface(element);
        addDetachedObject(object, support);
    }
}

void Storey::destroyDetachedObjects()
{
    if (!canRecord("destroyDetachedObjects"))
        return;
    while (!mDetachedObjects.empty())
    {
        Object* first = mDetachedObjects.front().object;
        destroyObject(first);
        // Its destruction drops its record; one still there (an object
        // destroyObject would not take) must not hold the loop.
        if (!mDetachedObjects.empty() && mDetachedObjects.front().object == first)
            mDetachedObjects.erase(mDetachedObjects.begin());
    }
}

void Storey::reattachDetachedObjects()
{
    // Taken out first: a re-attachment must not find its own list changing.
    const std::vector<DetachedObject> records = std::move(mDetachedObjects);
    mDetachedObjects.clear();
    for (const DetachedObject& record : records)
    {
        if (!contains(record.object))
            continue;
        // A surface whose element went since it was recorded holds nothing:
        // the object is attached again to what is there without it.
        const bool surfaceGone = record.surface.element && element(record.surfaceOwner) != record.surface.element;
        record.object->reattachToSurface(surfaceGone ? ConstraintSurface() : record.surface, std::vector<Element*>());
        destroyIfOffTheWalls(record.object);
    }
}

void Storey::rehangObjectsOff(Element* element)
{
    // A copy: each re-attachment takes the object off the element.
    const std::vector<Object*> attached = element->objects();
    for (Object* object : attached)
    {
        object->reattachIgnoring(element);
        destroyIfOffTheWalls(object);
    }
}

namespace
{
// A door or window that no wall holds: its first record names no segment,
// or its centre does not stand in that segment's wall (beside it, past its
// end, or out of its altitude band: OpeningWallReach::standsIn). A wall-hung
// object (a shelf, a radiator) hung on a segment by its first record is held
// while its footprint reaches the segment's faces; one hung on anything else
// is left to it.
bool standsOffItsWall(const Object& object)
{
    return !heldByItsWall(object);
}
} // namespace

bool Storey::hangInAWallItStandsIn(Object* object)
{
    if (object->constraintType() != ConstraintTypeWall)
        return false;
    const math::Transform3 at = object->transform();
    const math::AABB3& box = object->localBox();
    Node* best = nullptr;
    float nearest = FLT_MAX;
    for (Node* node : nodes())
    {
        if (!node->nodeList())
            continue;
        const OpeningWallReach reach = openingWallReachAt(node, box, at);
        if (reach.standsIn() && reach.across < nearest)
        {
            nearest = reach.across;
            best = node;
        }
    }
    if (!best)
        return false;
    for (const char* side : NODE_ANCHOR_SIDE_NAMES)
    {
        ObjectConstraint2 record(best, std::string(side) + "_center", math::Transform3());
        record.setWorldTransform(box, at);
        if (record.getSurface(box).id.empty() || !FiniteNumbersRepair::usableTransform(record.transform))
            continue;
        object->setConstraints2(std::vector<ObjectConstraint2>{record});
        if (heldByItsWall(*object))
            return true;
    }
    return false;
}

void Storey::destroyIfOffTheWalls(Object* object)
{
    // It goes as it goes with a wall that is destroyed, unless it stands in
    // another wall by its centre: it is hung there, where it stands.
    if (standsOffItsWall(*object) && !hangInAWallItStandsIn(object))
        destroyObject(object);
}

void Storey::rehangIfOffItsWall(Object* object)
{
    if (!contains(object) || !standsOffItsWall(*object))
        return;
    object->reattachIgnoring(std::vector<Element*>());
    destroyIfOffTheWalls(object);
}

void Storey::releaseCarriedObjects(Object& carrier)
{
    // By id: destroying one carried roof object may take another with it.
    std::vector<Id> carried;
    for (const Object* object : carrier.objects())
        carried.push_back(object->getId());
    const bool roof = carrier.constraintType() == ConstraintTypeRoof;
    for (Id id : carried)
    {
        Object* object = this->object(id);
        if (!object)
            continue;
        if (roof)
            destroyObject(object);
        else
            object->reattachIgnoring(&carrier);
    }
}

void Storey::releaseCarriedObjectsWithoutCommand(Object& carrier)
{
    const std::vector<Object*> carried = carrier.objects();
    for (Object* object : carried)
        object->reattachIgnoringWithoutCommand(&carrier);
    mDetachedObjects.erase(std::remove_if(mDetachedObjects.begin(), mDetachedObjects.end(),
                                          [&carrier](const DetachedObject& record) {
                                              return record.object == &carrier;
                                          }),
                           mDetachedObjects.end());
}
} // namespace arch
