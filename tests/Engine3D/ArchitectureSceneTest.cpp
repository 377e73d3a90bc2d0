// The architecture scene against the recording GL table: its members after
// construction, the two suns, the order of a frame's passes as the render
// driver's debug groups report them, where a frame draws, the picks, the
// day-time simulation's hold on the scene, and what destruction leaves.

#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/AreaPickResult.h"
#include "Engine3D/DayTimeSimulation.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/ISkyDome.h"
#include "Engine3D/Light.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/PostEffect.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/ShadowMapPool.h"
#include "LogCapture.h"
#include "PickFixture.h"
#include "PlatformTestSupport.h"
#include "RecordingGL.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine3D::Light;
using engine3D::Renderable;
using picktest::Vec;

namespace
{
constexpr uint16_t kVisible = Renderable::kVisibleFlag;

// An effect that draws nothing; its prepass wants the object ids or not.
class SilentEffect : public engine3D::PostEffect
{
public:
    explicit SilentEffect(bool prepass) : mPrepass(prepass) {}
    void applyPrepass(int32_t) override {}
    void apply(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, int32_t) override {}
    bool isSupported() const override { return true; }
    int32_t getRequiredBuffers() const override { return 0; }
    bool hasPrepass() const override { return mPrepass; }
    std::string getName() const override { return "Silent"; }

private:
    bool mPrepass;
};

class ArchitectureScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<engine3D::ArchitectureScene>();
        scene->setCamera(&rig.camera);
        recording.calls.clear();
        recording.debugGroups.clear();
    }
    void TearDown() override
    {
        scene.reset();
        engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
        pool.clear();
        pool.setMaxShadowMaps(0);
        pool.setShadowMapCount(0);
    }

    // The labels of the groups a frame pushed, in order (the render
    // engine's own groups inside the passes left out).
    std::vector<std::string> frameLabels()
    {
        recording.debugGroups.clear();
        scene->render(rect);
        std::vector<std::string> pushed;
        for (const std::string& label : recording.debugGroups)
        {
            if (!label.empty() && label.rfind("RenderEngine::", 0) != 0)
                pushed.push_back(label);
        }
        return pushed;
    }

    // A box with a dynamic storage and vertex data, as a wall face is.
    Renderable& box(const std::string& name, uint16_t flags)
    {
        renderables.push_back(std::make_unique<Renderable>(name));
        Renderable& made = *renderables.back();
        made.setMaterial(std::make_shared<engine3D::Material>());
        engine3D::DynamicStorage* storage = made.createDynamicStorage();
        storage->addQuad(Vec(-1, -1, -5), Vec(1, -1, -5), Vec(1, 1, -5), Vec(-1, 1, -5));
        made.setVertexData(storage->createVertexData(false, false, false).release(), true);
        made.setRenderFlags(flags);
        made.setScene(scene.get());
        return made;
    }

    rendertest::RecordingGL recording;
    testing_support::LogCapture log;
    engine3D::RenderEngine engine;
    picktest::CameraRig rig;
    std::unique_ptr<engine3D::ArchitectureScene> scene;
    std::vector<std::unique_ptr<Renderable>> renderables;
    const engine3D::ViewportRect rect{10, 20, 320, 240};
};

