// Clipping of a dynamic storage's triangles by clip and keep volumes.

#include "Engine3D/DynamicStorage.h"

#include "Engine3D/VertexFormat.h"

#include <algorithm>
#include <cstring>

namespace engine3D
{
namespace
{
// Every side test of a vertex against a volume plane, in scene units.
constexpr float kClipTolerance = 1e-5f;
// Nine vertices of the widest layout: the three pieces of one split.
constexpr size_t kSplitScratchBytes = 9 * kMaxVertexStride;

// Segment lists passed through the final volume test; valid during one call.
thread_local std::vector<math::Segment3<float>> tCutScratch;

// Called with both signs of the tolerance, this tells crossing from touching. For distances 2e-5,
// 0 and -2e-5, the limit 1e-5 counts one vertex and the limit -1e-5 counts two, since the vertex
// lying on the plane joins only the second count.
int countAtLeast(const float* s, float limit)
{
    return (s[0] >= limit ? 1 : 0) + (s[1] >= limit ? 1 : 0) + (s[2] >= limit ? 1 : 0);
}

// Writes the attributes of `from` + (`to` - `from`) t into vertex `slot`.
void interpolateVertex(const VertexFormat& format, const uint8_t* vertices, uint32_t from, uint32_t to, float t,
                       uint8_t* out, uint32_t slot)
{
    // Each attribute is blended linearly, component by component: t = 0 gives the vertex `from`, t
    // = 1 the vertex `to`. Blended normals and tangents are not rescaled to unit length.
    for (const auto& entry : format.getAttributes())
    {
        float a[3], b[3], value[3];
        format.readAttribute(vertices, from, entry.first, a);
        format.readAttribute(vertices, to, entry.first, b);
        const uint32_t n = vertexAttributeFloatCount(entry.first);
        for (uint32_t k = 0; k < n; ++k)
            value[k] = a[k] + (b[k] - a[k]) * t;
        format.writeAttribute(out, slot, entry.first, value);
    }
}
} // namespace

// What stays constant through the recursion of one clip call. It holds references, so it must not
// outlive that call's arguments. Volumes share one numbering, keep volumes first: with two keep
// volumes, index 2 is the first clip volume. The cut labels and the CutRecord use the same
// numbering.
struct DynamicStorage::ClipContext
{
    const std::vector<math::ConvexVolume>& clipVolumes;
    const std::vector<math::ConvexVolume>& keepVolumes;
    DynamicStorage& output;
    // Null when the caller wants no outlines; removed triangles then leave no trace.
    CutRecord* cuts;

