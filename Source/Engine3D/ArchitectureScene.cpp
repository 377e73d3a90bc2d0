/*
 * Draws one frame of a building scene from its layered lists of renderables and answers picking
 * queries on the same lists. A frame culls, batches and sorts the layers, uploads the batches,
 * fills the shadow maps, and then draws the main view from sky dome to overlay, with post-effects
 * between the dimension lines and the lens flare. The work goes either to offscreen buffers,
 * brought out later by blit, or straight to the caller's framebuffer. Two suns exist, each with
 * its own ambient colour, and one flag selects the pair that both the setters and the frame use.
 */
#include "Engine3D/ArchitectureScene.h"

#include "Engine3D/Camera.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/Light.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/PickLayer.h"
#include "Engine3D/PostEffect.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/VertexData.h"
#include "Math/Matrix4.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"

#include <GL/glew.h>

#include <array>

namespace engine3D
{
namespace
{
using DebugGroup = RenderDriver::DebugGroupScope;

// The frame's labels, made once so that a frame builds no text.
const std::string kRenderLabel = "ArchitectureScene::render";
const std::string kShadowMapsLabel = "Render shadow maps";
const std::string kUploadLabel = "Update VertexData of batches";
const std::string kMainViewportLabel = "Main viewport";
const std::string kEffectsInitializationLabel = "Post-effects initialization";
const std::string kSkyDomeLabel = "SkyDome";
const std::string kGroundLabel = "Ground";
const std::string kBackgroundLabel = "Background";
const std::string kPlanLabel = "Plan";
const std::string kBatchableElementsLabel = "BatchableElements";
const std::string kElementsLabel = "Elements";
const std::string kOcclusionQueryLabel = "Lens flare occlusion query";
const std::string kCotationsFramesLabel = "CotationsFrames";
const std::string kCotationsLabel = "Cotations";
const std::string kEffectsLabel = "Post-effects";
const std::string kLensFlareLabel = "Lens flare draw";
const std::string kOverlayLabel = "Overlay3D";

// The layers of the pick lists, in the order they are searched.
constexpr int32_t kPickLayers[] = {3, 1, 4, 5, 8, 7};
// Kept out of kPickLayers because the overlay is drawn over the whole scene, so both picking
// methods treat it apart from the other layers.
constexpr int32_t kOverlayLayer = 6;

// The sun node's fixed direction, towards which its lights point.
const math::Vector3<float> kSunNodeDirection(0.3f, -1.0f, 0.2f);

bool shadowsOn(const RenderEngine& engine)
{
    return (uint32_t(engine.getRenderFlags()) & kRenderOptionShadows) != 0;
}
} // namespace

// Both suns start inactive, and setUseImpostorSun turns on one of them. Of the two, only the
// impostor is attached to the sun node here, which is where moveImpostorSunToSunNode and
// moveImpostorSunToCameraNode expect to find or put it.
ArchitectureScene::ArchitectureScene()
    : mRootNode(std::make_unique<SceneNode>()), mSunLight(std::make_unique<Light>()),
      mImpostorSunLight(std::make_unique<Light>()), mSunNode(std::make_unique<SceneNode>())
{
    for (int32_t layer = 0; layer < ArchitectureLayers::kLayerCount; ++layer)
    {
        // Batch objects past a list's count stay allocated, so a frame with fewer batches than the
        // last one does not lose the objects that a later frame can reuse slot by slot.
        mLayers.mBatchStorages[layer].keepSpareItems = true;
        mLayers.mBatchRenderables[layer].keepSpareItems = true;
    }
    mSunLight->setCastShadows(true);
    mSunLight->setActive(false);
    mSunLight->setName("SunLight");
    mSunLight->mShadowBaseBias = 0.15f;
    mImpostorSunLight->setActive(false);
    mImpostorSunLight->setName("ImpostorSunLight");
    mRootNode->addChild(mSunNode.get());
    mSunNode->attachObject(mImpostorSunLight.get());
    const math::Vector3<float> eye = mSunNode->transform.get().position;
    // The target lies one unit from the eye: the direction has length sqrt(1.13), about 1.063, and
    // becomes roughly (0.28, -0.94, 0.19). The up vector is the Z axis, so the fixed direction
    // must not be parallel to Z.
    mSunNode->lookAt(eye, eye + kSunNodeDirection.normalized(0.0f), math::Vector3<float>(0.0f, 0.0f, 1.0f));
    mBuffers = std::make_unique<OffscreenBuffers>();
    // Pointers to the lists, not copies, so the object-id pass sees what the current frame has put
    // in them. They are the same three lists that render draws lit as ground, batchable elements
    // and elements, and must be changed together with those passes.
    mObjectIdLists = {&mLayers.mLayerRenderables[1], &mLayers.mBatchRenderables[4], &mLayers.mCulledRenderables[5]};
}

ArchitectureScene::~ArchitectureScene()
{
    mSunLight.reset();
    mSunNode.reset();
    mImpostorSunLight.reset();
    mRootNode.reset();
    mBuffers.reset();
    // Every registered renderable leaves, so none keeps a dangling scene.
    for (int32_t layer = 0; layer < ArchitectureLayers::kLayerCount; ++layer)
    {
        RenderList<Renderable>& list = mLayers.mLayerRenderables[layer];
        // Slot 0 is read afresh on each turn because leaving the scene changes this very list.
        // Each turn either finds another renderable in slot 0 or removes the first one itself, so
        // the loop ends.
        while (!list.empty())
        {
            Renderable* first = list.items[0];
            first->setScene(nullptr);
            // One listed without being in this scene (registered directly)
            // would otherwise stay first for ever.
            if (list.count > 0 && list.items[0] == first)
                list.remove(first);
        }
    }
    // The layers delete the batches; the lens flare goes after them.
}

// Returns the selected sun whether or not it is active, so a caller that needs its light must test
// isActive as well.
Light* ArchitectureScene::getSunLight()
{
    return mUseImpostorSun ? mImpostorSunLight.get() : mSunLight.get();
}

// Writes the colour of the sun selected at the time of the call, and the other sun keeps its own.
// To set the impostor's colour, select it with setUseImpostorSun first.
void ArchitectureScene::setAmbientColor(const math::Vector3<float>& color)
{
    (mUseImpostorSun ? mImpostorAmbientColor : mSunAmbientColor) = color;
}

const math::Vector3<float>& ArchitectureScene::getAmbientColor() const
{
    return mUseImpostorSun ? mImpostorAmbientColor : mSunAmbientColor;
}

// After this call exactly one of the two suns is active, and getSunLight and getAmbientColor
// switch along with it.
void ArchitectureScene::setUseImpostorSun(bool useImpostorSun)
{
    mUseImpostorSun = useImpostorSun;
    mImpostorSunLight->setActive(useImpostorSun);
    mSunLight->setActive(!useImpostorSun);
}

void ArchitectureScene::moveImpostorSunToSunNode()
{
    Light* impostor = mImpostorSunLight.get();
    // Already in place, so a repeated call changes nothing.
    if (impostor->sceneNode.get() == mSunNode.get())
        return;
    // The impostor leaves the camera's node before it joins the sun node. Without a camera or a
    // camera node only the attachment is made.
    if (SceneNode* cameraNode = mCamera ? mCamera->sceneNode.get() : nullptr)
        cameraNode->detachObject(impostor);
    mSunNode->attachObject(impostor);
}

void ArchitectureScene::moveImpostorSunToCameraNode()
{
    Light* impostor = mImpostorSunLight.get();
    // Only an impostor still on the sun node is moved, so calling this twice does not attach it
    // twice.
    if (impostor->sceneNode.get() != mSunNode.get())
        return;
    // Looked up before anything is detached, so that a failure leaves the impostor where it was.
    SceneNode* cameraNode = mCamera ? mCamera->sceneNode.get() : nullptr;
    if (!cameraNode)
    {
        // Detached into nothing, the impostor would light from the origin.
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "[ArchitectureScene::moveImpostorSunToCameraNode] no camera node: the impostor sun stays");
        return;
    }
    mSunNode->detachObject(impostor);
    cameraNode->attachObject(impostor);
}

