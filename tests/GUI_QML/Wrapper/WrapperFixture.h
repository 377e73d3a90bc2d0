#pragma once

#include "GUI_QML/ApplicationWrapper.h"
#include "GUI_QML/ApplicationWrapperListener.h"
#include "GUI_QML/CbxDeclarativeView.h"
#include "PackageTestSupport.h"
#include "Platform/Logger.h"
#include "PlatformTestSupport.h"
#include "TestData.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlError>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport
{
// The user's folders of one test, set in the environment for its life time.
class PrivateHome
{
public:
    PrivateHome()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR"})
        {
            const std::string folder = mFolder / name;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            setenv(name, folder.c_str(), 1);
        }
    }
    const std::string& path() const { return mFolder.path(); }

private:
    testsupport::TemporaryFolder mFolder;
};

// The program's wrapper in a private home, its Qt application made and the
// instance lock taken (start() true), not yet initialised. `beforeStart`
// runs in the new home before the start, while no platform object exists to
// answer the model's reports with a modal box.
class StartedWrapper
{
public:
    explicit StartedWrapper(const std::function<void()>& beforeStart = {}) : wrapper(1, mArgv)
    {
        if (beforeStart)
            beforeStart();
        started = wrapper.start();
    }

private:
    PrivateHome mHome;
    char mProgram[11] = "homedesign";
    char* mArgv[2] = {mProgram, nullptr};

public:
    qml::ApplicationWrapper wrapper;
    bool started = false;
};
// Runs the event loop (the program's own frames) until the condition holds,
// for at most two minutes; whether it holds.
template <typename Condition>
bool runEventsUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

// Appends each QML warning of the wrapper's view to `warnings`, one a line,
// for as long as the view lives.
inline void collectQmlWarnings(qml::ApplicationWrapper& wrapper, std::string& warnings)
{
    QObject::connect(wrapper.view()->engine(), &QQmlEngine::warnings, wrapper.view(),
                     [&warnings](const QList<QQmlError>& list) {
                         for (const QQmlError& warning : list)
                             warnings += warning.toString().toStdString() + "\n";
                     });
}

// The program's log so far, for failure messages.
inline std::string programLog()
{
    return Logger::instance() ? readText(Logger::instance()->logFilePath()) : std::string();
}

// One program for all the tests of a suite (a second Qt application in one
// process would leave the first one's scene graph behind): `Face` is made
// once when a display exists; it says whether it is `ready` and collects
// the QML `warnings`, cleared before each test.
template <typename Face>
class SharedProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY"))
            sFace = new Face;
    }
    static void TearDownTestSuite()
    {
        delete sFace;
        sFace = nullptr;
    }
    void SetUp() override
    {
        HD_REQUIRE_GL_CONTEXT(sFace != nullptr);
        ASSERT_TRUE(sFace->ready) << programLog();
        sFace->warnings.clear();
    }

    static Face* sFace;
};

template <typename Face>
Face* SharedProgramTest<Face>::sFace = nullptr;

// Records what the wrapper asks of its items.
class RecordingItem : public qml::ApplicationWrapperListener
{
public:
    explicit RecordingItem(std::string& journal, char name) : journal(journal), name(name) {}
    void onTickRequested() override { journal += std::string(1, name) + "t "; }
    void onUpdateRequested() override { journal += std::string(1, name) + "u "; }
    void onForceRepaintRequested() override { journal += std::string(1, name) + "f "; }
    std::string& journal;
    char name;
};
} // namespace testsupport
