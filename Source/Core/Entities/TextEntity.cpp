/*
 * Turns a string and a font request into glyph quads in one sub-entity, and scales them so that
 * the label can keep its size on screen. The setters mostly store a value and mark fontDirty or
 * meshDirty; the work waits in the bindings, which run when those properties are read. Control
 * flows from the font lookup to the mesh and then to the transform, and
 * updateApplicationEditionModeState reads the three in that order. A new font dirties the mesh, so
 * reading them the other way round would leave the old layout for a frame.
 */
#include "Core/Entities/TextEntity.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Font.h"
#include "Engine3D/FontCache.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Matrix4.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <cmath>

namespace core
{
namespace
{
constexpr const char* kTextSubEntityName = "text";
// Set on a label's renderable, bakes its matrix into the vertices.
constexpr uint16_t kBakeMatrixFlag = 256;
constexpr uint32_t kTextVertexMask = (1u << engine3D::eVertexAttributePosition3D) |
                                     (1u << engine3D::eVertexAttributeNormal) |
                                     (1u << engine3D::eVertexAttributeTexCoord0);
} // namespace

// The sub-entity exists from here on, so the other methods use it without a null check. Its
// renderable does not: the first run of meshDirtyBinding adds it.
TextEntity::TextEntity() : Entity(eKindText)
{
    mTextSubEntity = createSubEntity(kTextSubEntityName);
    mTextSubEntity->material()->setShaderProgram("Text");
}

TextEntity::~TextEntity()
{
    if (!mText.empty())
    {
        mText.clear();
        meshDirty.setDirty();
    }
    if (mFont)
    {
        mFont = nullptr;
        meshDirty.setDirty();
    }
}

void TextEntity::setText(const std::string& text)
{
    if (text == mText)
        return;
    mText = text;
    meshDirty.setDirty();
}

double TextEntity::devicePixelRatio()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const double ratio = platform ? platform->devicePixelRatio() : 1.0;
    if (ratio > 0.0)
        return ratio;
    // A headless X server reports 0: a 0-pixel font has no glyphs at all,
    // and a scale divided by it is infinite.
    utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                   "[TextEntity::devicePixelRatio] Device pixel ratio %f is not positive, 1 is used", ratio);
    return 1.0;
}

float TextEntity::pixelScale()
{
    const double ratio = devicePixelRatio();
    const SkinManager* skin = SkinManager::instance();
    const double factor = skin && skin->pointsToPixels > 0.0 ? skin->pointsToPixels : 1.0;
    // With a device ratio of 2 and a skin factor of 1.5 the font is asked for at scale 3; without
    // a skin it would be 2.
    return static_cast<float>(ratio * factor);
}

void TextEntity::setFont(const std::string& name, float size)
{
    const float scale = pixelScale();
    // The font in use asked for again changes nothing: the owners of labels
    // set their font at every colour update, and laying the text out anew
    // each time would cost more than the rest of the update.
    const std::shared_ptr<engine3D::Material>& material = mTextSubEntity->material();
    // The name and size are compared with those last requested, because fontDirtyBinding
    // overwrites mFontName and mFontSize with what the found font reports. If 23 was asked for and
    // the font found says 24, a second request for 23 still matches here. The last two tests make
    // sure that the cache and the material still hold this same font.
    if (mFont && name == mRequestedFontName && size == mRequestedFontSize && scale == mFontScale &&
        engine3D::FontCache::instance().getFont(name, size, scale) == mFont &&
        material->getTexture(0) == mFont->getTexture())
        return;
    mRequestedFontName = name;
    mRequestedFontSize = size;
    if (&name != &mFontName)
        mFontName = name;
    mFontSize = size;
    mFontScale = scale;
    fontDirty.setDirty();
    // Texture 0 is set now, not at the next update: fontDirtyBinding takes its presence as the
    // sign that a font was requested.
    material->setDiffuseTextureFromFont(mFontName, mFontSize, mFontScale);
    material->setLineWidth(mFontSize);
    meshDirty.setDirty();
}

void TextEntity::setColor(const math::Vector4<float>& color)
{
    mTextSubEntity->material()->setDiffuseColor(color.x, color.y, color.z, color.w);
}

