// Loading a model of 100,000 triangles through the mesh manager on llvmpipe:
// reading and unpacking the file, parsing the model and uploading its four
// sub-meshes, against the unpacking alone. The stream is made of raw blocks
// (the fixture writer's), so the unpacking share is that of copying and
// checking 1.8 MB rather than of decoding matches.
#include "Engine3D/IModelBooleanRegistry.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/ModelFileHeader.h"
#include "Engine3D/engine3D.pb.h"
#include "Utilities/Log.h"

#include "LzhamPackedFiles.h"
#include "SoftwareGLContext.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A sub-mesh has 126 x 101 = 12,726 vertices, which 16-bit indices can address. Raising the
// columns or rows must keep that product within 65,536.
constexpr int kSubMeshes = 4;
constexpr int kColumns = 125; // quads per row
constexpr int kRows = 100;    // two triangles a quad: 25,000 triangles per sub-mesh
// 4 x 125 x 100 x 2 = 100,000, the number in the benchmark names.
constexpr int kTriangles = kSubMeshes * kColumns * kRows * 2;

// Leaves the registration call empty, so it adds no work of its own to the load being timed.
class NoBooleans : public engine3D::IModelBooleanRegistry
{
public:
    void registerModelBooleans(engine3D::MeshManager*, const std::string&, engine3D::Mesh*) override {}
};

void appendFloat(std::string& bytes, float value)
{
    // Copies the float's bytes in the machine's own order, without reading it through a pointer of
    // another type.
    char raw[4];
    std::memcpy(raw, &value, 4);
    bytes.append(raw, 4);
}

// "Terrain.mod": one mesh of four wavy grids (position, normal, texture
// coordinates) and its library.
struct ModelFolder
{
    // Owns the folder on disk and deletes it when destroyed, so the path is usable only while this
    // object lives.
    QTemporaryDir dir;
    std::string path;

    ModelFolder()
    {
        proto::engine3D::Model model;
        proto::engine3D::Mesh& mesh = *model.add_meshes();
        mesh.set_name("Terrain");
        for (int s = 0; s < kSubMeshes; ++s)
        {
            proto::engine3D::SubMesh& subMesh = *mesh.add_sub_meshes();
            subMesh.set_name("Terrain_" + std::to_string(s));
            subMesh.set_default_material("ground");
            std::string vertices;
            for (int y = 0; y <= kRows; ++y)
            {
                for (int x = 0; x <= kColumns; ++x)
                {
                    // Each grid is moved on by 125 units, so the four lie side by side and
                    // neighbours meet at the same x.
                    appendFloat(vertices, float(x + s * kColumns));
                    appendFloat(vertices, float(y));
                    // The remainder runs from 0 to 10, giving heights of 0 to 1.0 that stay inside
                    // the box's z range. For x = 1, y = 1 it is 10, so the height is 1.0.
                    appendFloat(vertices, float((x * 7 + y * 3) % 11) * 0.1f);
                    // The normal takes four signed bytes and points along z, the height axis. A
                    // vertex is thus 12 + 4 + 8 = 24 bytes.
                    vertices.append({0, 0, 127, 0});
                    appendFloat(vertices, float(x) / kColumns);
                    appendFloat(vertices, float(y) / kRows);
                }
            }
            std::string indices;
            auto index = [&](int x, int y) {
                // Rows follow one another with 126 vertices each, so (0, 1) is index 126 and the
                // last corner (125, 100) is 12,725. The low byte is written first, whatever the
                // machine's byte order.
                const uint16_t i = uint16_t(y * (kColumns + 1) + x);
                indices.push_back(char(i & 0xFF));
                indices.push_back(char(i >> 8));
            };
            for (int y = 0; y < kRows; ++y)
            {
                for (int x = 0; x < kColumns; ++x)
                {
                    // Both triangles of a quad share the diagonal from (x, y) to (x + 1, y + 1)
                    // and run counter-clockwise seen from positive z, the side the normals face.
                    index(x, y);
                    index(x + 1, y);
                    index(x + 1, y + 1);
                    index(x, y);
                    index(x + 1, y + 1);
                    index(x, y + 1);
                }
            }
            proto::engine3D::VertexData& data = *subMesh.mutable_vertexdata();
            proto::math::AABB3f& box = *data.mutable_aabb();
            // The box is written by hand and must follow the vertex formula above: sub-mesh 1
            // spans x from 125 to 250.
            box.mutable_minimum()->set_x(float(s * kColumns));
            box.mutable_minimum()->set_y(0);
            box.mutable_minimum()->set_z(0);
            box.mutable_maximum()->set_x(float((s + 1) * kColumns));
            box.mutable_maximum()->set_y(float(kRows));
            box.mutable_maximum()->set_z(1);
            data.set_layout_attributes_mask(0x16);
            data.set_vertex_buffer(vertices);
            data.set_indice_buffer(indices);
            // 4 is GL_TRIANGLES, in keeping with the three indices written per triangle.
            data.set_gl_vertex_mode(4);
            data.set_auto_uniform_flags(0);
            data.set_vertex_buffer_shared(false);
        }
        std::string serialised;
        model.SerializeToString(&serialised);
        path = dir.filePath("Terrain.mod").toStdString();
        lzhamfixtures::writeFileAtomically(
            path, lzhamfixtures::packModFile(std::vector<uint8_t>(serialised.begin(), serialised.end())));

        proto::engine3D::MaterialsLibrary library;
        library.set_name("Terrain");
        proto::engine3D::Material& ground = *library.add_materials();
        // Must equal the default material name given to the sub-meshes.
        ground.set_name("ground");
        ground.add_uniforms()->set_shader_program_auto_selection_mask(30);
        lzhamfixtures::writeMessageFile(dir.filePath("Terrain.matl").toStdString(), library);
    }
};

