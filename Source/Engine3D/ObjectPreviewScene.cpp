#include "Engine3D/ObjectPreviewScene.h"

#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/Light.h"
#include "Engine3D/Material.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/PostEffectSAO.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderOrders.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/SortRenderables.h"
#include "Engine3D/SubMesh.h"
#include "Engine3D/VertexData.h"
#include "Math/Matrix4.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <array>
#include <cmath>

namespace engine3D
{
namespace
{
using DebugGroup = RenderDriver::DebugGroupScope;

const std::string kRenderLabel = "ObjectPreviewScene::render";
const std::string kMainViewportLabel = "Main viewport";
const std::string kEffectsInitializationLabel = "Post-effects initialization";
const std::string kElementsLabel = "Elements";

// The light's attenuation ramp over the camera distance.
constexpr float kNearDistance = 1.86f;
constexpr float kDistanceRange = 9.490001f;

const math::Vector3<float> kUp(0.0f, 0.0f, 1.0f);

// How often the camera is shifted to centre the projected box, and when it
// counts as centred (in device coordinates).
constexpr int kCentringSteps = 6;
constexpr float kCentred = 1e-6f;

// The rotation by angle about a unit axis, the sine and cosine taken in
// double precision.
math::Quaternion axisRotation(const math::Vector3<float>& axis, float angle)
{
    const double half = double(angle) / 2.0;
    const float s = float(std::sin(half));
    return math::Quaternion(float(std::cos(half)), axis.x * s, axis.y * s, axis.z * s);
}

// The point through the matrix, divided by its w.
math::Vector3<float> projectPoint(const math::Matrix4& m, const math::Vector3<float>& p)
{
    const math::Vector3<float> q = m.transformPoint(p);
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return q * (1.0f / w);
}

// The preview's own copy of a model material: the cached one is shared with
// every other view of the same model, and the preview changes its ambient
// ratio, filter and light count.
std::shared_ptr<Material> previewCopy(const std::shared_ptr<Material>& shared)
{
    if (!shared)
        return nullptr;
    auto copy = std::make_shared<Material>(shared->getSourceName());
    // copy takes a counted reference to an explicit program; the raw state
    // then matches the original's as a whole.
    copy->copy(*shared);
    copy->copyUniforms(shared.get());
    return copy;
}
} // namespace

ObjectPreviewScene::ObjectPreviewScene()
    : mRootNode(std::make_unique<SceneNode>()), mLight(std::make_unique<Light>()), mCamera(std::make_unique<Camera>()),
      mSAO(std::make_unique<PostEffectSAO>())
{
    setClearColor(0.9607843f, 0.9607843f, 0.9607843f, 1.0f);
    mLightNode = new SceneNode();
    mCameraNode = new SceneNode();
    mObjectNode = new SceneNode();
    mLight->setName("ObjectPreviewScene");
    mLight->setType(eLightTypePoint);
    mLight->mIntensity = 1.0f;
    mLight->mAttenuation = math::Vector3<float>(0.04f, 0.02f, 0.01f);
    mLight->setActive(true);
    mLight->mColor = math::Vector3<float>(1.0f, 1.0f, 1.0f);
    mLightNode->attachObject(mLight.get());
    mCamera->setFieldOfView(kFieldOfView);
    mCameraNode->attachObject(mCamera.get());
    mRootNode->addChild(mCameraNode);
    mRootNode->addChild(mObjectNode);
    mCameraNode->addChild(mLightNode);
    mSAO->setCamera(mCamera.get());
    mSAO->mEnabled = false;
}

OffscreenBuffers& ObjectPreviewScene::buffers()
{
    if (!mBuffers)
    {
        mBuffers = std::make_unique<OffscreenBuffers>();
        mBuffers->addPostEffect(mSAO.get());
    }
    return *mBuffers;
}

// Every renderable goes first (each leaves the render list), then the GL
// objects with the buffers (made by the first frame, so a scene that never
// drew needs no context here), then the light and camera, and the nodes
// with the root.
ObjectPreviewScene::~ObjectPreviewScene()
{
    deleteRenderables();
    mBuffers.reset();
    mSAO.reset();
    mLight.reset();
    mCamera.reset();
    mRootNode.reset();
}

void ObjectPreviewScene::setCamera(Camera*) {}

void ObjectPreviewScene::setLightScatteringEnabled(bool) {}

void ObjectPreviewScene::setSAOEnabled(bool enabled)
{
    mSAO->mEnabled = enabled;
}

void ObjectPreviewScene::setMSAASamples(int32_t samples)
{
    mSamples = samples;
}

uint16_t ObjectPreviewScene::getRenderLayerMask(int32_t layer) const
{
    return uint16_t(1u << (uint32_t(layer) % 32u));
}

void ObjectPreviewScene::addRenderable(Renderable* renderable, uint16_t flags)
{
    if ((flags & 1u) == 0)
        return;
    if (!mRenderList.push(renderable))
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "[ObjectPreviewScene::addRenderable] out of memory: a part of the preview is not drawn");
}

