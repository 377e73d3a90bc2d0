#include "GLFixture.h"
#include "GLTestContext.h"
#include "LogCapture.h"
#include "RecordingGL.h"

#include "Engine3D/LightingKey.h"
#include "Engine3D/Light.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/ShadowMapPool.h"
#include "Math/Matrix4.h"
#include "Math/Vector3.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using engine3D::GLint;
using engine3D::RenderDriver;
using engine3D::ShadowMap;
using engine3D::ShadowMapPool;

namespace
{
// The names GL handed out for textures and framebuffers while recording.
std::vector<engine3D::GLuint> sMadeNames;

void recordTextures(engine3D::GLsizei count, engine3D::GLuint* names)
{
    gltest::contextGL().genTextures(count, names);
    sMadeNames.insert(sMadeNames.end(), names, names + count);
}

void recordFramebuffers(engine3D::GLsizei count, engine3D::GLuint* names)
{
    gltest::contextGL().genFramebuffers(count, names);
    sMadeNames.insert(sMadeNames.end(), names, names + count);
}

class ShadowMaps : public gltest::DetectedGLFixture
{
protected:
    void SetUp() override
    {
        DetectedGLFixture::SetUp();
        if (!hasContext())
            return;
        engine.setRenderFlags(int32_t(engine3D::kRenderOptionShadows));
        previousMaximum = pool.getMaxShadowMaps();
    }
    void TearDown() override
    {
        if (hasContext())
        {
            RenderDriver::setGLFunctions(gltest::contextGL());
            pool.clear();
            pool.setMaxShadowMaps(previousMaximum);
        }
        GLFixture::TearDown();
    }

    static GLint integer(engine3D::GLenum name)
    {
        GLint value = 0;
        engine3D::gl().getIntegerv(name, &value);
        return value;
    }

    static bool complete(const ShadowMap& map)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
        const bool isComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return isComplete;
    }

    static std::vector<int> sides(const std::vector<ShadowMap>& maps)
    {
        std::vector<int> result;
        for (const ShadowMap& map : maps)
            result.push_back(map.width == map.height ? map.width : -1);
        return result;
    }

    engine3D::RenderEngine engine;
    ShadowMapPool& pool = ShadowMapPool::instance();
    int32_t previousMaximum = 0;
};

// Maps are kept largest first, each with a complete framebuffer, and making
// one leaves the caller's bindings as they were.
TEST_F(ShadowMaps, LargestFirstAndComplete)
{
    gltest::CallerFramebuffer caller(8, 8);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    ASSERT_TRUE(pool.createShadowMap(1024, 1024));
    ASSERT_TRUE(pool.createShadowMap(4096, 4096));
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), GLint(caller.name()));
    EXPECT_EQ(integer(GL_RENDERBUFFER_BINDING), 0);

    const std::vector<ShadowMap>& maps = pool.getShadowMaps();
    EXPECT_EQ(sides(maps), (std::vector<int>{4096, 1024}));
    for (const ShadowMap& map : maps)
    {
        EXPECT_TRUE(complete(map)) << map.width;
        EXPECT_TRUE(glIsTexture(map.depthTexture));
        EXPECT_EQ(map.colorRenderbuffer, 0u);
        EXPECT_EQ(map.light, nullptr);
    }
    EXPECT_EQ(pool.memoryUsage(), size_t(4096) * 4096 * 4 + size_t(1024) * 1024 * 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A map GL cannot give depth storage or a complete framebuffer is not kept:
// one error line, nothing added, nothing left bound.
TEST_F(ShadowMaps, BrokenMapIsDropped)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        const char* error;
    };
    const int tooLarge = RenderDriver::getMaxTextureSize() * 2;
    const Case cases[] = {
        {"larger than GL allows", tooLarge, 16, "Can't find a suitable depth format"},
        {"empty", 0, 0, "framebuffer of the 0 x 0 shadow map is incomplete"},
    };
    ASSERT_TRUE(pool.createShadowMap(64, 64));
    engine3D::GLFunctions recording = gltest::contextGL();
    recording.genTextures = recordTextures;
    recording.genFramebuffers = recordFramebuffers;
    RenderDriver::setGLFunctions(recording);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sMadeNames.clear();
        testing_support::LogCapture log;
        EXPECT_FALSE(pool.createShadowMap(c.width, c.height));
        EXPECT_EQ(log.problems(), 1);
        EXPECT_EQ(log.count(eLogLevelError, c.error), 1);
        EXPECT_EQ(sides(pool.getShadowMaps()), std::vector<int>{64});
        EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
        // The texture and the framebuffer made for it are deleted again.
        ASSERT_EQ(sMadeNames.size(), 2u);
        EXPECT_FALSE(glIsTexture(sMadeNames[0]));
        EXPECT_FALSE(glIsFramebuffer(sMadeNames[1]));
    }
    RenderDriver::setGLFunctions(gltest::contextGL());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The engine set-up's maps: the maximum count with shadows, the first as
