#include "Math/PlaneClipping.h"

#include "Utilities/Log.h"
#include "Utilities/VectorGrowth.h"

namespace math
{
namespace
{
constexpr float kVolumeTolerance = 1e-5f;
// The smallest value difference along an edge that is cut by one plane.
constexpr float kMinimumSpan = 0.001f;

// What one pass over the planes of a volume found, with `limit` as the
// value from which an end point counts as beyond a plane.
struct VolumeScan
{
    bool outside = false;        // both ends beyond one plane
    const Plane* plane = nullptr; // the first plane with exactly one end beyond it
    size_t planeIndex = 0;
    float beyondValue = 0.0f;    // that plane's value at the end beyond it
    float otherValue = 0.0f;     // and at the other end
};

VolumeScan scanVolume(const Segment3<float>& segment, const ConvexVolume& volume, size_t firstPlane, float limit)
{
    VolumeScan scan;
    for (size_t i = firstPlane; i < volume.size(); ++i)
    {
        const float h0 = volume[i].distance(segment.start);
        const float h1 = volume[i].distance(segment.end);
        const bool beyond0 = h0 >= limit;
        const bool beyond1 = h1 >= limit;
        if (beyond0 && beyond1)
        {
            scan.outside = true;
            return scan;
        }
        if (!scan.plane && beyond0 != beyond1)
        {
            scan.plane = &volume[i];
            scan.planeIndex = i;
            scan.beyondValue = beyond0 ? h0 : h1;
            scan.otherValue = beyond0 ? h1 : h0;
        }
    }
    return scan;
}

// Walks the keep volumes, then the removal volumes, from `position` and
// plane `firstPlane` of that volume; see clipSegmentByVolumes.
class VolumeClipper
{
public:
    VolumeClipper(const std::vector<ConvexVolume>& removal, const std::vector<ConvexVolume>& keep,
                  std::vector<Segment3<float>>& out)
        : mRemoval(removal), mKeep(keep), mOut(out)
    {
    }

    void clip(const Segment3<float>& segment, size_t position, size_t firstPlane)
    {
        const size_t keepCount = mKeep.size();
        for (size_t v = position; v < keepCount; ++v)
        {
            // Beyond a keep volume's plane means 1e-5 or more in front of it.
            const VolumeScan scan = scanVolume(segment, mKeep[v], v == position ? firstPlane : 0, kVolumeTolerance);
            if (scan.outside)
                continue;
            if (!scan.plane)
            {
                mOut.push_back(segment);
                return;
            }
            // A segment that only touches the plane from outside is outside.
            if (scan.otherValue < -kVolumeTolerance)
            {
                split(segment, *scan.plane, v, scan.planeIndex);
                return;
            }
        }

        const size_t removalStart = position > keepCount ? position - keepCount : 0;
        for (size_t r = removalStart; r < mRemoval.size(); ++r)
        {
            // Beyond a removal volume's plane means no more than 1e-5 behind
            // it: its boundary counts as outside.
            const VolumeScan scan = scanVolume(segment, mRemoval[r], r + keepCount == position ? firstPlane : 0,
                                               -kVolumeTolerance);
            if (scan.outside)
                continue;
            if (scan.plane && scan.beyondValue >= kVolumeTolerance)
                split(segment, *scan.plane, r + keepCount, scan.planeIndex);
            // Otherwise the segment lies inside this removal volume.
            return;
        }

        // Outside every removal volume. With keep volumes alone, they decide:
        // a segment outside all of them is not kept.
        if (!mRemoval.empty() || keepCount == 0)
            mOut.push_back(segment);
    }

private:
    // Cuts the segment at the plane. The piece in front of the plane lies
    // outside volume `position`, so it goes on to the next volume; the piece
    // behind goes on with the plane after the cutting one. (Testing the front
    // piece against the cutting plane again could cut it once more at the
    // same point when rounding puts the cut just past the tolerance.)
    void split(const Segment3<float>& segment, const Plane& plane, size_t position, size_t planeIndex)
    {
        const float h0 = plane.distance(segment.start);
        const float h1 = plane.distance(segment.end);
        const bool startInFront = h0 > h1;
        const Vector3<float>& front = startInFront ? segment.start : segment.end;
        const Vector3<float>& back = startInFront ? segment.end : segment.start;
        const float hf = startInFront ? h0 : h1;
        const float hb = startInFront ? h1 : h0;
        const float t = hf / (hf - hb);
        const Vector3<float> cut = front + (back - front) * t;
        clip(Segment3<float>(front, cut), position + 1, 0);
        clip(Segment3<float>(cut, back), position, planeIndex + 1);
    }

