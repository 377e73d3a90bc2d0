#pragma once

#include "Core/Application/IProjectManager.h"
#include "Core/Projects/Project.h"
#include "Utilities/BasicProperty.h"

#include <map>
#include <set>
#include <string>
#include <vector>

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

    // Fills the registry from the projects folder, once, at start-up, on an
    // empty registry: creates the folder when missing, copies the sample
    // projects when the settings file did not load, converts the older
    // folder layout, shortens over-long archive names, then registers every
    // archive whose metadata reads (folders without notification; a uuid met
    // a second time is replaced by a fresh one). No project is current
    // afterwards.
    void loadProjects();
    bool areProjectsLoaded() const { return mProjectsLoaded; }
    // Copies the sample projects of the program's resources into the
    // projects folder and marks the copies as sample projects. An existing
    // file of the same name is neither overwritten nor marked.
    void restoreDefaultProjects();
    // True when the file is a project of the older format: two bytes or more
    // that do not start a zip archive ("PK", in any case).
    static bool isV2Project(const std::string& path);

    // Opens the project at the index in path order, or the record, as the
    // current project, and keeps it as the one to reopen at the next start.
    // False for a negative index, a null record, a missing project, an open
    // command group or a failed load (which leaves no project current).
    bool setCurrentProject(int index);
    bool setCurrentProject(Project* project);
    // The open project, read as a dependency of a binding being evaluated.
    Project* getCurrentProject() const override { return mCurrentProject.get(); }
    bool hasCurrentProject() const { return mCurrentProject.get() != nullptr; }
    // The open project's index in path order; -1 when none is open.
    int getCurrentProjectIndex() const { return indexOfProject(mCurrentProject.value()); }
    // Saves the open project's archive; false when none is open.
    bool saveCurrentProject(bool flag) override;
    // Rewrites the open project's metadata; false when none is open.
    bool saveCurrentProjectMetaData();
    // Hands the open project to the platform's cloud upload.
    void uploadCurrentProjectToCloud();
    // Ends the open project: the application resets its state (saving
    // unsaved work), and no project is current. Nothing is notified.
    void closeCurrentProject();
    // Registers the record under the archive path (setProjectPath), then its
    // folder when new (directoryAdded), then sends projectAdded.
    void addProject(const std::string& path, Project* project);

    // Lookups; indexes count in path order from 0.
    int indexOfProject(const Project* project) const;
    Project* getProjectAt(int index) const;
    // The first project in path order with that uuid, or null.
    Project* getProjectByUUID(const std::string& uuid) const;
    std::string getProjectPath(const Project* project) const;
    std::vector<Project*> getProjects() const;
    // Folders of the projects folder, relative to it, without a leading or
    // trailing "/"; the projects folder itself is never one.
    const std::set<std::string>& getDirectorySet() const { return mDirectories; }
    // The registered folder equal to the text, its last name, and its full
    // path; empty texts when it is not registered.
    std::string getDirectory(const std::string& directory) const;
    std::string getDirectoryName(const std::string& directory) const;
    std::string getDirectoryPath(const std::string& directory) const;

    // The cloud lists; the four conflict lists are parallel.
    const std::vector<std::string>& getCloudDeletedProjects() const { return mCloudDeletedProjects; }
    const std::vector<std::string>& getCloudConflictProjects() const { return mCloudConflictProjects; }
    const std::vector<std::string>& getCloudConflictDeviceNames() const { return mCloudConflictDeviceNames; }
    const std::vector<std::string>& getCloudConflictLocalDates() const { return mCloudConflictLocalDates; }
    const std::vector<std::string>& getCloudConflictCloudDates() const { return mCloudConflictCloudDates; }
    void setCloudDeletedProjects(const std::vector<std::string>& projects);
    void addCloudDeletedProject(const std::string& project);
    // Adds a conflict unless the project already has one.
    void addCloudConflict(const std::string& project, const std::string& deviceName, const std::string& cloudDate,
                          const std::string& localDate);
    // Drops the first conflict; nothing when there is none.
    void shiftCloudArrays();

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
    // What both forms of setCurrentProject do first: the thread's id logged,
    // a refusal while a command group is open, the catalogue browser closed.
    bool mayOpenProject();
    // The steps of setCurrentProject once the project to open is known.
    bool openAsCurrent(Project* project);
    // The project to reopen at the next start, in the settings.
    static void keepProjectToReopen(const std::string& path, int index);
    void shortenLongArchiveNames(const std::string& root);
    // Registers one archive of the scan; false when its metadata does not read.
    bool registerScannedArchive(const std::string& path, std::set<std::string>& uuids);
    void notifyCloudConflictsChanged();

    std::string mRootPath;
    std::map<std::string, Project*> mProjects;
    utilities::BasicProperty<Project*, ProjectManager, &ProjectManager::emptySlot> mCurrentProject{this, nullptr};
    bool mResetting = false;
    bool mProjectsLoaded = false;
    ProjectManagerListener* mListener = nullptr;
    std::set<std::string> mDirectories;
    std::vector<std::string> mCloudDeletedProjects;
    std::vector<std::string> mCloudConflictProjects;
    std::vector<std::string> mCloudConflictDeviceNames;
    std::vector<std::string> mCloudConflictLocalDates;
    std::vector<std::string> mCloudConflictCloudDates;
};
} // namespace core