ModelFolder& folder()
{
    // Built on the first call and shared by the three benchmarks, which all fetch it before their
    // timed loops. It lasts until the program ends, so references to its path stay valid.
    static ModelFolder made;
    return made;
}

void BM_MeshLoad100kTriangles(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    NoBooleans booleans;
    // The registry is a local object, so it has to be uninstalled before this function returns. A
    // failed load leaves the loop with a break instead of a return, so the clean-up below still
    // runs.
    engine3D::IModelBooleanRegistry::install(&booleans);
    // Swallows log messages, so writing them is not part of the timing.
    utilities::setLogSink([](int32_t, const char*, int32_t, const std::string&) {});
    const std::string& path = folder().path;
    for (auto _ : state)
    {
        // A new manager each turn, so every turn reads, parses and uploads.
        engine3D::MeshManager manager;
        std::vector<engine3D::Mesh*> meshes;
        if (!manager.load("default", path, meshes) || meshes.size() != 1)
        {
            state.SkipWithError("model not loaded");
            break;
        }
        // Waits for the uploads to complete. The manager is destroyed at the end of the turn, so
        // its release is timed as well.
        engine3D::gl().finish();
    }
    utilities::setLogSink(nullptr);
    engine3D::IModelBooleanRegistry::install(nullptr);
    state.counters["triangles/s"] =
        benchmark::Counter(double(kTriangles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MeshUnpack100kTriangles(benchmark::State& state)
{
    const std::string& path = folder().path;
    // Kept outside the loop so that its size can be reported afterwards; later turns can also
    // reuse its storage.
    std::vector<unsigned char> unpacked;
    for (auto _ : state)
    {
        if (!engine3D::ModelFileHeader::unpackFile(path, unpacked))
        {
            state.SkipWithError("model not unpacked");
            break;
        }
        benchmark::DoNotOptimize(unpacked.data());
    }
    state.counters["bytes"] = double(unpacked.size());
}

// Sits between the other two: subtracting the unpacking time leaves roughly the parsing, and
// subtracting this from the full load leaves roughly what follows the parsing, uploads included.
void BM_MeshUnpackAndParse100kTriangles(benchmark::State& state)
{
    const std::string& path = folder().path;
    for (auto _ : state)
    {
        proto::engine3D::Model model;
        if (!engine3D::MeshManager::readModelFile(path, model))
        {
            state.SkipWithError("model not read");
            break;
        }
        benchmark::DoNotOptimize(model.meshes_size());
    }
}

BENCHMARK(BM_MeshLoad100kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshUnpack100kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshUnpackAndParse100kTriangles)->Unit(benchmark::kMillisecond);
} // namespace
