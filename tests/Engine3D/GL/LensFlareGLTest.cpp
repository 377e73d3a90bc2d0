// The lens flare on llvmpipe: the occlusion query against the depth buffer,
// the fade on an injected clock, and what draw does and does not draw.

#include "GLFixture.h"
#include "PixelCompare.h"
#include "SkyImages.h"

#include "LogCapture.h"
#include "RecordingGL.h"

#include "Engine3D/Camera.h"
#include "Engine3D/LensFlare.h"
#include "Engine3D/Light.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/TextureManager.h"
#include "Math/Quaternion.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using testing_support::LogCapture;
using Vector3f = math::Vector3<float>;

namespace
{
constexpr int64_t kFrameNs = 16666667; // 1/60 s

skytest::Files flareImages()
{
    return {{"3D/flareHalo2.webp", skytest::plain(QColor(255, 255, 255))},
            {"3D/flarePlainCircle.webp", skytest::plain(QColor(255, 255, 255))},
            {"3D/flareHexagone.webp", skytest::plain(QColor(255, 255, 255))}};
}

// The recording table in place of the context's while it lives; the
// context's table comes back afterwards.
class RecordingInstead
{
public:
    RecordingInstead() : saved(engine3D::gl()), recording(std::make_unique<rendertest::RecordingGL>()) {}
    ~RecordingInstead()
    {
        recording.reset();
        engine3D::RenderDriver::setGLFunctions(saved);
        engine3D::RenderDriver::detectExtensions();
    }
    rendertest::RecordingGL& calls() { return *recording; }

private:
    engine3D::GLFunctions saved;
    std::unique_ptr<rendertest::RecordingGL> recording;
};

// A multisampled stand-in for the window's framebuffer, bound while it lives.
class MultisampleFramebuffer
{
public:
    MultisampleFramebuffer(int width, int height, int samples)
    {
        const engine3D::GLFunctions& f = engine3D::gl();
        f.genFramebuffers(1, &framebuffer);
        f.genRenderbuffers(2, buffers);
        f.bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        f.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        f.bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        f.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        f.bindRenderbuffer(GL_RENDERBUFFER, 0);
        f.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        f.viewport(0, 0, width, height);
    }
    ~MultisampleFramebuffer()
    {
        const engine3D::GLFunctions& f = engine3D::gl();
        f.bindFramebuffer(GL_FRAMEBUFFER, 0);
        f.deleteFramebuffers(1, &framebuffer);
        f.deleteRenderbuffers(2, buffers);
    }
    MultisampleFramebuffer(const MultisampleFramebuffer&) = delete;
    MultisampleFramebuffer& operator=(const MultisampleFramebuffer&) = delete;

private:
    engine3D::GLuint framebuffer = 0;
    engine3D::GLuint buffers[2] = {0, 0};
};

// A camera looking down -z and a sun light shining straight at it, so that
// the sun stands in the middle of the picture; the flare's clock is the
// fixture's.
class LensFlare : public gltest::TextureFixture
{
protected:
    void SetUp() override
    {
        gltest::TextureFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        cameraNode.attachObject(&camera);
        camera.setAspectRatio(float(kWidth) / float(kHeight));
        lightNode.attachObject(&light);
        // Turned half about x: the light shines along +z, towards the camera.
        lightNode.setRotation(math::Quaternion::fromAxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 3.1415927f));
    }
    void TearDown() override
    {
        cameraNode.detachObject(&camera);
        lightNode.detachObject(&light);
        gltest::TextureFixture::TearDown();
    }

    std::unique_ptr<engine3D::LensFlare> make(const skytest::Files& files = flareImages())
    {
        package = std::make_unique<texturetest::PackedFiles>(files);
        return std::make_unique<engine3D::LensFlare>(5, [this] { return now; });
    }

