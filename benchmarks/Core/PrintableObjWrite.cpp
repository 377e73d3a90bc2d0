// The printable model's heavy steps: the vertex merge of one group at 1,000,
// 10,000 and 65,000 vertices of which 30 % repeat an earlier position (half
// of them exactly, half within half the tolerance), beside the pairwise scan
// it replaces; and the group text of a million vertices and two million
// faces appended to a file, in MB/s.

#include "Print/PairwiseWeld.h"

#include "Core/Print/PrintableObjExporter.h"
#include "Platform/FileHelper.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
using engine3D::PrintableObjExporter;

// The generator has a fixed seed, so every call with the same count gives the same mesh and both
// weld variants get equal input.
PrintableObjExporter::PrintableMesh duplicatedMesh(int vertices)
{
    PrintableObjExporter::PrintableMesh mesh;
    std::mt19937 random(131);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < vertices; ++i)
    {
        // The empty test comes first, so the first vertex is always a new one and size() - 1 below
        // cannot wrap around.
        if (!mesh.mPositions.empty() && unit(random) < 0.3f)
        {
            // The source is drawn from all earlier vertices, copies included, so small shifts can
            // add up along a chain of copies.
            const size_t source = std::uniform_int_distribution<size_t>(0, mesh.mPositions.size() - 1)(random);
            std::array<float, 3> p = mesh.mPositions[source];
            // Odd indices shift one axis by half the tolerance, even ones repeat the position
            // exactly: vertex 7 moves in y, vertex 8 is an exact copy.
            p[size_t(i) % 3] += (i % 2) ? 0.5f * PrintableObjExporter::kWeldTolerance : 0.0f;
            mesh.mPositions.push_back(p);
            mesh.mTexcoords.push_back(mesh.mTexcoords[source]);
        }
        else
        {
            mesh.mPositions.push_back({{coordinate(random), coordinate(random), coordinate(random)}});
            mesh.mTexcoords.push_back({{unit(random), unit(random)}});
        }
    }
    // Consecutive vertices form separate triangles and a remainder stays unused: 1,000 vertices
    // give 333 triangles and leave out vertex 999.
    for (uint32_t i = 0; i + 2 < uint32_t(vertices); i += 3)
        mesh.mTriangles.push_back({{i, i + 1, i + 2}});
    return mesh;
}

using WeldFunction = void (*)(PrintableObjExporter::PrintableMesh&, std::vector<PrintableObjExporter::Triangle>&, bool);

void Weld(benchmark::State& state, WeldFunction weld)
{
    const PrintableObjExporter::PrintableMesh source = duplicatedMesh(int(state.range(0)));
    std::vector<PrintableObjExporter::Triangle> out;
    for (auto _ : state)
    {
        // The weld takes its mesh by non-const reference, so each run gets a fresh copy. The
        // copying is timed, equally for both variants.
        PrintableObjExporter::PrintableMesh mesh = source;
        weld(mesh, out, true);
        benchmark::DoNotOptimize(mesh.mPositions.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(Weld, grid, &PrintableObjExporter::weldVertices)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(65000)
    ->Unit(benchmark::kMillisecond);
// One iteration only, as comparing all pairs of 65,000 vertices can mean about 2.1 billion
// comparisons.
BENCHMARK_CAPTURE(Weld, pairwise, &printtest::pairwiseWeld)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(65000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void WriteObjGroup(benchmark::State& state)
{
    const std::string folder = std::filesystem::temp_directory_path().string() + "/bench-printable-obj";
    std::filesystem::create_directories(folder);
    const uint32_t vertices = 1000000;
    PrintableObjExporter::PrintableMesh mesh;
    std::vector<PrintableObjExporter::Texcoord> texcoords;
    std::vector<PrintableObjExporter::Triangle> triangles;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    for (uint32_t i = 0; i < vertices; ++i)
    {
        mesh.mPositions.push_back({{coordinate(random), coordinate(random), coordinate(random)}});
        texcoords.push_back({{coordinate(random), coordinate(random)}});
    }
    // The modulo keeps indices in range: triangle 999,999 is (999999, 0, 6), and the second
    // million repeats the first.
    for (uint32_t i = 0; i < 2 * vertices; ++i)
        triangles.push_back({{i % vertices, (i + 1) % vertices, (i + 7) % vertices}});
    PrintableObjExporter::GatheredParts parts;
    parts.mMaterials = {"a.jpg"};
    // One material starting at triangle 0 covers the whole list.
    parts.mFirstTriangles = {0};
    const std::string path = folder + "/export.obj";
    int64_t bytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The group is appended, so a file left by the previous run would grow and distort the
        // size read below. Deleting it is not timed.
        platform::FileHelper::deleteFile(path);
        state.ResumeTiming();
        PrintableObjExporter::ObjWriteState write;
        write.mPath = path;
        // The same triangles serve for positions and texture coordinates, which works because both
        // arrays have a million entries.
        PrintableObjExporter::writeObjGroup("group", parts, mesh, triangles, texcoords, triangles, write);
        state.PauseTiming();
        bytes += platform::FileHelper::fileSize(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
    std::filesystem::remove_all(folder);
}
BENCHMARK(WriteObjGroup)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
