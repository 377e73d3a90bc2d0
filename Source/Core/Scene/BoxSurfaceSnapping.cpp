/*
 * Corrects the position of a placed box so that it rests on nearby constraint surfaces; it shifts
 * the box and never turns it. snap collects the surfaces in reach with the gap that clearance
 * measures, sorts them by the size of that gap and applies the corrections one after another. The
 * gaps are all taken at the starting transform and not measured again after a shift.
 */
#include "Core/Scene/BoxSurfaceSnapping.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace core
{
namespace
{
// Two normals closer than this face the same way.
constexpr float kSameDirection = 0.99f;

struct SnapCandidate
{
    // Points into the caller's list, which must stay unchanged while the candidates are in use.
    const arch::ConstraintSurface* surface;
    float clearance;
};
} // namespace

float BoxSurfaceSnapping::clearance(const math::AABB3& localBox, const math::Transform3& transform,
                                    const math::Plane& plane)
{
    float nearest = FLT_MAX;
    // Each bit of the index picks the maximum on one axis: index 5 (binary 101) is maximum x,
    // minimum y, maximum z.
    for (int index = 0; index < 8; ++index)
    {
        const math::Vector3<float> corner((index & 1) ? localBox.maximum.x : localBox.minimum.x,
                                          (index & 2) ? localBox.maximum.y : localBox.minimum.y,
                                          (index & 4) ? localBox.maximum.z : localBox.minimum.z);
        nearest = std::min(nearest, plane.normal.dot(transform.transformPoint(corner)) + plane.d);
    }
    return nearest;
}

math::Vector3<float> BoxSurfaceSnapping::snap(const math::AABB3& localBox, const math::Transform3& transform,
                                              const std::vector<arch::ConstraintSurface>& surfaces, float distance,
                                              std::vector<arch::ConstraintSurface>& used)
{
    used.clear();
    // Written as a negation so that a NaN distance is refused too.
    if (localBox.isEmpty() || !(distance > 0.0f))
        return transform.position;
    const math::Vector3<float> centre = transform.transformPoint(localBox.center());
    std::vector<SnapCandidate> candidates;
    for (const arch::ConstraintSurface& surface : surfaces)
    {
        const float gap = clearance(localBox, transform, surface.plane);
        if (std::fabs(gap) <= distance && surface.contains(centre))
            candidates.push_back({&surface, gap});
    }
    // The nearest first; on equal gaps the surface listed first.
    std::stable_sort(candidates.begin(), candidates.end(), [](const SnapCandidate& a, const SnapCandidate& b) {
        return std::fabs(a.clearance) < std::fabs(b.clearance);
    });
    math::Vector3<float> position = transform.position;
    for (const SnapCandidate& candidate : candidates)
    {
        const math::Vector3<float>& normal = candidate.surface->plane.normal;
        const bool sameWay = std::any_of(used.begin(), used.end(), [&normal](const arch::ConstraintSurface& taken) {
            return taken.plane.normal.dot(normal) > kSameDirection;
        });
        if (sameWay)
            continue;
        // A gap of 0.1 moves the box against the normal, one of -0.1 pushes it back out. For
        // perpendicular normals the second move leaves the first contact intact.
        position -= normal * candidate.clearance;
        used.push_back(*candidate.surface);
    }
    return position;
}
} // namespace core
