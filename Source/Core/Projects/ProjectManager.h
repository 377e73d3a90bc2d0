#pragma once

#include "Core/Application/IProjectManager.h"
#include "Core/Projects/Project.h"
#include "Utilities/BasicProperty.h"

#include <map>
#include <string>

namespace core
{
class ProjectManagerListener;

// The registry of the user's projects: every project archive of the projects
// folder is registered under its path with a record the manager owns, one
// project at a time is the current (open) one, and one listener hears of
// every change. One instance per process, made and deleted by the
// application; GUI thread only.
class ProjectManager : public IProjectManager
{
public:
    ProjectManager();
    // Deletes every registered record.
    ~ProjectManager() override;
    ProjectManager(const ProjectManager&) = delete;
    ProjectManager& operator=(const ProjectManager&) = delete;

    // The manager, or null before its construction and after its destruction.
    static ProjectManager* instance();

    void emptySlot() {}

    // The folder "projects" of the user's data folder (the platform's backup
    // folder unless a root was given): returned, or appended to the text.
    std::string getProjectsPath() const;
    void getProjectsPath(std::string& path) const;

    // Registers the record under the archive path, which the record's name
    // then follows (a rename that rewrites its metadata when they differ).
    // The manager owns the record from then on. Nothing is notified.
    void setProjectPath(Project* project, const std::string& path);
    // The path the record is registered under; an empty text when none.
    const std::string& getProjectFilePath(const Project* project) const;
    // The record registered under exactly that path, or null.
    Project* getProjectByPath(const std::string& path) const;

    // The open project, read as a dependency of a binding being evaluated.
    Project* getCurrentProject() const override { return mCurrentProject.get(); }
    bool hasCurrentProject() const { return mCurrentProject.get() != nullptr; }
    // Saves the open project's archive; false when none is open.
    bool saveCurrentProject(bool flag) override;

    // The project-list refresh: the listener hears projectsReset twice, the
    // first time while isResetting is true.
    void notifyProjectsReset();
    bool isResetting() const { return mResetting; }
    // Replaces the single listener; null removes it. Never owned.
    void setListener(ProjectManagerListener* listener) { mListener = listener; }

private:
    friend class ProjectManagerTestPeer;

    // Deletes the record unless it is still registered under another path;
    // a deleted current project stops being current.
    void releaseIfUnregistered(Project* project);

    std::string mRootPath;
    std::map<std::string, Project*> mProjects;
    utilities::BasicProperty<Project*, ProjectManager, &ProjectManager::emptySlot> mCurrentProject{this, nullptr};
    bool mResetting = false;
    ProjectManagerListener* mListener = nullptr;
};
} // namespace core
