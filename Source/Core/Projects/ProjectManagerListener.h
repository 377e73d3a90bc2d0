#pragma once

#include <string>

namespace core
{
class ProjectManager;

// Observes the project manager, which has one listener at a time (the user
// interface's wrapper). Every callback does nothing by default; paths are
// passed by value. The manager never deletes its listener.
class ProjectManagerListener
{
public:
    virtual void projectAdded(ProjectManager* /*manager*/, std::string /*path*/) {}
    virtual void projectRemoved(ProjectManager* /*manager*/, std::string /*path*/) {}
    virtual void projectRenamed(ProjectManager* /*manager*/, std::string /*oldPath*/, std::string /*newPath*/) {}
    // Directories are given relative to the projects folder.
    virtual void directoryAdded(ProjectManager* /*manager*/, std::string /*directory*/) {}
    virtual void directoryRemoved(ProjectManager* /*manager*/, std::string /*directory*/) {}
    // Absolute paths; the listener makes them relative.
    virtual void directoryMoved(ProjectManager* /*manager*/, std::string /*oldPath*/, std::string /*newPath*/) {}
    // The index of the new current project in path order, -1 for none.
    virtual void currentProjectChanged(ProjectManager* /*manager*/, int /*index*/) {}
    virtual void projectOpened(std::string /*path*/) {}
    // A save of the current project failed; its edits are still held.
    virtual void projectSaveFailed(ProjectManager* /*manager*/, std::string /*path*/, std::string /*reason*/) {}
    // The project list must be read again as a whole.
    virtual void projectsReset(ProjectManager* /*manager*/) {}
    virtual void cloudDeletedProjectsChanged(ProjectManager* /*manager*/) {}
    virtual void cloudConflictProjectsChanged(ProjectManager* /*manager*/) {}
    virtual void cloudConflictDeviceNamesChanged(ProjectManager* /*manager*/) {}
    virtual void cloudConflictLocalDatesChanged(ProjectManager* /*manager*/) {}
    virtual void cloudConflictCloudDatesChanged(ProjectManager* /*manager*/) {}

protected:
    ~ProjectManagerListener() = default;
};
} // namespace core