// Members as construction leaves them: both suns off, the impostor on the
// sun node, which points along (0.3, -1, 0.2); no GL texture or
// renderbuffer before a frame needs one.
TEST_F(ArchitectureScene, MembersAfterConstruction)
{
    recording.calls.clear();
    engine3D::ArchitectureScene fresh;
    EXPECT_EQ(recording.count("glGenFramebuffers"), 2);
    EXPECT_EQ(recording.count("glGenRenderbuffers"), 0);
    EXPECT_EQ(recording.count("glTexImage2D"), 0);

    EXPECT_EQ(fresh.getCamera(), nullptr);
    EXPECT_FALSE(fresh.getUseImpostorSun());
    EXPECT_EQ(fresh.getMSAASamples(), 1);
    EXPECT_EQ(fresh.getScene(), &fresh);
    const float* clear = fresh.getClearColor();
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(fresh.getAmbientColor(), math::Vector3<float>(0.2f, 0.2f, 0.2f));

    const Light& sun = *fresh.getDayTimeSunLight();
    EXPECT_EQ(fresh.getSunLight(), &sun);
    EXPECT_EQ(sun.getName(), "SunLight");
    EXPECT_TRUE(sun.getCastShadows());
    EXPECT_FALSE(sun.isActive());
    EXPECT_EQ(sun.mShadowBaseBias, 0.15f);
    EXPECT_EQ(sun.sceneNode.get(), nullptr);

    Light& impostor = *fresh.getImpostorSunLight();
    EXPECT_EQ(impostor.getName(), "ImpostorSunLight");
    EXPECT_FALSE(impostor.isActive());
    EXPECT_FALSE(impostor.getCastShadows());
    EXPECT_EQ(impostor.sceneNode.get(), fresh.getSunNode());
    EXPECT_EQ(fresh.getSunNode()->parent.get(), fresh.getRootNode());
    // The node's -z axis is the direction it was pointed along.
    const math::Vector3<float> forward =
        impostor.worldTransform.get().rotation.rotate(math::Vector3<float>(0.0f, 0.0f, -1.0f));
    const math::Vector3<float> expected = math::Vector3<float>(0.3f, -1.0f, 0.2f).normalized(0.0f);
    EXPECT_NEAR(forward.x, expected.x, 1e-5f);
    EXPECT_NEAR(forward.y, expected.y, 1e-5f);
    EXPECT_NEAR(forward.z, expected.z, 1e-5f);

    for (int32_t layer = 0; layer < fresh.getRenderLayerCount(); ++layer)
    {
        EXPECT_FALSE(fresh.getLayers().mLayerRenderables[layer].keepSpareItems);
        EXPECT_FALSE(fresh.getLayers().mCulledRenderables[layer].keepSpareItems);
        EXPECT_TRUE(fresh.getLayers().mBatchStorages[layer].keepSpareItems);
        EXPECT_TRUE(fresh.getLayers().mBatchRenderables[layer].keepSpareItems);
    }
}

// The active sun and its ambient colour follow the impostor flag; each
// colour is set only while its sun is active.
TEST_F(ArchitectureScene, ActiveSunAndAmbientColour)
{
    Light* sun = scene->getDayTimeSunLight();
    Light* impostor = scene->getImpostorSunLight();
    struct Step
    {
        const char* what;
        bool impostor;
        // Colour set after switching; negative: none.
        float set;
        Light* active;
        float sunAmbient;
        float impostorAmbient;
    };
    const Step steps[] = {
        {"real sun", false, -1.0f, sun, 0.2f, 1.0f},
        {"real sun, new colour", false, 0.4f, sun, 0.4f, 1.0f},
        {"impostor keeps its colour", true, -1.0f, impostor, 0.4f, 1.0f},
        {"impostor, new colour", true, 0.7f, impostor, 0.4f, 0.7f},
        {"back to the real sun", false, -1.0f, sun, 0.4f, 0.7f},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        scene->setUseImpostorSun(s.impostor);
        if (s.set >= 0.0f)
            scene->setAmbientColor(math::Vector3<float>(s.set, s.set, s.set));
        EXPECT_EQ(scene->getSunLight(), s.active);
        EXPECT_EQ(scene->getUseImpostorSun(), s.impostor);
        EXPECT_EQ(sun->isActive(), !s.impostor);
        EXPECT_EQ(impostor->isActive(), s.impostor);
        EXPECT_EQ(scene->getAmbientColor().x, s.impostor ? s.impostorAmbient : s.sunAmbient);
        scene->setUseImpostorSun(!s.impostor);
        EXPECT_EQ(scene->getAmbientColor().x, s.impostor ? s.sunAmbient : s.impostorAmbient);
        scene->setUseImpostorSun(s.impostor);
    }
}