void ObjectPreviewScene::removeRenderable(Renderable* renderable, uint16_t flags)
{
    if ((flags & 1u) != 0)
        mRenderList.remove(renderable);
}

void ObjectPreviewScene::setPartKinds(PartKindClassifier classify, PartKindTest excluded)
{
    mClassifyPart = std::move(classify);
    mExcludedKind = std::move(excluded);
}

bool ObjectPreviewScene::isExcludedPart(const std::string& meshName) const
{
    return mClassifyPart && mExcludedKind && mExcludedKind(mClassifyPart(meshName));
}

void ObjectPreviewScene::deleteRenderables()
{
    // Each renderable takes itself out of the render list as it goes.
    mRenderables.clear();
    mRenderList.release();
}

void ObjectPreviewScene::loadObject(const std::string& path, bool ceilingView, const MeshFilter& meshFilter)
{
    if (path == mModelPath)
        return;
    // Hidden parts included: a renderable kept past its model would stay in
    // the engine's registry with a mesh the cache may delete.
    deleteRenderables();
    mModelPath = path;
    mMeshes.clear();
    if (!path.empty())
    {
        if (MeshManager* manager = MeshManager::getInstance())
            manager->load("default", path, mMeshes);
        else
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "[ObjectPreviewScene::loadObject] no mesh manager: \"%s\" is not shown", path.c_str());
        mBox.clear();
        for (const Mesh* mesh : mMeshes)
        {
            const bool excluded = isExcludedPart(mesh->getName());
            const bool hidden = meshFilter && meshFilter(mesh);
            for (const SubMesh* subMesh : mesh->getSubMeshes())
            {
                auto renderable = std::make_unique<Renderable>(mesh->getName() + "_" + subMesh->getName());
                renderable->setVertexData(subMesh->getVertexData(), false);
                renderable->setMaterial(previewCopy(subMesh->getMaterial()));
                mObjectNode->attachObject(renderable.get());
                if (hidden)
                    renderable->setVisible(false);
                renderable->addPointLight(mLight.get());
                if (!excluded)
                {
                    renderable->setScene(this);
                    renderable->setRenderFlags(1);
                    if (const std::shared_ptr<Material>& material = renderable->getMaterial())
                    {
                        material->setAmbientRatio(kAmbientRatio);
                        material->setFilter(Material::kFilterNoLightAttenuation);
                    }
                    mBox.merge(renderable->aabb.get());
                }
                mRenderables.push_back(std::move(renderable));
            }
        }
        mObjectNode->setPosition(math::Vector3<float>(0.0f, 0.0f, 0.0f));
    }
    mYaw = kLoadedYaw;
    mPitch = ceilingView ? kCeilingPitch : kDefaultPitch;
}

void ObjectPreviewScene::setViewAngles(float yaw, float pitch)
{
    mYaw = yaw;
    mPitch = pitch;
}

void ObjectPreviewScene::onMousePress(int32_t, int32_t, int32_t, int32_t x, int32_t y)
{
    mLastX = x;
    mLastY = y;
}

void ObjectPreviewScene::onMouseRelease(int32_t, int32_t, int32_t, int32_t x, int32_t y)
{
    mLastX = x;
    mLastY = y;
}

void ObjectPreviewScene::onMouseMove(int32_t, int32_t buttons, int32_t, int32_t x, int32_t y)
{
    if ((buttons & 1) != 0)
    {
        const float dx = float(x - mLastX);
        const float dy = float(y - mLastY);
        mYaw = mYaw - 2.0f * dx / 180.0f;
        if (double(mYaw) > 6.283185307179586)
            mYaw = 0.0f;
        else if (double(mYaw) < 0.0)
            mYaw = 6.2831855f;
        mPitch = mPitch + 2.0f * dy / 180.0f;
        if (double(mPitch) > 1.4707963253047804)
            mPitch = kMaxPitch;
        else if (double(mPitch) < -1.4707963253047804)
            mPitch = -kMaxPitch;
    }
    mLastX = x;
    mLastY = y;
}