    size_t keepCount() const { return keepVolumes.size(); }
    size_t volumeCount() const { return keepVolumes.size() + clipVolumes.size(); }
    const math::ConvexVolume& volume(size_t g) const
    {
        return g < keepVolumes.size() ? keepVolumes[g] : clipVolumes[g - keepVolumes.size()];
    }
};

void DynamicStorage::clip(const std::vector<math::ConvexVolume>& clipVolumes,
                          const std::vector<math::ConvexVolume>& keepVolumes, DynamicStorage& output,
                          CutRecord* cuts) const
{
    const ClipContext context{clipVolumes, keepVolumes, output, cuts};
    size_t planeCount = 0;
    // Planes are counted rather than volumes, so lists holding only empty volumes also take the
    // copying path below.
    for (size_t g = 0; g < context.volumeCount(); ++g)
        planeCount += context.volume(g).size();
    if (cuts)
    {
        cuts->resize(context.volumeCount());
        for (size_t g = 0; g < context.volumeCount(); ++g)
        {
            (*cuts)[g].resize(context.volume(g).size());
            // Resizing keeps segments left by an earlier call with the same record, so each list
            // is emptied explicitly.
            for (auto& segments : (*cuts)[g])
                segments.clear();
        }
    }

    if (planeCount == 0)
    {
        if (!output.mBegun)
            output.begin(kPrimitiveModeTriangles, mVertexCount, hasNormals(), hasTexCoords(), hasTangents());
        // The count is set, not increased: on this path the copy starts at vertex 0 and replaces
        // what output held, whereas the clipping path appends.
        output.setVertexCount(mVertexCount);
        if (mFormat && mVertexCount != 0)
            VertexFormat::copyVertices(*output.mFormat, output.mBytes.data(), 0, *mFormat, mBytes.data(), 0,
                                       mVertexCount);
        return;
    }

    // The reserve of twice the input leaves room for pieces added by splits; it is no limit,
    // because emitting a triangle raises the vertex count itself.
    if (!output.mBegun)
        output.begin(kPrimitiveModeTriangles, 2 * mVertexCount, hasNormals(), hasTexCoords(), hasTangents());
    // The edges of an input triangle come from no cut, so they start with the label -1 and are
    // never recorded.
    const int32_t none[3] = {-1, -1, -1};
    // Adding 2 to first, rather than subtracting it from the unsigned count, keeps an empty stream
    // from wrapping around. Leftover vertices that form no whole triangle are skipped: with 7
    // vertices, only first = 0 and 3 are visited.
    for (uint32_t first = 0; mFormat && first + 2 < mVertexCount; first += 3)
        clipTriangle(mBytes.data(), first, *mFormat, context, 0, 0, none, none);

    if (!cuts)
        return;
    // Parts of a volume's outline that lie inside another clip volume bound
    // nothing visible.
    for (auto& volume : *cuts)
        for (auto& segments : volume)
        {
            // The list is the input of the test, so the result is gathered in the scratch and then
            // copied back. Clearing it first keeps segments of the previous plane out of this one.
            tCutScratch.clear();
            math::clipSegmentsByVolumes(segments, clipVolumes, keepVolumes, tCutScratch);
            segments.assign(tCutScratch.begin(), tCutScratch.end());
        }
}

void DynamicStorage::clipPolygons(const std::vector<math::Vector3<float>>& points,
                                  const std::vector<math::ConvexVolume>& clipVolumes,
                                  const std::vector<math::ConvexVolume>& keepVolumes,
                                  std::vector<math::Vector3<float>>& output, CutRecord* cuts)
{
    // Runs the points through two temporary position-only storages, so both entry points share one
    // clipping path. The result replaces the contents of output.
    DynamicStorage input;
    input.begin(kPrimitiveModeTriangles, static_cast<uint32_t>(points.size()), false, false, false);
    input.addGeometry(points, {}, {}, {});
    DynamicStorage clipped;
    clipped.begin(kPrimitiveModeTriangles, 0, false, false, false);
    input.clip(clipVolumes, keepVolumes, clipped, cuts);
    output.resize(clipped.mVertexCount);
    for (uint32_t i = 0; i < clipped.mVertexCount; ++i)
        output[i] = clipped.getVertexPosition(i);
}

// Decides the fate of one triangle, starting at the given volume and plane: it is emitted,
// removed, or split into three pieces that come back here. Planes before planeIndex need no second
// look, because the parent had no vertex beyond the tolerance outside them and its pieces lie
// within the parent. Positive distances are outside a plane. volumeLabels[e] and planeLabels[e]
// name the cut that made the edge from corner e to the next, or are -1.
void DynamicStorage::clipTriangle(const uint8_t* vertices, uint32_t first, const VertexFormat& format,
                                  const ClipContext& context, size_t volumeIndex, size_t planeIndex,
                                  const int32_t* volumeLabels, const int32_t* planeLabels)
{
    math::Vector3<float> q[3];
    for (uint32_t k = 0; k < 3; ++k)
        format.readAttribute(vertices, first + k, eVertexAttributePosition3D, q[k].data());
    const auto distances = [&q](const math::Plane& plane, float* s) {
        for (int k = 0; k < 3; ++k)
            s[k] = plane.distance(q[k]);
    };
    const auto emit = [&]() {
        DynamicStorage& out = context.output;
        const uint32_t at = out.mVertexCount;
        // The count is raised before the data pointer is read, since growing the buffer can move
        // its block.
        out.setVertexCount(at + 3);
        VertexFormat::copyVertices(*out.mFormat, out.mBytes.data(), at, format, vertices, first, 3);
    };
    const auto remove = [&]() {
        if (!context.cuts)
            return;
        // Only edges created by a cut are recorded, under the volume and plane that made them. As
        // this happens on removal alone, the surviving piece on the other side of the same cut
        // adds no duplicate.
        for (int e = 0; e < 3; ++e)
            if (volumeLabels[e] != -1)
                (*context.cuts)[size_t(volumeLabels[e])][size_t(planeLabels[e])].emplace_back(q[e], q[(e + 1) % 3]);
    };

    const size_t keepCount = context.keepCount();
    // Keep phase: inside a keep volume the triangle survives.
    for (size_t v = volumeIndex; v < keepCount; ++v)
    {
        const math::ConvexVolume& planes = context.volume(v);
        bool outside = false;
        bool remembered = false;
        size_t rememberedPlane = 0;
        float rememberedDistances[3] = {0, 0, 0};
        int farCount = 0;
        // The resume plane applies only to the volume where the split happened; later volumes are
        // tested from their first plane.
        for (size_t p = v == volumeIndex ? planeIndex : 0; p < planes.size(); ++p)
        {
            float s[3];
            distances(planes[p], s);
            const int e = countAtLeast(s, kClipTolerance);
            if (e == 3)
            {
                outside = true;
                break;
            }
            // The first plane with a vertex clearly outside is remembered, but the scan goes on: a
            // later plane may have the whole triangle outside, which saves a needless split.
            if (!remembered && e != 0)
            {
                remembered = true;
                rememberedPlane = p;
                std::memcpy(rememberedDistances, s, sizeof(s));
                farCount = countAtLeast(s, -kClipTolerance);
            }
        }
        if (outside)
            continue;
        // No plane had a vertex beyond the tolerance, so the triangle is inside this keep volume
        // and survives without meeting the clip volumes.
        if (!remembered)
        {
            emit();
            return;
        }
        // Distances 1, -1 and -2 give a count of 1 and a split. Distances 1, 0 and 0 give 3, as
        // vertices on the plane count as far here, and the next volume is tried.
        if (farCount == 1 || farCount == 2)
        {
            splitTriangle(vertices, first, format, context, v, rememberedPlane, rememberedDistances, farCount,
                          volumeLabels, planeLabels);
            return;
        }
        // Only touching the plane from outside: outside this keep volume.
    }

    // Clip phase: inside a clip volume (and no keep volume) it is removed.
    // Past the keep volumes with no clip volume left to test: removed.
    const size_t start = std::max(volumeIndex, keepCount);
    if (start >= context.volumeCount())
    {
        remove();
        return;
    }
    for (size_t v = start; v < context.volumeCount(); ++v)
    {
        const math::ConvexVolume& planes = context.volume(v);
        bool outside = false;
        size_t rememberedPlane = 0;
        float rememberedDistances[3] = {0, 0, 0};
        int nearCount = 0;
        for (size_t p = v == volumeIndex ? planeIndex : 0; p < planes.size(); ++p)
        {
            float s[3];
            distances(planes[p], s);
            const int f = countAtLeast(s, -kClipTolerance);
            if (f == 3)
            {
                outside = true;
                break;
            }
            // A plane that is merely touched leaves nearCount at 0, so a later plane may replace
            // it; the first plane with a vertex clearly outside stays.
            if (nearCount == 0 && f != 0)
            {
                rememberedPlane = p;
                std::memcpy(rememberedDistances, s, sizeof(s));
                nearCount = countAtLeast(s, kClipTolerance);
            }
        }
        if (outside)
            continue;
        // A count of 3 cannot occur, as such a plane has already set outside. The other branch
        // therefore means 0: no vertex lies clearly outside any tested plane, so the triangle is
        // inside the clip volume.
        if (nearCount == 1 || nearCount == 2)
            splitTriangle(vertices, first, format, context, v, rememberedPlane, rememberedDistances, nearCount,
                          volumeLabels, planeLabels);
        else
            remove();
        return;
    }
    emit();
}

// Cuts off the corner that lies alone on its side of the plane and divides the remaining
// quadrilateral into two triangles. All three pieces go back to clipTriangle, which decides what
// becomes of them.
void DynamicStorage::splitTriangle(const uint8_t* vertices, uint32_t first, const VertexFormat& format,
                                   const ClipContext& context, size_t volume, size_t plane, const float* d, int count,
                                   const int32_t* volumeLabels, const int32_t* planeLabels)
{
    // The lone vertex: with one vertex on the far side the farthest, with two
    // the nearest; ties go to the higher index.
    int I = 0;
    for (int k = 1; k < 3; ++k)
        if (count == 1 ? d[k] >= d[I] : d[k] <= d[I])
            I = k;
    const int J = (I + 1) % 3;
    const int L = (I + 2) % 3;
    // The required gap of at least the tolerance also keeps the divisors of t1 and t2 away from
    // zero.
    const bool separated = count == 1 ? d[I] - d[J] >= kClipTolerance && d[I] - d[L] >= kClipTolerance
                                      : d[I] - d[J] <= -kClipTolerance && d[I] - d[L] <= -kClipTolerance;
    if (!separated)
        return; // too thin to cut: dropped, no outline recorded

    const uint32_t vI = first + uint32_t(I), vJ = first + uint32_t(J), vL = first + uint32_t(L);
    const float t1 = d[I] / (d[I] - d[J]);
    const float t2 = d[I] / (d[I] - d[L]);
    // Each recursion level has its own scratch, which the nested calls read as their input
    // vertices; it stays valid until they return.
    alignas(4) uint8_t pieces[kSplitScratchBytes];
    // Each piece keeps the input's corner order: slot 3 k + corner.
    const auto copyCorner = [&](uint32_t slot, uint32_t source) {
        VertexFormat::copyVertices(format, pieces, slot, format, vertices, source, 1);
    };
    const auto point = [&](uint32_t slot, uint32_t towards, float t) {
        interpolateVertex(format, vertices, vI, towards, t, pieces, slot);
    };
    // T0: VI, A, B; T1: A, VJ, VL; T2: A, VL, B.
    copyCorner(0 + I, vI);
    point(0 + J, vJ, t1);
    point(0 + L, vL, t2);
    point(3 + I, vJ, t1);
    copyCorner(3 + J, vJ);
    copyCorner(3 + L, vL);
    point(6 + I, vJ, t1);
    copyCorner(6 + J, vL);
    point(6 + L, vL, t2);

    const int32_t cutVolume = int32_t(volume), cutPlane = int32_t(plane);
    int32_t volumes[3][3], planes[3][3];
    const auto label = [&](int piece, int edge, int32_t v, int32_t p) {
        volumes[piece][edge] = v;
        planes[piece][edge] = p;
    };
    // Pieces of an original edge inherit its label, so an outline from an earlier cut survives
    // later splits. The new edge between A and B gets this plane's label in both T0 and T2, while
    // the diagonal shared by T1 and T2 gets -1.
    label(0, I, volumeLabels[I], planeLabels[I]);
    label(0, J, cutVolume, cutPlane);
    label(0, L, volumeLabels[L], planeLabels[L]);
    label(1, I, volumeLabels[I], planeLabels[I]);
    label(1, J, volumeLabels[J], planeLabels[J]);
    label(1, L, -1, -1);
    label(2, I, -1, -1);
    label(2, J, volumeLabels[L], planeLabels[L]);
    label(2, L, cutVolume, cutPlane);

    // The far piece is met again at this plane and found outside; the near
    // pieces go on with the next plane.
    const size_t loneNext = count == 1 ? plane : plane + 1;
    // With count 1 the lone corner is the far piece and the other two advance; with count 2 the
    // roles swap. Near pieces must advance past this plane, as their new vertices lie on it.
    const size_t restNext = count == 1 ? plane + 1 : plane;
    clipTriangle(pieces, 0, format, context, volume, loneNext, volumes[0], planes[0]);
    clipTriangle(pieces, 3, format, context, volume, restNext, volumes[1], planes[1]);
    clipTriangle(pieces, 6, format, context, volume, restNext, volumes[2], planes[2]);
}
} // namespace engine3D
