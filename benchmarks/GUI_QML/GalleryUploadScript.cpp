// The script the upload page receives once loaded, built for a current
// project whose archive is 10, 50 or 100 MB: the archive is read and
// embedded whole as Base64 with the project's summary, the page set-up and
// the top bar. Reports the build time, the script's size and how far the
// resident set grew above where it stood before the build (the high-water
// mark is reset first). No application: the house summary is all zeros.
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "GUI_QML/Gallery/GalleryWebView.h"
#include "Platform/DesktopSession.h"
#include "Platform/PlatformSpecificationsQtPlatforms.h"

#include "BenchmarkMemory.h"
#include "GuiBenchmarkMain.h"
#include "Projects/ProjectManagerTestPeer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace
{
// The program's own script templates, read in place.
class ResourcesPlatform : public platform::PlatformSpecificationsQtPlatforms
{
protected:
    void computeResourcePath(bool) override { mResourcePath = HD_RESOURCE_ROOT; }
};

// Compressed archives look random: bytes of a simple generator, so that the
// Base64 text has every character.
void writeArchive(const std::string& path, long long bytes)
{
    std::string block(1 << 20, '\0');
    unsigned state = 12345u;
    for (char& byte : block)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 23);
    }
    std::ofstream out(path, std::ios::binary);
    for (long long written = 0; written < bytes; written += static_cast<long long>(block.size()))
        out.write(block.data(), static_cast<std::streamsize>(std::min<long long>(block.size(), bytes - written)));
}

void uploadScriptOfArchive(benchmark::State& state)
{
    const long long megabytes = state.range(0);
    QTemporaryDir folder;
    const std::string archive = folder.filePath(QStringLiteral("house.cblk")).toStdString();
    writeArchive(archive, megabytes * 1000 * 1000);
    ResourcesPlatform platform;
    core::ProjectManager projects;
    auto* project = new core::Project;
    // The record's name follows its file name: the same name keeps the
    // archive as written.
    project->setName("house");
    projects.setProjectPath(project, archive);
    core::ProjectManagerTestPeer::setCurrentProject(projects, project);
    qml::GalleryWebView item;

    long growth = 0;
    qint64 scriptCharacters = 0;
    for (auto _ : state)
    {
        benchsupport::resetPeak();
        const long before = benchsupport::statusKiB("VmRSS");
        scriptCharacters = item.getJSCodeToExecuteAfterLoading(false).size();
        growth = std::max(growth, benchsupport::statusKiB("VmHWM") - before);
    }
    core::ProjectManagerTestPeer::setCurrentProject(projects, nullptr);
    if (scriptCharacters < megabytes * 1000 * 1000 * 4 / 3)
        state.SkipWithError("the archive is not in the script");
    state.counters["script_MB"] = static_cast<double>(scriptCharacters) / 1e6;
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(growth) / 1024.0;
}
// The argument: the archive's size in MB.
BENCHMARK(uploadScriptOfArchive)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] {});
}