// render leaves an offscreen frame in mBuffers and goes back to the caller's framebuffer without
// copying the picture, so this call comes after render.
void ArchitectureScene::blit(const ViewportRect& viewport)
{
    mBuffers->blit(viewport);
}

void ArchitectureScene::addPostEffect(PostEffect* effect)
{
    mBuffers->addPostEffect(effect);
}

void ArchitectureScene::removePostEffect(PostEffect* effect)
{
    mBuffers->removePostEffect(effect);
}

// The batch upload and the shadow pass both use this test, so the lights whose caster batches are
// uploaded are those that can be drawn. Change it for both or for neither.
bool ArchitectureScene::isActiveShadowLight(const Light& light)
{
    return light.isActive() && light.getCastShadows() && light.getShadowMap() != nullptr;
}

void ArchitectureScene::uploadBatches(const RenderList<DynamicStorage>& storages, const RenderList<Renderable>& batches)
{
    // Storage k belongs to batch renderable k. The loop stops at the shorter list, and a slot
    // without a storage, a renderable or vertex data is skipped.
    for (uint32_t k = 0; k < storages.count && k < batches.count; ++k)
    {
        VertexData* data = batches.items[k] ? batches.items[k]->getVertexData() : nullptr;
        if (storages.items[k] && data)
            storages.items[k]->updateVertexData(*data);
    }
}