    const std::vector<ConvexVolume>& mRemoval;
    const std::vector<ConvexVolume>& mKeep;
    std::vector<Segment3<float>>& mOut;
};

// The point where the value goes through zero on the edge from p to q.
Vector3<float> cutPoint(const Vector3<float>& p, const Vector3<float>& q, float hp, float hq)
{
    return p + (q - p) * (hp / (hp - hq));
}

void appendTriangle(std::vector<Vector3<float>>& out, const Vector3<float>& a, const Vector3<float>& b,
                    const Vector3<float>& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

void clipTriangle(const Vector3<float>* corners, const Plane& plane, std::vector<Vector3<float>>& out)
{
    float h[3];
    int inFront = 0;
    for (int k = 0; k < 3; ++k)
    {
        h[k] = plane.distance(corners[k]);
        inFront += h[k] > 0.0f ? 1 : 0;
    }
    if (inFront == 3)
    {
        appendTriangle(out, corners[0], corners[1], corners[2]);
        return;
    }
    if (inFront == 1)
    {
        const int iH = h[0] > 0.0f ? 0 : (h[1] > 0.0f ? 1 : 2);
        const int iJ = (iH + 1) % 3;
        const int iK = (iH + 2) % 3;
        if (h[iH] - h[iJ] < kMinimumSpan || h[iH] - h[iK] < kMinimumSpan)
            return;
        const Vector3<float>& H = corners[iH];
        appendTriangle(out, H, cutPoint(H, corners[iJ], h[iH], h[iJ]), cutPoint(H, corners[iK], h[iH], h[iK]));
        return;
    }
    if (inFront == 2)
    {
        const int iG = h[0] <= 0.0f ? 0 : (h[1] <= 0.0f ? 1 : 2);
        const int iI = (iG + 1) % 3;
        const int iN = (iG + 2) % 3;
        const Vector3<float>& G = corners[iG];
        const Vector3<float>& I = corners[iI];
        const Vector3<float>& N = corners[iN];
        const bool spanI = h[iI] - h[iG] >= kMinimumSpan;
        const bool spanN = h[iN] - h[iG] >= kMinimumSpan;
        // The part in front is the quadrilateral (cut G-I, I, N, cut G-N). A
        // corner within 0.001 of the corner behind lies on the plane for this
        // purpose: only the sliver along its edge is left out, not the whole
        // triangle, which may lie almost entirely in front.
        if (spanI && spanN)
        {
            const Vector3<float> cutGN = cutPoint(G, N, h[iG], h[iN]);
            appendTriangle(out, I, cutGN, cutPoint(G, I, h[iG], h[iI]));
            appendTriangle(out, N, cutGN, I);
        }
        else if (spanN)
        {
            appendTriangle(out, N, cutPoint(G, N, h[iG], h[iN]), I);
        }
        else if (spanI)
        {
            appendTriangle(out, cutPoint(G, I, h[iG], h[iI]), I, N);
        }
    }
}
} // namespace

void clipSegmentByVolumes(const Segment3<float>& segment, const std::vector<ConvexVolume>& removalVolumes,
                          const std::vector<ConvexVolume>& keepVolumes, std::vector<Segment3<float>>& out)
{
    VolumeClipper(removalVolumes, keepVolumes, out).clip(segment, 0, 0);
}

void clipSegmentsByVolumes(const std::vector<Segment3<float>>& segments,
                           const std::vector<ConvexVolume>& removalVolumes,
                           const std::vector<ConvexVolume>& keepVolumes, std::vector<Segment3<float>>& out)
{
    VolumeClipper clipper(removalVolumes, keepVolumes, out);
    for (const Segment3<float>& segment : segments)
        clipper.clip(segment, 0, 0);
}

void clipSegmentsByPlane(const std::vector<Segment3<float>>& segments, const Plane& plane,
                         std::vector<Segment3<float>>& out)
{
    utilities::reserveForAppend(out, segments.size());
    for (const Segment3<float>& s : segments)
    {
        const float h0 = plane.distance(s.start);
        const float h1 = plane.distance(s.end);
        if (h0 > 0.0f && h1 > 0.0f)
        {
            out.push_back(s);
        }
        else if (h0 > 0.0f)
        {
            if (h0 - h1 >= kMinimumSpan)
                out.emplace_back(s.start, s.start + (s.end - s.start) * (h0 / (h0 - h1)));
        }
        else if (h1 > 0.0f)
        {
            if (h1 - h0 >= kMinimumSpan)
                out.emplace_back(s.end + (s.start - s.end) * (h1 / (h1 - h0)), s.end);
        }
    }
}

void clipTrianglesByPlane(const std::vector<Vector3<float>>& triangles, const Plane& plane,
                          std::vector<Vector3<float>>& out)
{
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        clipTriangle(&triangles[i], plane, out);
}

bool clipMeshByPlane(const std::vector<Vector3<float>>& positions, const std::vector<uint16_t>& indices,
                     const Plane& plane, std::vector<Vector3<float>>& outPositions,
                     std::vector<uint16_t>& outIndices)
{
    // Reused per thread so that repeated clipping does not reallocate.
    thread_local std::vector<Vector3<float>> scratch;
    scratch.clear();
    // The triangles are gathered through the indices: reading positions
    // 3k .. 3k + 2 instead would run past the array of a mesh that shares
    // its vertices.
    for (size_t k = 0; k + 2 < indices.size(); k += 3)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            const uint16_t index = indices[k + c];
            if (index >= positions.size())
            {
                utilities::log(eLogLevelError, __FILE__, __LINE__,
                               "clipMeshByPlane: index %u of triangle %zu is beyond the %zu positions",
                               static_cast<unsigned>(index), k / 3, positions.size());
                return false;
            }
            scratch.push_back(positions[index]);
        }
    }

    const size_t before = outPositions.size();
    clipTrianglesByPlane(scratch, plane, outPositions);
    const size_t count = outPositions.size();
    if (count > 65536)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "clipMeshByPlane: the clipped mesh needs %zu positions, more than 16-bit indices reach",
                       count);
        outPositions.resize(before);
        return false;
    }
    outIndices.resize(count);
    for (size_t i = 0; i < count; ++i)
        outIndices[i] = static_cast<uint16_t>(i);
    return true;
}
} // namespace math
