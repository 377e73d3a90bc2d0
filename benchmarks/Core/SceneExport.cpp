// The scene export of a large storey: 2,000 entities of 5 parts each (a box
// of 12 triangles per part), their parts drawn with 500 materials. The first
// figure is the time to build the Assimp scene (nodes, meshes, the shared
// materials looked up by name); the second is Assimp's own OBJ writing of
// that scene into memory, the part of an export the exporter does not own.

#include "Core/Entities/Entity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Exports/SceneExporter.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"

#include <assimp/Exporter.hpp>
#include <assimp/postprocess.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kEntityCount = 2000;
constexpr int kPartsPerEntity = 5;
constexpr int kMaterialCount = 500;

// The entities of the storey, each on a node of its own under one root.
struct LargeStorey
{
    LargeStorey()
    {
        const float corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        const std::vector<uint16_t> indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                               1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
        const uint32_t mask = 1u << engine3D::eVertexAttributePosition3D;
        entities.reserve(kEntityCount);
        for (int index = 0; index < kEntityCount; ++index)
        {
            auto* node = new engine3D::SceneNode();
            root.addChild(node);
            node->setPosition(math::Vector3<float>(float(index % 50), float(index / 50), 0.0f));
            auto entity = std::make_unique<core::Entity>(core::Entity::eKindElement);
            entity->setSceneNode(node);
            for (int p = 0; p < kPartsPerEntity; ++p)
            {
                core::SubEntity* part = entity->createSubEntity("part" + std::to_string(p));
                part->material()->setName("material" +
                                          std::to_string((index * kPartsPerEntity + p) % kMaterialCount));
                auto* data = new engine3D::VertexData(mask, engine3D::kPrimitiveModeTriangles,
                                                      engine3D::kBufferUsageStaticDraw, false, false);
                data->setData(8, corners, uint32_t(indices.size()), indices.data());
                auto* renderable = new engine3D::Renderable();
                renderable->setVertexData(data, true);
                part->addRenderable(renderable);
            }
            entities.push_back(std::move(entity));
        }
    }
    ~LargeStorey()
    {
        // Entities leave their nodes before the root deletes the nodes.
        entities.clear();
    }

    engine3D::SceneNode root;
    std::vector<std::unique_ptr<core::Entity>> entities;
};

void BuildScene(benchmark::State& state)
{
    LargeStorey storey;
    for (auto _ : state)
    {
        core::SceneExporter exporter;
        for (const std::unique_ptr<core::Entity>& entity : storey.entities)
            exporter.buildScene(entity.get(), "");
        benchmark::DoNotOptimize(exporter.scene());
    }
    state.SetItemsProcessed(state.iterations() * kEntityCount * kPartsPerEntity);
}
BENCHMARK(BuildScene)->Unit(benchmark::kMillisecond);

void AssimpObjWriting(benchmark::State& state)
{
    LargeStorey storey;
    core::SceneExporter exporter;
    for (const std::unique_ptr<core::Entity>& entity : storey.entities)
        exporter.buildScene(entity.get(), "");
    size_t bytes = 0;
    for (auto _ : state)
    {
        Assimp::Exporter writer;
        const aiExportDataBlob* blob = writer.ExportToBlob(exporter.scene(), "obj", aiProcess_RemoveRedundantMaterials);
        bytes = blob ? blob->size : 0;
        benchmark::DoNotOptimize(blob);
    }
    state.counters["obj_bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kEntityCount * kPartsPerEntity);
}
BENCHMARK(AssimpObjWriting)->Unit(benchmark::kMillisecond);
} // namespace
