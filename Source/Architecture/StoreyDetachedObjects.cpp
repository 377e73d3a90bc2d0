#include "Architecture/Storey.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/OpeningWallReach.h"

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
    keepOpeningsOffFreedEnds();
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
    keepOpeningsOffFreedEnds();
}

void Storey::noteEndsAround(const Node* node)
{
    const Node* const around[] = {node, node->prevNode(), node->nextNode()};
    for (const Node* end : around)
        if (const ControlPoint* point = end ? end->controlPoint() : nullptr)
            if (std::find(mNotedEnds.begin(), mNotedEnds.end(), point->getId()) == mNotedEnds.end())
                mNotedEnds.push_back(point->getId());
}

void Storey::forgetEndsNotedSince(size_t count)
{
    if (count < mNotedEnds.size())
        mNotedEnds.resize(count);
}

void Storey::keepOpeningsOffFreedEnds()
{
    keepOpeningsOffEndsNotedSince(0);
}

void Storey::keepOpeningsOffEndsNotedSince(size_t count)
{
    if (count >= mNotedEnds.size())
        return;
    const std::vector<Id> noted(mNotedEnds.begin() + static_cast<std::ptrdiff_t>(count), mNotedEnds.end());
    mNotedEnds.resize(count);
    for (Id id : noted)
    {
        const ControlPoint* point = controlPoint(id);
        if (!point || point->nodes().size() != 1)
            continue;
        Node* node = point->nodes().front();
        const NodeList* list = node->nodeList();
        if (!list || list->closed() || list->nodeCount() < 2)
            continue;
        const bool startsTheList = node == list->firstNode();
        Node* start = startsTheList ? node : node->prevNode();
        if (!start)
            continue;
        // A copy: each change below edits the segment's objects.
        for (Object* object : std::vector<Object*>(start->objects()))
        {
            const ObjectConstraint2* primary = object->getPrimaryConstraint2();
            if (!contains(object) || object->constraintType() != ConstraintTypeWall || !primary ||
                primary->element != start || !heldByItsWall(*object))
                continue;
            const OpeningWallReach reach = openingWallReach(*object);
            const float past = startsTheList ? -reach.low : reach.high - reach.length;
            if (!(past > OPENING_OVERHANG_TOLERANCE))
                continue;
            if (reach.high - reach.low > reach.length + OPENING_OVERHANG_TOLERANCE)
                destroyObject(object);
            else
                slideAlongItsWall(*object, startsTheList ? -reach.low : reach.length - reach.high);
        }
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
    Node* best = wallStoodIn(nodes(), box, at);
    if (!best)
        return false;
    for (const ObjectConstraint2& record : centreRecords(best, box, at))
    {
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
