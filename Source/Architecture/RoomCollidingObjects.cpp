/*
 * Sets up the query for the roofs that meet a room and hands out its result. The callbacks hold
 * this room's pointer and read its contour and box when called, whereas the architecture is looked
 * up once, during the setup.
 */
#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"

namespace arch
{
void Room::initCollidingObjectsQuery()
{
    Storey* owner = storey();
    mCollidingObjectsQuery.architecture = owner ? owner->architecture() : nullptr;
    mCollidingObjectsQuery.geometryCallback = [this]() -> const math::Ring2<float>& {
        // The callback returns a reference, so the empty ring has to outlive the call.
        static const math::Ring2<float> none;
        return mContour ? mContour->polygon() : none;
    };
    mCollidingObjectsQuery.bottomCallback = [this]() { return aabb().minimum.z; };
    mCollidingObjectsQuery.heightCallback = [this]() {
        const math::AABB3& box = aabb();
        return box.maximum.z - box.minimum.z;
    };
    mCollidingObjectsQuery.filterCallback = [](Object* object) {
        return object->constraintType() == ConstraintTypeRoof;
    };
}

const std::vector<Object*>& Room::getCollidingObjects() const
{
    return mCollidingObjectsQuery.getCollidingElements();
}
} // namespace arch
