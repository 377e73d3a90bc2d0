/*
 * Draws a small quad with the lit pass under chosen materials, render options and lights, reads
 * the picture back and checks its mean colour or single pixels. A Scene describes one picture;
 * draw sets up the lights, the quad, the shadow map when asked for and the matching shader
 * variant, and interior reduces the pixels to a Mean. Most tests compare such means with each
 * other or with a computed level. The last test draws nothing: it builds shader programs from many
 * define blocks and watches the log. The lights and the shadow map pool carry over from one
 * picture to the next, so draw and TearDown undo what they attach.
 */
#include "LightingGoldenBlocks.h"
#include "LogCapture.h"
#include "ProgramShadersFixture.h"

#include "Engine3D/Light.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/ShadowMapPool.h"
#include "Math/AABB3.h"
#include "Math/Quaternion.h"
#include "Math/Vector3.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace lighting_shader_gl_test
{
using engine3D::Material;
using engine3D::ShaderProgram;

namespace
{
constexpr uint32_t kShadows = engine3D::kRenderOptionShadows;
constexpr uint32_t kNormalMaps = engine3D::kRenderOptionNormalMaps;
constexpr uint32_t kCelShading = engine3D::kRenderOptionCelShading;
constexpr uint32_t kLighting = engine3D::kRenderOptionLighting;

constexpr float kPi = 3.14159265f;

// One lit picture: the quad's material, the render options, and the lights
// around it. The quad is 0.1 m wide at height 0, facing up (+z), seen from
// above so that it fills the middle of the picture.
struct Scene
{
    // Applied to a fresh Material on each draw, so nothing set here reaches another picture. The
    // default leaves the material as constructed; rows that want sunlight go through sunLit.
    std::function<void(Material&)> material = [](Material&) {};
    // Passed both to the engine and to the define block. A scene with a shadow map or a normal map
    // has to add kShadows or kNormalMaps itself, as draw does not derive them.
    uint32_t flags = kLighting;
    // The sun (colour 0.6) straight above, or turned away by this angle.
    float sunDegrees = 0.0f;
    // A point light (colour 0.05 unless told) at this height; none at 0.
    float pointHeight = 0.0f;
    // Read, like the colour below, on every draw, but without effect while pointHeight is 0,
    // because the light is then not added to the quad.
    float pointX = 0.0f;
    float pointColour = 0.05f;
    // The quad's packed normal.
    std::array<int8_t, 3> normal{{0, 0, 127}};
    // A shadow map of the sun with an occluder above the quad, or empty.
    bool shadowMap = false;
    // This and shadowIntensity count only when shadowMap is set, since renderShadowMap is not
    // called otherwise.
    bool occluder = false;
    float shadowIntensity = 1.0f;
};

// How the first picture of a row must differ from the second. Except for eEqual, a difference must
// reach 8 of 255 levels, so rounding alone cannot satisfy a row.
enum class Expect
{
    eBrighter,  // the first picture is brighter
    eEqual,     // within the tolerance
    eChanged,   // brighter or darker
    eRedRaised, // red minus green is higher in the first picture
};

struct Comparison
{
    const char* name;
    Scene first;
    Scene second;
    Expect expect;
    // Largest allowed difference of the mean levels; read for eEqual only, the other rows leave it
    // 0.
    double tolerance;
};

struct Mean
{
    double r = 0, g = 0, b = 0;
    // Plain average of the three channels, not a perceived brightness: a pure green of 255 gives
    // 85.
    double level() const { return (r + g + b) / 3.0; }
};

class LightingShader : public gltest::ProgramShadersFixture
{
protected:
    void SetUp() override
    {
        ProgramShadersFixture::SetUp();
        if (!hasContext())
            return;
        // Both texts are kept without defines; each variant puts its own block in front of them.
        vertexText = packageText("/Shader/Lighting.vsh");
        fragmentText = packageText("/Shader/Lighting.fsh");
        sunNode.attachObject(&sun);
        pointNode.attachObject(&point);
        sun.mColor = math::Vector3<float>(0.6f, 0.6f, 0.6f);
        // Seen from above: 0.1 m fill half the picture; heights stay in depth range.
        viewProjection[0] = 10.0f;
        // Clip x and y are ten times the position, so the quad's edges at -0.05 and 0.05 land on
        // -0.5 and 0.5.
        viewProjection[5] = 10.0f;
        // The minus sign makes higher points nearer: height 0 gives clip depth 0, the occluder's
        // 0.5 gives -0.05, and heights from -10 to 10 stay inside the clip range.
        viewProjection[10] = -0.1f;
    }
    void TearDown() override
    {
        // A skipped or failed set-up has no GL, and clearing the pool needs it; the base TearDown
        // runs in either case.
        if (hasContext())
        {
            // The sun points into the pool's list of maps, so it lets go before the pool is
            // cleared. The renderables come from the base fixture and outlive the sun and point
            // members, so their light lists are emptied here too.
            sun.setShadowMap(nullptr);
            sun.setCastShadows(false);
            for (auto& made : renderables)
                made->clearLights();
            engine3D::ShadowMapPool::instance().clear();
        }
        ProgramShadersFixture::TearDown();
    }

    // The lighting program of the material under the render options, with
    // the define block the program manager writes for them.
    ShaderProgram* variant(const Material& material, uint32_t flags)
    {
        // The block follows from the material's state at this moment, so lights, shadow maps and
        // textures have to be set before the call. The final false means a single render target;
        // EveryVariantLinks covers both settings.
        const std::string defines = engine3D::writeLightingDefines(material, Material::kAuto3DMask, flags, false);
        return own(defines + vertexText, defines + fragmentText, defines);
    }

    // The picture of a scene drawn by the lit pass.
    std::vector<unsigned char> draw(const Scene& scene)
    {
        // Drops the quad of the previous picture, so that a test can call draw many times and see
        // only the latest one.
        list.release();
        engine.setRenderFlags(int32_t(scene.flags));
        sunNode.setPosition(math::Vector3<float>(0.0f, 0.0f, 5.0f));
        // At 0 degrees the sun shines straight down. At 60 degrees N.L falls to 0.5, so by the sum
        // in PackedNormalsLightAsUnitNormals the level drops from 193.8 to (0.16 + 0.3) x 255 =
        // 117.3.
        sunNode.setRotation(
            math::Quaternion::fromAxisAngle(math::Vector3<float>(1.0f, 0.0f, 0.0f), scene.sunDegrees * kPi / 180.0f));
        pointNode.setPosition(math::Vector3<float>(scene.pointX, 0.0f, scene.pointHeight));
        point.mColor = math::Vector3<float>(scene.pointColour, scene.pointColour, scene.pointColour);

        const auto shared = std::make_shared<Material>();
        scene.material(*shared);
        const int8_t tangent[3] = {127, 0, 0};
        engine3D::Renderable& quad =
            add(shared, litQuad(-0.05f, -0.05f, 0.05f, 0.05f, 0.0f, scene.normal.data(), tangent));
        if (scene.pointHeight > 0.0f)
        {
            quad.addPointLight(&point);
            // The quad holds the light, but the define block is written from the material, so the
            // count has to be set there as well.
            shared->setPointLightCount(1);
        }
        if (scene.shadowMap)
        {
            // Comes before the clear and the lit pass: it renders to the map's framebuffer and
            // then binds the caller's one again.
            renderShadowMap(scene);
            quad.addShadowLight(&sun);
            shared->assignShadowLights(quad);
            EXPECT_EQ(shared->getShadowMapCount(), 1);
        }
        // Chosen last, when the material's light and shadow map counts are final.
        shared->setShaderProgramPointer(variant(*shared, scene.flags));
        clear(0, 0, 0);
        const float eye[3] = {0.0f, 0.0f, 5.0f};
        const float at[3] = {0.0f, 0.0f, 0.0f};
        const float ambient[3] = {0.2f, 0.2f, 0.2f};
        engine.drawRenderables(list, viewProjection, eye, at, &sun, ambient);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::vector<unsigned char> pixels = picture();
        // The sun and the point light serve every picture of a test; detaching them here keeps a
        // shadow map from leaking into a following scene that has none.
        quad.clearLights();
        sun.setShadowMap(nullptr);
        return pixels;
    }

    // The sun's shadow map, with or without an occluder 0.5 m above the quad.
    void renderShadowMap(const Scene& scene)
    {
        engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
        // The map is created once per test and then reused; TearDown empties the pool. Its
        // contents are rendered anew for each scene. ASSERT_TRUE needs a function that returns
        // void and leaves only this one, so draw carries on after a failure.
        if (pool.getShadowMaps().empty())
        {
            ASSERT_TRUE(engine.init());
            engine.setRenderFlags(int32_t(scene.flags));
            pool.setMaxShadowMaps(1);
            pool.setShadowMapCount(1);
            ASSERT_TRUE(pool.createShadowMap(kSize, kSize));
        }
        sun.setCastShadows(true);
        sun.setShadowIntensity(scene.shadowIntensity);
        sun.setShadowMap(&pool.getShadowMaps()[0]);
        // The box reaches from height -0.05 to 0.6 and 0.1 m to each side, so it holds both the
        // quad at 0 and the occluder at 0.5.
        sun.mLitBox = math::AABB3(math::Vector3<float>(-0.1f, -0.1f, -0.05f), math::Vector3<float>(0.1f, 0.1f, 0.6f));
        // The occluder has a list of its own: it is drawn into the shadow map but never into the
        // picture, where it would cover the quad.
        engine3D::RenderList<engine3D::Renderable> occluders;
        if (scene.occluder)
            add(std::make_shared<Material>(), texturedQuad(-0.1f, -0.1f, 0.1f, 0.1f, 0.5f), occluders);
        sun.beginShadowMapRendering();
        glEnable(GL_DEPTH_TEST);
        engine.drawRenderablesShadow(occluders, sun.mShadowFrustum.getViewProjectionMatrix());
        glDisable(GL_DEPTH_TEST);
        // The lit pass and the read-back work on the caller's framebuffer, so it and its viewport
        // are put back.
        glBindFramebuffer(GL_FRAMEBUFFER, caller->name());
        glViewport(0, 0, kSize, kSize);
    }

    // The mean colour of the quad's interior (pixels 18 to 45 both ways).
    static Mean interior(const std::vector<unsigned char>& pixels)
    {
        Mean mean;
        int n = 0;
        // Averages 28 x 28 = 784 pixels, a little inside the quad so that edge pixels do not
        // count. The bounds are fixed numbers: a change of kSize or of the scale in SetUp means
        // changing them too.
        for (int y = 18; y < 46; ++y)
        {
            for (int x = 18; x < 46; ++x)
            {
                const unsigned char* p = pixelAt(pixels, x, y);
                mean.r += p[0];
                mean.g += p[1];
                mean.b += p[2];
                ++n;
            }
        }
        mean.r /= n;
        mean.g /= n;
        mean.b /= n;
        return mean;
    }

    std::string vertexText;
    std::string fragmentText;
    engine3D::Light sun;
    engine3D::Light point;
    engine3D::SceneNode sunNode;
    engine3D::SceneNode pointNode;
    math::Matrix4 viewProjection = math::Matrix4::IDENTITY;
};

std::string describe(const Mean& m)
{
    return "(" + std::to_string(m.r) + ", " + std::to_string(m.g) + ", " + std::to_string(m.b) + ")";
}

void sunLit(Material& m)
{
    m.setSunLightEnabled(true);
}

// Each row compares two pictures of the lit quad.
TEST_F(LightingShader, Behaviour)
{
    // The bytes 128, 128, 255 decode to about (0, 0, 1), as 2 x 128 / 255 - 1 is 0.004. The tilted
    // row thus compares two normal maps, and only the normal differs.
    const auto flatMap = [](Material& m) {
        sunLit(m);
        m.setTexture(1, texture(1, 1, {128, 128, 255, 255}, false));
    };
    const auto tiltedMap = [](Material& m) {
        sunLit(m);
        // The normal (0.7, 0, 0.7) of tangent space.
        m.setTexture(1, texture(1, 1, {217, 128, 217, 255}, false));
    };
    // Same grey as plainGrey, so only the filter differs; at 0.3 the quad stays well below white,
    // where an added highlight could not show.
    const auto highlighted = [](Material& m) {
        sunLit(m);
        m.setDiffuseColor(0.3f, 0.3f, 0.3f, 1.0f);
        m.setFilter(1);
    };
    const auto plainGrey = [](Material& m) {
        sunLit(m);
        m.setDiffuseColor(0.3f, 0.3f, 0.3f, 1.0f);
    };
    // Has no red of its own, so the overlay shows up as a rise of red minus green.
    const auto green = [](Material& m) {
        sunLit(m);
        m.setDiffuseColor(0.0f, 1.0f, 0.0f, 1.0f);
    };
    // Holds green by reference. That works because the scenes storing this lambda are locals
    // declared after green and go away before it.
    const auto greenOverlaid = [&green](Material& m) {
        green(m);
        m.setOverlayColor(1.0f, 0.0f, 0.0f);
    };
    const auto unattenuated = [](Material& m) { m.setFilter(2); };

    Scene facing;
    facing.material = sunLit;
    Scene turned = facing;
    turned.sunDegrees = 60.0f;
    Scene pointNear;
    pointNear.pointHeight = 1.0f;
    Scene pointFar = pointNear;
    pointFar.pointHeight = 4.0f;
    // Neither of the two pictures enables the sun on its material, so turning the sun must not
    // change the mean at all: the tolerance is 0.
    Scene pointNearSunTurned = pointNear;
    pointNearSunTurned.sunDegrees = 60.0f;
    Scene nearUnattenuated = pointNear;
    nearUnattenuated.material = unattenuated;
    Scene farUnattenuated = pointFar;
    farUnattenuated.material = unattenuated;
    Scene unshadowed = facing;
    unshadowed.flags = kLighting | kShadows;
    unshadowed.shadowMap = true;
    Scene shadowed = unshadowed;
    shadowed.occluder = true;
    Scene weakShadow = shadowed;
    weakShadow.shadowIntensity = 0.0f;
    Scene overlaid = facing;
    overlaid.material = greenOverlaid;
    Scene notOverlaid = facing;
    notOverlaid.material = green;
    Scene highlight = facing;
    highlight.material = highlighted;
    Scene noHighlight = facing;
    noHighlight.material = plainGrey;
    Scene tilted = facing;
    tilted.flags = kLighting | kNormalMaps;
    tilted.material = tiltedMap;
    Scene flat = tilted;
    flat.material = flatMap;
    // The light stands 1 m aside and 0.1 m up, so N.L at the quad's middle is only 0.1 / 1.005,
    // about 0.1. Ten times the usual colour keeps such a grazing light visible.
    Scene grazing;
    grazing.pointHeight = 0.1f;
    grazing.pointX = 1.0f;
    grazing.pointColour = 0.5f;
    Scene grazingCel = grazing;
    grazingCel.flags = kLighting | kCelShading;

    const std::vector<Comparison> rows = {
        {"facing the sun is brighter than turned 60 degrees away", facing, turned, Expect::eBrighter, 0},
        {"without the sun define the sun turns unseen", pointNear, pointNearSunTurned, Expect::eEqual, 0},
        {"a point light at 1 m is brighter than at 4 m", pointNear, pointFar, Expect::eBrighter, 0},
        {"no light attenuation makes both distances alike", nearUnattenuated, farUnattenuated, Expect::eEqual, 2},
        {"unshadowed is brighter than with an occluder", unshadowed, shadowed, Expect::eBrighter, 0},
        {"shadow intensity 0 is as unshadowed", unshadowed, weakShadow, Expect::eEqual, 1},
        {"the overlay colour raises red", overlaid, notOverlaid, Expect::eRedRaised, 0},
        {"the highlight filter changes the picture", highlight, noHighlight, Expect::eChanged, 0},
        {"a tilted normal map changes the shading", tilted, flat, Expect::eChanged, 0},
        {"CEL shading changes a grazing point light", grazingCel, grazing, Expect::eChanged, 0},
    };
    for (const Comparison& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each picture is drawn and reduced before the next one starts, as both use the same
        // framebuffer, list and lights.
        const Mean a = interior(draw(row.first));
        const Mean b = interior(draw(row.second));
        const double difference = a.level() - b.level();
        const std::string seen = describe(a) + " against " + describe(b);
        switch (row.expect)
        {
        case Expect::eBrighter:
            EXPECT_GE(difference, 8.0) << seen;
            break;
        case Expect::eEqual:
            EXPECT_LE(std::fabs(difference), row.tolerance) << seen;
            break;
        case Expect::eChanged:
            EXPECT_GE(std::fabs(difference), 8.0) << seen;
            break;
        case Expect::eRedRaised:
            // Compares red minus green instead of the level, so a general change of brightness
            // does not pass for an overlay.
            EXPECT_GE((a.r - a.g) - (b.r - b.g), 8.0) << seen;
            break;
        }
    }
}

// A normal packed as the bytes of 1.0 (127) lights as the unit normal: ambient
// 0.2 x 0.8 plus the sun's 0.6 x N.L, tilted or not.
TEST_F(LightingShader, PackedNormalsLightAsUnitNormals)
{
    struct Case
    {
        std::array<int8_t, 3> normal;
        double lambert;
    };
    // Against a sun straight above, these give levels of about 193.8, 149.0 and 40.8. The bytes
    // 90, 90 are 0.709 each, close enough to the 0.707 of a unit normal at 45 degrees; the last
    // normal lies in the quad's plane and leaves only the ambient part.
    for (const Case& c : {Case{{{0, 0, 127}}, 1.0}, Case{{{0, 90, 90}}, std::sqrt(0.5)}, Case{{{0, -128, 0}}, 0.0}})
    {
        // The y byte differs in every case and so names it; without the cast it would print as a
        // character.
        SCOPED_TRACE(int(c.normal[1]));
        Scene scene;
        scene.material = sunLit;
        scene.normal = c.normal;
        const double expected = (0.2 * 0.8 + 0.6 * c.lambert) * 255.0;
        EXPECT_NEAR(interior(draw(scene)).level(), expected, 2.0);
    }
}

// All-or-nothing transparency cuts out the texels below half opacity: the
// clear colour and the depth stay there, the rest is drawn.
TEST_F(LightingShader, AllOrNothingCutsOut)
{
    Scene scene;
    scene.material = [](Material& m) {
        sunLit(m);
        m.setTransparencyType(1);
        // Left texel a quarter opaque, right texel opaque.
        m.setTexture(0, texture(2, 1, {255, 255, 255, 64, 255, 255, 255, 255}));
    };
    // Depth is written only while the depth test is enabled; without it the depth would stay 1
    // everywhere and the check on the cut-out half would prove nothing.
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const std::vector<unsigned char> pixels = draw(scene);
    // Filled with -1, which no depth can be, so a read that delivers nothing fails the comparison
    // with 1.
    std::vector<float> depth(size_t(kSize) * kSize, -1.0f);
    glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glDisable(GL_DEPTH_TEST);
    for (int y = 20; y < 44; ++y)
    {
        // Column 24 lies in the left texel, column 40 in the right. Alpha 64 is 0.25, below one
        // half. A texel blended instead of cut would leave some colour and the quad's depth of
        // 0.5.
        const unsigned char* cut = pixelAt(pixels, 24, y);
        EXPECT_EQ(std::vector<int>(cut, cut + 3), (std::vector<int>{0, 0, 0})) << y;
        EXPECT_EQ(depth[size_t(y) * kSize + 24], 1.0f) << y;
        EXPECT_GT(pixelAt(pixels, 40, y)[0], 100) << y;
    }
}

// Without transparency a half-transparent material is drawn opaque, as the
// same material with full alpha; with it, it blends with the background.
TEST_F(LightingShader, NoTransparencyDrawsOpaque)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const auto withAlpha = [](float alpha, bool transparency) {
        return [alpha, transparency](Material& m) {
            sunLit(m);
            m.setDiffuseColor(1.0f, 1.0f, 1.0f, alpha);
            m.setTransparencyEnabled(transparency);
        };
    };
    Scene opaque;
    opaque.material = withAlpha(1.0f, true);
    Scene forcedOpaque;
    // Same alpha as the blended scene, with only the transparency switch turned off.
    forcedOpaque.material = withAlpha(0.5f, false);
    Scene blended;
    blended.material = withAlpha(0.5f, true);
    const double full = interior(draw(opaque)).level();
    EXPECT_NEAR(interior(draw(forcedOpaque)).level(), full, 1.0);
    // The background is cleared to black, so blending at half alpha must darken the quad clearly.
    EXPECT_LE(interior(draw(blended)).level(), full - 8.0);
}

// Every lighting variant compiles and links with the program's files: the
// corners of the key and seeded random combinations (HD_LIGHTING_VARIANTS of
// them, 500 unless told). A failure names its define block.
TEST_F(LightingShader, EveryVariantLinks)
{
    struct Key
    {
        int filter, overlay, sun, diffuse, transparencyType, transparencyEnabled, normalMap, cel, shadows, points;
        int multipleTargets;
    };
    // One row for each field of Key, in the same order, since keyOf assigns by position. The first
    // and last value of a row serve as its extremes in the corner keys, so the order inside a row
    // matters too.
    const std::vector<std::vector<int>> values = {{0, 1, 2}, {0, 1}, {0, 1},    {0, 1},    {0, 1, 2}, {0, 1},
                                                  {0, 1},    {0, 1}, {0, 1, 8}, {0, 1, 4}, {0, 1}};
    const auto keyOf = [](const std::vector<int>& v) {
        return Key{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
    };
    std::vector<Key> keys;
    // Each value of each part, with every other part at its first and at its last value.
    for (size_t part = 0; part < values.size(); ++part)
    {
        // The rows hold 26 values, which with the low and the high setting gives 52 keys. Many
        // repeat, such as the key of all first values, which comes up once for each part.
        for (int value : values[part])
        {
            for (bool high : {false, true})
            {
                std::vector<int> v;
                for (const std::vector<int>& choices : values)
                    v.push_back(high ? choices.back() : choices.front());
                v[part] = value;
                keys.push_back(keyOf(v));
            }
        }
    }
    const char* countText = std::getenv("HD_LIGHTING_VARIANTS");
    // Text that is not a number counts as 0, which leaves only the corner keys.
    const int randomCount = countText ? std::atoi(countText) : 500;
    // A fixed seed, with the modulo below instead of a library distribution, gives the same
    // combinations on every platform, so a failure can be repeated.
    std::mt19937 random(20261212u);
    for (int i = 0; i < randomCount; ++i)
    {
        std::vector<int> v;
        for (const std::vector<int>& choices : values)
            v.push_back(choices[random() % choices.size()]);
        keys.push_back(keyOf(v));
    }

    testing_support::LogCapture log;
    std::set<std::string> compiled;
    for (const Key& k : keys)
    {
        Material material;
        material.setFilter(k.filter);
        if (k.overlay)
            material.setOverlayColor(1.0f, 0.0f, 0.0f);
        material.setSunLightEnabled(k.sun != 0);
        if (k.diffuse)
            material.setTexture(0, lightingtest::texture());
        material.setTransparencyType(k.transparencyType);
        material.setTransparencyEnabled(k.transparencyEnabled != 0);
        if (k.normalMap)
            material.setTexture(1, lightingtest::texture());
        // The counts are set directly without lights or maps, because nothing is drawn here and
        // only the define block depends on them.
        material.setShadowMapCount(k.shadows);
        material.setPointLightCount(k.points);
        // The options follow the key, so a feature set on the material is also switched on;
        // lighting is on when there is a sun or a point light.
        const uint32_t flags = (k.shadows ? kShadows : 0u) | (k.normalMap ? kNormalMaps : 0u) |
                               (k.cel ? kCelShading : 0u) | (k.sun || k.points ? kLighting : 0u);
        const std::string defines =
            engine3D::writeLightingDefines(material, Material::kAuto3DMask, flags, k.multipleTargets != 0);
        // Different keys can write the same block; compiling it again would test nothing new.
        if (!compiled.insert(defines).second)
            continue;
        // The log collects over the whole loop, so the count from before shows whether this very
        // variant added an error, even when it still got a program name.
        const int errorsBefore = log.count(eLogLevelError, "");
        ShaderProgram program(defines + vertexText, defines + fragmentText, false, "Lighting");
        EXPECT_TRUE(program.getGLName() != 0 && log.count(eLogLevelError, "") == errorsBefore)
            << "the variant does not link:" << defines;
    }
    // Also catches errors logged outside the program's construction, such as while the material
    // was being set up.
    EXPECT_EQ(log.count(eLogLevelError, ""), 0);
    // Puts the number of different blocks into the test report, as it can be far below the number
    // of keys tried.
    RecordProperty("distinct_variants", int(compiled.size()));
}
} // namespace
} // namespace lighting_shader_gl_test
