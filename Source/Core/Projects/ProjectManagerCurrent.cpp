// The open project, the lookups and the cloud lists of the project manager.
#include "Core/Application/Application.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Projects/ProjectManagerListener.h"
#include "Core/Settings/Settings.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

#include <unistd.h>

#include <algorithm>

namespace core
{
namespace
{
// The application's "no catalogue browser open" state.
const int kBrowserStateNone = 0;
} // namespace

bool ProjectManager::setCurrentProject(int index)
{
    if (index < 0 || !mayOpenProject())
        return false;
    if (index == getCurrentProjectIndex())
        return true;
    Project* project = getProjectAt(index);
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Rename failed, because there is no project at index : \"%d\".",
                       index);
        return false;
    }
    return openAsCurrent(project);
}

bool ProjectManager::setCurrentProject(Project* project)
{
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Set project as current failed");
        return false;
    }
    if (!mayOpenProject())
        return false;
    if (project == mCurrentProject.value())
        return true;
    return openAsCurrent(project);
}

bool ProjectManager::mayOpenProject()
{
    // The kernel's id, so that a call from another thread shows in the log.
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Current thread = %d\n", int(gettid()));
    Application* application = Application::instance();
    // A half-made edit belongs to the open project's undo history.
    if (application && application->hasCommandGroup())
        return false;
    if (application)
        application->setSelectedBrowser(kBrowserStateNone);
    return true;
}

bool ProjectManager::openAsCurrent(Project* project)
{
    // Without a current project the projects cover the editor (or nothing
    // is shown yet): the opened project's view has no view to pass from.
    const bool viewShown = mCurrentProject.value() != nullptr;
    closeCurrentProject();
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Opening project \"%s\"", project->getName().c_str());
    mCurrentProject.set(project);
    const std::string path = getProjectPath(project);
    // Kept by path as well: an index points at another project as soon as
    // one is added, renamed or deleted before the next start.
    keepProjectToReopen(path, indexOfProject(project));
    Application* application = Application::instance();
    if (application && application->loadProject(project, viewShown))
    {
        project->setDamaged(false);
        if (mListener)
        {
            mListener->projectOpened(path);
            mListener->currentProjectChanged(this, indexOfProject(project));
        }
        return true;
    }
    mCurrentProject.set(nullptr);
    // A project that does not open is not tried again at the next start,
    // and its tile says it is damaged.
    keepProjectToReopen(std::string(), -1);
    project->setDamaged(true);
    if (mListener)
        mListener->currentProjectChanged(this, -1);
    return false;
}

void ProjectManager::keepProjectToReopen(const std::string& path, int index)
{
    Settings* settings = Settings::instance();
    if (!settings)
        return;
    settings->setProjectIndexToLoadAtStart(index);
    settings->setProjectPathToLoadAtStart(path);
}

bool ProjectManager::saveCurrentProjectMetaData()
{
    Project* project = mCurrentProject.value();
    return project && project->saveMetaData();
}

void ProjectManager::uploadCurrentProjectToCloud()
{
    const Project* project = mCurrentProject.value();
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (project && platform)
        platform->uploadProjectToCloud(project->getUuid(), true);
}

void ProjectManager::moveRegistration(Project* project, const std::string& oldPath, const std::string& newPath)
{
    mProjects.erase(oldPath);
    setProjectPath(project, newPath);
    // Without this a project renamed or moved after it was opened would not
    // reopen at the next start: the settings would name an archive that is
    // no longer there.
    Settings* settings = Settings::instance();
    if (settings && !oldPath.empty() && settings->getProjectPathToLoadAtStart() == oldPath)
        keepProjectToReopen(newPath, indexOfProject(project));
}

int ProjectManager::indexOfProject(const Project* project) const
{
    if (!project)
        return -1;
    int index = 0;
    for (const auto& [path, registered] : mProjects)
    {
        if (registered == project)
            return index;
        ++index;
    }
    return -1;
}

Project* ProjectManager::getProjectAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mProjects.size())
        return nullptr;
    return std::next(mProjects.begin(), index)->second;
}

Project* ProjectManager::getProjectByUUID(const std::string& uuid) const
{
    for (const auto& [path, project] : mProjects)
        if (project->getUuid() == uuid)
            return project;
    return nullptr;
}

std::string ProjectManager::getProjectPath(const Project* project) const
{
    return getProjectFilePath(project);
}

std::vector<Project*> ProjectManager::getProjects() const
{
    std::vector<Project*> projects;
    projects.reserve(mProjects.size());
    for (const auto& [path, project] : mProjects)
        projects.push_back(project);
    return projects;
}

std::vector<std::string> ProjectManager::getProjectPaths() const
{
    std::vector<std::string> paths;
    paths.reserve(mProjects.size());
    for (const auto& [path, project] : mProjects)
        paths.push_back(path);
    return paths;
}

std::string ProjectManager::getDirectory(const std::string& directory) const
{
    return mDirectories.count(directory) ? directory : std::string();
}

std::string ProjectManager::getDirectoryName(const std::string& directory) const
{
    return mDirectories.count(directory) ? utilities::fileName(directory) : std::string();
}

std::string ProjectManager::getDirectoryPath(const std::string& directory) const
{
    return mDirectories.count(directory) ? getProjectsPath() + "/" + directory : std::string();
}

void ProjectManager::setCloudDeletedProjects(const std::vector<std::string>& projects)
{
    if (&projects != &mCloudDeletedProjects)
        mCloudDeletedProjects = projects;
    if (mListener)
        mListener->cloudDeletedProjectsChanged(this);
}

void ProjectManager::addCloudDeletedProject(const std::string& project)
{
    if (std::find(mCloudDeletedProjects.begin(), mCloudDeletedProjects.end(), project) == mCloudDeletedProjects.end())
        mCloudDeletedProjects.push_back(project);
    if (mListener)
        mListener->cloudDeletedProjectsChanged(this);
}

void ProjectManager::addCloudConflict(const std::string& project, const std::string& deviceName,
                                      const std::string& cloudDate, const std::string& localDate)
{
    if (std::find(mCloudConflictProjects.begin(), mCloudConflictProjects.end(), project) !=
        mCloudConflictProjects.end())
        return;
    mCloudConflictProjects.push_back(project);
    mCloudConflictDeviceNames.push_back(deviceName);
    mCloudConflictCloudDates.push_back(cloudDate);
    mCloudConflictLocalDates.push_back(localDate);
    notifyCloudConflictsChanged();
}

void ProjectManager::shiftCloudArrays()
{
    // The four lists grow together; an empty one means there is no conflict
    // to drop.
    if (mCloudConflictProjects.empty() || mCloudConflictDeviceNames.empty() || mCloudConflictCloudDates.empty() ||
        mCloudConflictLocalDates.empty())
        return;
    mCloudConflictProjects.erase(mCloudConflictProjects.begin());
    mCloudConflictDeviceNames.erase(mCloudConflictDeviceNames.begin());
    mCloudConflictCloudDates.erase(mCloudConflictCloudDates.begin());
    mCloudConflictLocalDates.erase(mCloudConflictLocalDates.begin());
    notifyCloudConflictsChanged();
}

void ProjectManager::notifyCloudConflictsChanged()
{
    if (!mListener)
        return;
    mListener->cloudConflictProjectsChanged(this);
    mListener->cloudConflictDeviceNamesChanged(this);
    mListener->cloudConflictLocalDatesChanged(this);
    mListener->cloudConflictCloudDatesChanged(this);
}
} // namespace core
