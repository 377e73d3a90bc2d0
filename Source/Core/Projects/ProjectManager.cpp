/*
 * Keeps the map from archive path to project record, owns those records, and publishes itself as
 * the process-wide instance and, when none is installed yet, as the engine's path source.
 * Registration goes through setProjectPath, which hands a displaced record to
 * releaseIfUnregistered so that it is deleted only once no path refers to it. Saving and list
 * resets act on the shared current project and report to the single listener, if one is set.
 */
#include "Core/Projects/ProjectManager.h"

#include "Core/Projects/ProjectManagerListener.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/PathUtils.h"

#include <set>

namespace core
{
namespace
{
ProjectManager* gProjectManager = nullptr;
const char* const kProjectsFolder = "projects";
} // namespace

ProjectManager::ProjectManager()
{
    gProjectManager = this;
    // Paths installed before the manager (a stand-in its owner chose) keep
    // their place.
    if (!engine3D::IProjectPaths::installed())
        engine3D::IProjectPaths::install(this);
}

ProjectManager::~ProjectManager()
{
    // Cleared before the records go, so the property never holds a deleted project.
    mCurrentProject.set(nullptr);
    // A record may be registered under more than one path: each is deleted once.
    std::set<Project*> deleted;
    for (auto& [path, project] : mProjects)
        if (deleted.insert(project).second)
            delete project;
    mProjects.clear();
    if (engine3D::IProjectPaths::installed() == this)
        engine3D::IProjectPaths::install(nullptr);
    // A manager constructed later has overwritten the pointer, which must then stay.
    if (gProjectManager == this)
        gProjectManager = nullptr;
}

ProjectManager* ProjectManager::instance()
{
    return gProjectManager;
}

std::string ProjectManager::getProjectsPath() const
{
    std::string path;
    getProjectsPath(path);
    return path;
}

// Appends without clearing the text: with root "/data", "x" becomes "x/data/projects". With
// neither root nor platform, "/projects" is appended.
void ProjectManager::getProjectsPath(std::string& path) const
{
    if (!mRootPath.empty())
        path += mRootPath;
    else if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        path += platform->backupPath();
    path += "/";
    path += kProjectsFolder;
}

void ProjectManager::setProjectPath(Project* project, const std::string& path)
{
    if (!project)
        return;
    // For a new path operator[] inserts a null entry, so a null here means nothing is displaced.
    // Entries the record has under other paths stay.
    Project*& entry = mProjects[path];
    Project* displaced = entry;
    entry = project;
    // The record that had the path would otherwise be lost, never deleted.
    if (displaced && displaced != project)
        releaseIfUnregistered(displaced);
    const std::string name = utilities::fileNameWithoutExtension(path);
    if (project->getName() != name)
        project->rename(name);
}

void ProjectManager::releaseIfUnregistered(Project* project)
{
    for (const auto& [path, registered] : mProjects)
        if (registered == project)
            return;
    if (mCurrentProject.value() == project)
        mCurrentProject.set(nullptr);
    delete project;
}

// Linear search; a record under several paths yields the first in path order. The reference into
// the map key lasts only while that entry exists.
const std::string& ProjectManager::getProjectFilePath(const Project* project) const
{
    static const std::string sEmpty;
    for (const auto& [path, registered] : mProjects)
        if (registered == project)
            return path;
    return sEmpty;
}

Project* ProjectManager::getProjectByPath(const std::string& path) const
{
    const auto found = mProjects.find(path);
    return found == mProjects.end() ? nullptr : found->second;
}

bool ProjectManager::saveCurrentProject(bool flag)
{
    Project* project = mCurrentProject.get();
    if (!project)
        return false;
    if (project->saveProjectAsCblk(flag))
        return true;
    if (mListener)
        mListener->projectSaveFailed(this, project->getFilePath(), project->getLastSaveError());
    return false;
}

void ProjectManager::notifyProjectsReset()
{
    mResetting = true;
    if (mListener)
        mListener->projectsReset(this);
    mResetting = false;
    // Tested again because the first call may have replaced or removed the listener.
    if (mListener)
        mListener->projectsReset(this);
}
} // namespace core