// The impostor moves between the sun node and the camera's node; a move
// from where it is not changes nothing, and without a camera node it stays.
TEST_F(ArchitectureScene, ImpostorSunMovesBetweenNodes)
{
    testing_support::LogCapture moves;
    Light* impostor = scene->getImpostorSunLight();
    engine3D::SceneNode* sunNode = scene->getSunNode();
    scene->moveImpostorSunToSunNode();
    EXPECT_EQ(impostor->sceneNode.get(), sunNode);
    scene->moveImpostorSunToCameraNode();
    EXPECT_EQ(impostor->sceneNode.get(), &rig.node);
    scene->moveImpostorSunToCameraNode();
    EXPECT_EQ(impostor->sceneNode.get(), &rig.node);
    scene->moveImpostorSunToSunNode();
    EXPECT_EQ(impostor->sceneNode.get(), sunNode);
    EXPECT_EQ(moves.problems(), 0);

    engine3D::Camera loose;
    scene->setCamera(&loose);
    scene->moveImpostorSunToCameraNode();
    EXPECT_EQ(impostor->sceneNode.get(), sunNode);
    EXPECT_EQ(moves.count(eLogLevelError, "no camera node"), 1);
    EXPECT_EQ(moves.problems(), 1);
}

// The passes of a frame in order, with and without shadows and effects.
TEST_F(ArchitectureScene, PassSequence)
{
    const std::vector<std::string> scenePasses = {"SkyDome", "Ground", "Background", "Plan", "BatchableElements",
                                                  "Elements", "Lens flare occlusion query", "CotationsFrames",
                                                  "Cotations"};
    const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> plain =
        join(join({"ArchitectureScene::render", "Update VertexData of batches", "Main viewport"}, scenePasses),
             {"Lens flare draw", "Overlay3D"});
    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();

    // Shadows off, no effect, no samples.
    scene->setMSAASamples(0);
    int updates = 0;
    scene->setLightsUpdater([&] { ++updates; });
    EXPECT_EQ(frameLabels(), plain);
    EXPECT_EQ(updates, 0);

    // Three active shadow lights with a map each, the pool counting two:
    // the first two in the pool's list are drawn. With shadows off, none is
    // prepared or drawn.
    engine3D::ShadowMap maps[3];
    Light lights[3];
    Renderable& caster = box("caster", kVisible | 0x10);
    for (int i = 0; i < 3; ++i)
    {
        maps[i].framebuffer = uint32_t(100 + i);
        maps[i].width = maps[i].height = 16;
        lights[i].setName(std::string(1, char('A' + i)));
        lights[i].setCastShadows(true);
        lights[i].setShadowMap(&maps[i]);
        caster.addShadowLight(&lights[i]);
    }
    EXPECT_EQ(frameLabels(), plain);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(lights[0].mCasterBatchStorages.count, 0u);

    engine.setRenderFlags(int32_t(engine3D::kRenderOptionShadows));
    pool.setMaxShadowMaps(2);
    pool.setShadowMapCount(2);
    const std::vector<std::string> shadowed =
        join(join({"ArchitectureScene::render", "Update VertexData of batches", "Render shadow maps", "Light: A",
                   "Light: B", "Main viewport"},
                  scenePasses),
             {"Lens flare draw", "Overlay3D"});
    EXPECT_EQ(frameLabels(), shadowed);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(lights[0].mCasterBatchStorages.count, 1u);
    // A light switched off gives its turn to the next.
    lights[0].setActive(false);
    EXPECT_EQ(frameLabels(), join(join({"ArchitectureScene::render", "Update VertexData of batches",
                                        "Render shadow maps", "Light: B", "Light: C", "Main viewport"},
                                       scenePasses),
                                  {"Lens flare draw", "Overlay3D"}));
    lights[0].setActive(true);
    for (Light& light : lights)
        caster.removeShadowLight(&light);
    engine.setRenderFlags(0);

    // An effect with a prepass: its initialization, the object ids and the
    // chain in their places.
    SilentEffect effect(true);
    scene->addPostEffect(&effect);
    EXPECT_EQ(frameLabels(),
              join(join({"ArchitectureScene::render", "Update VertexData of batches", "Main viewport",
                         "Post-effects initialization", "Silent::applyPrepass",
                         "ArchitectureScene::initializeObjectIdTexture", "ArchitectureScene::attachObjectIdTexture",
                         "ArchitectureScene::detachObjectIdTexture", "SkyDome",
                         "ArchitectureScene::attachObjectIdTexture"},
                        std::vector<std::string>(scenePasses.begin() + 1, scenePasses.end())),
                   {"Post-effects", "Applying post-effects", "Silent::apply/draw", "Lens flare draw", "Overlay3D"}));
    scene->removePostEffect(&effect);
    for (Light& light : lights)
        light.setShadowMap(nullptr);
}

