#pragma once

#include "Architecture/EConstraintType.h"
#include "Architecture/EObjectSide.h"
#include "Math/Quaternion.h"
#include "Math/Vector3.h"

#include <vector>

namespace math
{
struct AABB3;
}

namespace arch
{
// A catalogue object placed in the building. Its constraint type decides
// which of its axes faces the surface it attaches to and how it is turned
// onto that surface; the placement solver asks these rules.
class Object
{
public:
    // The local axis that must face a surface whose normal, as seen from the
    // object, is normal: -Z under a ceiling and +Y elsewhere for wall
    // objects, -Z for ceiling, hole, chimney and dormer objects, and for the
    // other types the axis closest to the normal in the object's frame.
    static EObjectSide getAttachmentAxis(const math::Vector3<float>& normal, const math::Quaternion& rotation,
                                         EConstraintType type);
    // The first of the codes whose unit vector makes the strictly smallest
    // angle with the direction; eObjectSideInvalid for an empty list or a
    // direction that makes no angle (NaN).
    static EObjectSide closestAxisDirection(const math::Vector3<float>& direction,
                                            const std::vector<EObjectSide>& codes);
    // The rotation that turns the axis against the surface. A hole or dormer
    // under a ceiling keeps only the yaw of rotation; an axis of -Z keeps
    // rotation as it is; otherwise the object is first turned about +Z so
    // that its +Y points along the normal's horizontal part, then tilted so
    // that the axis lies along the normal. The box is not read.
    static math::Quaternion computeAttachmentRotation(const math::Vector3<float>& normal,
                                                      const math::Quaternion& rotation, const math::AABB3& localBox,
                                                      EObjectSide axis, EConstraintType type);
};
} // namespace arch
