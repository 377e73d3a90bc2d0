// The image library's listing: 500 registered projects in 50 folders, ten
// screenshots each (5,000 files in 550 library folders), listed by
// getImageLibrary. The records are registered without archives: the listing
// reads the library folders only. Runs warm: the folders are in the cache.

#include "BenchmarkHome.h"
#include "BenchmarkScreen.h"
#include "GuiBenchmarkMain.h"

#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Platform/DesktopSession.h"
#include "Platform/FileHelper.h"
#include "Utilities/StringUtils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
// Registers projects with a ProjectManager, writes their screenshots to disk, then times
// getImageLibrary over the result. The tree is built once, on the first run of the benchmark, and
// stays in gLibrary until main releases it. The three constants set both the tree's size and the
// count the benchmark expects back.
constexpr int kFolders = 50;
constexpr int kProjectsPerFolder = 10;
constexpr int kScreenshotsPerProject = 10;

class Library
{
public:
    Library()
    {
        const std::string projects = manager.getProjectsPath();
        const std::string library = manager.getImageLibraryPath();
        for (int folder = 0; folder < kFolders; ++folder)
            for (int n = 0; n < kProjectsPerFolder; ++n)
            {
                // House names repeat in every folder, so only the folder part tells "Folder
                // 3/House 0" from "Folder 4/House 0". The screenshots go under the same folder and
                // name in the library, without the project file's extension.
                const std::string directory = "Folder " + std::to_string(folder);
                const std::string name = "House " + std::to_string(n);
                core::Project* project = new core::Project;
                project->setName(name);
                manager.setProjectPath(project, projects + "/" + directory + "/" + name + ".cblk");
                for (int shot = 0; shot < kScreenshotsPerProject; ++shot)
                    platform::FileHelper::writeBytes(
                        library + "/" + directory + "/" + name + "/" + utilities::format("Screenshot_%06d.jpg", shot),
                        "jpeg");
            }
    }

    // Declared in this order so that the manager is built after the home and platform objects and
    // destroyed before them.
    benchsupport::BenchmarkHome home;
    benchsupport::BenchmarkScreen platform;
    core::ProjectManager manager;
};

std::unique_ptr<Library> gLibrary;

void ImageLibraryListing(benchmark::State& state)
{
    if (!gLibrary)
        gLibrary = std::make_unique<Library>();
    size_t listed = 0;
    for (auto _ : state)
    {
        const std::multimap<core::Project*, std::string> library = gLibrary->manager.getImageLibrary();
        listed = library.size();
        benchmark::DoNotOptimize(listed);
    }
    // A listing of the wrong size would make the time meaningless, so anything but 50 * 10 * 10 =
    // 5,000 entries marks the run as failed.
    if (listed != size_t(kFolders * kProjectsPerFolder * kScreenshotsPerProject))
        state.SkipWithError("not every screenshot was listed");
    state.counters["screenshots"] = static_cast<double>(listed);
}
// Wall-clock time also counts waiting on the file system, which CPU time would leave out.
BENCHMARK(ImageLibraryListing)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // Frees the library while the GUI application still exists; left to static destruction, it
    // would go only after main had returned.
    return benchsupport::runInGuiApplication(argc, argv, [] { gLibrary.reset(); });
}
