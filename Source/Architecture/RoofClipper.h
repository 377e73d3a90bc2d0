#pragma once

#include "Math/AABB3.h"
#include "Math/Vector3.h"

#include <vector>

namespace arch
{
class Object;

// Removes from a room's top face what lies inside the roof cut volumes of
// the roofs over it; the scene layer installs one on the architecture.
class RoofClipper
{
public:
    virtual ~RoofClipper() = default;

    // triangles holds three points per triangle; on return it holds the
    // triangles of what is left, three points each. roofs are the roof
    // objects over the room whose box is roomBox.
    virtual void clipTriangles(const std::vector<Object*>& roofs, const math::AABB3& roomBox,
                               std::vector<math::Vector3<float>>& triangles) const = 0;
};
} // namespace arch
