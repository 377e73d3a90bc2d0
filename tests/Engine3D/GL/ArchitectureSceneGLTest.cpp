// Whole frames of the architecture scene on llvmpipe: the reference scene
// against its reviewed golden picture, the overlay untouched by the effects,
// dimension lines and the edition mode, the impostor sun, and the direct
// path and multisampled path followed by the copy to the caller.

#include "LogCapture.h"
#include "PixelCompare.h"
#include "ReferenceSceneFixture.h"
#include "TestData.h"

#include "Engine3D/Material.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Math/Matrix4.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using engine3D::RenderDriver;
using engine3D::ViewportRect;
using gltest::ReferenceScene;

namespace
{
constexpr int kWidth = ReferenceScene::kWidth;
constexpr int kHeight = ReferenceScene::kHeight;

// "22.3.6" out of "4.5 (Compatibility Profile) Mesa 22.3.6"; empty elsewhere.
std::string mesaVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string text = version ? version : "";
    const size_t start = text.find("Mesa ");
    if (start == std::string::npos)
        return std::string();
    const size_t first = start + 5;
    const size_t end = text.find_first_not_of("0123456789.", first);
    return text.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

class ArchitectureSceneGL : public gltest::ReferenceSceneFixture
{
protected:
    // One frame drawn and copied into the caller's framebuffer, read back.
    std::vector<unsigned char> frame(bool clearFirst = true)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, caller->name());
        if (clearFirst)
        {
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        reference->scene().render(rect);
        reference->scene().blit(rect);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return read();
    }

    static std::vector<unsigned char> read()
    {
        std::vector<unsigned char> pixels;
        EXPECT_TRUE(RenderDriver::readPixels(0, 0, kWidth, kHeight, pixels));
        return pixels;
    }

    static const unsigned char* at(const std::vector<unsigned char>& pixels, int x, int yFromTop)
    {
        return &pixels[(size_t(yFromTop) * kWidth + size_t(x)) * 4];
    }

    // The pixel a world point lands on, from the top left.
    void project(const math::Vector3<float>& p, int& x, int& y)
    {
        const math::Matrix4& m = reference->camera().getFrustum().getViewProjectionMatrix();
        const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        x = int((cx / cw * 0.5f + 0.5f) * kWidth);
        y = int((0.5f - cy / cw * 0.5f) * kHeight);
    }

    static double meanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        double sum = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += std::abs(int(a[i]) - int(b[i]));
        return sum / double(a.size());
    }

    const ViewportRect rect{0, 0, kWidth, kHeight};
};

// The reference scene with shadows, ambient occlusion and 4 samples against
// the golden picture reviewed for this Mesa version. HD_WRITE_GOLDEN=1
// writes a missing golden picture into the source tree instead.
TEST_F(ArchitectureSceneGL, GoldenPicture)
{
    testing_support::LogCapture log;
    reference->configure({});
    std::vector<std::string> labels;
    RenderDriver::setDebugGroupHook([&](const std::string* label) {
        if (label)
            labels.push_back(*label);
    });
    std::vector<unsigned char> picture = frame();
    RenderDriver::setDebugGroupHook(nullptr);
    for (const char* expected : {"Render shadow maps", "Light: SunLight", "Resolving MSAA before post-effects",
                                 "Applying post-effects", "Bliting non-MSAA to MSAA buffers with a draw"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), expected), labels.end()) << expected;
    // A later frame draws the same picture.
    picture = frame();
    EXPECT_EQ(log.problems(), 0);

    const std::string version = mesaVersion();
    ASSERT_FALSE(version.empty()) << "not Mesa: " << glGetString(GL_VERSION);
    const std::string path = std::string(HD_ENGINE3D_GOLDEN_DIR) + "/architecture-scene-mesa-" + version + ".png";
    std::vector<unsigned char> golden;
    int width = 0;
    int height = 0;
    if (!gltest::readPicture(path, golden, width, height))
    {
        const char* write = std::getenv("HD_WRITE_GOLDEN");
        if (write && std::string(write) == "1")
        {
            ASSERT_TRUE(gltest::writePicture(path, picture, kWidth, kHeight));
            GTEST_SKIP() << "wrote " << path << ": review it before committing";
        }
        if (testsupport::testDataRequired())
            FAIL() << "no golden picture for Mesa " << version << " (" << path << ")";
        GTEST_SKIP() << "no golden picture for Mesa " << version;
    }
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    EXPECT_TRUE(gltest::closeToGolden(picture, golden, kWidth, kHeight, "architecture-scene"));
}

// The overlay is drawn after the effects: its plate and text come out the
// same with and without ambient occlusion and CEL shading.
TEST_F(ArchitectureSceneGL, OverlayUntouchedByEffects)
{
    const ReferenceScene::Box box = reference->plateBox(kWidth, kHeight);
    ASSERT_LT(box.left + 20, box.right);
    ASSERT_LT(box.top + 4, box.bottom);
    for (int32_t samples : {0, 4})
    {
        reference->configure({true, 1, samples, false, false});
        const std::vector<unsigned char> plain = frame();
        // The text is on the plate: some of its pixels are dark.
        int dark = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                dark += at(plain, x, y)[0] < 128 ? 1 : 0;
        EXPECT_GT(dark, 20);
        struct Case
        {
            const char* what;
            bool sao;
            bool cel;
        };
        for (const Case& c : {Case{"SAO", true, false}, Case{"CEL", false, true}, Case{"both", true, true}})
        {
            SCOPED_TRACE(std::string(c.what) + " with " + std::to_string(samples) + " samples");
            reference->configure({true, 1, samples, c.sao, c.cel});
            const std::vector<unsigned char> processed = frame();
            // CEL shading outlines the walls; ambient occlusion alone leaves
            // this scene as it is on llvmpipe.
            if (c.cel)
            {
                EXPECT_GT(meanDifference(processed, plain), 0.0) << "the effect changed nothing";
            }
            int differing = 0;
            for (int y = box.top; y <= box.bottom; ++y)
                for (int x = box.left; x <= box.right; ++x)
                    differing += std::equal(at(plain, x, y), at(plain, x, y) + 4, at(processed, x, y)) ? 0 : 1;
            EXPECT_EQ(differing, 0);
        }
    }
}

