// The save of the open project for scenes of 1, 10 and 50 MB: the whole
// protocol (copy of the archive to the temporary file, the metadata and the
// scene entries written into it, the flush and the rename over the archive).
// Besides the time, the figure counts the bytes the process writes per save
// (the write calls of /proc/self/io) against the archive's size.
//
// The scene is a small plan whose recent-texture history is padded with long
// names of hexadecimal digits (deflate makes about half of them), so that
// the scene message has the size asked for without building hundreds of
// thousands of entities. The archive also holds a 1 MB plan picture, as a
// project with an imported plan does.
//
// The application runs as in the tests: started in an empty temporary home
// on the program's resource package beside the program, its engine built on
// the recording GL table.

#include "BenchmarkSite.h"
#include "BenchmarkIo.h"
#include "GuiBenchmarkMain.h"

#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/core.pb.h"
#include "Platform/DesktopSession.h"
#include "Platform/FileHelper.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace
{
constexpr size_t kMB = 1024 * 1024;
constexpr size_t kHistoryEntries = 40;


class SavedScene : public benchsupport::BenchmarkSite
{
public:
    SavedScene()
    {
        project = new core::Project;
        project->setName("Bench");
        core::ProjectManager& projects = *core::ProjectManager::instance();
        path = projects.getProjectsPath() + "/Bench.cblk";
        std::filesystem::create_directories(projects.getProjectsPath());
        projects.setProjectPath(project, path);
    }
    ~SavedScene()
    {
        application->shutdown();
        application.reset();
    }

    // Pads the scene to about `size` bytes and writes the first archive.
    void prepare(size_t size)
    {
        std::mt19937 random(static_cast<unsigned>(size));
        const size_t each = size / kHistoryEntries;
        for (size_t entry = 0; entry < kHistoryEntries; ++entry)
        {
            std::string name(each, '0');
            for (char& c : name)
                c = "0123456789abcdef"[random() & 15];
            manager->addRecentTexture(name);
        }
        proto::core::SceneManager scene;
        manager->saveProject(&scene);
        sceneBytes = static_cast<double>(scene.ByteSizeLong());
        std::filesystem::remove(path);
        project->saveArchive(false, path);
        std::vector<char> plan(kMB);
        for (char& byte : plan)
            byte = static_cast<char>(random() & 0xff);
        platform::FileHelper::addBytesToArchive(path, "Plans/plan.webp", plan, true, true);
    }

    core::Project* project = nullptr;
    std::string path;
    double sceneBytes = 0.0;
};

std::unique_ptr<SavedScene> gScene;

void ProjectSave(benchmark::State& state)
{
    if (!gScene)
        gScene = std::make_unique<SavedScene>();
    SavedScene& scene = *gScene;
    scene.prepare(static_cast<size_t>(state.range(0)) * kMB);
    const double writtenBefore = benchsupport::bytesWritten();
    bool saved = true;
    for (auto _ : state)
        saved = scene.project->saveArchive(false, scene.path) && saved;
    const double written = benchsupport::bytesWritten() - writtenBefore;
    if (!saved)
        state.SkipWithError("a save failed");
    state.counters["scene_MB"] = scene.sceneBytes / double(kMB);
    state.counters["archive_MB"] = double(std::filesystem::file_size(scene.path)) / double(kMB);
    state.counters["written_MB_per_save"] = written / double(state.iterations()) / double(kMB);
}
BENCHMARK(ProjectSave)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gScene.reset(); });
}
