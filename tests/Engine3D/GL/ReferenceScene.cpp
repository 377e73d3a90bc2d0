/*
 * Builds a small fixed scene of ground, three walls, a transparent pane and a floating label, for
 * tests that render it with different options. The constructor makes the geometry, the camera and
 * the sun; configure then sets render flags, shadow maps, extra lights, post effects and
 * multisampling, and can be called again for another set. While rendering, the scene calls back
 * through its lights updater, which pairs the pooled shadow maps with the lights. The shadow map
 * pool and the render engine are shared singletons, so the destructor takes its lights out of the
 * pool and empties it.
 */
#include "ReferenceScene.h"

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Font.h"
#include "Engine3D/FontCache.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/AABB3.h"
#include "Math/Matrix4.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>

using engine3D::Renderable;
using V3 = math::Vector3<float>;

namespace gltest
{
namespace
{
// One bit each, so that a box or label can carry the visible flag together with the bit of its
// group.
constexpr uint16_t kVisible = Renderable::kVisibleFlag;
constexpr uint16_t kGround = 0x2;
constexpr uint16_t kWalls = 0x10;
constexpr uint16_t kElements = 0x20;
constexpr uint16_t kOverlay = 0x40;

const V3 kUp(0.0f, 0.0f, 1.0f);
// Where the overlay label floats, facing the camera.
const V3 kLabelPosition(2.4f, 1.8f, 3.2f);
// The constructor builds the plate from these extents and plateBox projects them, so both follow a
// change here.
constexpr float kPlateWidth = 2.6f;
constexpr float kPlateHeight = 0.6f;
// Metres per font pixel of the label's text.
constexpr float kTextScale = 0.024f;
// 16 font pixels at 0.024 metres each make 0.384 metres, which fits into the plate's height of
// 0.6.
constexpr float kFontSize = 16.0f;
// What the shadow maps must cover.
const math::AABB3 kLitBox(V3(-2.0f, -3.0f, -0.1f), V3(7.0f, 6.0f, 3.0f));
constexpr int32_t kShadowMapSide = 1024;
} // namespace

std::string ReferenceScene::testFontFamily()
{
    // The static runs the lambda once per process, so the font is registered once however many
    // scenes ask for it. If it does not load, the name stays empty, and the constructor then
    // leaves out the text.
    static const std::string family = [] {
        const int id = QFontDatabase::addApplicationFont(kFontFile);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? std::string() : families.first().toStdString();
    }();
    return family;
}

ReferenceScene::ReferenceScene(const std::string& fontFamily) : mScene(std::make_unique<engine3D::ArchitectureScene>())
{
    mScene->setCamera(&mCamera);
    mCameraNode.attachObject(&mCamera);
    // The camera has to be aimed before the label is built further down, because the label copies
    // its rotation.
    mCameraNode.lookAt(V3(6.5f, -6.0f, 4.6f), V3(2.0f, 1.6f, 0.9f), kUp);
    mCamera.setNearPlane(0.5f);
    mCamera.setFarPlane(60.0f);
    setViewportSize(kWidth, kHeight);

    mSunNode.attachObject(&sun());
    mSunNode.lookAt(V3(-8.0f, -6.0f, 10.0f), V3(0.0f, 0.0f, 0.0f), kUp);
    // The box encloses the walls and the pane, but only the middle of the ground, which reaches
    // from -6 to 9.
    sun().mLitBox = kLitBox;
    mScene->setUseImpostorSun(false);
    // The lambda keeps this, so the object must stay at its address for as long as the scene can
    // call the updater.
    mScene->setLightsUpdater([this] { lendShadowMaps(); });

    addBox(kVisible | kGround, litMaterial(0.55f, 0.62f, 0.5f), V3(-6.0f, -6.0f, -0.05f), V3(9.0f, 9.0f, 0.0f));
    const auto walls = litMaterial(0.86f, 0.8f, 0.7f);
    // The second wall starts at y 0.2, where the first ends, and the third at x 0.2, where the
    // second ends, so the boxes touch without overlapping. mWalls only points to them;
    // mRenderables owns them.
    mWalls.push_back(&addBox(kVisible | kWalls, walls, V3(0.0f, 0.0f, 0.0f), V3(5.0f, 0.2f, 2.5f)));
    mWalls.push_back(&addBox(kVisible | kWalls, walls, V3(0.0f, 0.2f, 0.0f), V3(0.2f, 4.0f, 2.5f)));
    mWalls.push_back(&addBox(kVisible | kWalls, walls, V3(0.2f, 3.8f, 0.0f), V3(3.5f, 4.0f, 2.5f)));
    addBox(kVisible | kElements, litMaterial(0.35f, 0.55f, 0.9f, 0.4f), V3(2.5f, -1.8f, 0.0f), V3(4.5f, -1.7f, 2.0f));

    // The overlay label: a white plate and, drawn after it, a line of text.
    const math::Quaternion facing = mCamera.worldTransform.get().rotation;
    {
        static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
        const float w = kPlateWidth / 2.0f;
        const float h = kPlateHeight / 2.0f;
        const float corners[12] = {-w, -h, 0.0f, w, -h, 0.0f, w, h, 0.0f, -w, h, 0.0f};
        auto data = std::make_unique<engine3D::VertexData>(1u << engine3D::eVertexAttributePosition3D,
                                                           engine3D::kPrimitiveModeTriangles,
                                                           engine3D::kBufferUsageStaticDraw, true, false);
        data->setData(4, corners, 6, kIndices);
        auto material = std::make_shared<engine3D::Material>();
        material->setShaderProgram("DiffuseColor");
        material->setDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
        mRenderables.push_back(std::make_unique<Renderable>("plate"));
        mPlate = mRenderables.back().get();
        mPlate->setMaterial(material);
        // release hands the mesh over to the renderable, hence the true; the renderable itself
        // belongs to mRenderables and mPlate merely points to it.
        mPlate->setVertexData(data.release(), true);
        mPlate->setMatrix(math::Transform3(kLabelPosition, facing, V3(1.0f, 1.0f, 1.0f)).toMatrix());
    }
    if (!fontFamily.empty())
    {
        engine3D::Font* font = engine3D::FontCache::instance().getFont(fontFamily, kFontSize, 1.0f);
        engine3D::DynamicStorage storage;
        font->layoutText("Living room 24.5 m2", storage, 0, 0, nullptr, nullptr);
        auto material = std::make_shared<engine3D::Material>();
        material->setShaderProgram("DiffuseTexture");
        material->setDiffuseTextureFromFont(fontFamily, kFontSize, 1.0f);
        mRenderables.push_back(std::make_unique<Renderable>("text"));
        mText = mRenderables.back().get();
        mText->setMaterial(material);
        mText->setVertexData(storage.createVertexData(false, true, false).release(), true);
        mText->setMatrix(math::Transform3(kLabelPosition, facing, V3(kTextScale, kTextScale, kTextScale)).toMatrix());
        // Text and plate lie in the same plane, so depth cannot decide which is in front; the
        // higher order draws the text on top.
        mText->renderOrder = 1;
    }
    for (Renderable* overlay : {mPlate, mText})
    {
        // There is no text without a font. Unlike addBox, this loop adds no shadow lights to the
        // labels.
        if (!overlay)
            continue;
        overlay->setPickable(true);
        overlay->setRenderFlags(kVisible | kOverlay);
        overlay->setScene(mScene.get());
    }
}

ReferenceScene::~ReferenceScene()
{
    // The order matters. The effects leave the scene before their owners delete them, and the
    // renderables drop their scene pointer before the scene goes. The lights give up their shadow
    // maps before pool.clear takes those away, and sun() is used while the scene still exists. The
    // counts go back to 0 because the pool outlives this object.
    if (mSAO)
        mScene->removePostEffect(mSAO.get());
    if (mCEL)
        mScene->removePostEffect(mCEL.get());
    for (auto& renderable : mRenderables)
        renderable->setScene(nullptr);
    for (auto& light : mExtraLights)
        light->setShadowMap(nullptr);
    sun().setShadowMap(nullptr);
    mScene.reset();
    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
    pool.clear();
    pool.setMaxShadowMaps(0);
    pool.setShadowMapCount(0);
}

std::shared_ptr<engine3D::Material> ReferenceScene::litMaterial(float r, float g, float b, float opacity)
{
    auto material = std::make_shared<engine3D::Material>();
    material->setShaderProgram("auto 3D");
    material->setDiffuseColor(r, g, b, 1.0f);
    // The diffuse alpha stays 1 in either case; a transparent material gets its strength from the
    // opacity alone. At 1 or more the material keeps its default transparency settings.
    if (opacity < 1.0f)
    {
        material->setOpacity(opacity);
        material->setTransparencyEnabled(true);
    }
    material->setSunLightEnabled(true);
    return material;
}

engine3D::Renderable& ReferenceScene::addBox(uint16_t flags, const std::shared_ptr<engine3D::Material>& material,
                                             const V3& low, const V3& high)
{
    mRenderables.push_back(std::make_unique<Renderable>());
    Renderable& box = *mRenderables.back();
    box.setMaterial(material);
    engine3D::DynamicStorage* storage = box.createDynamicStorage();
    // Six faces of two triangles with three vertices each make 36.
    storage->begin(engine3D::kPrimitiveModeTriangles, 36, true, true, true);
    // Corners 0 to 3 go round the bottom, 4 to 7 lie above them in the same order. Face {0, 1, 5,
    // 4} runs along +x and then +z, so its normal points to -y, out of the box. This holds only
    // while low is below high on each axis; swapping one axis would turn the faces inside out.
    const V3 c[8] = {V3(low.x, low.y, low.z),  V3(high.x, low.y, low.z),  V3(high.x, high.y, low.z),
                     V3(low.x, high.y, low.z), V3(low.x, low.y, high.z),  V3(high.x, low.y, high.z),
                     V3(high.x, high.y, high.z), V3(low.x, high.y, high.z)};
    // Counter-clockwise seen from outside.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& face : faces)
        storage->addQuad(c[face[0]], c[face[1]], c[face[2]], c[face[3]]);
    box.setVertexData(storage->createVertexData(false, true, false).release(), true);
    // The corners are already in world coordinates, so no transform is needed.
    box.setMatrix(math::Matrix4::IDENTITY);
    box.setPickable(true);
    // Lights that exist by now are added here, while configure adds its new lights to the boxes
    // already made. Either way a box gets each light once.
    box.addShadowLight(&sun());
    for (auto& light : mExtraLights)
        box.addShadowLight(light.get());
    box.setRenderFlags(flags);
    box.setScene(mScene.get());
    return box;
}

void ReferenceScene::setViewportSize(int width, int height)
{
    // A height of 0 counts as 1, which avoids a division by zero for a collapsed window.
    mCamera.setAspectRatio(float(width) / float(std::max(height, 1)));
}

void ReferenceScene::configure(const Options& options)
{
    mOptions = options;
    // The instance is dereferenced at once, so a RenderEngine must exist before configure is
    // called.
    engine3D::RenderEngine& engine = *engine3D::RenderEngine::instance();
    uint32_t flags = engine3D::kRenderOptionLighting;
    if (options.shadows)
        flags |= engine3D::kRenderOptionShadows;
    engine.setRenderFlags(int32_t(flags));

    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
    // The lights point to maps inside the pool, so they let go before clear; lendShadowMaps pairs
    // them anew at the next update.
    for (auto& light : mExtraLights)
        light->setShadowMap(nullptr);
    sun().setShadowMap(nullptr);
    pool.clear();
    // With shadows on there is at least one map, for the sun; without them the pool stays empty.
    const int32_t maps = options.shadows ? std::max(options.shadowMaps, 1) : 0;
    pool.setMaxShadowMaps(maps);
    pool.setShadowMapCount(uint32_t(maps));
    for (int32_t i = 0; i < maps; ++i)
        pool.createShadowMap(kShadowMapSide, kShadowMapSide);
    // Extra shadow lights, lower in the sky from other sides.
    while (int32_t(mExtraLights.size()) + 1 < maps)
    {
        mExtraLights.push_back(std::make_unique<engine3D::Light>());
        engine3D::Light& light = *mExtraLights.back();
        light.setName("Extra" + std::to_string(mExtraLights.size()));
        light.setCastShadows(true);
        light.mColor = V3(0.2f, 0.2f, 0.2f);
        light.mLitBox = kLitBox;
        mExtraLightNodes.push_back(std::make_unique<engine3D::SceneNode>());
        // The size already includes the new light, so the first stands at 2 radians, near (-4.2,
        // 9.1, 8), and the second at 4.
        const float angle = 2.0f * float(mExtraLights.size());
        mExtraLightNodes.back()->lookAt(V3(10.0f * std::cos(angle), 10.0f * std::sin(angle), 8.0f), V3(2, 2, 0), kUp);
        mExtraLightNodes.back()->attachObject(&light);
        for (auto& renderable : mRenderables)
        {
            // The boxes made earlier do not know this light yet; plate and text are left out, as
            // they take no shadows.
            if (renderable.get() != mPlate && renderable.get() != mText)
                renderable->addShadowLight(&light);
        }
    }

    // Both effects are created together on the first call, so testing one is enough. Later calls
    // only switch them on or off, which avoids adding them to the scene twice.
    if (!mSAO)
    {
        mSAO = std::make_unique<engine3D::PostEffectSAO>();
        mSAO->setCamera(&mCamera);
        mCEL = std::make_unique<engine3D::PostEffectCELShading>();
        mScene->addPostEffect(mSAO.get());
        mScene->addPostEffect(mCEL.get());
    }
    mSAO->mEnabled = options.sao;
    mCEL->mEnabled = options.cel;
    mScene->setMSAASamples(options.samples);
}

void ReferenceScene::lendShadowMaps()
{
    std::vector<engine3D::ShadowMap>& maps = engine3D::ShadowMapPool::instance().getShadowMaps();
    size_t next = 0;
    const auto lend = [&](engine3D::Light& light) {
        // Both directions of the link are set together. Lights beyond the last map are skipped and
        // keep the null that configure gave them.
        if (next < maps.size())
        {
            maps[next].light = &light;
            light.setShadowMap(&maps[next++]);
        }
    };
    // The sun comes first, so it gets the map when there is only one.
    lend(sun());
    for (auto& light : mExtraLights)
        lend(*light);
}

// Width and height should match the last setViewportSize, since the projection uses that aspect
// ratio.
ReferenceScene::Box ReferenceScene::plateBox(int width, int height)
{
    const math::Matrix4& viewProjection = mCamera.getFrustum().getViewProjectionMatrix();
    const math::Matrix4& model = mPlate->getMatrix();
    // Starts inside out, so that the first corner replaces all four limits. Two opposite corners
    // suffice because the plate's sides run along the picture's axes.
    Box box{width, height, 0, 0};
    for (const V3 corner : {V3(-kPlateWidth / 2, -kPlateHeight / 2, 0), V3(kPlateWidth / 2, kPlateHeight / 2, 0)})
    {
        const V3 world = model.transformPoint(corner);
        const math::Matrix4& m = viewProjection;
        // The matrix is stored by columns, so m[12], m[13] and m[15] are the constant terms. w is
        // needed for the perspective division and must be positive, with the plate in front of the
        // camera.
        const float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
        const float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
        const float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
        // Maps -1..1 to 0..width, so 0 lands in the middle. floor rounds down for negative values
        // as well, where a plain int conversion would round towards 0.
        const int px = int(std::floor((x / w * 0.5f + 0.5f) * float(width)));
        // Pixel rows count from the top, so y is flipped: at height 480 a value of 0.5 gives (0.5
        // - 0.25) * 480 = 120.
        const int py = int(std::floor((0.5f - y / w * 0.5f) * float(height)));
        box.left = std::min(box.left, px);
        box.right = std::max(box.right, px);
        box.top = std::min(box.top, py);
        box.bottom = std::max(box.bottom, py);
    }
    // Two pixels off each side keep the plate's edge, where multisampling mixes it with the
    // background, out of the box.
    box.left += 2;
    box.top += 2;
    box.right -= 2;
    box.bottom -= 2;
    return box;
}
} // namespace gltest
