// Time of the CPU geometry routines: per-vertex tangents of a large indexed
// mesh, and the per-frame merging of many small storages into one batch next
// to a plain memcpy of the same bytes.

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
using engine3D::DynamicStorage;
using engine3D::VertexFormat;

// 255 x 257 = 65,535 vertices on a wavy grid, and the first 200,000 indices
// of its triangles.
struct Grid
{
    VertexFormat format{0x1E};
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;

    Grid()
    {
        // The product, 65,535, keeps the highest vertex index at 65,534, which still fits the
        // 16-bit indices.
        const uint32_t columns = 255, rows = 257;
        vertices.resize(format.getBufferSize(columns * rows));
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
            {
                const uint32_t i = r * columns + c;
                // The height takes one of five steps from 0 to 0.4: column 2, row 1 gives 17 % 5 =
                // 2, so 0.2.
                const float p[3] = {float(c), float(r), 0.1f * float((c * 7 + r * 3) % 5)};
                const float n[3] = {0.0f, 0.0f, 1.0f};
                // Texture coordinates grow evenly with column and row, so no triangle has a
                // collapsed texture mapping, from which no tangent direction could be derived.
                const float uv[2] = {0.1f * float(c), 0.1f * float(r)};
                format.writeAttribute(vertices.data(), i, engine3D::eVertexAttributePosition3D, p);
                format.writeAttribute(vertices.data(), i, engine3D::eVertexAttributeNormal, n);
                format.writeAttribute(vertices.data(), i, engine3D::eVertexAttributeTexCoord0, uv);
            }
        // The size is tested before each cell and a cell adds six indices, so the loops stop at
        // 200,004, after 33,334 cells.
        for (uint32_t r = 0; r + 1 < rows && indices.size() < 200000; ++r)
            for (uint32_t c = 0; c + 1 < columns && indices.size() < 200000; ++c)
            {
                // The corners of one cell, split along the diagonal from a to e. The first cell
                // has a = 0, b = 1, d = 255, e = 256 and gives triangles 0, 1, 256 and 256, 255,
                // 0, both counter-clockwise seen from +z, the side the normals face.
                const uint16_t a = uint16_t(r * columns + c), b = uint16_t(a + 1), d = uint16_t(a + columns),
                               e = uint16_t(d + 1);
                indices.insert(indices.end(), {a, b, e, e, d, a});
            }
        // Integer division rounds down to whole triangles: 199,998 indices, or 66,666 triangles.
        indices.resize(200000 / 3 * 3);
    }
};

void computeTangents(benchmark::State& state)
{
    Grid grid;
    const uint32_t vertexCount = uint32_t(grid.vertices.size() / grid.format.getStride());
    for (auto _ : state)
    {
        // The same grid is passed in each iteration, so later ones start from the buffer as the
        // previous one left it.
        VertexFormat::computeTangents(grid.format, engine3D::kPrimitiveModeTriangles, vertexCount,
                                      grid.vertices.data(), uint32_t(grid.indices.size()), grid.indices.data(), 0);
        benchmark::ClobberMemory();
    }
    const double triangles = double(grid.indices.size() / 3);
    // The rate is triangles per second; inverting it yields seconds per triangle, which the
    // console prints with a prefix such as n.
    state.counters["ns_per_triangle"] = benchmark::Counter(
        double(state.iterations()) * triangles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(computeTangents)->Unit(benchmark::kMillisecond);

// 5,000 members of 12 vertices (two quads) with normals, as a batch of walls'
// small pieces.
std::vector<DynamicStorage> members()
{
    std::vector<DynamicStorage> storages(5000);
    for (size_t i = 0; i < storages.size(); ++i)
    {
        // Twelve vertices because each quad is stored as two separate triangles of three.
        storages[i].begin(engine3D::kPrimitiveModeTriangles, 12, true, false, false);
        const float x = float(i);
        // The offset x = i puts each member in its own place along the x axis; the second quad
        // lies one unit further in z.
        storages[i].addQuadWithNormals({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}}, {}, {});
        storages[i].addQuadWithNormals({{x, 0, 1}, {x + 1, 0, 1}, {x + 1, 1, 1}, {x, 1, 1}}, {}, {});
    }
    return storages;
}

void mergeStorages(benchmark::State& state)
{
    const std::vector<DynamicStorage> storages = members();
    DynamicStorage batch;
    size_t bytes = 0;
    for (auto _ : state)
    {
        // A batch holds at most 65,534 vertices: start a new one when full.
        batch.setVertexCount(0);
        batch.begin(engine3D::kPrimitiveModeTriangles, 0, true, false, false);
        // The 5,000 members add up to 60,000 vertices, which fits one batch. From 5,462 members
        // on, the total would pass 65,534 and the branch below would matter: it empties the same
        // storage and appends the refused member again, so that member is not lost.
        for (const DynamicStorage& member : storages)
            if (!batch.append(member))
            {
                batch.setVertexCount(0);
                batch.append(member);
            }
        // All members are built alike, so the first one's size stands for each. memcpySameBytes
        // uses the same formula, which makes the two throughputs comparable.
        bytes = storages.size() * storages[0].getFormat()->getBufferSize(storages[0].getVertexCount());
        benchmark::DoNotOptimize(batch.getVertices());
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(mergeStorages)->Unit(benchmark::kMicrosecond);

void memcpySameBytes(benchmark::State& state)
{
    const std::vector<DynamicStorage> storages = members();
    const size_t each = storages[0].getFormat()->getBufferSize(storages[0].getVertexCount());
    // Allocated and zero-filled before timing, so the loop measures copying alone.
    std::vector<uint8_t> target(each * storages.size());
    for (auto _ : state)
    {
        uint8_t* out = target.data();
        for (const DynamicStorage& member : storages)
        {
            // Members are packed without gaps: member k starts at byte k * each.
            std::memcpy(out, member.getVertices(), each);
            out += each;
        }
        benchmark::DoNotOptimize(target.data());
        // Nothing reads the target afterwards; exposing its address and then clobbering memory
        // keeps the compiler from dropping the copies.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(target.size()) * state.iterations());
}
BENCHMARK(memcpySameBytes)->Unit(benchmark::kMicrosecond);
} // namespace
