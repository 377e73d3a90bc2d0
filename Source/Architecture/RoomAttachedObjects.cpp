/*
 * Reads the object list of a room's contour and appends to the caller's vector, either everything
 * on it or just the objects whose constraint names the contour itself.
 */
#include "Architecture/Room.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"

namespace arch
{
void Room::getConstrainedObjects(std::vector<Object*>& out) const
{
    if (mContour)
        out.insert(out.end(), mContour->objects().begin(), mContour->objects().end());
}

void Room::getRoomAttachedObjects(std::vector<Object*>& out) const
{
    if (!mContour)
        return;
    out.reserve(out.size() + mContour->objects().size());
    for (Object* object : mContour->objects())
    {
        const ObjectConstraint& record = object->constraint();
        // An object whose record has a prevNode is left out, even if its nodeList is this contour.
        if (record.nodeList == mContour && !record.prevNode)
            out.push_back(object);
    }
}
} // namespace arch
