#pragma once

#include "Engine3D/DynamicStorage.h"
#include "Math/Plane.h"
#include "Math/PlaneClipping.h"
#include "Math/Segment2.h"
#include "Math/Vector3.h"

#include <vector>

// Cap faces that close solids cut by clip and keep volumes: the cut
// segments of each plane are chained into outlines, oriented to face out of
// the remaining solid and triangulated.
namespace engine3D
{
// Gathers the cut record's segments by distinct plane (keep volumes first).
// Planes with equal normal, offset and kind share an entry; a plane used by
// a clip and a keep volume gives two.
void collectVolumePlanes(const std::vector<math::ConvexVolume>& clipVolumes,
                         const std::vector<math::ConvexVolume>& keepVolumes, const DynamicStorage::CutRecord& cuts,
                         std::vector<math::Plane>& planes, std::vector<bool>& keepBits,
                         std::vector<std::vector<math::Segment3<float>>>& segments);

// Caps whose open pieces are joined where both ends lie on another plane.
void buildCutCaps(const std::vector<math::Plane>& planes, const std::vector<bool>& keepBits,
                  const std::vector<std::vector<math::Segment3<float>>>& segments,
                  std::vector<math::Vector3<float>>& triangles);

// Caps whose outlines may continue on other planes, end to end (a wall cut
// by the two sides of a ridge). A chain that cannot be followed is left out
// and the others are still capped.
void buildJoinedCutCaps(const std::vector<math::Plane>& planes, const std::vector<bool>& keepBits,
                        const std::vector<std::vector<math::Segment3<float>>>& segments,
                        std::vector<math::Vector3<float>>& triangles);

// Closes the T-junctions of a triangle list (points taken three by three),
// such as a clipped mesh together with its caps: the recursive split of the
// clipping and the cap outlines put vertices in the middle of neighbouring
// edges. Points within tolerance of each other are first made one (no
// point moves farther than that); then every triangle with points of the
// list lying on its edges (within tolerance of an edge, farther than
// tolerance from its ends) is split into triangles that have them as
// corners. Triangles without area (a corner within tolerance of the line
// through the other two, as the tessellation gives at collinear outline
// points) are dropped; their corners still split the others. So are the
// points of a trailing partial triangle.
void splitTJunctions(std::vector<math::Vector3<float>>& triangles, float tolerance);
} // namespace engine3D