    // One frame of the scene's flare steps over a cleared picture whose depth
    // is `depth` everywhere (1: nothing drawn, the sky shows), then the swap.
    void frame(engine3D::LensFlare& flare, float depth = 1.0f, int width = kWidth, int height = kHeight,
               int samples = 0)
    {
        now += kFrameNs;
        const engine3D::GLFunctions& f = engine3D::gl();
        f.depthMask(GL_TRUE);
        f.depthFunc(GL_LESS);
        f.clearColor(0.1f, 0.2f, 0.3f, 1.0f);
        f.clearDepth(depth);
        f.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f.clearDepth(1.0);
        flare.update(camera, light, width, height, samples);
        flare.drawOcclusionQuery();
        flare.draw();
        f.finish();
    }

    // Frames until the flare is fully visible (at most a second of them).
    void untilVisible(engine3D::LensFlare& flare)
    {
        for (int i = 0; i < 60 && flare.getVisibility() < 1.0f; ++i)
            frame(flare);
        ASSERT_EQ(flare.getVisibility(), 1.0f);
    }

    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;
    int64_t now = 0;
    std::unique_ptr<texturetest::PackedFiles> package;
    engine3D::SceneNode cameraNode;
    engine3D::SceneNode lightNode;
    engine3D::Camera camera;
    engine3D::Light light;
};

std::vector<unsigned char> readBack(int width, int height)
{
    std::vector<unsigned char> pixels;
    EXPECT_TRUE(engine3D::RenderDriver::readPixels(0, 0, width, height, pixels));
    return pixels;
}
} // namespace

