#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderOrders.h"
#include "Expectations.h"
#include "Math/Transform3.h"
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The sanitizer runtime calls these hooks on every allocation, operator new
// and malloc alike. Weak: a build without the runtime has none.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*))
    __attribute__((weak));

namespace e3 = engine3D;
using V3 = math::Vector3<float>;
using Layers = e3::ArchitectureLayers;

namespace
{
// A renderable drawing a unit quad (6 vertices) or a segment list, moved by
// offset.
std::unique_ptr<e3::Renderable> face(const char* name, const std::shared_ptr<e3::Material>& material,
                                     const V3& offset, int32_t mode = e3::kPrimitiveModeTriangles,
                                     uint32_t triangles = 2)
{
    auto r = std::make_unique<e3::Renderable>(name);
    r->setMaterial(material);
    e3::DynamicStorage* storage = r->createDynamicStorage();
    if (mode == e3::kPrimitiveModeTriangles)
    {
        std::vector<V3> points;
        for (uint32_t t = 0; t < triangles; ++t)
        {
            points.push_back(V3(0, 0, 0));
            points.push_back(V3(1, 0, 0));
            points.push_back(V3(1, 1, 0));
        }
        storage->addTriangles(points);
    }
    else
    {
        storage->begin(mode, 2, true, false, false);
        storage->addGeometry({V3(0, 0, 0), V3(1, 0, 0)}, {V3(0, 0, 1), V3(0, 0, 1)}, {}, {});
    }
    r->setVertexData(storage->createVertexData(false, false, true).release(), true);
    math::Matrix4 m = math::Matrix4::IDENTITY;
    m[12] = offset.x;
    m[13] = offset.y;
    m[14] = offset.z;
    r->setMatrix(m);
    return r;
}

std::shared_ptr<e3::Material> materialWithShininess(float shininess)
{
    auto material = std::make_shared<e3::Material>();
    material->setShininess(shininess);
    return material;
}

// Vertex counts of the batches in use: "6,12".
std::string batchCounts(const e3::RenderList<e3::DynamicStorage>& storages)
{
    std::string text;
    for (const e3::DynamicStorage* storage : storages)
        text += (text.empty() ? "" : ",") + std::to_string(storage->getVertexCount());
    return text;
}

std::atomic<bool> gCountAllocations{false};
std::atomic<uint64_t> gAllocations{0};

void countAllocation(const volatile void*, size_t)
{
    if (gCountAllocations.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

void ignoreFree(const volatile void*) {}

struct Batching : rendertest::EngineFixture
{
    void build(int32_t layer, const std::vector<e3::Renderable*>& members)
    {
        source.resize(0);
        for (e3::Renderable* r : members)
            source.push(r);
        layers.buildBatches<Layers::MaterialLightsAndModePolicy>(layer, frustum, false, source,
                                                                 layers.mCulledRenderables[layer],
                                                                 layers.mBatchStorages[layer],
                                                                 layers.mBatchRenderables[layer]);
    }

    Layers layers{false};
    e3::Frustum frustum;
    e3::RenderList<e3::Renderable> source;
};
} // namespace

TEST_F(Batching, GroupsByMaterialLightsAndMode)
{
    const auto brick = materialWithShininess(0.1f);
    const auto stone = materialWithShininess(0.2f);
    const auto glass = std::make_shared<e3::Material>();
    glass->setOpacity(0.5f);
    e3::Light sun, lamp;
    auto a = face("a", brick, V3(10, 0, 0));
    auto b = face("b", brick, V3(20, 0, 0), e3::kPrimitiveModeTriangles, 4);
    auto c = face("c", stone, V3(30, 0, 0));
    auto window = face("window", glass, V3(0, 0, 0));
    e3::Renderable bare("bare");
    bare.setMaterial(brick);
    auto empty = std::make_unique<e3::Renderable>("empty");
    empty->setMaterial(brick);
    empty->createDynamicStorage();

    build(4, {a.get(), b.get(), c.get(), window.get(), &bare, empty.get()});
    EXPECT_EQ(batchCounts(layers.mBatchStorages[4]), "18,6");
    // Positions come through each member's matrix, in member order.
    const e3::DynamicStorage& bricks = *layers.mBatchStorages[4][0];
    expectNear(bricks.getVertexPosition(0), V3(10, 0, 0));
    expectNear(bricks.getVertexPosition(6), V3(20, 0, 0));
    expectNear(layers.mBatchStorages[4][1]->getVertexPosition(1), V3(31, 0, 0));
    // The batch renderable draws with a copy of the first member's state.
    EXPECT_NE(layers.mBatchRenderables[4][0]->getMaterial(), brick);
    EXPECT_EQ(*layers.mBatchRenderables[4][0]->getMaterial(), *brick);
    EXPECT_EQ(layers.mBatchRenderables[4][0]->getVertexData()->getMode(), e3::kPrimitiveModeTriangles);

    // Lights in another order make another group; a transparent member
    // batches in layer 7 only.
    a->addShadowLight(&sun);
    a->addShadowLight(&lamp);
    b->addShadowLight(&lamp);
    b->addShadowLight(&sun);
    build(4, {a.get(), b.get(), window.get()});
    EXPECT_EQ(batchCounts(layers.mBatchStorages[4]), "6,12");
    build(7, {window.get()});
    EXPECT_EQ(batchCounts(layers.mBatchStorages[7]), "6");

    // Lines and triangles of one material never share a batch.
    auto line = face("line", stone, V3(0, 0, 0), e3::kPrimitiveModeLines);
    for (const int32_t layer : {4, 7, 8})
    {
        build(layer, {c.get(), line.get()});
        EXPECT_EQ(batchCounts(layers.mBatchStorages[layer]), "6,2") << layer;
        EXPECT_EQ(layers.mBatchRenderables[layer][1]->getVertexData()->getMode(), e3::kPrimitiveModeLines) << layer;
    }
    a->clearLights();
    b->clearLights();
}

TEST_F(Batching, BatchObjectsAreReusedAcrossFrames)
{
    const auto brick = materialWithShininess(0.1f);
    const auto stone = materialWithShininess(0.2f);
    auto a = face("a", brick, V3(0, 0, 0));
    auto c = face("c", stone, V3(0, 0, 0));
    build(4, {a.get(), c.get()});
    const e3::DynamicStorage* first = layers.mBatchStorages[4][0];
    const e3::DynamicStorage* second = layers.mBatchStorages[4][1];
    const e3::Renderable* secondBatch = layers.mBatchRenderables[4][1];

    // An empty frame keeps the objects for later.
    build(4, {});
    EXPECT_EQ(layers.mBatchStorages[4].count, 0u);
    EXPECT_EQ(layers.mBatchRenderables[4].count, 0u);
    build(4, {c.get()});
    EXPECT_EQ(batchCounts(layers.mBatchStorages[4]), "6");
    build(4, {a.get(), c.get()});
    EXPECT_EQ(layers.mBatchStorages[4][0], first);
    EXPECT_EQ(layers.mBatchStorages[4][1], second);
    EXPECT_EQ(layers.mBatchRenderables[4][1], secondBatch);

    // Layer 8 rebuilds its batches and keeps nothing from an empty frame.
    build(8, {a.get()});
    build(8, {});
    EXPECT_EQ(layers.mBatchStorages[8].capacity, 0u);
    EXPECT_EQ(layers.mBatchRenderables[8].capacity, 0u);
}

// A group past 65,534 vertices goes on in a second batch instead of losing
// the members that do not fit.
TEST_F(Batching, LargeGroupsContinueInAFurtherBatch)
{
    const auto brick = materialWithShininess(0.1f);
    std::vector<std::unique_ptr<e3::Renderable>> members;
    std::vector<e3::Renderable*> list;
    for (int i = 0; i < 10; ++i)
    {
        members.push_back(face("m", brick, V3(float(i), 0, 0), e3::kPrimitiveModeTriangles, 2334));
        list.push_back(members.back().get());
    }
    build(4, list);
    EXPECT_EQ(batchCounts(layers.mBatchStorages[4]), "63018,7002");

    // The same for a light's batchable casters.
    e3::Light lamp;
    lamp.setCastShadows(true);
    e3::ShadowMap map;
    lamp.setShadowMap(&map);
    for (auto& member : members)
        member->addShadowLight(&lamp);
    ASSERT_EQ(lamp.mBatchableCasters.count, 10u);
    engine.setRenderFlags(int32_t(e3::kRenderOptionShadows));
    layers.prepareShadowCasters(lamp, nullptr);
    EXPECT_EQ(batchCounts(lamp.mCasterBatchStorages), "63018,7002");
    members.clear();
    lamp.setCastShadows(false);
}

TEST_F(Batching, CullingKeysAndCasters)
{
    // An orthographic view down -z of x and y in [-5, 5], depth 0 to 10.
    e3::Frustum view(1.0f, 10.0f, 1.0f, 0.0f, 10.0f);
    view.setViewMatrix(math::Matrix4::IDENTITY);
    const auto opaque = std::make_shared<e3::Material>();
    const auto glass = std::make_shared<e3::Material>();
    glass->setOpacity(0.5f);
    auto inside = face("inside", glass, V3(0, 0, -5));
    auto outside = face("outside", glass, V3(20, 0, -5));
    auto touching = face("touching", opaque, V3(5, 0, -5));
    e3::RenderList<e3::Renderable> source, output;
    for (e3::Renderable* r : {inside.get(), outside.get(), touching.get()})
        source.push(r);
    Layers::cullRenderList(view, source, output);
    EXPECT_EQ(rendertest::names(output), "inside,touching");

    // Only the transparent ones get camera distances here.
    touching->sortDistance = 42.0f;
    const math::Transform3 camera(V3(0, 0, 0), math::Quaternion::IDENTITY, V3(1, 1, 1));
    Layers::computeCameraDistances(camera, source, true);
    EXPECT_FLOAT_EQ(inside->sortDistance, 0.5f * 0.5f + 0.5f * 0.5f + 25.0f);
    EXPECT_EQ(touching->sortDistance, 42.0f);
    Layers::cullAndSortByDistance(view, camera, source, output);
    EXPECT_EQ(rendertest::names(output), "touching,inside");

    // Casters: the active sun culls and sorts; another light only sorts;
    // nothing without shadows or without a map.
    e3::Light sun, lamp;
    e3::ShadowMap map;
    for (e3::Light* light : {&sun, &lamp})
    {
        light->setCastShadows(true);
        light->setShadowMap(&map);
        for (e3::Renderable* r : {inside.get(), outside.get(), touching.get()})
            r->addShadowLight(light);
    }
    sun.mLitBox = math::AABB3(V3(-1, -1, -6), V3(3, 1, -4));
    sun.mNonBatchableCasters.remove(inside.get());
    sun.mNonBatchableCasters.push(inside.get());
    layers.prepareShadowCasters(sun, &sun);
    EXPECT_TRUE(sun.mCulledCasters.empty());
    engine.setRenderFlags(int32_t(e3::kRenderOptionShadows));
    lamp.setShadowMap(nullptr);
    layers.prepareShadowCasters(lamp, &sun);
    EXPECT_EQ(rendertest::names(lamp.mNonBatchableCasters), "inside,outside");
    layers.prepareShadowCasters(sun, &sun);
    EXPECT_EQ(rendertest::names(sun.mCulledCasters), "inside");
    lamp.setShadowMap(&map);
    layers.prepareShadowCasters(lamp, &sun);
    EXPECT_TRUE(std::is_sorted(lamp.mNonBatchableCasters.begin(), lamp.mNonBatchableCasters.end(),
                               &e3::lessForShadowCasters));
    EXPECT_EQ(batchCounts(lamp.mCasterBatchStorages), "6");
    sun.setCastShadows(false);
    lamp.setCastShadows(false);
}

// Once the lists, batches and scratch buffers have grown, a frame of
// batching, culling, keys, sorts and caster preparation allocates nothing.
TEST_F(Batching, SteadyFramesAllocateNothing)
{
    if (!__sanitizer_install_malloc_and_free_hooks)
        GTEST_SKIP() << "allocations are counted by the sanitizer runtime";
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&countAllocation, &ignoreFree) != 0;
    ASSERT_TRUE(installed);

    e3::Frustum view(1.0f, 100.0f, 1.0f, 0.0f, 100.0f);
    view.setViewMatrix(math::Matrix4::IDENTITY);
    const math::Transform3 camera(V3(0, 0, 0), math::Quaternion::IDENTITY, V3(1, 1, 1));
    std::vector<std::shared_ptr<e3::Material>> materials;
    for (int i = 0; i < 5; ++i)
        materials.push_back(materialWithShininess(0.1f * float(i)));
    materials[4]->setOpacity(0.5f);
    e3::Light sun;
    sun.setCastShadows(true);
    e3::ShadowMap map;
    sun.setShadowMap(&map);
    sun.mLitBox = math::AABB3(V3(-40, -40, -60), V3(40, 40, -10));
    engine.setRenderFlags(int32_t(e3::kRenderOptionShadows));
    e3::ShadowMapPool::instance().setShadowMapCount(1);

    std::vector<std::unique_ptr<e3::Renderable>> faces;
    for (int i = 0; i < 200; ++i)
    {
        faces.push_back(face("f", materials[size_t(i) % materials.size()], V3(float(i % 20), float(i / 20), -20)));
        faces.back()->addShadowLight(&sun);
        layers.mLayerRenderables[4 + (i % 3)].push(faces.back().get());
        layers.mLayerRenderables[2].push(faces.back().get());
    }
    const auto frame = [&] {
        layers.buildBatches<Layers::MaterialAndLightsPolicy>(4, view, true, layers.mLayerRenderables[4],
                                                             layers.mCulledRenderables[4], layers.mBatchStorages[4],
                                                             layers.mBatchRenderables[4]);
        Layers::cullAndSortByDistance(view, camera, layers.mLayerRenderables[5], layers.mCulledRenderables[5]);
        Layers::sortByDistance(camera, layers.mLayerRenderables[6]);
        Layers::sortByHeight(camera, layers.mLayerRenderables[2]);
        layers.prepareShadowCasters(sun, &sun);
        Layers::assignShadowLights(layers.mCulledRenderables[5]);
    };
    for (int i = 0; i < 3; ++i)
        frame();
    ASSERT_GT(layers.mBatchStorages[4].count, 0u);
    ASSERT_GT(sun.mCasterBatchStorages.count, 0u);

    gAllocations = 0;
    gCountAllocations = true;
    for (int i = 0; i < 100; ++i)
        frame();
    gCountAllocations = false;
    EXPECT_EQ(gAllocations.load(), 0u);
    e3::ShadowMapPool::instance().setShadowMapCount(0);
    sun.setCastShadows(false);
}
