// Scene captures of a real application on the GL tests' context: Mesa's
// software renderer under a (virtual) display, the program's resource
// package and shaders. The pictures are decoded and looked at pixel by pixel.

#include "StartedGLApplication.h"
#include "GLTestContext.h"
#include "PlanBuilder.h"
#include "TestData.h"

#include "Architecture/Architecture.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Projects/ThumbnailManager.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/Scene.h"
#include "Engine3D/ShaderProgram.h"
#include "Math/AABB3.h"
#include "Platform/FileHelper.h"

#include <GL/glew.h>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scenecapturesgl
{
using core::ThumbnailManager;

constexpr int kTargetWidth = 640;
constexpr int kTargetHeight = 480;

// A started application whose engine runs on the test context, with a current
// site holding one diagonal wall, selected so that its grips would show.
// Wall dimension lines are off: they are drawn beside the wall by design.
struct GLApplication : apptest::StartedGLApplication
{
    GLApplication() : StartedGLApplication(kTargetWidth, kTargetHeight)
    {
        application->settings()->setWallCotationsDisplayed(false);
        core::ArchitectureSite& site =
            *core::SceneManager::instance()->architectureSiteManager()->createArchitectureSite();
        application->beginCommandGroup("SceneCapturesGL::wall", false);
        arch_test::PlanBuilder::Line line;
        line.points = {{0.0f, 0.0f}, {8.0f, 4.0f}};
        arch_test::PlanBuilder(*site.currentStoreyNode()->storey()).draw(line);
        application->endCommandGroup();
        frames();
        for (core::ElementEntity* entity : site.currentStoreyNode()->entities())
            if (entity->element() == site.currentStoreyNode()->storey()->walls().front())
                if (auto* selection = dynamic_cast<core::SelectionModel*>(application->selectionModel()))
                    selection->selectElement(entity, true);
        frames();
        architecture = site.architecture();
    }
    ThumbnailManager& manager() { return *ThumbnailManager::instance(); }
    std::string path(const std::string& name) const { return environment.home() + "/" + name; }

    arch::Architecture* architecture = nullptr;
};

// Copies a picture a test made to the folder HD_CAPTURE_DIR names, if any,
// for a person to look at.
void keep(const std::string& path, const std::string& name)
{
    if (const char* folder = std::getenv("HD_CAPTURE_DIR"))
        QImage(QString::fromStdString(path)).save(QString::fromStdString(std::string(folder) + "/" + name));
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) >= 245 && qGreen(pixel) >= 245 && qBlue(pixel) >= 245;
}

// Pixels that are not white, outside the middle rectangle a plan image gives
// the storey's box (the zoom leaves a twentieth of the box's width around it),
// with one block of the JPEG encoder (8 pixels) of slack: the outline's
// corners touch the box, and the encoder smears them within their block.
int nonWhiteAroundTheBox(const QImage& image)
{
    const double marginX = image.width() * (0.05 / 1.1) - 8.0;
    const double marginY = image.height() * (0.05 / 1.1) - 8.0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const bool around =
                x < marginX || y < marginY || x >= image.width() - marginX || y >= image.height() - marginY;
            count += around && !isWhite(image.pixel(x, y)) ? 1 : 0;
        }
    return count;
}

int nonWhite(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isWhite(image.pixel(x, y)) ? 0 : 1;
    return count;
}

// Colours that fill at least a hundredth of the picture.
int distinctColours(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xf0f0f0u];
    int colours = 0;
    for (const auto& entry : counts)
        colours += entry.second * 100 >= image.width() * image.height() ? 1 : 0;
    return colours;
}

// The window's framebuffer, filled with one colour.
void fillWindow(float red, float green, float blue)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
}

// A corner of the window's framebuffer, RGBA.
std::vector<unsigned char> windowCorner()
{
    std::vector<unsigned char> pixels(16 * 16 * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
} // namespace scenecapturesgl

using core::ThumbnailManager;
using scenecapturesgl::GLApplication;
using scenecapturesgl::kTargetHeight;
using scenecapturesgl::kTargetWidth;

TEST(SceneCapturesGL, ThePlanImageShowsTheWallOnWhiteWithoutGridOrGrips)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    GLApplication app;
    const std::string path = app.path("plan.jpg");
    ASSERT_TRUE(app.manager().saveViewImage(path));
    scenecapturesgl::keep(path, "plan.png");
    const QImage image(QString::fromStdString(path));
    const ThumbnailManager::PlanImageLayout layout = ThumbnailManager::planImageLayout(
        app.architecture->currentStoreyAABB(), kTargetWidth, kTargetHeight);
    ASSERT_EQ(image.width(), layout.width);
    ASSERT_EQ(image.height(), layout.height);
    EXPECT_EQ(layout.width, kTargetWidth) << "the wall is wider than deep";
    for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                                QPoint(image.width() - 1, image.height() - 1)})
        EXPECT_TRUE(scenecapturesgl::isWhite(image.pixel(corner))) << corner.x() << ", " << corner.y();
    // The grid and the grips would reach beyond the wall's box; the wall is
    // drawn inside it.
    EXPECT_EQ(scenecapturesgl::nonWhiteAroundTheBox(image), 0);
    EXPECT_GT(scenecapturesgl::nonWhite(image), image.width()) << "the wall is drawn";

    // The same view in the ordinary mode shows what the plan image leaves out.
    app.manager().setCapturingMode(ThumbnailManager::eCapturingModeNone);
    ASSERT_TRUE(app.manager().renderCapture(layout.position, layout.zoom, layout.width, layout.height));
    std::vector<unsigned char> pixels;
    ASSERT_TRUE(app.manager().readCapture(pixels));
    const QImage ordinary(pixels.data(), layout.width, layout.height, QImage::Format_RGBA8888);
    if (const char* folder = std::getenv("HD_CAPTURE_DIR"))
        ordinary.save(QString::fromStdString(std::string(folder) + "/ordinary.png"));
    EXPECT_GT(scenecapturesgl::nonWhiteAroundTheBox(ordinary), 0);
}