// Keeps one label per light, found by its address, so that text is built only for a new light or a
// changed name. A light named SunLight gives "Light: SunLight". Another light that later takes the
// same address is handled as a rename and still gets the right label.
const std::string& ArchitectureScene::shadowPassLabel(const Light& light)
{
    for (ShadowPassLabel& entry : mShadowPassLabels)
    {
        if (entry.light != &light)
            continue;
        if (entry.name != light.getName())
        {
            entry.name = light.getName();
            entry.label = "Light: " + entry.name;
        }
        return entry.label;
    }
    mShadowPassLabels.push_back({&light, light.getName(), "Light: " + light.getName()});
    return mShadowPassLabels.back().label;
}

// Draws the casters of the pool's lights in pool order until as many lights are drawn as there are
// shadow maps. It uses the engine instance without a check, which render has made before calling.
void ArchitectureScene::renderShadowMaps(int32_t previousFramebuffer, const Light* activeSun)
{
    DebugGroup group(kShadowMapsLabel);
    RenderEngine& engine = *RenderEngine::instance();
    ShadowMapPool& pool = ShadowMapPool::instance();
    int32_t drawn = 0;
    for (Light* light : pool.getLights())
    {
        if (drawn >= pool.getShadowMapCount())
            break;
        // A light skipped here does not count towards the limit. With two maps and the lights A
        // (active), B (inactive), C and D (both active), A and C are drawn and D is not.
        if (!isActiveShadowLight(*light))
            continue;
        DebugGroup lightGroup(shadowPassLabel(*light));
        light->beginShadowMapRendering();
        const math::Matrix4& lightViewProjection = light->mShadowFrustum.getViewProjectionMatrix();
        engine.drawRenderablesShadow(light->mCasterBatchRenderables, lightViewProjection);
        // The batched casters come first, then those that could not be batched. For the active sun
        // the culled list takes the place of the full one, because prepareShadowCasters has culled
        // it by the fitted shadow camera.
        engine.drawRenderablesShadow(light == activeSun ? light->mCulledCasters : light->mNonBatchableCasters,
                                     lightViewProjection);
        light->bindShadowFramebuffer(uint32_t(previousFramebuffer));
        ++drawn;
    }
}

