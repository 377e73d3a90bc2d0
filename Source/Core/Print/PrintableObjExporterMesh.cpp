// The printable meshes: the parts gathered from the scene entities, their
// vertices placed for the print, their triangles and the merge of the
// vertices that coincide.

#include "Core/Print/PrintableObjExporter.h"

#include "Core/Entities/SubEntity.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Vector3.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine3D
{
namespace
{
// Up to five values per vertex: x, y, z, u, v (or u, v alone).
using WeldValues = std::array<float, 5>;

// A cell of the merge grid: the first hashed values divided by twice the
// tolerance, so that two values within the tolerance lie in the same or in
// neighbouring cells even after rounding.
struct WeldCell
{
    std::array<int64_t, 3> c{{0, 0, 0}};
    bool operator==(const WeldCell& o) const { return c == o.c; }
};

struct WeldCellHash
{
    size_t operator()(const WeldCell& cell) const
    {
        uint64_t h = 1469598103934665603ull;
        for (int64_t v : cell.c)
            h = (h ^ uint64_t(v)) * 1099511628211ull;
        return size_t(h ^ (h >> 29));
    }
};

int64_t cellCoordinate(float value)
{
    // Far values share the end cells: still correct, only slower.
    const double q = std::floor(double(value) / (2.0 * double(PrintableObjExporter::kWeldTolerance)));
    return int64_t(std::max(-4.0e18, std::min(4.0e18, q)));
}

bool withinTolerance(const WeldValues& a, const WeldValues& b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!(std::fabs(a[i] - b[i]) < PrintableObjExporter::kWeldTolerance))
            return false;
    return true;
}

// For each value, its index after the merge: a value within the tolerance
// of a kept one (on all `compared` components) goes to the earliest such
// kept one, else it is kept itself, after those before it. The grid hashes
// the first `hashed` components. Returns the number kept.
uint32_t mergeValues(const std::vector<WeldValues>& values, size_t compared, size_t hashed,
                     std::vector<uint32_t>& remap)
{
    const uint32_t count = uint32_t(values.size());
    remap.assign(count, 0);
    // Each cell heads a list of kept vertices chained through `next`.
    std::unordered_map<WeldCell, uint32_t, WeldCellHash> heads;
    heads.reserve(count);
    constexpr uint32_t kEnd = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> next(count, kEnd);
    std::vector<uint32_t> keptIndex(count, 0);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const WeldValues& value = values[i];
        bool finite = true;
        WeldCell home;
        for (size_t d = 0; d < hashed; ++d)
        {
            finite = finite && std::isfinite(value[d]);
            home.c[d] = cellCoordinate(value[d]);
        }
        uint32_t match = kEnd;
        // A value that is not finite is never within the tolerance of another.
        if (finite)
        {
            const int span[3] = {1, hashed > 1 ? 1 : 0, hashed > 2 ? 1 : 0};
            for (int dx = -span[0]; dx <= span[0]; ++dx)
                for (int dy = -span[1]; dy <= span[1]; ++dy)
                    for (int dz = -span[2]; dz <= span[2]; ++dz)
                    {
                        WeldCell cell = home;
                        cell.c[0] += dx;
                        cell.c[1] += dy;
                        cell.c[2] += dz;
                        const auto found = heads.find(cell);
                        if (found == heads.end())
                            continue;
                        for (uint32_t k = found->second; k != kEnd; k = next[k])
                            if (k < match && withinTolerance(values[k], value, compared))
                                match = k;
                    }
        }
        if (match != kEnd)
        {
            remap[i] = keptIndex[match];
            continue;
        }
        keptIndex[i] = kept;
        remap[i] = kept++;
        if (finite)
        {
            auto head = heads.emplace(home, i);
            if (!head.second)
            {
                next[i] = head.first->second;
                head.first->second = i;
            }
        }
    }
    return kept;
}

// Keeps the first vertex of each merged group, in order.
template <typename T>
void compact(std::vector<T>& items, const std::vector<uint32_t>& remap, uint32_t kept)
{
    std::vector<T> result(kept);
    for (size_t i = remap.size(); i-- > 0;)
        result[remap[i]] = items[i];
    items.swap(result);
}

void remapTriangles(const std::vector<PrintableObjExporter::Triangle>& in, const std::vector<uint32_t>& remap,
                    std::vector<PrintableObjExporter::Triangle>& out)
{
    out = in;
    for (PrintableObjExporter::Triangle& triangle : out)
        for (uint32_t& index : triangle)
            if (index < remap.size())
                index = remap[index];
}

// The part's renderable to print: the first that draws triangles from
// vertices; null when there is none or when its arrays cannot be read.
const VertexData* printableData(const core::SubEntity& part)
{
    for (size_t r = 0; r < part.renderableCount(); ++r)
    {
        const VertexData* data = part.vertexData(r);
        if (!data || data->getVertexCount() == 0 || data->getMode() != kPrimitiveModeTriangles)
            continue;
        const uint16_t* indices = data->getIndexArray();
        const uint32_t used = data->getIndexCount() / 3 * 3;
        if (!data->getVertices() || (used > 0 && !indices) ||
            !data->getFormat().hasAttribute(eVertexAttributePosition3D))
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "PrintableObjExporter: part '%s' keeps no readable vertices", part.name().c_str());
            return nullptr;
        }
        // An index past the vertices would point into another part's group.
        if (std::any_of(indices, indices + used, [data](uint16_t i) { return i >= data->getVertexCount(); }))
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__, "PrintableObjExporter: part '%s' indexes past its vertices",
                           part.name().c_str());
            return nullptr;
        }
        return data;
    }
    return nullptr;
}
} // namespace

