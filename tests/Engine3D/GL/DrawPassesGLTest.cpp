/*
 * Draws small hand-made lists into a 64 x 64 framebuffer and checks the render engine's draw
 * passes by the pixels left behind, the uniform values still held in a program, the GL state
 * afterwards or a trace of the GL calls. The fixture makes programs, materials, squares and
 * renderables, and puts the renderables on one list that a test hands to a pass. With an identity
 * view projection the corner coordinates are device coordinates, so expected pixels can be worked
 * out by hand. The shadow-map pool is a shared instance, so tests that fill it empty it at their
 * end.
 */
#include "ForwardingGL.h"
#include "GLFixture.h"
#include "GLTestContext.h"
#include "PixelCompare.h"

#include "Engine3D/Light.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Matrix4.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using engine3D::GLint;
using engine3D::Material;
using engine3D::RenderDriver;
using engine3D::Renderable;
using engine3D::ShaderProgram;
using engine3D::VertexData;

namespace
{
// A power of two keeps the edges on pixel borders: device coordinate -0.5 maps to (-0.5 * 0.5 +
// 0.5) * 64 = 16 and 0.5 maps to 48. The pixel positions written out in the tests depend on this
// value.
constexpr int kSize = 64;

// Takes a position and nothing else, so the fragment programs below sample at a constant
// coordinate or do not sample at all.
const char* const kPassesVertex = "uniform mat4 u_viewProjectionMatrix;\n"
                            "uniform mat4 u_modelMatrix;\n"
                            "attribute vec3 in_position3D;\n"
                            "void main() { gl_Position = u_viewProjectionMatrix * u_modelMatrix"
                            " * vec4(in_position3D, 1.0); }\n";
// The material's diffuse colour goes out unchanged, alpha included, which is what lets the tests
// compare pixels with the colour they set.
const char* const kFlat = "uniform vec4 u_diffuseColor;\n"
                          "void main() { gl_FragColor = u_diffuseColor; }\n";
// Slots 0 and 2 are used and 1 is left out, so a binding loop that stopped at the first empty slot
// would miss the second texture. The sum shows in one pixel which of the two were bound.
const char* const kTwoTextures = "uniform sampler2D u_texture0;\n"
                                 "uniform sampler2D u_texture2;\n"
                                 "void main() { gl_FragColor = texture2D(u_texture0, vec2(0.5))"
                                 " + texture2D(u_texture2, vec2(0.5)); }\n";
// Reads every uniform of the lit pass that the tests look at.
const char* const kLit = "uniform vec3 u_lights[6];\n"
                         "uniform float u_custom0;\nuniform float u_custom1;\n"
                         "uniform float u_custom2;\nuniform float u_custom3;\n"
                         "uniform float u_shadowCosTheta;\n"
                         "uniform sampler2D u_shadowMaps[1];\n"
                         "uniform float u_shadowIntensities[1];\n"
                         "uniform float u_shadowBaseBiases[1];\n"
                         "uniform int u_shadowLightTypes[1];\n"
                         "uniform vec3 u_shadowLightVectors[1];\n"
                         "uniform mat4 u_CPS_to_LPS_matrices[1];\n"
                         "void main() {\n"
                         "  vec3 l = u_lights[0] + u_lights[1] + u_lights[2] + u_lights[3] + u_lights[4]"
                         " + u_lights[5] + u_shadowLightVectors[0];\n"
                         "  float c = u_custom0 + u_custom1 + u_custom2 + u_custom3 + u_shadowCosTheta"
                         " + u_shadowIntensities[0] + u_shadowBaseBiases[0] + float(u_shadowLightTypes[0])"
                         " + u_CPS_to_LPS_matrices[0][0][0];\n"
                         "  gl_FragColor = vec4(l, c) + texture2D(u_shadowMaps[0], vec2(0.5));\n"
                         "}\n";

// A variant with two shadow-map slots.
const char* const kTwoShadowMaps = "uniform float u_shadowCosTheta;\n"
                                   "uniform sampler2D u_shadowMaps[2];\n"
                                   "uniform float u_shadowIntensities[2];\n"
                                   "void main() {\n"
                                   "  gl_FragColor = vec4(u_shadowCosTheta + u_shadowIntensities[0]"
                                   " + u_shadowIntensities[1]) + texture2D(u_shadowMaps[0], vec2(0.5))"
                                   " + texture2D(u_shadowMaps[1], vec2(0.5));\n"
                                   "}\n";

// Owns the GL objects of a test and keeps them alive through the draws: materials point at
// programs, and the list points at renderables, without owning them.
class DrawPasses : public gltest::DetectedGLFixture
{
protected:
    void SetUp() override
    {
        // The base decides whether there is a context; without one no GL object may be made, so
        // the framebuffer and the clear are left out.
        DetectedGLFixture::SetUp();
        if (!hasContext())
            return;
        caller = std::make_unique<gltest::CallerFramebuffer>(kSize, kSize);
        clearToWhite();
    }
    void TearDown() override
    {
        // The list holds plain pointers to the renderables, so it is emptied before they are
        // destroyed.
        list.release();
        renderables.clear();
        caller.reset();
        GLFixture::TearDown();
    }

