#pragma once

#include "Engine3D/ArchitectureLayers.h"
#include "Engine3D/IDayTimeScene.h"
#include "Engine3D/IPickScene.h"
#include "Engine3D/LensFlare.h"
#include "Engine3D/Scene.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class Camera;
class Light;
class OffscreenBuffers;
class PostEffect;
class Renderable;
class SceneNode;
struct AreaPickResult;

// The scene of the house. It owns the sun lights and the nodes they hang on,
// the ten render layers with their batches, the off-screen buffers with the
// post-effect list (the effects themselves belong to whoever added them) and
// the lens flare. Its render draws one whole frame: the shadow maps, the sky
// dome, the ground, the 2D background and plan, the walls, objects and
// rooms, the dimension lines, the post effects, the lens flare and the 3D
// overlay, each pass under a debug group of the render driver. blit then
// copies an off-screen picture into the caller's framebuffer.
//
// Two suns: the day-time sun, which the day-time simulation places and which
// casts shadows, and a fixed impostor sun with a full ambient colour for the
// modes that should not look like a time of day; one of them is active.
//
// Two things the frame needs come from layers above the engine, through
// functions they install: the update of the lights before a frame with
// shadows (skipped while none is installed) and the application's edition
// mode (0, the 2D plan, while none is installed).
//
// GUI thread only, with the GL context current from construction to
// destruction.
class ArchitectureScene : public Scene, public IDayTimeScene, public IPickScene
{
public:
    using LightsUpdater = std::function<void()>;
    using EditionModeSource = std::function<int32_t()>;
    using RenderableFilter = IPickScene::RenderableFilter;
    using PickKey = IPickScene::PickKey;

    // The edition mode in which dimension lines are drawn over everything.
    static constexpr int32_t kEditionMode2DPlan = 0;

    ArchitectureScene();
    // Every registered renderable leaves the scene; the post effects are left
    // to their owner, which takes them out of the scene before deleting them.
    ~ArchitectureScene() override;
    ArchitectureScene(const ArchitectureScene&) = delete;
    ArchitectureScene& operator=(const ArchitectureScene&) = delete;

    // Scene.
    void setCamera(Camera* camera) override { mCamera = camera; }
    Camera* getCamera() const { return mCamera; }
    // Draws one frame into the rectangle; nothing without a camera or a
    // render engine (logged).
    void render(const ViewportRect& viewport) override;
    // Used from the next frame on.
    void setMSAASamples(int32_t samples) override { mSampleCount = samples; }
    int32_t getMSAASamples() const { return mSampleCount; }
    int32_t getRenderLayerCount() const override { return mLayers.getRenderLayerCount(); }
    uint16_t getRenderLayerMask(int32_t layer) const override { return mLayers.getRenderLayerMask(layer); }
    void addRenderable(Renderable* renderable, uint16_t flags) override { mLayers.addRenderable(renderable, flags); }
    void removeRenderable(Renderable* renderable, uint16_t flags) override
    {
        mLayers.removeRenderable(renderable, flags);
    }

    // The day-time simulation's view of the scene.
    Scene* getScene() override { return this; }
    SceneNode* getRootNode() override { return mRootNode.get(); }
    // The active sun: the impostor while it is in use, else the day-time sun.
    Light* getSunLight() override;
    // Into the active sun's ambient colour.
    void setAmbientColor(const math::Vector3<float>& color) override;
    bool getUseImpostorSun() const override { return mUseImpostorSun; }

    const math::Vector3<float>& getAmbientColor() const;
    // Makes the impostor or the day-time sun the active one, enabling it and
    // disabling the other.
    void setUseImpostorSun(bool useImpostorSun);
    // Hangs the impostor sun on the scene's sun node (from the camera's node)
    // or on the camera's node (from the sun node); nothing when it is not
    // where the move starts, or without a camera node to move it to.
    void moveImpostorSunToSunNode();
    void moveImpostorSunToCameraNode();

    // The renderable under the screen point (origin at the top left of the
    // rectangle) that accept takes: an overlay renderable before any other,
    // whatever their depths. On a hit, hitPoint (when not null) receives the
    // world point. Null without a camera.
    Renderable* pickWithPickLayer(int x, int y, const ViewportRect& viewport, const RenderableFilter& accept,
                                  math::Vector3<float>* hitPoint) override;
    // Appends to output the objects (grouped by key) found within six
    // millimetres of the screen point, best first; overlays are never hidden
    // by the geometry sampled before them.
    void pickTouchArea(int x, int y, const ViewportRect& viewport, const std::vector<Renderable*>* excluded,
                       const RenderableFilter& skip, const PickKey& key,
                       std::vector<std::unique_ptr<AreaPickResult>>* output) override;

    // The off-screen picture into the framebuffer the caller has bound, at
    // the rectangle's place; nothing after a frame drawn straight.
    void blit(const ViewportRect& viewport);
    void addPostEffect(PostEffect* effect);
    void removePostEffect(PostEffect* effect);

    void setLightsUpdater(LightsUpdater updater) { mLightsUpdater = std::move(updater); }
    void setEditionModeSource(EditionModeSource source) { mEditionModeSource = std::move(source); }

    ArchitectureLayers& getLayers() { return mLayers; }
    OffscreenBuffers& getBuffers() { return *mBuffers; }
    LensFlare& getLensFlare() { return mLensFlare; }
    SceneNode* getSunNode() const { return mSunNode.get(); }
    Light* getDayTimeSunLight() const { return mSunLight.get(); }
    Light* getImpostorSunLight() const { return mImpostorSunLight.get(); }

private:
    // Whether the light's shadow map is drawn this frame.
    static bool isActiveShadowLight(const Light& light);
    // Vertex data of every batch from its storage.
    static void uploadBatches(const RenderList<DynamicStorage>& storages, const RenderList<Renderable>& batches);
    void renderShadowMaps(int32_t previousFramebuffer, const Light* activeSun);
    // "Light: " and the light's name, kept so that a frame builds no text.
    const std::string& shadowPassLabel(const Light& light);

    Camera* mCamera = nullptr;
    std::unique_ptr<SceneNode> mRootNode;
    bool mUseImpostorSun = false;
    math::Vector3<float> mSunAmbientColor{0.2f, 0.2f, 0.2f};
    math::Vector3<float> mImpostorAmbientColor{1.0f, 1.0f, 1.0f};
    int32_t mSampleCount = 1;
    // Destroyed after the layers, which delete the batches.
    LensFlare mLensFlare;
    ArchitectureLayers mLayers;
    std::unique_ptr<Light> mSunLight;
    std::unique_ptr<Light> mImpostorSunLight;
    std::unique_ptr<SceneNode> mSunNode;
    std::unique_ptr<OffscreenBuffers> mBuffers;
    // The lists the object-id prepass draws: ground, wall batches, elements.
    std::vector<const RenderList<Renderable>*> mObjectIdLists;
    LightsUpdater mLightsUpdater;
    EditionModeSource mEditionModeSource;
    struct ShadowPassLabel
    {
        const Light* light;
        std::string name;
        std::string label;
    };
    std::vector<ShadowPassLabel> mShadowPassLabels;
};
} // namespace engine3D
