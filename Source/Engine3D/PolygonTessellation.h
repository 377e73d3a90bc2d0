#pragma once

#include "Math/Vector3.h"

#include <vector>

namespace engine3D
{
// Triangulates closed planar outlines in 3D through GLU's tessellator
// (positive winding rule) and appends the triangles, three points each, to
// output. An outline is implicitly closed; self-crossing outlines get their
// crossing points. An outline GLU rejects is reported with a WARNING line and
// gives whatever GLU emitted. Not re-entrant: one tessellation at a time in
// the process.
void tessellatePolygon(const std::vector<math::Vector3<float>>& outline, std::vector<math::Vector3<float>>& output);
void tessellatePolygons(const std::vector<std::vector<math::Vector3<float>>>& outlines,
                        std::vector<math::Vector3<float>>& output);
} // namespace engine3D
