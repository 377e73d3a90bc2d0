// The lit draw pass over a sorted list of 10,000 renderables that share 50
// materials (one program, 200 renderables per material, each with its own
// matrix) on Mesa's software renderer, with the GL calls per renderable
// counted by a table that records every call.

#include "ForwardingGL.h"
#include "SoftwareGLContext.h"

#include "Engine3D/Material.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Matrix4.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kRenderables = 10000;
constexpr int kMaterials = 50;

// Position is the only attribute read, matching the one-attribute mask of the vertex data below.
const char* const kVertex = "uniform mat4 u_viewProjectionMatrix;\n"
                            "uniform mat4 u_modelMatrix;\n"
                            "attribute vec3 in_position3D;\n"
                            "void main() { gl_Position = u_viewProjectionMatrix * u_modelMatrix"
                            " * vec4(in_position3D, 1.0); }\n";
const char* const kFragment = "uniform vec4 u_diffuseColor;\n"
                              "uniform vec3 u_objectIdColor;\n"
                              "void main() { gl_FragColor = u_diffuseColor + vec4(u_objectIdColor, 0.0); }\n";

void LitPass(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
    {
        state.SkipWithError("no GL context");
        return;
    }
    engine3D::RenderEngine engine;
    engine3D::ShaderProgram program(kVertex, kFragment, false, "litPass");
    // A small triangle pair, so that the pass and not the rasteriser is measured.
    const float corners[12] = {0, 0, 0, 0.01f, 0, 0, 0.01f, 0.01f, 0, 0, 0.01f, 0};
    // Two triangles share the diagonal from corner 0 to corner 2, so four vertices are enough.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    engine3D::VertexData square(1u << engine3D::eVertexAttributePosition3D, engine3D::kPrimitiveModeTriangles,
                                engine3D::kBufferUsageStaticDraw, true, false);
    square.setData(4, corners, 6, indices);

    std::vector<std::shared_ptr<engine3D::Material>> materials;
    for (int m = 0; m < kMaterials; ++m)
    {
        materials.push_back(std::make_shared<engine3D::Material>());
        // Hands over the plain address of a local. The program is declared before the materials,
        // so it is destroyed after them.
        materials.back()->setShaderProgramPointer(&program);
        // Red runs from 0 for material 0 to 0.98 for material 49, so no two materials have the
        // same colour.
        materials.back()->setDiffuseColor(float(m) / kMaterials, 0.5f, 0.5f, 1.0f);
    }
    std::vector<std::unique_ptr<engine3D::Renderable>> renderables;
    engine3D::RenderList<engine3D::Renderable> list;
    // The material index is i * 50 / 10000: renderables 0 to 199 get material 0, 200 to 399 get
    // material 1, and 9,999 gets 49. Multiplying before dividing matters, since 50 / 10000 alone
    // is 0 in integers.
    for (int i = 0; i < kRenderables; ++i)
    {
        renderables.push_back(std::make_unique<engine3D::Renderable>());
        engine3D::Renderable& renderable = *renderables.back();
        // Sorted by material, as the scene's sort leaves them.
        renderable.setMaterial(materials[size_t(i * kMaterials / kRenderables)]);
        renderable.setVertexData(&square, false);
        math::Matrix4 matrix = math::Matrix4::IDENTITY;
        // Elements 12 and 13 hold the translation. They lay the renderables out as 100 columns by
        // 100 rows at a step of 0.02, from -1 to 0.98 on both axes; the 0.01-wide squares
        // therefore don't overlap.
        matrix[12] = float(i % 100) * 0.02f - 1.0f;
        matrix[13] = float(i / 100) * 0.02f - 1.0f;
        renderable.setMatrix(matrix);
        list.push(&renderable);
    }
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const math::Matrix4 identity = math::Matrix4::IDENTITY;
    {
        // One untimed pass is recorded. The recorder lives in its own block, so it is gone before
        // the timed loop and its bookkeeping does not count there. The quotient spreads
        // per-material and per-pass calls over all renderables, so it need not be whole.
        gltest::ForwardingGL trace(engine3D::gl());
        engine.drawRenderables(list, identity, zero, zero, nullptr, zero);
        state.counters["gl_calls_per_renderable"] = double(trace.calls.size()) / kRenderables;
    }
    for (auto _ : state)
    {
        engine.drawRenderables(list, identity, zero, zero, nullptr, zero);
        // Waits until GL has carried out the pass; otherwise part of its work could fall into a
        // later turn or outside the timing.
        engine3D::gl().finish();
    }
    state.counters["renderables"] = kRenderables;
    // Destroys the renderables while the list, the materials and the shared square still exist.
    // Left to the end of the scope, the list would go first.
    renderables.clear();
}
BENCHMARK(LitPass)->Unit(benchmark::kMillisecond);
} // namespace
