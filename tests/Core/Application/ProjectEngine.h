#pragma once

#include "EngineHarness.h"
#include "Projects/ProjectFixture.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace projectloading
{
// The engine harness with the application's project manager, the projects
// folder made as the start-up scan leaves it, and an archive maker.
class ProjectEngine
{
public:
    ProjectEngine() { platform::FileHelper::mkPath(manager().getProjectsPath()); }
    ~ProjectEngine() { core::ProjectManagerTestPeer::setCurrentProject(manager(), nullptr); }

    core::Application& app() { return engine.application(); }
    core::ProjectManager& manager() { return *core::ProjectManager::instance(); }
    apptest::ApplicationEnvironment& environment() { return engine.environment(); }

    // A record registered at projects/<name>.cblk whose archive holds the
    // current (empty) scene, with the camera mode given.
    core::Project& addProject(const std::string& name, const std::string& cameraMode = "3D")
    {
        core::Project* project = new core::Project;
        project->setName(name);
        project->setCameraMode(cameraMode);
        const std::string path = manager().getProjectsPath() + "/" + name + ".cblk";
        manager().setProjectPath(project, path);
        EXPECT_TRUE(project->saveArchive(false, path));
        return *project;
    }
    void makeCurrent(core::Project* project) { core::ProjectManagerTestPeer::setCurrentProject(manager(), project); }
    // Frames until the view has come to rest in the plan or the 3D view;
    // the camera's passage takes a second of wall-clock time.
    core::EEditionModeState settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const core::EEditionModeState state = app().getEditionModeState();
            if (state == core::eEditionModeState2D || state == core::eEditionModeState3D)
                return state;
            engine.frame();
        }
        return app().getEditionModeState();
    }
    // A wire drawn in its own command group, without a frame: the project
    // is marked modified and its scene differs from the saved one.
    void drawWire(float y)
    {
        app().beginCommandGroup("ProjectEngine::drawWire", false);
        arch::WireSnapshot snapshot;
        snapshot.startPoint = math::Vector3<float>(0.0f, y, 0.0f);
        snapshot.endPoint = math::Vector3<float>(1.0f, y, 0.0f);
        engine.storey().createWire(snapshot);
        app().endCommandGroup();
    }
    std::string archiveBytes(const core::Project& project) { return testsupport::readText(project.getFilePath()); }
    int count(const std::vector<std::string>& list, const std::string& entry)
    {
        return static_cast<int>(std::count(list.begin(), list.end(), entry));
    }

    enginetest::EngineHarness engine;
};

} // namespace projectloading