void TextEntity::setHorizontalAlignment(int32_t alignment)
{
    if (alignment == mHorizontalAlignment)
        return;
    mHorizontalAlignment = alignment;
    meshDirty.setDirty();
}

void TextEntity::setVerticalAlignment(int32_t alignment)
{
    if (alignment == mVerticalAlignment)
        return;
    mVerticalAlignment = alignment;
    meshDirty.setDirty();
}

void TextEntity::setConstantScreenSize(bool on)
{
    constantScreenSize.set(on);
}

void TextEntity::setScene(engine3D::Scene* scene)
{
    if (scene == mScene)
        return;
    mScene = scene;
    meshDirty.setDirty();
}

void TextEntity::setRenderFlags(uint16_t flags)
{
    if (flags == mRenderFlags)
        return;
    mRenderFlags = flags;
    meshDirty.setDirty();
}

void TextEntity::setRenderOrder(uint32_t order)
{
    // Before the first mesh build there is no renderable, so the order is also stored below and
    // applied when meshDirtyBinding creates one.
    if (engine3D::Renderable* renderable = mTextSubEntity->renderable(0))
        renderable->renderOrder = order;
    mRenderOrder = static_cast<float>(order);
}

float TextEntity::textWidth() const
{
    // Read for its effect: a pending rebuild runs first and refreshes mWidth. It does not look up
    // a font newly requested by setFont; that takes a read of fontDirty.
    meshDirty.get();
    return mWidth;
}

float TextEntity::textHeight() const
{
    meshDirty.get();
    return mHeight;
}

math::Vector2<float> TextEntity::layoutSize(const std::string& text) const
{
    meshDirty.get();
    if (!mFont)
        return math::Vector2<float>(0.0f, 0.0f);
    // The trial layout goes into a local storage, so the label's own vertices, width and height
    // stay as they are.
    engine3D::DynamicStorage scratch;
    scratch.begin(engine3D::kPrimitiveModeTriangles, 0, true, true, false);
    float width = 0.0f;
    float height = 0.0f;
    mFont->layoutText(text, scratch, mHorizontalAlignment, mVerticalAlignment, &width, &height);
    return math::Vector2<float>(width, height);
}

void TextEntity::setSubEntitiesVisible(bool on)
{
    visible.set(on ? 1u : 0u);
    Entity::setSubEntitiesVisible(on);
}

bool TextEntity::isVisible() const
{
    return visible.get() != 0u;
}

bool TextEntity::subEntityTextureSize(SubEntity* subEntity, float& width, float& height)
{
    if (!mFont)
        return Entity::subEntityTextureSize(subEntity, width, height);
    // One unit per font pixel: transformBinding multiplies by these, so the scale becomes the
    // plain size of a screen pixel.
    width = 1.0f;
    height = 1.0f;
    return true;
}

void TextEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    fontDirty.get();
    meshDirty.get();
    transform.get();
    Entity::updateApplicationEditionModeState(state, dt, flags);

    engine3D::Renderable* renderable = mTextSubEntity->renderable(0);
    // The rest applies just to renderables flagged for baking; for them the vertices are written
    // again at each update, since the matrix may have changed.
    if (!renderable || (renderable->getRenderFlags() & kBakeMatrixFlag) == 0)
        return;
    engine3D::DynamicStorage* storage = renderable->getDynamicStorage();
    engine3D::VertexData* vertexData = renderable->getVertexData();
    if (!storage || !vertexData)
        return;
    storage->setTransform(renderable->getMatrix().data());
    storage->updateVertexData(*vertexData);
}

unsigned int TextEntity::fontDirtyBinding()
{
    // The font is dropped before the lookup, so finding the very same font again still counts as a
    // change and lays the text out anew.
    if (mFont)
    {
        mFont = nullptr;
        meshDirty.setDirty();
    }
    // The atlas is set by setFont: without it no font was asked for.
    if (mTextSubEntity->material()->getTexture(0))
    {
        engine3D::Font* found = engine3D::FontCache::instance().getFont(mFontName, mFontSize, mFontScale);
        if (found != mFont)
        {
            mFont = found;
            if (found)
            {
                mFontName = found->getName();
                mFontSize = found->getSize();
            }
            meshDirty.setDirty();
        }
    }
    return nextRebuildCount(fontDirty);
}

