#pragma once

#include "Architecture/ConstraintSurface.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"
#include "Math/Vector3.h"

#include <vector>

namespace core
{
// Brings a placed box against the surfaces it nearly touches: the face of the
// box turned towards a surface lands on the surface's plane when it lies
// within the snap distance of it and the box's centre, seen along the
// normal, falls on the surface's outline. The nearest surface wins; further
// surfaces are taken only when they face another way, so a corner can land
// in the angle of two walls.
class BoxSurfaceSnapping
{
public:
    // The corrected position of the box (the local box placed by the
    // transform); used receives the surfaces the box landed on (cleared
    // first). Without a surface in reach the position is the transform's.
    static math::Vector3<float> snap(const math::AABB3& localBox, const math::Transform3& transform,
                                     const std::vector<arch::ConstraintSurface>& surfaces, float distance,
                                     std::vector<arch::ConstraintSurface>& used);
    // How far the box's face turned towards the plane lies in front of it
    // (negative when the box pokes through).
    static float clearance(const math::AABB3& localBox, const math::Transform3& transform, const math::Plane& plane);
};
} // namespace core
