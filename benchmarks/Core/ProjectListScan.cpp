// The start-up scan of the projects folder: 1,000 archives in 50 folders,
// each with its own uuid, registered by a fresh project manager per run
// (listing, interrupted-save check of every folder, one metadata read per
// archive).
//
// "Warm" runs with everything in the page cache. "Cold" first drops the
// archives' pages from the page cache (posix_fadvise DONTNEED on each file,
// which needs no privilege); the folders' entries and the inodes stay cached,
// as dropping those needs root, so the cold figure is a lower bound of a scan
// after a reboot.

#include "BenchmarkHome.h"
#include "BenchmarkScreen.h"
#include "BenchmarkIo.h"
#include "GuiBenchmarkMain.h"

#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/core.pb.h"
#include "Platform/DesktopSession.h"
#include "Platform/FileHelper.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kFolders = 50;
constexpr int kArchivesPerFolder = 20;

class ScannedFolder
{
public:
    ScannedFolder()
    {
        core::ProjectManager manager;
        projects = manager.getProjectsPath();
        std::filesystem::create_directories(projects);
        // One archive as the program writes it, copied with its own name and
        // uuid everywhere: a scan reads the metadata entry only.
        const std::string model = projects + "/../model.cblk";
        const std::string mimetype = core::Project::kMimetype;
        platform::FileHelper::addToArchive(model, core::Project::kMimetypeEntry, mimetype.data(), mimetype.size(),
                                           false, true);
        proto::core::SceneManager scene;
        scene.set_protoversion(core::Project::kProtoVersion);
        platform::FileHelper::addStringToArchive(model, core::Project::kSceneEntry, scene.SerializePartialAsString(),
                                                 true, true);
        for (int folder = 0; folder < kFolders; ++folder)
            for (int n = 0; n < kArchivesPerFolder; ++n)
            {
                const std::string name = "House " + std::to_string(n);
                const std::string path =
                    projects + "/Folder " + std::to_string(folder) + "/" + name + ".cblk";
                platform::FileHelper::copyFile(model, path);
                core::Project record;
                record.setName(name);
                std::ostringstream meta;
                record.writeMetaData(meta);
                platform::FileHelper::addStringToArchive(path, core::Project::kMetaDataEntry, meta.str(), true,
                                                         true);
                archives.push_back(path);
            }
    }

    // Drops the archives' pages from the page cache.
    void evict() const
    {
        for (const std::string& path : archives)
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            if (fd < 0)
                continue;
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

    benchsupport::BenchmarkHome home;
    benchsupport::BenchmarkScreen platform;
    std::string projects;
    std::vector<std::string> archives;
};

std::unique_ptr<ScannedFolder> gFolder;

void ProjectListScan(benchmark::State& state)
{
    if (!gFolder)
        gFolder = std::make_unique<ScannedFolder>();
    const bool cold = state.range(0) != 0;
    size_t registered = 0;
    const double writtenBefore = benchsupport::bytesWritten();
    for (auto _ : state)
    {
        state.PauseTiming();
        if (cold)
            gFolder->evict();
        auto manager = std::make_unique<core::ProjectManager>();
        state.ResumeTiming();
        manager->loadProjects();
        state.PauseTiming();
        registered = manager->getProjects().size();
        manager.reset();
        state.ResumeTiming();
    }
    if (registered != gFolder->archives.size())
        state.SkipWithError("not every archive was registered");
    state.SetLabel(cold ? "cold" : "warm");
    state.counters["archives"] = static_cast<double>(registered);
    state.counters["written_bytes_per_scan"] =
        (benchsupport::bytesWritten() - writtenBefore) / double(state.iterations());
}
BENCHMARK(ProjectListScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gFolder.reset(); });
}