unsigned int TextEntity::meshDirtyBinding()
{
    engine3D::Renderable* renderable = mTextSubEntity->renderable(0);
    const bool firstBuild = renderable == nullptr;
    std::unique_ptr<engine3D::Renderable> created;
    if (firstBuild)
    {
        created = std::make_unique<engine3D::Renderable>("Text");
        renderable = created.get();
    }
    engine3D::DynamicStorage* storage =
        renderable->hasDynamicStorage() ? renderable->getDynamicStorage() : renderable->createDynamicStorage();
    if (!storage->isBegun())
        storage->begin(engine3D::kPrimitiveModeTriangles, 0, true, true, false);

    if (mFont)
    {
        // The storage is reused between builds, so the count goes back to 0 before the new glyphs
        // are laid out. Without a font this block is skipped, and the previous vertices, width and
        // height remain.
        storage->setVertexCount(0);
        mFont->layoutText(mText, *storage, mHorizontalAlignment, mVerticalAlignment, &mWidth, &mHeight);
    }

    if (firstBuild)
    {
        // GL buffers once the engine runs; before it (tools, tests) the
        // vertices stay on the CPU side.
        const bool withGL = engine3D::RenderEngine::instance() != nullptr;
        std::unique_ptr<engine3D::VertexData> vertexData = storage->createVertexData(true, withGL, true);
        vertexData->setFormat(kTextVertexMask);
        renderable->setVertexData(vertexData.release(), true);
        renderable->renderOrder = static_cast<uint32_t>(mRenderOrder);
        // The sub-entity owns the renderable from here, and the raw pointer stays valid for the
        // calls below. The vertex data is attached beforehand because adding the part makes the
        // entity recompute its box.
        mTextSubEntity->addRenderable(created.release());
        renderable->setScene(mScene);
        renderable->setRenderFlags(mRenderFlags);
        renderable->setMatrix(math::Matrix4::IDENTITY);
    }
    else
    {
        if (engine3D::VertexData* vertexData = renderable->getVertexData())
            storage->updateVertexData(*vertexData);
        // The renderable's box must be current before refreshRenderable, which has the entity
        // recompute its own box from it.
        renderable->updateAABB();
        mTextSubEntity->refreshRenderable(0);
        renderable->setScene(mScene);
        renderable->setRenderFlags(mRenderFlags);
    }
    engine3D::VertexData* vertexData = renderable->getVertexData();
    // An empty text leaves no vertices to compute a box from.
    if (vertexData && vertexData->getVertexCount() > 0)
        vertexData->computeAABB();
    return nextRebuildCount(meshDirty);
}

math::Transform3 TextEntity::transformBinding()
{
    math::Transform3 result;
    engine3D::SceneNode* node = sceneNode.get();
    const CameraManager* cameraManager = CameraManager::instance();
    // If one of these fails, the default transform is written, and the label scales with the
    // scene.
    if (constantScreenSize.get() && isVisible() && node && cameraManager)
    {
        const math::Vector3<float>& at = node->worldTransform.get().position;
        const math::Vector3<float>& eye = cameraManager->getCameraTransform().position;
        // Widened to double before subtracting, so rounding to float happens once, on the
        // distance. Offsets of 3, 4 and 12 give 13.
        const double dx = double(at.x) - double(eye.x);
        const double dy = double(at.y) - double(eye.y);
        const double dz = double(at.z) - double(eye.z);
        const auto distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
        const math::Vector3<float> pixel = cameraManager->getSizeAtDistance(distance);
        float width = 0.0f;
        float height = 0.0f;
        // With a font in use and a pixel size of 0.02 at this distance, the scale is 0.02, and a
        // block 30 font pixels high spans 0.6 scene units.
        if (subEntityTextureSize(mTextSubEntity, width, height))
            result.scale = math::Vector3<float>(pixel.x * height, pixel.y, pixel.z * width);
    }
    mTextSubEntity->transform.set(result);
    return result;
}
} // namespace core