    static void clearToWhite()
    {
        // Depth 1.0 is the far end, so whatever a test draws inside the view volume passes the
        // first depth comparison.
        glClearColor(1, 1, 1, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    ShaderProgram& program(const char* fragment)
    {
        // Each program sits behind its own unique_ptr, so the returned reference stays valid when
        // a later call makes the vector grow. A program that fails to build is reported here, but
        // the test goes on.
        programs.push_back(std::make_unique<ShaderProgram>(kPassesVertex, fragment, false, "drawPasses"));
        EXPECT_NE(programs.back()->getGLName(), 0u);
        return *programs.back();
    }

    static std::shared_ptr<Material> material(ShaderProgram* shader, float r, float g, float b, float a)
    {
        // The shader is held as a plain pointer and must outlive the material; those from
        // program() live as long as the fixture. Null is accepted and gives a material that cannot
        // be drawn, which SharedStateIsSentOnce uses.
        auto made = std::make_shared<Material>();
        made->setShaderProgramPointer(shader);
        made->setDiffuseColor(r, g, b, a);
        return made;
    }

    // A square over x0..x1, y0..y1 in device coordinates at depth z.
    VertexData* quad(float x0, float y0, float x1, float y1, float z = 0.0f)
    {
        // The corners run counterclockwise from the lower left, and both triangles keep that
        // direction along the shared diagonal 0-2. With GL's default front face the square
        // therefore survives back-face culling, provided x0 < x1 and y0 < y1.
        const float corners[12] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        auto data = std::make_unique<VertexData>(1u << engine3D::eVertexAttributePosition3D,
                                                 engine3D::kPrimitiveModeTriangles,
                                                 engine3D::kBufferUsageStaticDraw, true, false);
        data->setData(4, corners, 6, indices);
        // The fixture keeps the vertex data, so the plain pointer returned can be shared by
        // several renderables of one test.
        vertexData.push_back(std::move(data));
        return vertexData.back().get();
    }

    // A renderable appended to the list.
    Renderable& add(const std::shared_ptr<Material>& shared, VertexData* data)
    {
        // Kept in the fixture as well as on the list: cutting the list short by its count does not
        // destroy the renderable, and references returned earlier stay valid while the vector
        // grows.
        renderables.push_back(std::make_unique<Renderable>());
        Renderable& made = *renderables.back();
        made.setMaterial(shared);
        made.setVertexData(data, false);
        list.push(&made);
        return made;
    }

    std::shared_ptr<engine3D::Texture> texture(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    {
        auto made = std::make_shared<engine3D::Texture>();
        // A single texel makes the sampled value the same at every coordinate, so expected colours
        // need no filtering arithmetic.
        const unsigned char pixel[4] = {r, g, b, a};
        made->create("drawPasses", 1, 1, true, engine3D::Texture::kFormatRGBA, 1, pixel, false);
        made->setMinFilter(engine3D::Texture::kFilterNearest);
        made->setMagFilter(engine3D::Texture::kFilterNearest);
        return made;
    }

    // Shadows on, and the pool holding `maps` shadow maps of 16 x 16; false
    // when one could not be made.
    bool shadowMaps(int32_t maps)
    {
        // The flag belongs to this test's engine, but the pool is shared with later tests, so a
        // test that calls this ends with releaseShadowMaps(). Pointers to the maps are taken after
        // this returns, once the pool has its final number of them.
        engine.setRenderFlags(int32_t(engine3D::kRenderOptionShadows));
        engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
        pool.setMaxShadowMaps(maps);
        pool.setShadowMapCount(maps);
        for (int32_t i = 0; i < maps; ++i)
            if (!pool.createShadowMap(16, 16))
                return false;
        return true;
    }
    static void releaseShadowMaps()
    {
        // Lights must have dropped their map pointers before this, as the pool gives up the maps
        // they point at. Unit 0 is made active first, so that later texture calls do not land on a
        // shadow-map unit.
        glActiveTexture(GL_TEXTURE0);
        engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
        pool.clear();
        pool.setMaxShadowMaps(0);
    }
    static std::vector<unsigned char> picture()
    {
        // Reads whatever framebuffer is bound for reading, so a pass under test has to leave the
        // caller's bound. A failed read is reported, and indexing the result would then run past
        // its end.
        std::vector<unsigned char> pixels;
        EXPECT_TRUE(RenderDriver::readPixels(0, 0, kSize, kSize, pixels));
        return pixels;
    }

    static std::vector<int> pixelAt(const std::vector<unsigned char>& pixels, int x, int yFromTop)
    {
        // Four bytes to a pixel, rows counted from the top: x 48, y 32 starts at byte (32 * 64 +
        // 48) * 4 = 8384. The coordinates are not checked against the size.
        const unsigned char* p = &pixels[(size_t(yFromTop) * kSize + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    static bool enabled(engine3D::GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
    static GLint integer(engine3D::GLenum name)
    {
        // The start value 0 is what comes back if GL rejects the name; the error then stays
        // pending for the next glGetError().
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // The calls between the n-th and the (n+1)-th draw (0: before the first).
    static std::vector<std::string> callsBeforeDraw(const gltest::ForwardingGL& trace, int n)
    {
        std::vector<std::string> names;
        int draws = 0;
        for (const gltest::TracedCall& call : trace.changes())
        {
            // Names gathered so far are dropped at each earlier draw, so only those since the last
            // one remain. For n = 1 the first draw clears the list and the second ends the loop.
            // If the trace holds too few draws, the calls after the last one come back, so a test
            // checks the number of draws first.
            if (call.name == "glDrawElements")
            {
                if (draws++ == n)
                    break;
                names.clear();
                continue;
            }
            names.push_back(call.name);
        }
        return names;
    }

    // Members are destroyed in reverse order, so the engine outlives the list, renderables, vertex
    // data and programs declared below it.
    engine3D::RenderEngine engine;
    std::unique_ptr<gltest::CallerFramebuffer> caller;
    std::vector<std::unique_ptr<ShaderProgram>> programs;
    std::vector<std::unique_ptr<VertexData>> vertexData;
    std::vector<std::unique_ptr<Renderable>> renderables;
    // Refers to entries of renderables without owning them. Tests also write its count directly to
    // cut it back to its first entries.
    engine3D::RenderList<Renderable> list;
    // Passed as the view projection, it leaves the corners of quad() as device coordinates.
    const math::Matrix4 identity = math::Matrix4::IDENTITY;
    // Stands in for the three vector arguments of drawRenderables(), which the programs here do
    // not read.
    const float zero3[3] = {0.0f, 0.0f, 0.0f};
};

// A red square over the middle of a white picture: inside exactly red,
// outside exactly white, only a one-pixel band along the edges may differ.
TEST_F(DrawPasses, UnlitSquareIsExact)
{
    add(material(&program(kFlat), 1, 0, 0, 1), quad(-0.5f, -0.5f, 0.5f, 0.5f));
    engine.drawRenderablesUnlit(list, identity);
    const std::vector<unsigned char> pixels = picture();
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            // The square covers pixels 16 to 47 both ways. The band takes in the pixel on either
            // side of each border, 15 and 16, 47 and 48, and runs across the full picture, so a
            // few white pixels beyond the corners go unchecked too.
            const bool edge = x == 15 || x == 16 || x == 47 || x == 48 || y == 15 || y == 16 || y == 47 || y == 48;
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            const std::vector<int> expected = inside ? std::vector<int>{255, 0, 0, 255} : std::vector<int>{255, 255, 255, 255};
            // The conditional operator binds last, so this adds 1 for a pixel off the band with
            // the wrong colour. Counting gives one failure message rather than thousands.
            wrong += !edge && pixelAt(pixels, x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Of two opaque squares the nearer stays, whatever the order; two
// half-transparent squares drawn back to front blend as computed by hand.
TEST_F(DrawPasses, OverlapsResolveByDepthAndBlending)
{
    ShaderProgram& flat = program(kFlat);
    // The lit pass is given the depth test and the blend function by its caller here; both results
    // below depend on them.
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Green at z -0.5 has window depth 0.25 and red at 0.5 has 0.75. Green is first on the list,
    // so in the left half only the depth test can keep the later red off it.
    add(material(&flat, 0, 1, 0, 1), quad(-1, -1, 0, 1, -0.5f));
    add(material(&flat, 1, 0, 0, 1), quad(-1, -1, 1, 1, 0.5f));
    const std::shared_ptr<Material> red = material(&flat, 1, 0, 0, 0.5f);
    const std::shared_ptr<Material> blue = material(&flat, 0, 0, 1, 0.5f);
    red->setTransparencyEnabled(true);
    blue->setTransparencyEnabled(true);
    // Both lie in front of the opaque red, and blue at -0.7 is nearer than red at -0.6, so the
    // list order is back to front and neither is rejected by depth.
    add(red, quad(0, -1, 1, 1, -0.6f));
    add(blue, quad(0, -1, 1, 1, -0.7f));
    engine.drawRenderables(list, identity, zero3, zero3, nullptr, zero3);
    glDisable(GL_DEPTH_TEST);
    const std::vector<unsigned char> pixels = picture();
    EXPECT_EQ(pixelAt(pixels, 16, 32), (std::vector<int>{0, 255, 0, 255}));
    // Red over the far red square, then blue over that.
    const std::vector<int> blended = pixelAt(pixels, 48, 32);
    // The first blend puts half red over full red and leaves 255. The second halves that to 127.5
    // and adds half of blue's 255. 127.5 has no 8-bit value, hence the tolerance of 1.
    const float expected[3] = {0.5f * 255.0f, 0.0f, 0.5f * 255.0f};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(blended[size_t(c)], expected[c], 1.0) << c;
}

// Sorted entries share what they can: the second of two equal entries costs
// its draw only; a transparent entry turns blending on and depth writes off
// once, for the rest of the list; entries that cannot be drawn are skipped
// without becoming the previous entry.
TEST_F(DrawPasses, SharedStateIsSentOnce)
{
    // One program for every entry that has one, so any further glUseProgram in the trace would be
    // a needless rebind.
    ShaderProgram& flat = program(kFlat);
    const std::shared_ptr<Material> opaque = material(&flat, 0, 1, 0, 1);
    const std::shared_ptr<Material> clear = material(&flat, 0, 0, 1, 0.5f);
    clear->setTransparencyEnabled(true);
    VertexData* square = quad(-0.5f, -0.5f, 0.5f, 0.5f);
    // Six entries follow, of which the first, second, fifth and sixth can be drawn; they are draws
    // 0 to 3 for callsBeforeDraw().
    add(opaque, square);
    add(opaque, square);
    add(material(nullptr, 1, 0, 0, 1), square);             // no program
    add(material(&flat, 1, 0, 0, 1), quad(0, 0, 0, 0)).setVertexData(nullptr, false); // no data
    add(clear, square);
    add(opaque, square);
    // The counts for the third draw mean something only if the material really counts as
    // transparent.
    ASSERT_TRUE(clear->isTransparent());

    // Made after the list is built, so the calls that set up textures, buffers and programs are
    // not in the trace.
    gltest::ForwardingGL trace(gltest::contextGL());
    engine.drawRenderables(list, identity, zero3, zero3, nullptr, zero3);
    EXPECT_EQ(trace.count("glDrawElements"), 4);
    const std::vector<std::string> second = callsBeforeDraw(trace, 1);
    // The prefix test catches every glUniform variant, matrices included. The two entries share
    // material and vertex data, so none of these calls is needed between them.
    EXPECT_TRUE(std::none_of(second.begin(), second.end(), [](const std::string& name) {
        return name == "glUseProgram" || name.rfind("glUniform", 0) == 0 || name == "glBindTexture";
    })) << ::testing::PrintToString(second);
    // These calls span the two skipped entries as well. Had the one without a program been
    // remembered as the previous entry, the program would be bound again here.
    const std::vector<std::string> third = callsBeforeDraw(trace, 2);
    // The skipped entries did not become the previous one: same program.
    EXPECT_EQ(std::count(third.begin(), third.end(), "glUseProgram"), 0) << ::testing::PrintToString(third);
    // Exactly one glEnable and one glDepthMask: the switch to blending with depth writes off.
    EXPECT_EQ(std::count(third.begin(), third.end(), "glEnable"), 1);
    EXPECT_EQ(std::count(third.begin(), third.end(), "glDepthMask"), 1);
    const std::vector<std::string> fourth = callsBeforeDraw(trace, 3);
    // The last entry is opaque but follows a transparent one, and the pass does not switch back
    // for it. Opaque entries therefore belong in front of transparent ones on a list.
    EXPECT_EQ(std::count(fourth.begin(), fourth.end(), "glDepthMask"), 0);
    EXPECT_EQ(std::count(fourth.begin(), fourth.end(), "glDisable"), 0);
}

// Every filled slot is bound, not only the leading run; a slot emptied since
// the previous entry is unbound, so nothing samples the other's texture.
TEST_F(DrawPasses, EveryTextureSlotIsBoundAndEmptiedSlotsUnbound)
{
    ShaderProgram& both = program(kTwoTextures);
    const std::shared_ptr<Material> withTwo = material(&both, 1, 1, 1, 1);
    withTwo->setTexture(0, texture(255, 0, 0, 255));
    withTwo->setTexture(2, texture(0, 0, 255, 255));
    // The same program and the same first texture as the other material, so the emptied slot 2 is
    // the difference the pass has to notice.
    const std::shared_ptr<Material> withFirst = material(&both, 1, 1, 1, 1);
    withFirst->setTexture(0, texture(255, 0, 0, 255));
    // The order matters: the entry with both textures goes first, so its blue one is still bound
    // when the second entry's turn comes.
    add(withTwo, quad(-1, -1, 0, 1));
    add(withFirst, quad(0, -1, 1, 1));
    engine.drawRenderablesUnlit(list, identity);
    const std::vector<unsigned char> pixels = picture();
    // Red plus blue, with the alpha sum of 2 clamped to 255.
    EXPECT_EQ(pixelAt(pixels, 16, 32), (std::vector<int>{255, 0, 255, 255}));
    // An unbound slot samples as black and adds nothing to red. Blue left over from the first
    // entry would give 255, 0, 255 here as well.
    EXPECT_EQ(pixelAt(pixels, 48, 32), (std::vector<int>{255, 0, 0, 255}));
}

// Each pass leaves GL as the next pass of the frame expects.
TEST_F(DrawPasses, EndStates)
{
    platform::PackageManager packages;
    const std::string root = packages.mount(HD_CASTERS_PACKAGE, false);
    // The user and backup paths lead nowhere, which leaves the mounted package as the place to
    // find resources.
    platform::ResourceLocator locator{root, "/nonexistent/user", "/nonexistent/backup"};
    ASSERT_TRUE(engine.init());
    ShaderProgram& flat = program(kFlat);
    // Chosen to disturb as much state as one entry can: transparency touches blending and depth
    // writes, double-sidedness touches culling, and the line width is not 1. A pass that fails to
    // restore one of them shows up in check().
    const std::shared_ptr<Material> clear = material(&flat, 0, 0, 1, 0.5f);
    clear->setTransparencyEnabled(true);
    clear->setDoubleSided(true);
    clear->setLineWidth(3.0f);
    add(clear, quad(-0.5f, -0.5f, 0.5f, 0.5f));

    struct Expected
    {
        const char* pass;
        bool blend;
        bool cull;
        bool depthTest;
        bool depthWrites;
    };
    // Blending, culling, depth test and depth writes differ by pass and come from the argument.
    // Back-face mode, texture unit 0 and a clean error flag are required after every pass.
    const auto check = [&](const Expected& e) {
        SCOPED_TRACE(e.pass);
        EXPECT_EQ(enabled(GL_BLEND), e.blend);
        EXPECT_EQ(enabled(GL_CULL_FACE), e.cull);
        EXPECT_EQ(enabled(GL_DEPTH_TEST), e.depthTest);
        EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), e.depthWrites ? 1 : 0);
        EXPECT_EQ(integer(GL_CULL_FACE_MODE), GLint(GL_BACK));
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GLint(GL_TEXTURE0));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    };
    // The lit and unlit passes are expected to finish with the depth test on, and it is on when
    // they start.
    glEnable(GL_DEPTH_TEST);
    engine.drawRenderables(list, identity, zero3, zero3, nullptr, zero3);
    check({"lit", false, true, true, true});
    float width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);

    engine.drawRenderablesUnlit(list, identity);
    check({"unlit", false, true, true, true});

    // At alpha 1 the entry is really drawn with its id; ObjectIdsDecode shows that a diffuse alpha
    // of 0.75 leaves a renderable out of that pass.
    clear->setDiffuseColor(0, 0, 1, 1);
    engine.drawObjectIds(list, identity);
    // The object-id and shadow passes end with blending on and the depth test off, unlike the lit
    // and unlit ones. Code that runs after them has to allow for that.
    check({"object ids", true, true, false, true});

    engine.drawRenderablesShadow(list, identity);
    check({"shadow", true, true, false, true});
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);

    // Five entries make a sky dome.
    for (int i = 0; i < 4; ++i)
        add(clear, quad(-0.5f, -0.5f, 0.5f, 0.5f));
    // Switched off beforehand, so finding the depth test on afterwards shows that the sky pass
    // turned it on itself.
    glDisable(GL_DEPTH_TEST);
    engine.drawSkyDome(list, identity);
    check({"sky dome", false, true, true, true});
    // The sky pass also has to leave ordinary alpha blending as the blend function for what is
    // drawn next.
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GLint(GL_SRC_ALPHA));
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GLint(GL_ONE_MINUS_SRC_ALPHA));
}

// A list that is no whole sky dome changes nothing.
TEST_F(DrawPasses, ShortSkyListDrawsNothing)
{
    ShaderProgram& flat = program(kFlat);
    // The empty list and one entry short of the five that make a dome. The list is kept between
    // rounds, so the second round adds four entries to none.
    for (int entries : {0, 4})
    {
        SCOPED_TRACE(entries);
        while (list.count < uint32_t(entries))
            add(material(&flat, 1, 0, 0, 1), quad(-1, -1, 1, 1));
        // Created after the entries are added, so an empty trace speaks for drawSkyDome() alone.
        gltest::ForwardingGL trace(gltest::contextGL());
        engine.drawSkyDome(list, identity);
        EXPECT_TRUE(trace.changes().empty());
    }
}

// Two renderables whose light sets differ though the sums of the light
// addresses are equal: the second gets its own lights.
TEST_F(DrawPasses, LightSetsWithEqualKeysAreSentAgain)
{
    ShaderProgram& lit = program(kLit);
    const std::shared_ptr<Material> shared = material(&lit, 1, 1, 1, 1);
    VertexData* square = quad(-0.5f, -0.5f, 0.5f, 0.5f);
    // Neighbours in an array are equally far apart, which makes the sums match: with base b and
    // element size s, lights 0 and 3 give 2b + 3s, and so do lights 1 and 2.
    engine3D::Light lights[4];
    // The red component numbers the lights 1 to 4, so the value read back tells which light was
    // sent last.
    for (int i = 0; i < 4; ++i)
        lights[i].mColor = math::Vector3<float>(float(i + 1), 0.0f, 0.0f);
    Renderable& outer = add(shared, square);
    outer.addPointLight(&lights[0]);
    outer.addPointLight(&lights[3]);
    Renderable& inner = add(shared, square);
    inner.addPointLight(&lights[1]);
    inner.addPointLight(&lights[2]);
    // Without equal keys the test would pass even if the pass compared nothing but the key.
    ASSERT_EQ(outer.getPointLightsKey(), inner.getPointLightsKey());

    engine.drawRenderables(list, identity, zero3, zero3, nullptr, zero3);
    // The colour of the inner renderable's first light reached the program.
    float colour[3] = {};
    // A program keeps its uniforms after the draw, so this reads what the last renderable sent. It
    // should be 2 from lights[1]; a 1 would be left over from the outer renderable's lights[0].
    glGetUniformfv(lit.getGLName(), glGetUniformLocation(lit.getGLName(), "u_lights[1]"), colour);
    EXPECT_EQ(colour[0], 2.0f);
    // The lights live on this function's stack while the renderables last until TearDown(), so the
    // pointers are removed before the lights go.
    outer.clearLights();
    inner.clearLights();
}

// The lit pass sends three vectors per point light, the material's custom
// values and, for a shadow light that holds a map, the pool's arrays with
// the depth texture on unit 8.
TEST_F(DrawPasses, LitUniforms)
{
    ShaderProgram& lit = program(kLit);
    const std::shared_ptr<Material> shared = material(&lit, 1, 1, 1, 1);
    // Gives 0.25, 0.5, 0.75 and so on, a different value for each slot, so swapped slots are
    // noticed.
    for (int c = 0; c < Material::kCustomValueCount; ++c)
        shared->setCustomValue(c, 0.25f * float(c + 1));
    ASSERT_TRUE(shadowMaps(1));
    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
    engine3D::Light sun;
    sun.mShadowBaseBias = 0.125f;
    sun.setShadowIntensity(0.5f);
    sun.setCastShadows(true);
    // Points into the pool's own storage, so no map may be added or removed while the light holds
    // it.
    sun.setShadowMap(&pool.getShadowMaps()[0]);
    engine3D::Light first;
    engine3D::Light second;
    first.mColor = math::Vector3<float>(1.0f, 2.0f, 3.0f);
    first.mIntensity = 2.0f;
    second.mAttenuation = math::Vector3<float>(0.5f, 0.25f, 0.125f);
    Renderable& lighted = add(shared, quad(-0.5f, -0.5f, 0.5f, 0.5f));
    lighted.addPointLight(&first);
    lighted.addPointLight(&second);
    lighted.addShadowLight(&sun);
    // Comes after the light has its map and is on the renderable, since the material's shadow-map
    // count is taken from those lights.
    shared->assignShadowLights(lighted);
    ASSERT_EQ(shared->getShadowMapCount(), 1);

    engine.drawRenderables(list, identity, zero3, zero3, nullptr, zero3);
    const auto uniform = [&](const char* name, int n) {
        // Starts at -1, a value not expected anywhere below, so a uniform that could not be read
        // does not pass by chance.
        std::vector<float> values(size_t(n), -1.0f);
        glGetUniformfv(lit.getGLName(), glGetUniformLocation(lit.getGLName(), name), values.data());
        return values;
    };
    // Light i fills elements 3i to 3i + 2. Element 1 is the first light's colour times its
    // intensity: (1, 2, 3) * 2.
    EXPECT_EQ(uniform("u_lights[1]", 3), (std::vector<float>{2.0f, 4.0f, 6.0f}));
    // The first light's attenuation, which the test never sets, so these are the defaults of
    // Light. Element 5 is the same field of the second light.
    EXPECT_EQ(uniform("u_lights[2]", 3), (std::vector<float>{0.06f, 0.04f, 0.02f}));
    EXPECT_EQ(uniform("u_lights[5]", 3), (std::vector<float>{0.5f, 0.25f, 0.125f}));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(uniform(("u_custom" + std::to_string(c)).c_str(), 1)[0], 0.25f * float(c + 1));
    EXPECT_EQ(uniform("u_shadowBaseBiases[0]", 1)[0], 0.125f);
    EXPECT_EQ(uniform("u_shadowIntensities[0]", 1)[0], 0.5f * shared->getShadowIntensityFactor());
    GLint unit = -1;
    glGetUniformiv(lit.getGLName(), glGetUniformLocation(lit.getGLName(), "u_shadowMaps[0]"), &unit);
    EXPECT_EQ(unit, 8);
    // A binding query answers for the active unit, so unit 8 is selected for it, then unbound, and
    // unit 0 restored before the maps are released.
    glActiveTexture(GL_TEXTURE8);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(pool.getShadowMaps()[0].depthTexture));
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(pool.mShadowTextures[0], pool.getShadowMaps()[0].depthTexture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The light gives up its map before the pool drops it, and the renderable its lights before
    // they leave scope.
    sun.setShadowMap(nullptr);
    lighted.clearLights();
    releaseShadowMaps();
}

// Each material scales its lights' shadow intensity by its own factor: a
// material drawn after another with the same program and lights sends its
// factor again.
TEST_F(DrawPasses, ShadowIntensityFactorIsEachMaterials)
{
    ShaderProgram& lit = program(kLit);
    ASSERT_TRUE(shadowMaps(1));
    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
    engine3D::Light sun;
    sun.setShadowIntensity(0.5f);
    sun.setCastShadows(true);
    sun.setShadowMap(&pool.getShadowMaps()[0]);
    // Program, lights and vertex data are the same for both materials, so nothing but the factor
    // tells their draws apart.
    VertexData* square = quad(-0.5f, -0.5f, 0.5f, 0.5f);
    const std::shared_ptr<Material> strong = material(&lit, 1, 1, 1, 1);
    strong->setShadowIntensityFactor(0.75f);
    const std::shared_ptr<Material> faint = material(&lit, 1, 1, 1, 1);
    faint->setShadowIntensityFactor(0.5f);

    struct Case
    {
        const char* what;
        std::vector<std::shared_ptr<Material>> order;
        float lastSent;
    };
    // The value left in the program is the light's 0.5 times the factor of the last material
    // drawn: 0.5 * 0.75 = 0.375 for strong, 0.5 * 0.5 = 0.25 for faint. Both orders are tried, so
    // a factor sent only once fails in one of them.
    const Case cases[] = {{"strong", {strong}, 0.375f},
                          {"strong then faint", {strong, faint}, 0.25f},
                          {"faint then strong", {faint, strong}, 0.375f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Empties the list for the next case; the renderables drawn before stay in the fixture
        // until TearDown().
        list.count = 0;
        std::vector<Renderable*> drawn;
        for (const std::shared_ptr<Material>& shared : c.order)
        {
            Renderable& shaded = add(shared, square);
            shaded.addShadowLight(&sun);
            shared->assignShadowLights(shaded);
            ASSERT_EQ(shared->getShadowMapCount(), 1);
            drawn.push_back(&shaded);
        }
        engine.drawRenderables(list, identity, zero3, zero3, nullptr, zero3);
        float intensity = -1.0f;
        glGetUniformfv(lit.getGLName(), glGetUniformLocation(lit.getGLName(), "u_shadowIntensities[0]"), &intensity);
        EXPECT_EQ(intensity, c.lastSent);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // These renderables outlive the sun on the stack, so they must not keep a pointer to it.
        for (Renderable* renderable : drawn)
            renderable->clearLights();
    }
    sun.setShadowMap(nullptr);
    releaseShadowMaps();
}

// A variant with more shadow-map slots than the renderable has lights with
// a map gets no shadow in the spare slots: neither the intensity nor the
// depth texture of the renderable drawn before it.
TEST_F(DrawPasses, SpareShadowSlotsCastNoShadow)
{
    ShaderProgram& two = program(kTwoShadowMaps);
    ASSERT_TRUE(shadowMaps(2));
    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
    engine3D::Light lights[3]; // the last one holds no map
    for (int i = 0; i < 2; ++i)
    {
        // 0.5 for the first light and 0.25 for the second, both non-zero, so a value left over in
        // a spare slot cannot be taken for no shadow.
        lights[i].setShadowIntensity(0.5f / float(i + 1));
        lights[i].setCastShadows(true);
        lights[i].setShadowMap(&pool.getShadowMaps()[size_t(i)]);
    }
    VertexData* square = quad(-0.5f, -0.5f, 0.5f, 0.5f);
    const std::shared_ptr<Material> full = material(&two, 1, 1, 1, 1);
    // Stays first on the list in both cases. Its draw fills both slots, and the entry after it
    // must not inherit them.
    Renderable& both = add(full, square);
    both.addShadowLight(&lights[0]);
    both.addShadowLight(&lights[1]);
    full->assignShadowLights(both);
    ASSERT_EQ(full->getShadowMapCount(), 2);

    struct Case
    {
        const char* what;
        engine3D::Light* slots[2];
        float intensities[2];
    };
    // In the first case slot 1 has a light without a map, and in the second slot 1 has no light at
    // all. Both kinds of spare slot must end at intensity 0.
    const Case cases[] = {{"one of two slots with a map", {&lights[0], &lights[2]}, {0.5f, 0.0f}},
                          {"no slot with a map", {&lights[2], nullptr}, {0.0f, 0.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<Material> partial = material(&two, 1, 1, 1, 1);
        Renderable& spare = add(partial, square);
        for (engine3D::Light* light : c.slots)
            if (light)
                spare.addShadowLight(light);
        // The count the variant was chosen for, whatever the lights hold now.
        partial->setShadowLight(0, c.slots[0]);
        // Slots and count are set by hand instead of through assignShadowLights(), so that the
        // count stays at 2 with fewer than two maps in use.
        partial->setShadowLight(1, c.slots[1]);
        partial->setShadowMapCount(2);

        engine.drawRenderables(list, identity, zero3, zero3, nullptr, zero3);
        for (int slot = 0; slot < 2; ++slot)
        {
            const std::string index = "[" + std::to_string(slot) + "]";
            float intensity = -1.0f;
            glGetUniformfv(two.getGLName(), glGetUniformLocation(two.getGLName(), ("u_shadowIntensities" + index).c_str()),
                           &intensity);
            EXPECT_EQ(intensity, c.intensities[slot]) << "slot " << slot;
            GLint unit = -1;
            glGetUniformiv(two.getGLName(), glGetUniformLocation(two.getGLName(), ("u_shadowMaps" + index).c_str()),
                           &unit);
            // A spare slot's sampler still gets its own unit, 8 or 9, rather than sharing one with
            // a filled slot.
            EXPECT_EQ(unit, 8 + slot) << "slot " << slot;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        spare.clearLights();
        // Drops the partial entry and keeps the full one for the next case.
        list.count = 1;
    }
    // Cleared on all three before the pool is emptied, so none is left pointing at a released map.
    for (engine3D::Light& light : lights)
        light.setShadowMap(nullptr);
    both.clearLights();
    releaseShadowMaps();
}

// Every renderable comes out in its own id colour, which decodes back to it;
// one whose diffuse alpha is 0.75 is left out.
TEST_F(DrawPasses, ObjectIdsDecode)
{
    platform::PackageManager packages;
    const std::string root = packages.mount(HD_CASTERS_PACKAGE, false);
    platform::ResourceLocator locator{root, "/nonexistent/user", "/nonexistent/backup"};
    ShaderProgram& flat = program(kFlat);
    Renderable& left = add(material(&flat, 1, 1, 1, 1), quad(-1, -1, 0, 1));
    Renderable& right = add(material(&flat, 1, 1, 1, 1), quad(0, -1, 1, 1));
    // Nearer than the other two and covering pixels 24 to 39, so it would hide them around the
    // middle if it were drawn.
    add(material(&flat, 1, 1, 1, 0.75f), quad(-0.25f, -0.25f, 0.25f, 0.25f, -0.5f));
    // The colours are read as ids, so the fixture's white background is replaced by zero.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    engine.drawObjectIds(list, identity);
    const std::vector<unsigned char> pixels = picture();
    // Pixels 16 and 48 lie in the middle of each half. Pixel 31 is the last column of the left
    // half and inside the small square, so finding the left renderable there shows that the square
    // was left out.
    for (const auto& [x, expected] : {std::pair<int, Renderable*>{16, &left}, {48, &right}, {31, &left}})
    {
        const std::vector<int> p = pixelAt(pixels, x, 32);
        EXPECT_EQ(engine.findRenderableByIdColour(uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])), expected) << x;
    }
    EXPECT_NE(left.getId(), right.getId());
}

// The shadow pass: a half-transparent caster casts nothing, an opaque one
// writes its depth; from the first caster with an alpha texture on, the
// translucent program draws, each part under its label.
TEST_F(DrawPasses, ShadowCasters)
{
    platform::PackageManager packages;
    const std::string root = packages.mount(HD_CASTERS_PACKAGE, false);
    platform::ResourceLocator locator{root, "/nonexistent/user", "/nonexistent/backup"};
    ASSERT_TRUE(engine.init());
    engine3D::ShadowMapPool& pool = engine3D::ShadowMapPool::instance();
    ASSERT_TRUE(pool.createShadowMap(kSize, kSize));
    const engine3D::ShadowMap& map = pool.getShadowMaps()[0];
    ShaderProgram& flat = program(kFlat);
    // Releases the list first, so each depth picture comes from one caster alone.
    const auto depthAfter = [&](const std::shared_ptr<Material>& caster) {
        list.release();
        add(caster, quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f));
        return gltest::shadowPassDepth(engine, list, map, caller->name());
    };
    const std::shared_ptr<Material> halfOpaque = material(&flat, 1, 1, 1, 1);
    halfOpaque->setOpacity(0.5f);
    const std::vector<float> none = depthAfter(halfOpaque);
    // Every texel is still at the far depth 1.0, so nothing was written.
    EXPECT_EQ(std::count(none.begin(), none.end(), 1.0f), kSize * kSize);
    const std::vector<float> cast = depthAfter(material(&flat, 1, 1, 1, 1));
    // Texel 32, 32 lies inside the square, which covers 16 to 47, and has to be nearer than the
    // cleared depth. Texel 2, 2 lies outside and has to keep it.
    EXPECT_LT(cast[size_t(32) * kSize + 32], 1.0f);
    EXPECT_EQ(cast[size_t(2) * kSize + 2], 1.0f);

    // Traced: opaque, alpha-textured, opaque again.
    list.release();
    const std::shared_ptr<Material> cutOut = material(&flat, 1, 1, 1, 1);
    // Opacity and diffuse alpha stay at full, so the texture's alpha alone makes this caster need
    // the translucent program.
    cutOut->setTexture(0, texture(255, 255, 255, 128));
    add(material(&flat, 1, 1, 1, 1), quad(-1, -1, 0, 0));
    add(cutOut, quad(0, 0, 1, 1));
    add(material(&flat, 1, 1, 1, 1), quad(0, -1, 1, 0));
    std::vector<std::string> labels;
    // The hook gets a null label when a group ends, recorded as an empty string, so the list also
    // shows that the first group closes before the second opens.
    RenderDriver::setDebugGroupHook([&](const std::string* label) { labels.push_back(label ? *label : ""); });
    gltest::ForwardingGL trace(gltest::contextGL());
    engine.drawRenderablesShadow(list, identity);
    // The hook refers to the local labels, so it is removed before they go out of scope.
    RenderDriver::setDebugGroupHook(nullptr);
    EXPECT_EQ(labels, (std::vector<std::string>{"RenderEngine::drawRenderablesShadow - Opaque", "",
                                                "RenderEngine::drawRenderablesShadow - Translent", ""}));
    std::vector<std::string> programsBound;
    // Keeps program changes and draws in the order they were made, which shows which program each
    // draw used.
    for (const gltest::TracedCall& call : trace.calls)
        if (call.name == "glUseProgram" || call.name == "glDrawElements")
            programsBound.push_back(call.name == "glDrawElements" ? "draw" : call.args[0]);
    const std::string opaqueName = std::to_string(engine3D::RenderEngine::getShadowCasterProgram()->getGLName());
    const std::string translucentName =
        std::to_string(engine3D::RenderEngine::getTranslucentShadowCasterProgram()->getGLName());
    // One bind for the opaque caster, one at the alpha-textured caster, then two draws in a row:
    // the last caster is opaque but stays with the translucent program, since the pass does not
    // switch back.
    EXPECT_EQ(programsBound, (std::vector<std::string>{opaqueName, "draw", translucentName, "draw", "draw"}));
    pool.clear();
}
} // namespace