// The window's framebuffer is neither read nor written: what it holds (a
// covered or minimised window holds anything) stays there and changes
// nothing in the picture, whether the scene draws straight or into its
// multisampled buffers, which the capture resolves.
TEST(SceneCapturesGL, TheWindowsFramebufferNeitherChangesNorShowsInTheCapture)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    GLApplication app;
    const struct
    {
        const char* name;
        float colour[3];
    } windows[] = {{"magenta", {1.0f, 0.0f, 1.0f}}, {"green", {0.0f, 1.0f, 0.0f}}};
    auto& scene = dynamic_cast<engine3D::ArchitectureScene&>(*app.application->architectureScene());
    for (const int samples : {0, 4})
    {
        scene.setMSAASamples(samples);
        std::vector<std::string> shots;
        for (const auto& window : windows)
        {
            scenecapturesgl::fillWindow(window.colour[0], window.colour[1], window.colour[2]);
            const std::vector<unsigned char> before = scenecapturesgl::windowCorner();
            const std::string name = "shot-" + std::to_string(samples) + "-" + window.name + ".png";
            ASSERT_TRUE(app.manager().takeScreenshot(app.path(name))) << name;
            EXPECT_EQ(scenecapturesgl::windowCorner(), before) << name;
            EXPECT_EQ(scene.getBuffers().getSamples() > 0, samples > 0) << name;
            scenecapturesgl::keep(app.path(name), name);
            std::string bytes;
            ASSERT_TRUE(platform::FileHelper::readFile(app.path(name), bytes));
            shots.push_back(bytes);
        }
        EXPECT_EQ(shots[0], shots[1]) << samples << " samples";
        const QImage shot(QString::fromStdString(app.path("shot-" + std::to_string(samples) + "-green.png")));
        EXPECT_EQ(shot.size(), QSize(kTargetWidth, kTargetHeight));
        EXPECT_GT(scenecapturesgl::nonWhite(shot), 0) << "the wall is drawn";
        EXPECT_TRUE(scenecapturesgl::isWhite(shot.pixel(0, 0))) << "a screenshot of the plan has a white background";
    }
}

// In the 3D view a screenshot keeps the scene's own clear colour (the sky
// and the ground cover it), where plans and thumbnails clear to white; the
// thumbnail frames the wall from above its front.
TEST(SceneCapturesGL, AScreenshotIn3DKeepsTheScenesLook)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    GLApplication app;
    app.application->setEditionModeState(core::eEditionModeState3D);
    app.frames();
    app.application->architectureScene()->setClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    const std::string path = app.path("shot3d.png");
    ASSERT_TRUE(app.manager().takeScreenshot(path));
    scenecapturesgl::keep(path, "shot3d.png");
    const float* clear = app.application->architectureScene()->getClearColor();
    EXPECT_EQ(std::vector<float>(clear, clear + 4), std::vector<float>({1.0f, 0.0f, 1.0f, 1.0f}));
    const QImage shot(QString::fromStdString(path));
    ASSERT_EQ(shot.size(), QSize(kTargetWidth, kTargetHeight));
    for (const QPoint corner : {QPoint(0, 0), QPoint(kTargetWidth - 1, kTargetHeight - 1)})
        EXPECT_FALSE(scenecapturesgl::isWhite(shot.pixel(corner))) << corner.x() << ", " << corner.y();
    EXPECT_GE(scenecapturesgl::distinctColours(shot), 3) << "sky, ground and wall";

    std::vector<unsigned char> thumbnail;
    app.manager().renderThumbnail(thumbnail, 320, 240);
    ASSERT_EQ(thumbnail.size(), size_t(320 * 240 * 4));
    const QImage thumbnailImage(thumbnail.data(), 320, 240, QImage::Format_RGBA8888);
    if (const char* folder = std::getenv("HD_CAPTURE_DIR"))
        thumbnailImage.save(QString::fromStdString(std::string(folder) + "/thumbnail.png"));
    EXPECT_GE(scenecapturesgl::distinctColours(thumbnailImage), 2) << "ground and wall";
    // The wall stands in the middle of the picture, on the ground.
    const QRgb middle = thumbnailImage.pixel(160, 120);
    EXPECT_NE(middle, thumbnailImage.pixel(160, 235));
}