// Needs a camera and a render engine; without either it logs an error and makes no GL call. The
// order of the stages matters: lists are complete before their batches are uploaded, and uploads
// are done before the shadow pass and the main view draw them.
void ArchitectureScene::render(const ViewportRect& viewport)
{
    utilities::ProfileScope profile("ArchitectureScene::render");
    DebugGroup frameGroup(kRenderLabel);
    RenderEngine* engine = RenderEngine::instance();
    if (!mCamera || !engine)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "[ArchitectureScene::render] no %s: nothing drawn", mCamera ? "render engine" : "camera");
        return;
    }
    const GLFunctions& f = gl();
    const int32_t w = viewport.width;
    const int32_t h = viewport.height;
    ArchitectureLayers& layers = mLayers;
    RenderList<Renderable>* registered = layers.mLayerRenderables;
    Light* activeSun = getSunLight();
    const math::Vector3<float>& ambient = getAmbientColor();
    // Read once, so that list preparation, upload and the shadow pass agree for the whole frame.
    const bool shadows = shadowsOn(*engine);

    // The camera: view-projection, the sky's matrix (the view without its
    // translation, so the dome stays around the eye), eye and direction.
    Frustum& frustum = mCamera->getFrustum();
    // Brought up to date first, since both the view-projection and the projection matrix of the
    // sky are read from the frustum below.
    if (frustum.dirtyFlags & Frustum::kProjectionDirty)
        frustum.updateProjection();
    const math::Matrix4 viewProjection = frustum.getViewProjectionMatrix();
    math::Matrix4 view = frustum.viewMatrix;
    // Elements 12 to 14 hold the translation in column-major order. The rotation stays, so the
    // dome still turns with the view.
    view[12] = 0.0f;
    view[13] = 0.0f;
    view[14] = 0.0f;
    view[15] = 1.0f;
    const math::Matrix4 skyMatrix = frustum.projectionMatrix * view;
    const math::Transform3 cameraTransform = mCamera->worldTransform.get();
    const std::array<float, 9> rotation = cameraTransform.rotation.toMatrix3();
    // The camera looks along its negative local Z axis, which is the negated third axis of the
    // rotation. Without any rotation that axis is (0, 0, 1) and the view direction (0, 0, -1).
    const float eyeAt[3] = {-rotation[6], -rotation[7], -rotation[8]};
    // Points into the local cameraTransform, which must therefore outlive the lit passes below.
    const float* eyePosition = cameraTransform.position.data();

    // Preparation of the lists.
    if (shadows && mLightsUpdater)
        mLightsUpdater();
    // Must precede buildBatches, which groups renderables by their shadow-light lists and
    // materials: assigned later, the lights could differ inside a batch already merged.
    for (int32_t layer : {1, 4, 5})
        ArchitectureLayers::assignShadowLights(registered[layer]);
    for (int32_t layer : {1, 4, 5})
        ArchitectureLayers::updateMaterialShaders(registered[layer]);
    // These three layers are drawn from their batches, so only what buildBatches merges here shows
    // up in their passes. The culled lists serve as its working output.
    for (int32_t layer : {4, 8, 7})
    {
        layers.buildBatches<ArchitectureLayers::MaterialLightsAndModePolicy>(
            layer, frustum, true, registered[layer], layers.mCulledRenderables[layer], layers.mBatchStorages[layer],
            layers.mBatchRenderables[layer]);
    }
    // Layer 5 is not batched. The elements pass and the object-id pass both read this culled and
    // sorted list.
    ArchitectureLayers::cullAndSortByDistance(frustum, cameraTransform, registered[5], layers.mCulledRenderables[5]);
    ShadowMapPool& pool = ShadowMapPool::instance();
    if (shadows)
    {
        // Every light of the pool is passed, since prepareShadowCasters itself leaves out those
        // that cast nothing. It also produces the sun's culled casters that renderShadowMaps
        // reads.
        for (Light* light : pool.getLights())
            layers.prepareShadowCasters(*light, activeSun);
    }
    // This layer and the next two are sorted in place and not culled. Picking reads the same
    // registered lists, so it meets them in the order the last frame left.
    ArchitectureLayers::sortByDistance(cameraTransform, registered[kOverlayLayer]);
    ArchitectureLayers::sortByHeight(cameraTransform, registered[2]);
    ArchitectureLayers::sortByHeight(cameraTransform, registered[3]);
    {
        DebugGroup group(kUploadLabel);
        // All layers are visited for simplicity of the loop; a layer without batches has empty
        // lists and costs nothing.
        for (int32_t layer = 0; layer < ArchitectureLayers::kLayerCount; ++layer)
            uploadBatches(layers.mBatchStorages[layer], layers.mBatchRenderables[layer]);
        if (shadows)
        {
            for (Light* light : pool.getLights())
            {
                if (isActiveShadowLight(*light))
                    uploadBatches(light->mCasterBatchStorages, light->mCasterBatchRenderables);
            }
        }
    }

    // The frame's starting state, set on GL directly.
    GLint previousFramebuffer = 0;
    // Taken before the shadow pass and the offscreen buffers change the binding, since both need
    // it to return to the caller's framebuffer.
    f.getIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    // These tokens name the buffers of the default framebuffer; a framebuffer object takes
    // attachment names, as in the call at the end of the frame.
    const GLenum discarded[3] = {GL_COLOR, GL_DEPTH, GL_STENCIL};
    RenderDriver::invalidateFramebuffer(GL_FRAMEBUFFER, 3, discarded);
    f.lineWidth(1.0f);
    f.polygonMode(GL_FRONT_AND_BACK, GL_FILL);
    f.enable(GL_DEPTH_TEST);
    // With GL_LEQUAL a surface drawn later at the same depth replaces the earlier one, so the
    // order of the passes decides between coplanar surfaces.
    f.depthFunc(GL_LEQUAL);
    f.enable(GL_CULL_FACE);
    f.cullFace(GL_BACK);
    f.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    f.disable(GL_DITHER);

    if (shadows)
        renderShadowMaps(previousFramebuffer, activeSun);

    OffscreenBuffers& buffers = *mBuffers;
    const bool effectsWanted = buffers.hasActiveEffect();
    {
        DebugGroup mainGroup(kMainViewportLabel);
        bool recreated = false;
        const bool multisampled = buffers.updateRenderTargetBuffers(viewport, mSampleCount, effectsWanted, recreated);
        // An incomplete framebuffer sends the frame straight to the caller,
        // without effects.
        const bool offscreen = buffers.isOffscreen();
        const bool effects = effectsWanted && offscreen;
        // Zero stands for single-sampled rendering in all the calls below that take samples.
        const int32_t samples = multisampled ? buffers.getSamples() : 0;
        // Worked out anew each frame, because effects can be switched on and off: one active
        // effect with a prepass is enough to require the object-id pass.
        buffers.mObjectIdNeeded = false;
        if (effects)
        {
            for (const PostEffect* effect : buffers.mPostEffects)
                buffers.mObjectIdNeeded = buffers.mObjectIdNeeded || (OffscreenBuffers::isActive(*effect) &&
                                                                      effect->hasPrepass());
        }
        if (offscreen)
        {
            f.bindFramebuffer(GL_FRAMEBUFFER, buffers.mMainFramebuffer);
            buffers.attachMainBuffers(samples, 0);
            // The offscreen picture starts at its own corner, while direct drawing keeps the
            // viewport's offset. A viewport of 800 by 600 at (100, 50) is drawn at (0, 0) here and
            // at (100, 50) in the other branch.
            f.viewport(0, 0, w, h);
        }
        else
        {
            f.viewport(viewport.x, viewport.y, w, h);
        }
        if (multisampled)
            f.enable(GL_MULTISAMPLE);
        if (effects)
        {
            DebugGroup group(kEffectsInitializationLabel);
            buffers.prepareEffects(samples);
            // Bound again, together with the viewport, so that the passes do not depend on what
            // prepareEffects left behind.
            f.bindFramebuffer(GL_FRAMEBUFFER, buffers.mMainFramebuffer);
            f.viewport(0, 0, w, h);
            if (buffers.mObjectIdNeeded)
            {
                buffers.initializeObjectIdTexture(*engine, viewProjection, samples, mObjectIdLists);
                // The object-id pass ends with the depth test off; the
                // scene's passes depend on it.
                f.enable(GL_DEPTH_TEST);
            }
            // Puts the main buffers back as the target after the effects' preparation and the
            // object-id pass, before the clear and the scene.
            buffers.attachMainBuffers(samples, 0);
        }
        buffers.attachObjectIdTexture(samples);
        const float* clear = getClearColor();
        f.clearColor(clear[0], clear[1], clear[2], clear[3]);
        f.clearDepth(1.0);
        f.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The sky dome is drawn with the object-id texture detached and so writes nothing to it.
        // The texture is attached again before the ground.
        buffers.detachObjectIdTexture(samples);

        // The lit passes share one matrix, eye, sun and ambient colour, all captured by reference
        // from this frame. The sun is handed over even when it is inactive.
        const auto lit = [&](const std::string& name, const RenderList<Renderable>& list) {
            DebugGroup group(name);
            engine->drawRenderables(list, viewProjection, eyePosition, eyeAt, activeSun, ambient.data());
        };
        const auto unlit = [&](const std::string& name, const RenderList<Renderable>& list) {
            DebugGroup group(name);
            engine->drawRenderablesUnlit(list, viewProjection);
        };
        {
            DebugGroup group(kSkyDomeLabel);
            engine->drawSkyDome(registered[0], skyMatrix);
        }
        buffers.attachObjectIdTexture(samples);
        lit(kGroundLabel, registered[1]);
        unlit(kBackgroundLabel, registered[2]);
        unlit(kPlanLabel, registered[3]);
        // Shows batches only. A transparent renderable in layer 4 joins no batch and is not drawn
        // by this pass, so transparent elements belong in layer 5.
        lit(kBatchableElementsLabel, layers.mBatchRenderables[4]);
        // Comes after the opaque batches, so that the transparent entries, sorted by distance, are
        // drawn over what is already there.
        lit(kElementsLabel, layers.mCulledRenderables[5]);
        {
            DebugGroup group(kOcclusionQueryLabel);
            // Must run before the depth buffer is cleared for the 2D plan: the query tests the sun
            // against the scene's depth, and after the clear nothing would hide it.
            mLensFlare.update(*mCamera, *activeSun, w, h, samples);
            mLensFlare.drawOcclusionQuery();
        }
        // The query leaves the depth test off; outside the 2D plan the
        // dimension lines must be hidden behind the walls.
        f.enable(GL_DEPTH_TEST);
        // In the 2D plan, dimension lines are drawn over everything.
        const int32_t editionMode = mEditionModeSource ? mEditionModeSource() : kEditionMode2DPlan;
        // Without an mEditionModeSource the mode counts as the 2D plan, so the depth is cleared
        // then too.
        if (editionMode == kEditionMode2DPlan)
            f.clear(GL_DEPTH_BUFFER_BIT);
        lit(kCotationsFramesLabel, layers.mBatchRenderables[7]);
        lit(kCotationsLabel, layers.mBatchRenderables[8]);
        // The effects work on the finished picture, so neither the scene's depth nor blending may
        // hold back their pixels.
        f.disable(GL_DEPTH_TEST);
        f.disable(GL_BLEND);
        if (multisampled)
            f.disable(GL_MULTISAMPLE);

        if (effects)
        {
            DebugGroup group(kEffectsLabel);
            if (multisampled)
                buffers.resolve(samples);
            // The effects run between resolve and drawBackToMultisampled when the frame is
            // multisampled, so the flare and the overlay that follow go to the same target as the
            // scene.
            buffers.applyPostEffects(samples);
            if (multisampled)
                buffers.drawBackToMultisampled();
        }
        if (multisampled)
            f.enable(GL_MULTISAMPLE);
        {
            DebugGroup group(kLensFlareLabel);
            mLensFlare.draw();
        }
        f.enable(GL_DEPTH_TEST);
        // Blending and texture unit 0 are set explicitly here, so the overlay does not rely on the
        // state that the effects and the flare leave.
        f.enable(GL_BLEND);
        f.activeTexture(GL_TEXTURE0);
        {
            // Over the effects and the flare, never depth-tested, so that
            // texts and grips are neither blurred, darkened nor hidden.
            DebugGroup group(kOverlayLabel);
            f.disable(GL_DEPTH_TEST);
            engine->drawRenderablesUnlit(registered[kOverlayLayer], viewProjection);
            f.enable(GL_DEPTH_TEST);
        }
        if (offscreen)
        {
            // Depth and stencil have no further use once the overlay is drawn, while the colour
            // must survive for blit. The call acts on the bound framebuffer and so has to come
            // before the caller's is bound again.
            const GLenum unused[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            RenderDriver::invalidateFramebuffer(GL_FRAMEBUFFER, 2, unused);
            f.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
        }
    }
    // Blending was turned on for the overlay; with GL_ONE and GL_ZERO it amounts to plain
    // overwriting for whatever is drawn next.
    f.blendFunc(GL_ONE, GL_ZERO);
    unbindAll();
}