void ObjectPreviewScene::fitCamera(bool centreOnProjection)
{
    const math::Quaternion orientation =
        axisRotation(kUp, mYaw) * axisRotation(math::Vector3<float>(1.0f, 0.0f, 0.0f), -mPitch);
    mOffsetDirection = orientation.rotate(math::Vector3<float>(0.0f, -1.0f, 0.0f));
    // Without a box there is nothing to fit: the centre and the distance
    // would be NaN or huge and the camera's transform would stay broken.
    if (mModelPath.empty() || mBox.isEmpty() || mBox.hasNaN())
        return;

    const math::Vector3<float> extent = mBox.maximum - mBox.minimum;
    const float diagonal = float(std::sqrt(double(extent.x) * double(extent.x) + double(extent.y) * double(extent.y) +
                                           double(extent.z) * double(extent.z)));
    const float radius = diagonal / 2.0f;
    const float aspect = mCamera->getAspectRatio();
    const float fov = mCamera->getFieldOfView();
    const float halfAngle = aspect > 1.0f ? fov / 2.0f : fov * aspect / 2.0f;
    mDistance = radius / std::tan(halfAngle);

    const math::Vector3<float> centre = (mBox.minimum + mBox.maximum) * 0.5f;
    mCameraNode->lookAt(centre + mOffsetDirection * mDistance, centre, kUp);
    mCamera->setFarPlane(2.0f * diagonal + mDistance + 1.0f);
    mCamera->setNearPlane(kNearPlane);

    Frustum& frustum = mCamera->getFrustum();
    if (frustum.dirtyFlags & Frustum::kProjectionDirty)
        frustum.updateProjection();
    const math::Matrix4 projection = frustum.projectionMatrix;
    const math::Matrix4 inverseProjection = projection.inverse(0.0f);
    // Shifting the camera sideways changes the perspective of the corners,
    // so one shift leaves the projected centre off the middle (by up to a
    // few thousandths of the view); a few more shifts settle it.
    for (int step = 0; step < kCentringSteps; ++step)
    {
        const math::Matrix4 view = mCamera->getViewMatrix();
        std::array<math::Vector3<float>, 8> projected;
        for (size_t i = 0; i < projected.size(); ++i)
        {
            const math::Vector3<float> corner((i & 1) ? mBox.maximum.x : mBox.minimum.x,
                                              (i & 2) ? mBox.maximum.y : mBox.minimum.y,
                                              (i & 4) ? mBox.maximum.z : mBox.minimum.z);
            projected[i] = projectPoint(projection, projectPoint(view, corner));
        }
        math::Vector3<float> target(0.0f, 0.0f, 0.0f);
        if (centreOnProjection)
        {
            for (const math::Vector3<float>& p : projected)
                target += p;
            target = target * (1.0f / float(projected.size()));
        }
        else
        {
            math::AABB3 bounds;
            for (const math::Vector3<float>& p : projected)
                bounds.merge(p);
            target = bounds.center();
        }
        if (std::fabs(target.x) < kCentred && std::fabs(target.y) < kCentred)
            break;
        // The world point that projects to the centre of the projected box.
        const math::Vector3<float> world = projectPoint(view.inverse(0.0f), projectPoint(inverseProjection, target));
        if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z))
            break;
        mCameraNode->lookAt(world + mOffsetDirection * mDistance, world, kUp);
    }

    mLight->mAttenuation = attenuationAt(mDistance);
    mLightNode->setPosition(math::Vector3<float>(0.0f, 0.0f, 0.0f));
}

math::Vector3<float> ObjectPreviewScene::attenuationAt(float distance)
{
    float t = (distance - kNearDistance) / kDistanceRange;
    if (!(t > 0.0f))
        t = 0.0f;
    if (!(t < 1.0f))
        t = 1.0f;
    return math::Vector3<float>(0.5f - 0.47f * t, 0.02f + 0.04f * t, 0.005f - 0.0039999997f * t);
}

bool ObjectPreviewScene::compareRenderables(const Renderable* a, const Renderable* b)
{
    return lessForElements(a, b);
}

void ObjectPreviewScene::setMaterial(const std::shared_ptr<Material>& material)
{
    for (Renderable* renderable : mRenderList)
    {
        renderable->setMaterial(material);
        renderable->clearLights();
        renderable->addPointLight(mLight.get());
    }
}

bool ObjectPreviewScene::updateRenderTargetBuffers(const ViewportRect& rect, int32_t samples, bool effectsActive,
                                                   bool& rebuilt)
{
    // The buffers hold the rectangle's picture alone, from their origin: its
    // place in the window matters only to the final copy.
    const ViewportRect size{0, 0, rect.width, rect.height};
    return buffers().updateRenderTargetBuffers(size, samples, effectsActive, rebuilt);
}

