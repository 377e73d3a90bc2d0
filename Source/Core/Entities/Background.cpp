#include "Core/Entities/Background.h"

#include "Core/Application/Application.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Math/Transform3.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace core
{
namespace
{
// The background layer, drawn unlit after the ground.
constexpr uint16_t kLayerBackground = 0x04;
// The quad lies this far below the plan, under the camera.
constexpr float kDepth = -10.0f;
// A tiled quad reaches this far (in node units) around its origin, so that
// it still covers the view after long pans.
constexpr float kTiledHalfSize = 100.0f;
// Screen pixels per image pixel of a tile, halved.
constexpr float kTileScale = 25.0f / 44.0f;
constexpr int kCaptureHidingBackground1 = 1;
constexpr int kCaptureHidingBackground2 = 2;

using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// The larger side of the plan view in world units, read from the frustum's
// properties so that a zoom or a resize is followed; 0 without a camera.
float orthoExtentMax(const CameraManager* camera)
{
    if (!camera)
        return 0.0f;
    const engine3D::Frustum& ortho = camera->getOrthoFrustum();
    const float height = ortho.orthoHeight.get();
    return std::max(height, height * ortho.aspectRatio.get());
}

V3 cameraPosition(const CameraManager* camera)
{
    return camera ? camera->getCameraTransform().position : V3(0.0f, 0.0f, 0.0f);
}
} // namespace

Background::Background() : Entity(eKindBackground)
{
    mImage = createSubEntity("image");
}

Background::~Background() = default;

void Background::onRenderTargetSizeChanged(int, int)
{
    subEntityDirty.setDirty();
}

void Background::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    visible.get();
    subEntityDirty.get();
    transformDirty.get();
    materialDirty.get();
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

bool Background::visibleBinding()
{
    const IThumbnailManager* thumbnails = Application::instance() ? Application::instance()->thumbnailManager() : nullptr;
    const int capture = thumbnails ? thumbnails->getCapturingMode() : 0;
    return currentEditionMode() == eEditionModeState2D && capture != kCaptureHidingBackground1 &&
           capture != kCaptureHidingBackground2;
}

void Background::onVisibleChanged()
{
    setSubEntitiesVisible(visible.cachedValue());
}

uint32_t Background::subEntityDirtyBinding()
{
    rebuildQuad();
    updateImageOffset();
    return nextRebuildCount(subEntityDirty);
}

void Background::rebuildQuad()
{
    SkinManager* skin = SkinManager::instance();
    const std::string image = skin ? skin->view2DBackgroundImage.get() : std::string();
    const bool repeat = skin && skin->view2DBackgroundRepeatImage.get();
    const std::shared_ptr<engine3D::Material>& material = mImage->material();
    material->setDiffuseTexture(image, false, repeat);
    const std::shared_ptr<engine3D::Texture>& texture = material->getTexture(0);
    const bool textured = texture && !texture->isEmpty();

    // An image that is missing or did not load has no size to tile by: the
    // quad then falls back to the plain stretched one, without texture
    // coordinates, instead of dividing by a zero size.
    mTiled = repeat && textured;
    engine3D::DynamicStorage storage;
    if (mTiled)
    {
        const engine3D::RenderTarget* target = Application::instance() ? Application::instance()->renderTarget() : nullptr;
        const float width = target ? float(target->getWidth()) : 0.0f;
        const float height = target ? float(target->getHeight()) : 0.0f;
        const float a = width / (float(texture->getWidth()) * kTileScale) * 100.0f;
        const float b = height / (float(texture->getHeight()) * kTileScale) * 100.0f;
        const float h = kTiledHalfSize;
        storage.addTexturedQuad({V3(-h, h, 0.0f), V3(h, h, 0.0f), V3(h, -h, 0.0f), V3(-h, -h, 0.0f)},
                                {V2(0.0f, 0.0f), V2(0.0f, b + 2.0f), V2(a + 2.0f, b + 2.0f), V2(a + 2.0f, 0.0f)});
    }
    else
    {
        const std::vector<V3> corners{V3(-0.5f, 0.5f, 0.0f), V3(0.5f, 0.5f, 0.0f), V3(0.5f, -0.5f, 0.0f),
                                      V3(-0.5f, -0.5f, 0.0f)};
        if (textured)
            storage.addTexturedQuad(corners,
                                    {V2(0.0f, 0.0f), V2(0.0f, 1.0f), V2(1.0f, 1.0f), V2(1.0f, 0.0f)});
        else
            storage.addQuadPoints(corners.data());
    }

    auto* renderable = new engine3D::Renderable("Background");
    renderable->setVertexData(storage.createVertexData(false, entityVertexDataUsesGL(), true).release(), true);
    renderable->renderOrder = 0;
    // The new renderable takes the part's visibility; reading the flag here
    // rebuilds the quad when it changes.
    mImage->isVisible();
    mImage->clearRenderables();
    mImage->addRenderable(renderable);
    renderable->setScene(Application::instance() ? Application::instance()->architectureScene() : nullptr);
    renderable->setRenderFlags(kLayerBackground);
    mImage->setFlag7(false);
}

void Background::updateImageOffset()
{
    if (currentEditionMode() != eEditionModeState2D)
        return;
    math::Transform3 transform = mImage->transform.get();
    V3 offset(0.0f, 0.0f, 0.0f);
    if (mTiled)
    {
        // The node is centred under the camera and scaled by the larger view
        // extent; moving the image part back by the camera's position in
        // those units keeps the tiles on the same plan points whatever the
        // window's shape.
        const CameraManager* camera = CameraManager::instance();
        const V3 position = cameraPosition(camera);
        const float extent = orthoExtentMax(camera);
        if (extent > 0.0f && std::isfinite(extent))
            offset = V3(-position.x / extent, -position.y / extent, 0.0f);
    }
    if (transform.position == offset)
        return;
    transform.position = offset;
    mImage->transform.set(transform);
}

uint32_t Background::transformDirtyBinding()
{
    engine3D::SceneNode* node = sceneNode.get();
    if (node)
    {
        const CameraManager* camera = CameraManager::instance();
        const V3 position = cameraPosition(camera);
        const float extent = orthoExtentMax(camera);
        math::Transform3 transform = node->transform.get();
        transform.position = V3(position.x, position.y, kDepth);
        transform.scale = V3(extent, extent, extent);
        // The property notifies only when the value changes.
        node->transform.set(transform);
    }
    return nextRebuildCount(transformDirty);
}

uint32_t Background::materialDirtyBinding()
{
    SkinManager* skin = SkinManager::instance();
    const std::string image = skin ? skin->view2DBackgroundImage.get() : std::string();
    const SkinManager::Colour colour = skin ? skin->view2DBackgroundColor.get() : SkinManager::Colour(1.0f, 1.0f, 1.0f, 1.0f);
    const std::shared_ptr<engine3D::Material>& material = mImage->material();
    // An image that did not load leaves a quad without texture coordinates,
    // which only the plain colour program draws.
    const std::shared_ptr<engine3D::Texture>& texture = material->getTexture(0);
    const bool textured = !image.empty() && texture && !texture->isEmpty();
    material->setShaderProgram(textured ? "Background" : "DiffuseColor");
    material->setDiffuseColor(colour.x, colour.y, colour.z, colour.w);
    return nextRebuildCount(materialDirty);
}
} // namespace core
