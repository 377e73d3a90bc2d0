// The main window's events as the application wrapper takes them, in this
// process: its state and geometry kept for the next start, and a project
// file handed over by the desktop.
#include "Core/Application/Application.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/RenderTarget.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "Platform/Logger.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "Application/WrapperFixture.h"

#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace window_events_test
{
// The program's wrapper started in the current home (several in turn
// share one), initialised; ready once its user interface loaded.
class WrapperInHome
{
public:
    WrapperInHome() { ready = wrapper.start() && wrapper.init(); }

    core::Settings& settings() { return *wrapper.application()->settings(); }
    qml::CbxDeclarativeView& view() { return *wrapper.view(); }

private:
    char mProgram[11] = "homedesign";
    char* mArgv[2] = {mProgram, nullptr};

public:
    qml::ApplicationWrapper wrapper{1, mArgv};
    bool ready = false;
};

std::string logText()
{
    return Logger::instance() ? testsupport::readText(Logger::instance()->logFilePath()) : std::string();
}

int devicePixels(int logical)
{
    return int(logical * QGuiApplication::primaryScreen()->devicePixelRatio());
}
} // namespace window_events_test

// A file the desktop opens with the program only becomes the start-up
// project path; a second one replaces the first.
TEST(WindowEvents, AFileOpenEventStoresTheStartupProjectPath)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    testsupport::PrivateHome home;
    window_events_test::WrapperInHome started;
    ASSERT_TRUE(started.ready) << window_events_test::logText();
    core::Application& application = *started.wrapper.application();
    for (const char* path : {"/home/someone/Maison été.cblk", "/tmp/second.cblk", ""})
    {
        QFileOpenEvent open(QString::fromUtf8(path));
        QCoreApplication::sendEvent(&started.view(), &open);
        EXPECT_EQ(application.startupProjectPath(), path);
    }
}

// What each change of the window's state keeps for the next start: the
// maximised flag, and the place and size only of the normal window. The
// engine follows the window's size in every state.
TEST(WindowEvents, OnlyTheNormalWindowsGeometryIsKept)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    testsupport::PrivateHome home;
    {
        window_events_test::WrapperInHome first;
        ASSERT_TRUE(first.ready) << window_events_test::logText();
        qml::CbxDeclarativeView& view = first.view();
        core::Settings& settings = first.settings();
        QSignalSpy initialized(&first.wrapper, &qml::ApplicationWrapper::initializedChanged);
        ASSERT_TRUE(first.wrapper.initialized() || initialized.wait(120000)) << window_events_test::logText();

        // The normal window's size is kept.
        view.showNormal();
        view.resize(900, 700);
        ASSERT_TRUE(testsupport::runEventsUntil([&] { return settings.getWindowWidth() == 900; }));
        EXPECT_EQ(settings.getWindowHeight(), 700);

        struct Row
        {
            const char* change;
            std::function<void()> apply;
            Qt::WindowStates state;
            bool maximized;
        };
        const Row rows[] = {
            {"maximise", [&] { view.showMaximized(); }, Qt::WindowMaximized, true},
            {"restore", [&] { view.showNormal(); }, Qt::WindowNoState, false},
            {"minimise", [&] { view.showMinimized(); }, Qt::WindowMinimized, false},
            {"maximise again", [&] { view.showMaximized(); }, Qt::WindowMaximized, true},
        };
        for (const Row& row : rows)
        {
            row.apply();
            EXPECT_TRUE(testsupport::runEventsUntil([&] {
                return settings.getWindowMaximized() == row.maximized && view.windowStates() == row.state;
            })) << row.change;
            EXPECT_EQ(settings.getWindowWidth(), 900) << row.change;
        }

        // Moved and resized while maximised (the window manager's doing):
        // nothing is kept, the engine draws at the new size.
        const int x = settings.getWindowX();
        const int y = settings.getWindowY();
        QSignalSpy moved(&view, &QWindow::xChanged);
        view.setPosition(x + 37, y + 23);
        view.resize(1100, 800);
        const engine3D::RenderTarget* target = first.wrapper.application()->renderTarget();
        ASSERT_NE(target, nullptr);
        // The window's signals come with the window system's answer.
        EXPECT_TRUE(testsupport::runEventsUntil([&] {
            return target->getWidth() == window_events_test::devicePixels(1100) &&
                   target->getHeight() == window_events_test::devicePixels(800) && !moved.isEmpty();
        })) << target->getWidth() << " x " << target->getHeight();
        EXPECT_EQ(settings.getWindowWidth(), 900);
        EXPECT_EQ(settings.getWindowHeight(), 700);
        EXPECT_EQ(settings.getWindowX(), x);
        EXPECT_EQ(settings.getWindowY(), y);
        EXPECT_TRUE(settings.getWindowMaximized());
    }

    // The next start in the same home comes back maximised, with the normal
    // size kept for when it is restored.
    window_events_test::WrapperInHome second;
    ASSERT_TRUE(second.ready) << window_events_test::logText();
    EXPECT_TRUE(second.view().windowStates() & Qt::WindowMaximized);
    EXPECT_EQ(second.settings().getWindowWidth(), 900);
    EXPECT_EQ(second.settings().getWindowHeight(), 700);
    EXPECT_TRUE(second.settings().getWindowMaximized());
}
