#pragma once

#include "GUI_QML/Application/ApplicationWrapper.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "GUI_QML/Shell/ApplicationWrapperListener.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "PackageTestSupport.h"
#include "Platform/Logger.h"
#include "PlatformTestSupport.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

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

// A test platform object for the program in this process: the program's
// resource package is found beside the test program, and the user's
// language is English in the United States.
template <typename Platform, typename... Arguments>
std::unique_ptr<platform::PlatformSpecifications> programPlatform(Arguments&&... arguments)
{
    auto made = std::make_unique<Platform>(std::forward<Arguments>(arguments)...);
    made->appDirectory = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    made->userLanguage = "en";
    made->userCountry = "US";
    return made;
}

// Makes the platform object a wrapper starts with in place of the desktop's.
using PlatformMaker = std::function<std::unique_ptr<platform::PlatformSpecifications>()>;

// The program's wrapper in a private home, its Qt application made and the
// instance lock taken (start() true), not yet initialised. `beforeStart`
// runs in the new home before the start, while no platform object exists to
// answer the model's reports with a modal box. `makePlatform`, when given,
// makes the platform object the start uses (after `beforeStart`), so that
// popups and platform calls are recorded rather than shown.
class StartedWrapper
{
public:
    explicit StartedWrapper(const std::function<void()>& beforeStart = {}, const PlatformMaker& makePlatform = {})
        : wrapper(1, mArgv)
    {
        if (beforeStart)
            beforeStart();
        if (makePlatform)
            wrapper.usePlatform(makePlatform());
        started = wrapper.start();
    }

    // The platform object of the run as the test's type; null before the
    // start or when it is of another type.
    template <typename Platform>
    Platform* platformAs() const
    {
        return dynamic_cast<Platform*>(wrapper.platformSpecifications());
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
// for at most the timeout; whether it holds.
template <typename Condition>
bool runEventsUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(120))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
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

// Initialises the started wrapper and waits for its engine (built by the
// first frames); every QML warning from the initialisation on is added to
// `warnings`. Whether the engine came up.
inline bool initCollectingWarnings(qml::ApplicationWrapper& wrapper, std::string& warnings)
{
    if (!wrapper.init())
        return false;
    collectQmlWarnings(wrapper, warnings);
    QSignalSpy initialized(&wrapper, &qml::ApplicationWrapper::initializedChanged);
    return wrapper.initialized() || initialized.wait(120000);
}

// Writes the settings file of an earlier run into the test's home, before
// the start: no first launch, so no sample project is copied.
inline bool writeEarlierRunSettings()
{
    const char* home = std::getenv("HOME");
    return home && writeSettingsFile(settingsFilePath(home), std::string());
}

// Makes a new, empty project and opens it, as the user does on the
// projects screen; whether it is open on the plan.
inline bool openNewProject(qml::ApplicationWrapper& wrapper, const QString& name)
{
    qml::ProjectManagerWrapper* projects = qml::ProjectManagerWrapper::getInstance();
    return projects && projects->createNewProjectAsCurrent(name) >= 0 &&
           runEventsUntil([&wrapper] { return wrapper.editionMode() == 0; });
}

// How many times the text holds the fragment.
inline int occurrences(const std::string& text, const std::string& fragment)
{
    int count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// What the program logged so far; empty before its logger exists.
inline std::string programLog()
{
    return Logger::instance() ? readText(Logger::instance()->logFilePath()) : std::string();
}

// The tests of a suite share one program (a second Qt application in one
// process would leave the first one's scene graph behind): `Program` is made
// before the first test when a display exists and deleted after the last;
// it tells whether it came up (`ready`) and collects QML warnings
// (`warnings`), which each test starts without.
template <typename Program>
class SharedProgramSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY"))
            sProgram = new Program;
    }
    static void TearDownTestSuite()
    {
        delete sProgram;
        sProgram = nullptr;
    }
    void SetUp() override
    {
        HD_REQUIRE_GL_CONTEXT(sProgram != nullptr);
        ASSERT_TRUE(sProgram->ready) << programLog();
        sProgram->warnings.clear();
    }

    static inline Program* sProgram = nullptr;
};

// The visible item of that name in the item tree (a repeated control has no
// object parent, so the object tree does not hold it), or null.
inline QQuickItem* visibleItem(QQuickItem* root, const char* objectName)
{
    if (root->isVisible() && root->objectName() == QLatin1String(objectName))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = visibleItem(child, objectName))
            return found;
    return nullptr;
}

// The item of that name in the item tree, visible or not, or null.
inline QQuickItem* anyItem(QQuickItem* root, const char* objectName)
{
    if (root->objectName() == QLatin1String(objectName))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = anyItem(child, objectName))
            return found;
    return nullptr;
}

// Every row of the layout table for the state is a visible item centred
// where the table says; `stateName` names the state in the failures.
inline void expectRowsPlaced(QQuickItem* root, uilayout::EUiState state, const char* stateName)
{
    for (const uilayout::Control& control : uilayout::kControls)
    {
        if (control.state != state)
            continue;
        QQuickItem* item = visibleItem(root, control.objectName);
        ASSERT_NE(item, nullptr) << control.objectName << " in " << stateName;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2.0, item->height() / 2.0));
        EXPECT_LE(std::abs(centre.x() - control.x), 2.0) << control.objectName << " in " << stateName;
        EXPECT_LE(std::abs(centre.y() - control.y), 2.0) << control.objectName << " in " << stateName;
    }
}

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