bool PrintableObjExporter::collectSubEntityMesh(const core::SubEntity* part, TextureMap& textures,
                                                GatheredParts& parts)
{
    const VertexData* data = part ? printableData(*part) : nullptr;
    if (!data)
        return false;
    parts.mVertexData.push_back(data);
    parts.mFirstTriangles.push_back(parts.mTriangleCount);
    parts.mMaterials.push_back(textureFileName(part, textures));
    parts.mVertexCount += data->getVertexCount();
    parts.mTriangleCount += data->getIndexCount() / 3;
    return true;
}

uint32_t PrintableObjExporter::transformVertices(const VertexData& data, PrintableMesh& mesh, const float* m,
                                                 uint32_t first, float xOffset, const math::Vector2<float>& point)
{
    const VertexFormat& format = data.getFormat();
    const uint8_t* vertices = data.getVertices();
    const uint32_t count = vertices ? data.getVertexCount() : 0;
    mesh.mPositions.reserve(mesh.mPositions.size() + count);
    float p[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < count; ++i)
    {
        format.readAttribute(vertices, i, eVertexAttributePosition3D, p);
        const float w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
        mesh.mPositions.push_back({{(p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12]) / w - point.x + xOffset,
                                    (p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13]) / w - point.y,
                                    (p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]) / w}});
    }
    return first + count;
}

void PrintableObjExporter::copyTexcoords(const std::vector<const VertexData*>& data, PrintableMesh& mesh)
{
    size_t total = 0;
    for (const VertexData* part : data)
        total += part->getVertexCount();
    mesh.mTexcoords.assign(total, Texcoord{{0.0f, 0.0f}});
    // Each part's coordinates stay beside its own vertices: a part without
    // them keeps (0, 0) and moves the next part's along by its count.
    size_t offset = 0;
    for (const VertexData* part : data)
    {
        const VertexFormat& format = part->getFormat();
        const uint8_t* vertices = part->getVertices();
        if (vertices && format.hasAttribute(eVertexAttributeTexCoord0))
        {
            float uv[3] = {0.0f, 0.0f, 0.0f};
            for (uint32_t i = 0; i < part->getVertexCount(); ++i)
            {
                format.readAttribute(vertices, i, eVertexAttributeTexCoord0, uv);
                mesh.mTexcoords[offset + i] = {{std::clamp(uv[0], -65536.0f, 65535.0f),
                                                std::clamp(uv[1], -65536.0f, 65535.0f)}};
            }
        }
        offset += part->getVertexCount();
    }
}

void PrintableObjExporter::buildTriangleIndices(PrintableMesh& mesh, const std::vector<const VertexData*>& data, int c1,
                                                int c2)
{
    uint32_t base = 0;
    for (const VertexData* part : data)
    {
        const uint16_t* q = part->getIndexArray();
        const uint32_t triangles = q ? part->getIndexCount() / 3 : 0;
        for (uint32_t k = 0; k < triangles; ++k)
            mesh.mTriangles.push_back({{base + q[3 * k], base + q[3 * k + size_t(c1)], base + q[3 * k + size_t(c2)]}});
        base += part->getVertexCount();
    }
}

void PrintableObjExporter::weldVertices(PrintableMesh& mesh, std::vector<Triangle>& out, bool compareTexcoords)
{
    const bool aligned = mesh.mTexcoords.size() == mesh.mPositions.size();
    if (compareTexcoords && !aligned)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "mesh.mPositions.size() != mesh.mTexcoords.size() %d %d",
                       int(mesh.mPositions.size()), int(mesh.mTexcoords.size()));
        compareTexcoords = false;
    }
    std::vector<WeldValues> values(mesh.mPositions.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        const std::array<float, 3>& p = mesh.mPositions[i];
        values[i] = {{p[0], p[1], p[2], 0.0f, 0.0f}};
        if (compareTexcoords)
        {
            values[i][3] = mesh.mTexcoords[i][0];
            values[i][4] = mesh.mTexcoords[i][1];
        }
    }
    std::vector<uint32_t> remap;
    const uint32_t kept = mergeValues(values, compareTexcoords ? 5 : 3, 3, remap);
    remapTriangles(mesh.mTriangles, remap, out);
    compact(mesh.mPositions, remap, kept);
    // Each kept vertex keeps its own texture coordinate, so the two lists
    // stay one beside the other.
    if (aligned)
        compact(mesh.mTexcoords, remap, kept);
}

void PrintableObjExporter::weldTexcoords(const PrintableMesh& mesh, std::vector<Texcoord>& texcoords,
                                         std::vector<Triangle>& out)
{
    // A vertex without a texture coordinate reads (0, 0).
    std::vector<WeldValues> values(mesh.mPositions.size(), WeldValues{{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}});
    for (size_t i = 0; i < values.size() && i < mesh.mTexcoords.size(); ++i)
        values[i] = {{mesh.mTexcoords[i][0], mesh.mTexcoords[i][1], 0.0f, 0.0f, 0.0f}};
    std::vector<uint32_t> remap;
    const uint32_t kept = mergeValues(values, 2, 2, remap);
    remapTriangles(mesh.mTriangles, remap, out);
    texcoords.assign(kept, Texcoord{{0.0f, 0.0f}});
    for (size_t i = values.size(); i-- > 0;)
        texcoords[remap[i]] = {{values[i][0], values[i][1]}};
}

bool PrintableObjExporter::reversesWinding(const math::Vector3<float>& scale)
{
    return scale.x * scale.y * scale.z < 0.0f;
}
} // namespace engine3D
