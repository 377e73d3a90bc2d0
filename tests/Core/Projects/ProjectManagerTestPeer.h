#pragma once

#include "Core/Projects/ProjectManager.h"

namespace core
{
// Sets the current project directly: opening one (loading its scene) is not
// what the tests that use it are about.
class ProjectManagerTestPeer
{
public:
    static void setCurrentProject(ProjectManager& manager, Project* project) { manager.mCurrentProject.set(project); }
};
} // namespace core