// large as 4096, none without shadows.
TEST_F(ShadowMaps, EngineSetUpMakesTheMaximum)
{
    struct Case
    {
        const char* name;
        int32_t flags;
        int32_t maximum;
        std::vector<int> sides;
    };
    const int largest = std::min(RenderDriver::getMaxTextureSize(), 4096);
    const Case cases[] = {
        {"shadows", int32_t(engine3D::kRenderOptionShadows), 3, {largest, 1024, 1024}},
        {"no shadows", int32_t(engine3D::kRenderOptionLighting), 3, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine.setRenderFlags(c.flags);
        pool.setMaxShadowMaps(c.maximum);
        pool.createShadowMaps();
        EXPECT_EQ(sides(pool.getShadowMaps()), c.sides);
        EXPECT_EQ(pool.getShadowMapCount(), int32_t(c.sides.size()));
        EXPECT_EQ(pool.mShadowTextures.size(), c.sides.size());
        for (const ShadowMap& map : pool.getShadowMaps())
            EXPECT_TRUE(complete(map));
        engine.setRenderFlags(int32_t(engine3D::kRenderOptionShadows));
        pool.clear();
    }
    engine.setRenderFlags(0);
    EXPECT_FALSE(pool.createShadowMap(64, 64));
    EXPECT_TRUE(pool.getShadowMaps().empty());
}

// The shadow pass starts in the light's map, cleared to the far plane, with
// the viewport over the whole map; afterwards the caller's framebuffer comes
// back for drawing.
TEST_F(ShadowMaps, ShadowPassDrawsIntoTheMap)
{
    gltest::CallerFramebuffer caller(8, 8);
    ASSERT_TRUE(pool.createShadowMap(64, 32));
    ShadowMap& map = pool.getShadowMaps()[0];
    // Something nearer than the far plane everywhere, as a previous frame leaves.
    glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, caller.name());
    glViewport(1, 2, 3, 4);

    engine3D::Light light;
    light.setType(engine3D::eLightTypePoint);
    light.mOffset = math::Vector3<float>(0.0f, 0.0f, 5.0f);
    light.mShadowFrustum.setViewMatrix(math::Matrix4::IDENTITY);
    light.setShadowMap(&map);
    light.beginShadowMapRendering();
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), GLint(map.framebuffer));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 64, 32}));
    EXPECT_TRUE(light.mShadowFrustum.viewMatrix == light.getViewMatrix());
    EXPECT_FALSE(light.getViewMatrix() == math::Matrix4::IDENTITY);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, map.framebuffer);
    std::vector<float> depth(64 * 32, 0.0f);
    glReadPixels(0, 0, 64, 32, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    EXPECT_EQ(std::count(depth.begin(), depth.end(), 1.0f), 64 * 32);

    light.bindShadowFramebuffer(caller.name());
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), GLint(caller.name()));
    EXPECT_EQ(integer(GL_READ_FRAMEBUFFER_BINDING), GLint(map.framebuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, caller.name());
    light.setShadowMap(nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Clearing deletes every GL object, takes every map back from its light and
// empties the maps, the shadow lights and the per-map arrays.
TEST_F(ShadowMaps, ClearDeletesAndTakesBack)
{
    pool.setMaxShadowMaps(2);
    pool.createShadowMaps();
    ASSERT_EQ(pool.getShadowMaps().size(), 2u);
    std::vector<ShadowMap>& maps = pool.getShadowMaps();
    engine3D::Light named;
    engine3D::Light holder;
    named.setCastShadows(true);
    holder.setCastShadows(true);
    // The manager lends a map to a light and names the light in the record;
    // the second map is held without its record naming the light.
    maps[0].light = &named;
    named.setShadowMap(&maps[0]);
    holder.setShadowMap(&maps[1]);
    const std::vector<ShadowMap> made = maps;

    pool.clear();
    for (const ShadowMap& map : made)
    {
        EXPECT_FALSE(glIsTexture(map.depthTexture));
        EXPECT_FALSE(glIsFramebuffer(map.framebuffer));
    }
    EXPECT_EQ(named.getShadowMap(), nullptr);
    EXPECT_EQ(holder.getShadowMap(), nullptr);
    EXPECT_TRUE(pool.getShadowMaps().empty());
    EXPECT_TRUE(pool.getShadowLights().empty());
    EXPECT_EQ(pool.getShadowMapCount(), 0);
    EXPECT_TRUE(pool.mShadowTextures.empty());
    EXPECT_TRUE(pool.mShadowBaseBiases.empty());
    EXPECT_EQ(pool.memoryUsage(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
// An OpenGL 1 driver needs a colour buffer for a complete framebuffer: the
// map gets one, attached beside the depth texture and deleted with it.
TEST_F(ShadowMaps, OpenGL1MapHasAColourBuffer)
{
    rendertest::RecordingGL recording;
    recording.strings[GL_VERSION] = "1.5";
    recording.strings[GL_EXTENSIONS] = "GL_ARB_depth_texture";
    RenderDriver::detectExtensions();
    ASSERT_FALSE(RenderDriver::hasExtension(RenderDriver::eOpenGL2));
    ASSERT_TRUE(pool.createShadowMap(256, 128));
    const ShadowMap map = pool.getShadowMaps()[0];
    ASSERT_NE(map.colorRenderbuffer, 0u);
    const std::string renderbuffer = std::to_string(map.colorRenderbuffer);
    EXPECT_EQ(recording.argsOf("glRenderbufferStorage"), std::vector<std::string>{"0x8D41, 0x8056, 256, 128"});
    EXPECT_EQ(recording.argsOf("glFramebufferRenderbuffer"),
              std::vector<std::string>{"0x8D40, 0x8CE0, 0x8D41, " + renderbuffer});
    // The bindings found before are bound again.
    EXPECT_EQ(recording.argsOf("glBindFramebuffer").back(), "0x8D40, 0");
    EXPECT_EQ(recording.argsOf("glBindRenderbuffer").back(), "0x8D41, 0");
    pool.clear();
    EXPECT_EQ(recording.argsOf("glDeleteRenderbuffers"), std::vector<std::string>{"1, " + renderbuffer});
}
} // namespace