void ObjectPreviewScene::attachRenderTargets(int32_t samples, int32_t colourIndex)
{
    buffers().attachMainBuffers(samples, colourIndex);
}

void ObjectPreviewScene::render(const ViewportRect& viewport)
{
    if (viewport.width <= 0 || viewport.height <= 0)
        return;
    RenderEngine* engine = RenderEngine::instance();
    if (!engine)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "[ObjectPreviewScene::render] no render engine");
        return;
    }
    DebugGroup frameGroup(kRenderLabel);
    const GLFunctions& f = gl();
    const int32_t w = viewport.width;
    const int32_t h = viewport.height;

    for (Renderable* renderable : mRenderList)
    {
        if (const std::shared_ptr<Material>& material = renderable->getMaterial())
            material->updateShaderProgram();
    }
    mCamera->setAspectRatio(float(w) / float(h));
    fitCamera(true);
    // The camera is read after the fit, so the frame shows this fit's
    // placement rather than the previous frame's.
    mCamera->getViewMatrix();
    Frustum& frustum = mCamera->getFrustum();
    if (frustum.dirtyFlags & Frustum::kProjectionDirty)
        frustum.updateProjection();
    const math::Matrix4 viewProjection = frustum.getViewProjectionMatrix();
    const math::Transform3 cameraTransform = mCameraNode->worldTransform.get();
    const std::array<float, 9> rotation = cameraTransform.rotation.toMatrix3();
    const float eyeAt[3] = {-rotation[6], -rotation[7], -rotation[8]};
    const float ambient[3] = {0.0f, 0.0f, 0.0f};
    for (Renderable* renderable : mRenderList)
    {
        const Material* material = renderable->getMaterial().get();
        if (material && material->isTransparent())
            renderable->computeCameraDistance(cameraTransform.position);
    }
    if (!mRenderList.empty())
        sortRenderables(mRenderList.begin(), mRenderList.end(), &ObjectPreviewScene::compareRenderables);

    GLint previousFramebuffer = 0;
    f.getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    RenderDriver::setSceneFrameState();

    OffscreenBuffers& buffers = this->buffers();
    const bool effectsWanted = buffers.hasActiveEffect();
    bool multisampled = false;
    bool offscreen = false;
    int32_t samples = 0;
    {
        DebugGroup group(kMainViewportLabel);
        bool rebuilt = false;
        multisampled = updateRenderTargetBuffers(viewport, mSamples, effectsWanted, rebuilt);
        // An incomplete framebuffer sends the frame straight to the caller.
        offscreen = buffers.isOffscreen();
        samples = multisampled ? buffers.getSamples() : 0;
        if (offscreen)
        {
            f.bindFramebuffer(GL_FRAMEBUFFER, buffers.mMainFramebuffer);
            attachRenderTargets(samples, 0);
            f.viewport(0, 0, w, h);
        }
        else
        {
            f.viewport(viewport.x, viewport.y, w, h);
        }
    }
    const bool effects = effectsWanted && offscreen;
    if (multisampled)
        f.enable(GL_MULTISAMPLE);
    if (effects)
    {
        DebugGroup group(kEffectsInitializationLabel);
        buffers.prepareEffects(samples);
        f.bindFramebuffer(GL_FRAMEBUFFER, buffers.mMainFramebuffer);
        f.viewport(0, 0, w, h);
        attachRenderTargets(samples, 0);
    }

    // Only the rectangle is cleared: drawn straight, the caller's
    // framebuffer holds the main view around it.
    const float* clear = getClearColor();
    if (offscreen)
        f.scissor(0, 0, w, h);
    else
        f.scissor(viewport.x, viewport.y, w, h);
    f.enable(GL_SCISSOR_TEST);
    f.clearColor(clear[0], clear[1], clear[2], clear[3]);
    f.clearDepth(1.0);
    f.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f.disable(GL_SCISSOR_TEST);

    if (!mRenderList.empty())
    {
        DebugGroup group(kElementsLabel);
        engine->drawRenderables(mRenderList, viewProjection, cameraTransform.position.data(), eyeAt, nullptr,
                                ambient);
    }
    f.disable(GL_DEPTH_TEST);
    f.disable(GL_BLEND);
    if (multisampled)
        f.disable(GL_MULTISAMPLE);
    if (effects)
        buffers.runPostEffects(samples);
    f.enable(GL_BLEND);
    if (offscreen)
    {
        f.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
        buffers.blit(viewport);
    }
    f.enable(GL_DEPTH_TEST);
    f.enable(GL_BLEND);
    f.activeTexture(GL_TEXTURE0);
    f.blendFunc(GL_ONE, GL_ZERO);
    unbindAll();
}
} // namespace engine3D
