#pragma once

#include "ExportScene.h"
#include "FakeManagers.h"
#include "PlatformTestSupport.h"

#include "Core/Application/Application.h"

namespace apptest
{
// The export tests' scene (a started application on the engine harness with
// in-memory models) whose project slot holds a fake current project, its
// archive "house.cblk" in a folder of the test; the slot is given back after.
class ExportProjectScene
{
public:
    ExportProjectScene()
    {
        mPreviousProjects = application().projectManager();
        application().setProjectManager(&projects);
        project.name = "My house";
        project.filePath = folder / "house.cblk";
        projects.current = &project;
    }
    ~ExportProjectScene() { application().setProjectManager(mPreviousProjects); }
    ExportProjectScene(const ExportProjectScene&) = delete;
    ExportProjectScene& operator=(const ExportProjectScene&) = delete;

    core::Application& application() { return scene.application(); }
    ApplicationPlatform& platform() { return scene.engine.environment().platform; }

    testsupport::TemporaryFolder folder;
    exporttest::ExportScene scene;
    FakeProjectManager projects;
    FakeProject project;

private:
    core::IProjectManager* mPreviousProjects = nullptr;
};
} // namespace apptest