// Without samples and effects the frame draws straight at the rectangle's
// place into the caller's framebuffer; with an effect into the scene's own
// at (0, 0), binding the caller's back at the end. The frame's fixed state
// goes to GL directly.
TEST_F(ArchitectureScene, DrawsStraightOrOffscreen)
{
    recording.values[GL_FRAMEBUFFER_BINDING] = {7};
    SilentEffect effect(false);
    struct Case
    {
        const char* what;
        int32_t samples;
        bool effect;
        std::string viewport;
        bool offscreen;
    };
    const Case cases[] = {
        {"straight", 0, false, "10, 20, 320, 240", false},
        {"effect", 0, true, "0, 0, 320, 240", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.effect)
            scene->addPostEffect(&effect);
        scene->setMSAASamples(c.samples);
        recording.calls.clear();
        scene->render(rect);
        const std::vector<std::string> viewports = recording.argsOf("glViewport");
        ASSERT_FALSE(viewports.empty());
        EXPECT_EQ(viewports.front(), c.viewport);
        const std::vector<std::string> binds = recording.argsOf("glBindFramebuffer");
        EXPECT_EQ(binds.empty(), !c.offscreen);
        if (c.offscreen)
        {
            EXPECT_EQ(binds.back(), "0x8D40, 7");
        }
        EXPECT_EQ(recording.argsOf("glLineWidth").front(), "1");
        EXPECT_EQ(recording.argsOf("glDepthFunc").front(), "0x0203");
        EXPECT_EQ(recording.argsOf("glBlendFunc").back(), "0x0001, 0x0000");
        scene->removePostEffect(&effect);
    }
}

// In the 2D plan (and while nothing says the mode) the depth is cleared
// before the dimension lines; in the other modes it is not.
TEST_F(ArchitectureScene, DimensionLinesOverGeometryOnlyInThePlan)
{
    scene->setMSAASamples(0);
    struct Case
    {
        const char* what;
        bool installed;
        int32_t mode;
        int depthClears;
    };
    const Case cases[] = {{"no source", false, 0, 1}, {"2D plan", true, 0, 1}, {"3D", true, 1, 0},
                          {"print", true, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.installed)
            scene->setEditionModeSource([&c] { return c.mode; });
        recording.calls.clear();
        scene->render(rect);
        int depthOnly = 0;
        for (const std::string& args : recording.argsOf("glClear"))
            depthOnly += args == "0x0100" ? 1 : 0;
        EXPECT_EQ(depthOnly, c.depthClears);
    }
}

