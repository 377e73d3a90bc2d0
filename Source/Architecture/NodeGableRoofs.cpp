#include "Architecture/EConstraintType.h"
#include "Architecture/Node.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Math/PolygonBooleans.h"

namespace arch
{
float Node::raiseToRoofsOverSegment(float altitude) const
{
    Storey* owner = storey();
    if (!owner)
        return altitude;
    const math::Ring2<float>& outline = virtualGeometryToNextNode();
    // The roofs' own list: the node depends on the roofs only, not on every
    // object made, moved or destroyed on the storey.
    for (Object* object : owner->roofObjects())
    {
        if (object->constraintType() != ConstraintTypeRoof)
            continue;
        const math::AABB3& box = object->aabb();
        if (!(box.minimum.z < altitude + 0.001f && box.maximum.z > altitude - 0.001f))
            continue;
        if (math::intersects(object->planFootprint(), outline))
            altitude = object->getWorldBottom() + object->getWorldHeight();
    }
    return altitude;
}
} // namespace arch
