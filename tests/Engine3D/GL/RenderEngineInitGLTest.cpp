#include "GLFixture.h"
#include "GLTestContext.h"
#include "LogCapture.h"
#include "PlatformTestSupport.h"
#include "RecordingGL.h"
#include "StartUpEnvironment.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/ShaderProgram.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <string>

using engine3D::RenderDriver;
using engine3D::RenderEngine;

namespace
{
class RenderEngineInit : public gltest::GLFixture
{
protected:
    static void expectCasterProgramsLinked()
    {
        for (const engine3D::ShaderProgram* program :
             {RenderEngine::getShadowCasterProgram(), RenderEngine::getTranslucentShadowCasterProgram()})
        {
            ASSERT_NE(program, nullptr);
            EXPECT_NE(program->getGLName(), 0u);
        }
    }
};

// On llvmpipe every capability the flags depend on is there; the cache is
// read from the platform's temporary folder.
TEST_F(RenderEngineInit, SoftwareRendererGivesEveryFlag)
{
    gltest::StartUpEnvironment environment;
    testsupport::writeText(environment.cachePath(), "12345");
    testing_support::LogCapture log;
    RenderEngine engine;
    ASSERT_TRUE(engine.init());
    EXPECT_TRUE(engine.isInitialised());
    EXPECT_EQ(engine.getRenderFlags(), 15);
    EXPECT_EQ(log.count(eLogLevelInfo, "Status: Using GLEW 2.2.0"), 1);
    EXPECT_EQ(log.count(eLogLevelInfo, "VAO enabled"), 1);
    EXPECT_EQ(log.count(eLogLevelInfo, "Shader cache enabled"), 1);
    EXPECT_EQ(log.count(eLogLevelDebug, "cache file size 5"), 1);
    expectCasterProgramsLinked();
    // "12345" is no cache.
    EXPECT_EQ(log.count(eLogLevelError, "Can't parse shader cache."), 1);
    EXPECT_EQ(log.problems(), 1);
}

// A driver of version 1.5 without extensions: no depth textures, so neither
// shadows nor CEL shading, and no program binaries, so no cache is read.
TEST_F(RenderEngineInit, OldDriverGivesNormalMapsAndLighting)
{
    // No shader files: the recording table compiles nothing.
    gltest::StartUpEnvironment environment(false);
    testsupport::writeText(environment.cachePath(), "12345");
    rendertest::RecordingGL recording;
    recording.strings[GL_VERSION] = "1.5";
    recording.strings[GL_EXTENSIONS] = "";
    RenderDriver::setGLLoader([](engine3D::GLFunctions& table, std::string&) {
        table = engine3D::gl();
        return true;
    });
    testing_support::LogCapture log;
    RenderEngine engine;
    ASSERT_TRUE(engine.init());
    EXPECT_EQ(engine.getRenderFlags(), 10);
    EXPECT_EQ(log.count(eLogLevelInfo, "Shader cache disabled"), 1);
    EXPECT_EQ(log.count(eLogLevelDebug, "cache file size"), 0);
    EXPECT_TRUE(engine.isInitialised());
}

// GL that cannot be loaded (no context current) ends the start-up with the
// loader's reason, before any GL call and without any flag.
TEST_F(RenderEngineInit, LoaderFailureStopsEverything)
{
    // Any call through this table would crash.
    RenderDriver::setGLFunctions(engine3D::GLFunctions{});
    gltest::releaseGLContext();
    testing_support::LogCapture log;
    RenderEngine engine;
    const bool initialised = engine.init();
    ASSERT_TRUE(gltest::makeGLContextCurrent());
    EXPECT_FALSE(initialised);
    EXPECT_FALSE(engine.isInitialised());
    EXPECT_EQ(engine.getRenderFlags(), 0);
    ASSERT_EQ(log.problems(), 1);
    EXPECT_EQ(log.count(eLogLevelError, "cannot load OpenGL: Missing GL version"), 1);
}

// Without a platform object there is no temporary folder: the start-up
// goes on without a cache, saying so once.
TEST_F(RenderEngineInit, NoPlatformObjectNoCache)
{
    platform::PackageManager packages;
    const std::string root = packages.mount(HD_CASTERS_PACKAGE, false);
    platform::ResourceLocator locator{root, "/nonexistent/user", "/nonexistent/backup"};
    testing_support::LogCapture log;
    RenderEngine engine;
    ASSERT_TRUE(engine.init());
    EXPECT_EQ(engine.getRenderFlags(), 15);
    expectCasterProgramsLinked();
    EXPECT_EQ(log.problems(), 1);
    EXPECT_EQ(log.count(eLogLevelError, "no platform object: the shader cache stays off"), 1);
}
} // namespace
