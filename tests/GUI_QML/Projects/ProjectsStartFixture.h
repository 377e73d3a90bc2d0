#pragma once

// The program started in this process in a home prepared for it, for the
// tests of the program's start and of its projects screen.
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "PlatformTestSupport.h"
#include "Application/WrapperFixture.h"

#include <QQuickItem>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace projects_start_test
{
namespace fs = std::filesystem;

inline const char* const kSampleName = "The Modern Farmhouse";

inline std::string home()
{
    const char* value = std::getenv("HOME");
    return value ? value : "";
}

inline std::string projectsFolder()
{
    return home() + "/Documents/Casabloc/projects";
}

// The lock a run leaves while it lasts: found at the next start, it tells
// that the run before crashed.
inline bool writeCrashLock()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (!state)
        return false;
    const fs::path folder = fs::path(state) / "Casabloc_Alder";
    std::error_code error;
    fs::create_directories(folder, error);
    testsupport::writeText((folder / ".crash_lock").string(), "2024-03-01");
    return fs::exists(folder / ".crash_lock");
}

// The program started, its engine built and its first frames run (the user
// interface's start has opened what it opens); QML warnings collected.
class StartedProgram
{
public:
    // `makePlatform`, when given, makes the platform object of the run (one
    // that records the popups, say).
    explicit StartedProgram(const std::function<bool()>& beforeStart = {},
                            const testsupport::PlatformMaker& makePlatform = {})
        : started([this, beforeStart] { prepared = !beforeStart || beforeStart(); }, makePlatform)
    {
        ready = prepared && started.started && testsupport::initCollectingWarnings(wrapper, warnings) &&
                testsupport::runEventsUntil([this] {
                    QQuickItem* root = wrapper.view()->rootObject();
                    return root && root->findChild<QQuickItem*>(QStringLiteral("projectsScreen")) != nullptr;
                });
    }

    core::ProjectManager& manager() { return *core::ProjectManager::instance(); }
    // Whether the projects screen shows, once the frames have settled.
    bool projectsScreenShown()
    {
        QQuickItem* screen = wrapper.view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("projectsScreen"));
        return screen && screen->isVisible();
    }
    std::string currentName()
    {
        const core::Project* current = manager().getCurrentProject();
        return current ? current->getName() : std::string();
    }

    bool prepared = false;
    testsupport::StartedWrapper started;
    qml::ApplicationWrapper& wrapper = started.wrapper;
    std::string warnings;
    bool ready = false;
};
} // namespace projects_start_test