// A pick where an overlay renderable lies behind a wall returns the
// overlay; the touch pick finds it too, the overlay starting a new depth
// group.
TEST_F(ArchitectureScene, OverlaysWinPicks)
{
    testsupport::TestPlatform platform;
    picktest::Item wall("wall", {Vec(-2, -2, -5), Vec(2, -2, -5), Vec(2, 2, -5), Vec(-2, 2, -5)}, {0, 1, 2, 0, 2, 3});
    picktest::Item overlay("overlay", {Vec(-1, -1, -9), Vec(1, -1, -9), Vec(1, 1, -9), Vec(-1, 1, -9)},
                           {0, 1, 2, 0, 2, 3});
    const engine3D::ViewportRect view{0, 0, picktest::kWidth, picktest::kHeight};
    const auto any = [](Renderable*) { return true; };
    const int cx = picktest::kWidth / 2;
    const int cy = picktest::kHeight / 2;

    wall.renderable.setRenderFlags(kVisible | 0x10);
    wall.renderable.setScene(scene.get());
    math::Vector3<float> hit(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(scene->pickWithPickLayer(cx, cy, view, any, &hit), &wall.renderable);
    EXPECT_NEAR(hit.z, -5.0f, 1e-4f);

    overlay.renderable.setRenderFlags(kVisible | 0x40);
    overlay.renderable.setScene(scene.get());
    EXPECT_EQ(scene->pickWithPickLayer(cx, cy, view, any, &hit), &overlay.renderable);
    EXPECT_NEAR(hit.z, -9.0f, 1e-4f);
    EXPECT_EQ(scene->pickWithPickLayer(cx, cy, view, [&](Renderable* r) { return r != &overlay.renderable; },
                                       nullptr),
              &wall.renderable);
    EXPECT_EQ(scene->pickWithPickLayer(5, 5, view, any, nullptr), nullptr);

    std::vector<std::unique_ptr<engine3D::AreaPickResult>> found;
    scene->pickTouchArea(cx, cy, view, nullptr, [](Renderable*) { return false; },
                         [&](Renderable* r) { return r == &overlay.renderable ? 2u : 1u; }, &found);
    bool overlayFound = false;
    for (const auto& result : found)
    {
        for (const engine3D::PickRecord& record : result->records)
            overlayFound = overlayFound || record.renderable == &overlay.renderable;
    }
    EXPECT_TRUE(overlayFound);
    wall.renderable.setScene(nullptr);
    overlay.renderable.setScene(nullptr);
}

// The day-time simulation hangs its dome node under the scene's root and
// the scene's sun on its sun node, and takes both back.
TEST_F(ArchitectureScene, DayTimeSimulationHoldsTheScene)
{
    engine3D::DayTimeSimulation simulation(nullptr);
    simulation.setScene(scene.get());
    EXPECT_EQ(simulation.getDomeNode()->parent.get(), scene->getRootNode());
    EXPECT_EQ(scene->getSunLight()->sceneNode.get(), simulation.getSunNode());
    simulation.setScene(nullptr);
    EXPECT_EQ(simulation.getDomeNode()->parent.get(), nullptr);
    EXPECT_EQ(scene->getSunLight()->sceneNode.get(), nullptr);
    EXPECT_EQ(scene->getSunNode()->parent.get(), scene->getRootNode());
}

// Destruction makes every registered renderable leave, one listed without
// having joined through setScene included; the batch objects go with the
// scene (the leak check sees them otherwise).
TEST_F(ArchitectureScene, DestructionLeavesEveryRenderableOutside)
{
    engine.setRenderFlags(0);
    scene->setMSAASamples(0);
    Renderable& wall = box("wall", kVisible | 0x10);
    Renderable& line = box("line", kVisible | 0x100);
    Renderable& both = box("both", kVisible | 0x2 | 0x40);
    Renderable stray("stray");
    scene->addRenderable(&stray, kVisible | 0x8);
    scene->render(rect);
    EXPECT_GT(scene->getLayers().mBatchStorages[4].count, 0u);
    EXPECT_GT(scene->getLayers().mBatchStorages[8].count, 0u);
    scene.reset();
    for (Renderable* r : {&wall, &line, &both})
        EXPECT_EQ(r->getScene(), nullptr) << r->getName();
    EXPECT_EQ(stray.getScene(), nullptr);
}
} // namespace
