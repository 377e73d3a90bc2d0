// Building the batches of the wall layer: 5,000 wall faces of 24 vertices
// with 20 materials, merged into one batch per material each frame (the
// batch objects reused from the frame before).

#include "Engine3D/ArchitectureLayers.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Math/Matrix4.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
void buildWallBatches(benchmark::State& state)
{
    using V3 = math::Vector3<float>;
    // Declared first, so it is destroyed after the materials, layers and faces.
    engine3D::RenderEngine engine;
    std::vector<std::shared_ptr<engine3D::Material>> materials;
    for (int i = 0; i < 20; ++i)
    {
        materials.push_back(std::make_shared<engine3D::Material>());
        // Shininess runs from 0 to 0.19, so the materials differ in value and not just in address.
        materials.back()->setShininess(0.01f * float(i));
    }
    engine3D::ArchitectureLayers layers(false);
    std::vector<std::unique_ptr<engine3D::Renderable>> faces;
    for (int i = 0; i < 5000; ++i)
    {
        auto face = std::make_unique<engine3D::Renderable>();
        // Materials rotate face by face: faces 0, 20, 40 and so on share one, 250 faces in all.
        // Neighbours in the layer's list differ, so each batch has to gather its faces from the
        // whole list.
        face->setMaterial(materials[size_t(i) % materials.size()]);
        engine3D::DynamicStorage* storage = face->createDynamicStorage();
        // Four quads: 24 vertices.
        for (int q = 0; q < 4; ++q)
            storage->addQuad(V3(0, 0, float(q)), V3(1, 0, float(q)), V3(1, 1, float(q)), V3(0, 1, float(q)));
        math::Matrix4 m = math::Matrix4::IDENTITY;
        // Elements 12 and 13 hold the x and y translation. The integer division starts a new row
        // every 100 faces: face 4999 lands at (99, 49).
        m[12] = float(i % 100);
        m[13] = float(i / 100);
        face->setMatrix(m);
        // The layer receives a raw pointer; the faces vector owns the renderable and must keep it
        // alive through the timed loop. Moving the unique_ptr below does not change the address.
        layers.mLayerRenderables[4].push(face.get());
        faces.push_back(std::move(face));
    }
    engine3D::Frustum frustum;
    for (auto _ : state)
    {
        layers.buildBatches<engine3D::ArchitectureLayers::MaterialAndLightsPolicy>(
            4, frustum, false, layers.mLayerRenderables[4], layers.mCulledRenderables[4], layers.mBatchStorages[4],
            layers.mBatchRenderables[4]);
        benchmark::DoNotOptimize(layers.mBatchStorages[4].count);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
}
BENCHMARK(buildWallBatches)->Unit(benchmark::kMillisecond);
} // namespace
