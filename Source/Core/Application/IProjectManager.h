#pragma once

namespace core
{
class IProject;

// What the application asks of the project manager. Each default gives the
// "nothing known" answer: no project is open, and nothing is written.
class IProjectManager
{
public:
    virtual ~IProjectManager() = default;

    // The open project, or null.
    virtual IProject* getCurrentProject() const { return nullptr; }
    // Writes the open project's archive; false when none is open or the
    // write failed. The flag is handed on to the project's save.
    virtual bool saveCurrentProject(bool /*flag*/) { return false; }
};
} // namespace core
