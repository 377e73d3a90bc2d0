// What one frame of the application wrapper brings to QML beyond the
// engine, and the GL context the wrapper lends to the texture importer; in
// this process on the program's own user interface.
#include "Core/Projects/ProjectManager.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "Platform/Logger.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "WrapperFixture.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace frame_wiring_test
{
// The wrapper with its engine built, as the program has it after its
// first frames.
class RunningWrapper
{
public:
    RunningWrapper()
    {
        if (!started.started || !wrapper.init())
            return;
        QSignalSpy initialized(&wrapper, &qml::ApplicationWrapper::initializedChanged);
        ready = wrapper.initialized() || initialized.wait(120000);
    }

    // A QML expression evaluated in the view's root context, as text.
    std::string evaluate(const char* expression)
    {
        QQmlExpression evaluated(wrapper.view()->rootContext(), nullptr, QString::fromLatin1(expression));
        const QVariant value = evaluated.evaluate();
        if (evaluated.hasError())
            return "error: " + evaluated.error().toString().toStdString();
        return value.toString().toStdString();
    }

    testsupport::StartedWrapper started;
    qml::ApplicationWrapper& wrapper = started.wrapper;
    bool ready = false;
};

std::string logText()
{
    return Logger::instance() ? testsupport::readText(Logger::instance()->logFilePath()) : std::string();
}

// The files below the folder, by name.
std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        if (entry->is_regular_file())
            names.push_back(entry->path().filename().string());
    return names;
}
} // namespace frame_wiring_test

// One program for the whole suite (a second Qt application in one process
// would leave the first one's scene graph behind).
class FrameWiring : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY"))
            sRunning = new frame_wiring_test::RunningWrapper;
    }
    static void TearDownTestSuite()
    {
        delete sRunning;
        sRunning = nullptr;
    }
    void SetUp() override
    {
        HD_REQUIRE_GL_CONTEXT(sRunning != nullptr);
        ASSERT_TRUE(sRunning->ready) << frame_wiring_test::logText();
    }

    static frame_wiring_test::RunningWrapper* sRunning;
};

frame_wiring_test::RunningWrapper* FrameWiring::sRunning = nullptr;

// Margins forced from QML reach QML with the next frame of the wrapper,
// not before: the skin's margins are part of the frame.
TEST_F(FrameWiring, SafeZoneMarginsReachQmlWithTheNextFrame)
{
    frame_wiring_test::RunningWrapper& running = *sRunning;
    const char* margins = "[skinManager.leftSafeZoneMargin, skinManager.rightSafeZoneMargin,"
                          " skinManager.cornerLeftSafeZoneMargin, skinManager.cornerRightSafeZoneMargin].join(' ')";
    running.wrapper.update(1.0f / 60.0f);
    ASSERT_EQ(running.evaluate(margins), "0 0 0 0");
    EXPECT_EQ(running.evaluate("skinManager.forceSafeZones(10, 20, 30, 40)"), "");
    EXPECT_EQ(running.evaluate(margins), "0 0 0 0");
    running.wrapper.update(1.0f / 60.0f);
    EXPECT_EQ(running.evaluate(margins), "10 20 30 40");
    running.evaluate("skinManager.forceSafeZones(0, 0, 0, 0)");
    running.wrapper.update(1.0f / 60.0f);
    EXPECT_EQ(running.evaluate(margins), "0 0 0 0");
}

// Another context current (a worker's, a preview's): the wrapper makes the
// view's current again, and a picture imported from QML becomes a texture
// of the view's context, without an error.
TEST_F(FrameWiring, TextureImportsRunInTheViewsContext)
{
    frame_wiring_test::RunningWrapper& running = *sRunning;
    qml::CbxDeclarativeView& view = *running.wrapper.view();
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext other;
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.makeCurrent(&surface));
    running.wrapper.makeContextCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), view.openglContext());
    ASSERT_NE(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext()->surface(), &view);

    testsupport::TemporaryFolder pictures;
    const std::string picture = pictures.path() + "/tiles.png";
    QImage tiles(64, 64, QImage::Format_RGB32);
    tiles.fill(QColor(200, 120, 40));
    ASSERT_TRUE(tiles.save(QString::fromStdString(picture)));
    const std::string folder = core::ProjectManager::instance()->getImportedTexturesPath();
    const size_t logged = frame_wiring_test::logText().size();

    ASSERT_TRUE(other.makeCurrent(&surface));
    const std::string call = "textureImporter.importTexture(\"" + picture + "\", 0)";
    EXPECT_EQ(running.evaluate(call.c_str()), "");
    EXPECT_EQ(QOpenGLContext::currentContext(), view.openglContext());
    const std::vector<std::string> imported = frame_wiring_test::filesBelow(folder);
    EXPECT_NE(std::find(imported.begin(), imported.end(), "tiles.webp"), imported.end()) << folder;
    const std::string during = frame_wiring_test::logText().substr(logged);
    EXPECT_EQ(during.find("ERROR"), std::string::npos) << during;
    other.doneCurrent();
}