// A dimension line behind a wall shows in the 2D plan and hides in the 3D
// modes, while an object behind the wall stays hidden in every mode; also
// with an effect whose object-id prepass runs before the scene's passes.
TEST_F(ArchitectureSceneGL, DimensionLinesAndTheEditionMode)
{
    reference->configure({false, 1, 0, false, false});
    const auto red = ReferenceScene::litMaterial(1.0f, 0.0f, 0.0f);
    red->updateShaderProgram();
    const math::Vector3<float> lineLow(2.8f, 1.0f, 1.0f);
    const math::Vector3<float> lineHigh(4.2f, 1.1f, 1.2f);
    reference->addBox(engine3D::Renderable::kVisibleFlag | 0x100, red, lineLow, lineHigh);
    const math::Vector3<float> objectLow(1.0f, 1.0f, 0.6f);
    const math::Vector3<float> objectHigh(2.0f, 1.2f, 1.0f);
    reference->addBox(engine3D::Renderable::kVisibleFlag | 0x20, red, objectLow, objectHigh);
    int lineX = 0;
    int lineY = 0;
    project((lineLow + lineHigh) * 0.5f, lineX, lineY);
    int objectX = 0;
    int objectY = 0;
    project((objectLow + objectHigh) * 0.5f, objectX, objectY);
    for (int v : {lineX, objectX})
        ASSERT_TRUE(v > 0 && v < kWidth);
    for (int v : {lineY, objectY})
        ASSERT_TRUE(v > 0 && v < kHeight);
    const auto isRed = [](const unsigned char* p) { return p[0] > 120 && p[1] < 60 && p[2] < 60; };

    int32_t mode = 0;
    reference->scene().setEditionModeSource([&] { return mode; });
    for (bool cel : {false, true})
    {
        reference->configure({false, 1, 0, false, cel});
        for (int32_t m : {0, 1})
        {
            SCOPED_TRACE(std::string(cel ? "CEL shading" : "no effect") + ", mode " + std::to_string(m));
            mode = m;
            const std::vector<unsigned char> picture = frame();
            EXPECT_EQ(isRed(at(picture, lineX, lineY)), m == 0);
            EXPECT_FALSE(isRed(at(picture, objectX, objectY)));
        }
    }
}

// With the impostor sun the lit passes take its light and ambient colour;
// setting the colour then changes only the impostor's, so going back to the
// real sun gives its picture again.
TEST_F(ArchitectureSceneGL, ImpostorSunLightsThePasses)
{
    reference->configure({false, 1, 0, false, false});
    engine3D::ArchitectureScene& scene = reference->scene();
    const std::vector<unsigned char> sunlit = frame();
    // A spot of the ground in front of the walls.
    int x = 0;
    int y = 0;
    project(math::Vector3<float>(4.0f, -4.0f, 0.0f), x, y);
    ASSERT_TRUE(x > 0 && x < kWidth && y > 0 && y < kHeight);

    scene.setUseImpostorSun(true);
    const std::vector<unsigned char> impostor = frame();
    EXPECT_GT(meanDifference(impostor, sunlit), 1.0);
    scene.setAmbientColor(math::Vector3<float>(0.05f, 0.05f, 0.05f));
    const std::vector<unsigned char> dim = frame();
    EXPECT_LT(int(at(dim, x, y)[1]) + 10, int(at(impostor, x, y)[1]));
    scene.setUseImpostorSun(false);
    EXPECT_TRUE(gltest::samePixels(frame(), sunlit, kWidth, kHeight, 0, "impostor-then-sun"));
}

// A frame drawn straight is left as drawn by the copy, even after an
// off-screen frame filled the scene's buffers; with multisampling and no
// effect the copy resolves the multisampled picture itself.
TEST_F(ArchitectureSceneGL, DirectPathAndMultisampledCopy)
{
    reference->configure({false, 1, 0, true, false});
    frame();
    reference->configure({false, 1, 0, false, false});
    glBindFramebuffer(GL_FRAMEBUFFER, caller->name());
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    reference->scene().render(rect);
    EXPECT_FALSE(reference->scene().getBuffers().isOffscreen());
    const std::vector<unsigned char> direct = read();
    reference->scene().blit(rect);
    EXPECT_TRUE(gltest::samePixels(read(), direct, kWidth, kHeight, 0, "direct-then-blit"));

    reference->configure({false, 1, 4, false, false});
    std::vector<std::string> labels;
    RenderDriver::setDebugGroupHook([&](const std::string* label) {
        if (label)
            labels.push_back(*label);
    });
    const std::vector<unsigned char> multisampled = frame();
    RenderDriver::setDebugGroupHook(nullptr);
    EXPECT_TRUE(reference->scene().getBuffers().isOffscreen());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Resolving MSAA before post-effects"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Blit mMainFramebuffer to defaultFBO"), labels.end());
    // The same scene, only the edges smoothed.
    EXPECT_LT(meanDifference(multisampled, direct), 2.0);
}
} // namespace
