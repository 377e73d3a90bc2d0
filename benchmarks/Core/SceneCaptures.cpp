// The pictures the program takes of its scene, on Mesa's software renderer:
// the project thumbnail of a 1920 x 1080 view (the frame drawn at three times
// the stored size, read back, scaled down, encoded as PNG and written into
// the project archive) and a screenshot of a 3840 x 2160 view (drawn, read
// back, encoded as JPEG and put in the file's place).
//
// The application runs as in the GL tests: started in an empty temporary home
// on the program's resource package beside the program, its engine on the
// software context of the engine's benchmarks, with a furnished-less storey
// of four walls around a 6 x 4 m room.

#include "BenchmarkHome.h"
#include "BenchmarkScreen.h"
#include "PlanBuilder.h"
#include "SoftwareGLContext.h"

#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Projects/ThumbnailManager.h"
#include "Core/Scene/SceneManager.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Engine3D/ShaderProgram.h"
#include "Platform/DesktopSession.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A started application whose engine draws on the software context into a
// view of the given size, with a current site and a saved project.
class CapturedScene
{
public:
    CapturedScene(int width, int height)
    {
        application = std::make_unique<core::Application>();
        application->start();
        application->applyDevicePerformance();
        application->engineInit(width, height);
        core::ArchitectureSite& site =
            *core::SceneManager::instance()->architectureSiteManager()->createArchitectureSite();
        application->beginCommandGroup("SceneCaptures::room", false);
        arch_test::PlanBuilder::Line line;
        line.points = {{0.0f, 0.0f}, {6.0f, 0.0f}, {6.0f, 4.0f}, {0.0f, 4.0f}};
        line.closed = true;
        arch_test::PlanBuilder(*site.currentStoreyNode()->storey()).draw(line);
        application->endCommandGroup();
        for (int frame = 0; frame < 3; ++frame)
            application->update(0.016f);

        core::ProjectManager& projects = *core::ProjectManager::instance();
        std::filesystem::create_directories(projects.getProjectsPath());
        project = new core::Project;
        project->setName("Bench");
        path = projects.getProjectsPath() + "/Bench.cblk";
        projects.setProjectPath(project, path);
        project->saveArchive(false, path);
        application->skinManager()->thumbnailRatio.set(1.5f);
    }
    ~CapturedScene()
    {
        application->shutdown();
        application.reset();
        engine3D::ShaderProgram::loadProgramCache(std::string());
    }

    benchsupport::BenchmarkHome home;
    benchsupport::BenchmarkScreen platform;
    platform::PackageManager packages;
    qml::ResourcesEngineHandler handler;
    std::unique_ptr<core::Application> application;
    core::Project* project = nullptr;
    std::string path;
};

void ProjectThumbnail1920x1080(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
    {
        state.SkipWithError("no GL context");
        return;
    }
    CapturedScene scene(1920, 1080);
    bool saved = true;
    for (auto _ : state)
        saved = scene.project->saveThumbnail() && saved;
    if (!saved)
        state.SkipWithError("a thumbnail was not stored");
    state.counters["render_pixels"] = 1596.0 * 1065.0;
}
BENCHMARK(ProjectThumbnail1920x1080)->Unit(benchmark::kMillisecond);

// The share of the thumbnail that is the frame alone: drawn into the
// capture's framebuffer at the thumbnail's render size and read back.
void ThumbnailFrameOnly1596x1065(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
    {
        state.SkipWithError("no GL context");
        return;
    }
    CapturedScene scene(1920, 1080);
    scene.application->setEditionModeState(core::eEditionModeState3D);
    for (int frame = 0; frame < 3; ++frame)
        scene.application->update(0.016f);
    core::ThumbnailManager& manager = *core::ThumbnailManager::instance();
    manager.setCapturingMode(core::ThumbnailManager::eCapturingModeThumbnail);
    std::vector<unsigned char> pixels;
    bool read = true;
    for (auto _ : state)
        read = manager.renderCapture(core::ThumbnailManager::V3(3.0f, 2.0f, 1.0f), 0.0f, 1596, 1065) &&
               manager.readCapture(pixels) && read;
    manager.setCapturingMode(core::ThumbnailManager::eCapturingModeNone);
    if (!read)
        state.SkipWithError("a frame was not read back");
}
BENCHMARK(ThumbnailFrameOnly1596x1065)->Unit(benchmark::kMillisecond);

void Screenshot3840x2160(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
    {
        state.SkipWithError("no GL context");
        return;
    }
    CapturedScene scene(3840, 2160);
    scene.application->setEditionModeState(core::eEditionModeState3D);
    for (int frame = 0; frame < 3; ++frame)
        scene.application->update(0.016f);
    const std::string shot = std::filesystem::path(scene.path).parent_path().string() + "/shot.jpg";
    bool written = true;
    for (auto _ : state)
        written = scene.application->takeScreenshot(shot) && written;
    if (!written)
        state.SkipWithError("a screenshot was not written");
    state.counters["file_kB"] = double(std::filesystem::file_size(shot)) / 1024.0;
}
BENCHMARK(Screenshot3840x2160)->Unit(benchmark::kMillisecond);
} // namespace
