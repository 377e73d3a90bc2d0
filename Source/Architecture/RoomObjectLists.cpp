/*
 * Collects a room's objects in three ways: those its contour lists, the part of them attached
 * without a previous node, and the storey's objects whose position lies in the contour polygon.
 * Results are appended, so what the caller's vector already held stays, and a room without a
 * contour adds nothing.
 */
#include "Architecture/Room.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/Storey.h"
#include "Math/Ring2.h"
#include "Utilities/VectorGrowth.h"

namespace arch
{
void Room::getConstrainedObjects(std::vector<Object*>& out) const
{
    if (!mContour)
        return;
    const std::vector<Object*>& constrained = mContour->objects();
    utilities::reserveForAppend(out, constrained.size());
    out.insert(out.end(), constrained.begin(), constrained.end());
}

void Room::getRoomAttachedObjects(std::vector<Object*>& out) const
{
    if (!mContour)
        return;
    const std::vector<Object*>& constrained = mContour->objects();
    utilities::reserveForAppend(out, constrained.size());
    for (Object* object : constrained)
    {
        const ObjectConstraint& record = object->constraint();
        // A record with a previous node is tied to a place along the list, so it is left out here.
        if (record.nodeList == mContour && !record.prevNode)
            out.push_back(object);
    }
}

void Room::getObjectsInside(std::vector<Object*>& out) const
{
    if (!mContour || !storey())
        return;
    const math::Ring2<float>& ring = mContour->polygon();
    if (ring.size() < 2)
        return;
    for (Object* object : storey()->objects())
    {
        // The test uses the position point alone, not the object's box.
        const math::Vector3<float>& position = object->transform().position;
        if (ring.containsPoint(math::Vector2<float>(position.x, position.y)))
            out.push_back(object);
    }
}
} // namespace arch
