#pragma once

// The engine with the sample house of the program's package open, as a first
// launch opens it: the projects folder made from the package, the house its
// current project, the view at rest and the log cleared.
#include "EngineHarness.h"
#include "Projects/ProjectManagerTestPeer.h"

#include "Core/Application/Application.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Platform/FileHelper.h"

#include <chrono>
#include <string>

namespace samplecatalogue
{
class SampleHouse
{
public:
    static constexpr const char* kFile = "The Modern Farmhouse.cblk";

    SampleHouse()
    {
        core::ProjectManager& manager = *core::ProjectManager::instance();
        platform::FileHelper::mkPath(manager.getProjectsPath());
        manager.restoreDefaultProjects();
        const std::string path = manager.getProjectsPath() + "/" + kFile;
        auto* project = new core::Project;
        open = platform::FileHelper::fileExists(path) && project->loadMetaData(path);
        manager.setProjectPath(project, path);
        core::ProjectManagerTestPeer::setCurrentProject(manager, project);
        open = open && engine.application().loadProject(project);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (open && std::chrono::steady_clock::now() < deadline)
        {
            const core::EEditionModeState state = engine.application().getEditionModeState();
            if (state == core::eEditionModeState2D || state == core::eEditionModeState3D)
                break;
            engine.frame();
        }
        engine.environment().platform.console.clear();
    }
    ~SampleHouse() { core::ProjectManagerTestPeer::setCurrentProject(*core::ProjectManager::instance(), nullptr); }
    SampleHouse(const SampleHouse&) = delete;
    SampleHouse& operator=(const SampleHouse&) = delete;

    enginetest::EngineHarness engine;
    bool open = false;
};
} // namespace samplecatalogue
