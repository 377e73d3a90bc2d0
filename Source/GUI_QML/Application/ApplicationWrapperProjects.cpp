// The application wrapper's members of the projects screen: which project
// opens at start, the project archive imports, the product's title and
// version.
#include "Core/Application/Application.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/Settings.h"
#include "GUI_QML/Application/ApplicationWrapper.h"
#include "GUI_QML/Shell/SingleGuiApplication.h"
#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QFileInfo>
#include <QTimer>

#include <string>

namespace qml
{
namespace
{
// The archive that a first launch opens, in the projects folder.
constexpr const char* kSampleProjectFile = "/The Modern Farmhouse.cblk";

// The file that the start-up text names, as a local path: the text after
// leading options ("-console" and the like, which a start-up text may keep
// with the rest of the command line), a "file:" address decoded, a relative
// name made absolute. Empty when the text holds options alone.
std::string startupFile(const std::string& text)
{
    std::string candidate = text;
    while (!candidate.empty() && candidate.front() == '-' && !QFileInfo::exists(QString::fromStdString(candidate)))
    {
        const size_t space = candidate.find(' ');
        candidate = space == std::string::npos ? std::string() : candidate.substr(space + 1);
    }
    return SingleGuiApplication::localFilePath(QString::fromStdString(candidate)).toStdString();
}
} // namespace

int ApplicationWrapper::getProjectIndexToLoadAtStart() const
{
    // A crashed run may have been crashed by its project.
    if (const Logger* logger = Logger::instance(); logger && logger->previousRunCrashed())
        return -1;
    core::ProjectManager* projects = core::ProjectManager::instance();
    const core::Settings* settings = mApplication ? mApplication->settings() : nullptr;
    if (!projects || !settings)
        return -1;
    int index = -1;
    if (!mApplication->isSettingsLoaded())
        index = projects->indexOfProject(projects->getProjectByPath(projects->getProjectsPath() + kSampleProjectFile));
    else if (const std::string& path = settings->getProjectPathToLoadAtStart(); !path.empty())
        // The kept index goes stale when projects are added, renamed or
        // removed; the archive's path follows the project.
        index = projects->indexOfProject(projects->getProjectByPath(path));
    else
        index = settings->getProjectIndexToLoadAtStart();
    return index >= 0 && index < static_cast<int>(projects->getProjects().size()) ? index : -1;
}

bool ApplicationWrapper::importCblkProject()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform && importCblkProject(QString::fromStdString(platform->openProjectFileDialog()));
}

bool ApplicationWrapper::importCblkProject(const QString& path)
{
    if (path.isEmpty() || !mApplication)
        return false;
    mApplication->importCblkProject(path.toStdString(), true);
    return true;
}

void ApplicationWrapper::importAndOpenStartupProject()
{
    if (!mApplication || mApplication->startupProjectPath().empty())
        return;
    // Options are no file: importing those would count a failed import at
    // every start. Any file named is tried, so that one that is missing, a
    // folder or no project is refused with its reason, as a later start's.
    const std::string file = startupFile(mApplication->startupProjectPath());
    if (file.empty())
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "No project file to open at start in \"%s\"",
                       mApplication->startupProjectPath().c_str());
        return;
    }
    // A payment return given at the start goes where a later start's goes:
    // read as a file, it was refused as one that does not exist.
    if (SingleGuiApplication::deliverToSchemeListener(QString::fromStdString(file)))
        return;
    // After the event that asked for it: a refusal's message box opened
    // while the window draws its first frame would never be drawn itself.
    QTimer::singleShot(0, this, [this, file] {
        if (mApplication)
            mApplication->importCblkProject(file, true);
    });
}

QString ApplicationWrapper::productTitle() const
{
    return QString::fromStdString(core::Application::productTitle());
}

QString ApplicationWrapper::versionName() const
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform ? QString::fromStdString(platform->versionName()) : QString();
}
} // namespace qml
