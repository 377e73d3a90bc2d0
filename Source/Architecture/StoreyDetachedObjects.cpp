#include "Architecture/Storey.h"

#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Object.h"
#include "Math/GeometryQueries.h"

#include <algorithm>
#include <cfloat>

namespace arch
{
namespace
{
// How far past a wall's side a door or window may reach and still stand in
// that wall.
constexpr float OFF_THE_WALL_TOLERANCE = 0.002f;
} // namespace

void Storey::addDetachedObject(Object* object, const ConstraintSurface& surface)
{
    if (!object)
        return;
    const bool known = std::any_of(mDetachedObjects.begin(), mDetachedObjects.end(),
                                   [object](const DetachedObject& record) { return record.object == object; });
    if (!known)
        mDetachedObjects.push_back({object, surface});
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
        record.object->reattachToSurface(record.surface, std::vector<Element*>());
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

void Storey::destroyIfOffTheWalls(Object* object)
{
    // A door or window that no wall holds any more goes, as it goes with a
    // wall that is destroyed.
    // So does one that lands past the end of the wall it stands in, further
    // than a side of that wall is thick (where another wall meets it, or on
    // a wall cut shorter than it).
    const ObjectConstraint2* primary = object->getPrimaryConstraint2();
    if (object->constraintType() != ConstraintTypeWall)
        return;
    const Node* start = primary && primary->element ? primary->element->asNode() : nullptr;
    const Node* end = start ? start->nextNode() : nullptr;
    if (!start || !end || end == start)
    {
        destroyObject(object);
        return;
    }
    const math::Vector2<float> a = start->position();
    const math::Vector2<float> b = end->position();
    const math::Ring2<float> footprint = object->planFootprint();
    float distance = FLT_MAX;
    for (size_t i = 0; i < footprint.size(); ++i)
        distance =
            std::min(distance, math::segmentDistance2(a, b, footprint[i], footprint[(i + 1) % footprint.size()]));
    const NodeAnchor& anchor = *start->anchor(eNodeAnchorNext);
    const float side = std::max(anchor.side(eNodeAnchorSideLeft)->thickness(),
                                anchor.side(eNodeAnchorSideRight)->thickness());
    if (distance > side + OFF_THE_WALL_TOLERANCE)
        destroyObject(object);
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