// Tries the overlay alone first, so a hit there wins even over something nearer to the camera.
// Only when it gives nothing are the other layers searched, gathered into one list for a single
// ray. Returns null without a camera or a hit.
Renderable* ArchitectureScene::pickWithPickLayer(int x, int y, const ViewportRect& viewport,
                                                 const RenderableFilter& accept, math::Vector3<float>* hitPoint)
{
    if (!mCamera)
        return nullptr;
    RenderList<Renderable>* registered = mLayers.mLayerRenderables;
    math::Vector3<float> hit(0.0f, 0.0f, 0.0f);
    Renderable* found = PickLayer::pickRay(registered[kOverlayLayer], *mCamera, x, y, viewport.width,
                                           viewport.height, accept, &hit);
    if (!found)
    {
        RenderList<Renderable> candidates;
        for (int32_t layer : kPickLayers)
        {
            const RenderList<Renderable>& list = registered[layer];
            // Room is made for the whole layer at once: layers of 10, 5 and 20 entries reserve 10,
            // 15 and 35. When that fails only this layer is left out, and the search goes on with
            // the others.
            if (!candidates.reserve(candidates.count + list.count))
            {
                utilities::log(eLogLevelError, __FILE__, __LINE__,
                               "[ArchitectureScene::pickWithPickLayer] out of memory: layer %d not searched", layer);
                continue;
            }
            for (Renderable* renderable : list)
                candidates.push(renderable);
        }
        found = PickLayer::pickRay(candidates, *mCamera, x, y, viewport.width, viewport.height, accept, &hit);
    }
    // The caller's point is written only on a hit and keeps its value otherwise.
    if (found && hitPoint)
        *hitPoint = hit;
    return found;
}

