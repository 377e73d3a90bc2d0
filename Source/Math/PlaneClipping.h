#pragma once

#include "Math/Plane.h"
#include "Math/Segment2.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <vector>

namespace math
{
// Cutting 3D geometry with planes and convex volumes. A point is in front of
// a plane when normal . p + d is positive, behind it when negative. Results
// are appended to the caller's lists.

// The intersection of the half-spaces behind its planes; a volume without
// planes contains everything.
using ConvexVolume = std::vector<Plane>;

// The pieces of the segment that lie inside some keep volume, or outside
// every removal volume (1e-5 tolerance: a segment in a removal volume's face
// plane counts as outside it). Keep volumes are tried first; a piece inside
// one is kept whatever the removal volumes say. With keep volumes and no
// removal volume, only the pieces inside a keep volume are kept; with no
// volume at all, the segment is kept whole. Pieces are cut at the crossed
// planes and run from the end in front of the cutting plane to the end
// behind it, so a piece may be reversed with respect to its segment.
void clipSegmentByVolumes(const Segment3<float>& segment, const std::vector<ConvexVolume>& removalVolumes,
                          const std::vector<ConvexVolume>& keepVolumes, std::vector<Segment3<float>>& out);
// The same for every segment of the list, in order.
void clipSegmentsByVolumes(const std::vector<Segment3<float>>& segments,
                           const std::vector<ConvexVolume>& removalVolumes,
                           const std::vector<ConvexVolume>& keepVolumes, std::vector<Segment3<float>>& out);

// The parts of the segments in front of the plane, directed like their
// segments. A crossing segment whose values differ by less than 0.001 lies
// along the plane and is dropped.
void clipSegmentsByPlane(const std::vector<Segment3<float>>& segments, const Plane& plane,
                         std::vector<Segment3<float>>& out);

// The parts of the triangles (three consecutive points each) in front of the
// plane, as triangles of the same orientation. Corners in front by less than
// 0.001 more than a corner behind are taken as lying on the plane, so no
// sliver thinner than that is made.
void clipTrianglesByPlane(const std::vector<Vector3<float>>& triangles, const Plane& plane,
                          std::vector<Vector3<float>>& out);

// Clips the indexed triangle mesh (three indices per triangle) and appends
// the part in front of the plane as unshared positions; the output index
// list is then set to 0, 1, 2, ... over all output positions. Returns false,
// with an ERROR line and both outputs unchanged, when an index lies outside
// the positions or the output would need indices beyond 16 bits.
bool clipMeshByPlane(const std::vector<Vector3<float>>& positions, const std::vector<uint16_t>& indices,
                     const Plane& plane, std::vector<Vector3<float>>& outPositions,
                     std::vector<uint16_t>& outIndices);
} // namespace math