// The query's result arrives one frame later: the sky counts as fully
// visible from the second frame on, a picture covered everywhere as hidden.
TEST_F(LensFlare, QueryFindsTheSunBehindTheSkyOrAnOccluder)
{
    struct Case
    {
        const char* name;
        float depth;
        float visibility;
    };
    const Case cases[] = {{"sky only", 1.0f, 1.0f}, {"full-screen occluder", 0.5f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gltest::CallerFramebuffer target(kWidth, kHeight);
        ASSERT_TRUE(target.complete());
        std::unique_ptr<engine3D::LensFlare> flare = make();
        EXPECT_EQ(flare->getTargetVisibility(), 0.0f);
        frame(*flare, c.depth);
        EXPECT_TRUE(flare->isQueryPending());
        frame(*flare, c.depth);
        EXPECT_EQ(flare->getTargetVisibility(), c.visibility);
        EXPECT_EQ(engine3D::gl().getError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(LensFlare, FullyVisibleSunCountsItsSquareOfSamples)
{
    MultisampleFramebuffer target(720, 720, 4);
    ASSERT_EQ(engine3D::gl().checkFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    std::unique_ptr<engine3D::LensFlare> flare = make();
    camera.setAspectRatio(1.0f);
    frame(*flare, 1.0f, 720, 720, 4);
    engine3D::GLuint passed = 0;
    engine3D::gl().getQueryObjectuiv(flare->getQueryName(), GL_QUERY_RESULT, &passed);
    // 72 x 72 pixels of 4 samples, give or take one row or column.
    EXPECT_NEAR(double(passed), 20736.0, 72.0 * 4.0);
    frame(*flare, 1.0f, 720, 720, 4);
    EXPECT_EQ(flare->getTargetVisibility(), 1.0f);
}

// From the frame that finds the sun visible, 1/60 s frames raise the drawn
// visibility by 0.125 each: 1 after 8 of them (0.1333 s), never above.
TEST_F(LensFlare, DrawnVisibilityFadesInAtItsRate)
{
    gltest::CallerFramebuffer target(kWidth, kHeight);
    std::unique_ptr<engine3D::LensFlare> flare = make();
    frame(*flare);
    EXPECT_EQ(flare->getVisibility(), 0.0f);
    std::vector<float> seen;
    for (int i = 0; i < 12; ++i)
    {
        frame(*flare);
        seen.push_back(flare->getVisibility());
        EXPECT_LE(flare->getVisibility(), 1.0f);
    }
    EXPECT_NEAR(seen[0], 0.125f, 1e-5f);
    EXPECT_LT(seen[6], 1.0f);
    for (size_t i = 7; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], 1.0f) << "frame " << i;
}

TEST_F(LensFlare, NothingIsDrawnBeforeTheFirstUpdate)
{
    std::unique_ptr<engine3D::LensFlare> flare = make();
    now += kFrameNs;
    RecordingInstead gl;
    flare->draw();
    EXPECT_TRUE(gl.calls().calls.empty()) << gl.calls().trace();
}

// Facing the sun the flare lights the picture; turned more than 53.13
// degrees away it still draws every element, in black, which the additive
// blending leaves unseen.
TEST_F(LensFlare, TurnedAwayFromTheSunTheFlareAddsNothing)
{
    gltest::CallerFramebuffer target(kWidth, kHeight);
    std::unique_ptr<engine3D::LensFlare> flare = make();
    ASSERT_NO_FATAL_FAILURE(untilVisible(*flare));

    const engine3D::GLFunctions& f = engine3D::gl();
    const auto drawnOver = [&] {
        f.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const std::vector<unsigned char> before = readBack(kWidth, kHeight);
        flare->update(camera, light, kWidth, kHeight, 0);
        flare->draw();
        return std::make_pair(before, readBack(kWidth, kHeight));
    };
    const auto facing = drawnOver();
    EXPECT_NE(facing.second, facing.first);

    cameraNode.setRotation(math::Quaternion::fromAxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 54.0f * 3.1415927f / 180.0f));
    const auto turned = drawnOver();
    EXPECT_TRUE(gltest::samePixels(turned.second, turned.first, kWidth, kHeight, 0, "flare-turned"));

    RecordingInstead gl;
    flare->draw();
    EXPECT_EQ(gl.calls().count("glDrawElements"), engine3D::LensFlare::kElementCount);
    for (const std::string& colour : gl.calls().argsOf("glUniform4fv"))
        EXPECT_NE(colour.find(", 0, 0, 0, 1"), std::string::npos) << colour;
}

// Images that cannot be loaded are named in the log; their elements are left
// out of the picture instead of drawn with a stale texture.
TEST_F(LensFlare, ElementsWithoutImagesAreLeftOut)
{
    struct Case
    {
        const char* name;
        skytest::Files files;
        int errors;
        int draws;
    };
    const Case cases[] = {
        {"every image", flareImages(), 0, 15},
        {"no hexagon", skytest::without(flareImages(), "3D/flareHexagone.webp"), 1, 5},
        {"no image", {}, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine3D::TextureManager::getInstance()->clear();
        gltest::CallerFramebuffer target(kWidth, kHeight);
        LogCapture log;
        std::unique_ptr<engine3D::LensFlare> flare = make(c.files);
        EXPECT_EQ(log.count(eLogLevelError, "Error loading texture '3D/flare"), c.errors);
        if (c.errors == 1)
        {
            EXPECT_EQ(log.count(eLogLevelError, "Error loading texture '3D/flareHexagone.webp'"), 1);
        }
        ASSERT_NO_FATAL_FAILURE(untilVisible(*flare));
        RecordingInstead gl;
        flare->draw();
        EXPECT_EQ(gl.calls().count("glDrawElements"), c.draws);
        for (const std::string& binding : gl.calls().argsOf("glBindTexture"))
            EXPECT_EQ(binding.find(", 0"), std::string::npos) << binding;
    }
}

// A viewport without height (a minimised window) places the flare as on a
// square one instead of dividing by zero, and its frames run without error.
TEST_F(LensFlare, EmptyViewportKeepsTheFlareFinite)
{
    gltest::CallerFramebuffer target(kWidth, kHeight);
    std::unique_ptr<engine3D::LensFlare> flare = make();
    lightNode.setRotation(math::Quaternion::fromAxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 3.0f));
    for (int i = 0; i < 3; ++i)
        frame(*flare, 1.0f, 0, 0, 4);
    for (float value : {flare->getSunOrigin().x, flare->getSunOrigin().y, flare->getFlareAxis().x,
                        flare->getFlareAxis().y})
        EXPECT_TRUE(std::isfinite(value));
    for (size_t i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(flare->getProjection()[i])) << i;
    EXPECT_EQ(engine3D::gl().getError(), GLenum(GL_NO_ERROR));
}