// Samples the triangles around the touch point layer by layer, then lets pickArea judge all the
// records together. Without a camera or a platform it returns early and leaves output as it was.
void ArchitectureScene::pickTouchArea(int x, int y, const ViewportRect& viewport,
                                      const std::vector<Renderable*>* excluded, const RenderableFilter& skip,
                                      const PickKey& key, std::vector<std::unique_ptr<AreaPickResult>>* output)
{
    if (!mCamera)
        return;
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (!platform)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "[ArchitectureScene::pickTouchArea] no platform: the screen's density is unknown");
        return;
    }
    // The touch radius follows the screen's density, which is why the method cannot go on without
    // a platform.
    const PickLayer::TouchSize touch = PickLayer::touchSize(platform->dpi(), platform->devicePixelRatio());
    std::vector<PickRecordList> records;
    RenderList<Renderable>* registered = mLayers.mLayerRenderables;
    for (int32_t layer : kPickLayers)
        PickLayer::pickTriangles(registered[layer], *mCamera, x, y, viewport.width, viewport.height, touch.radius,
                                 excluded, skip, &records);
    // The overlay must be sampled last, because the mark set below goes to the last entry of
    // records.
    PickLayer::pickTriangles(registered[kOverlayLayer], *mCamera, x, y, viewport.width, viewport.height,
                             touch.radius, excluded, skip, &records);
    // The overlay's samples are not hidden by anything sampled before them.
    records.back().startsDepthGroup = true;
    // Called once, after all layers, so that results from different layers are weighed against
    // each other in the order they were sampled.
    PickLayer::pickArea(records, key, touch, output);
}
} // namespace engine3D
