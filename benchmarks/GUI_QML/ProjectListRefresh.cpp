// The project list's full rebuild over 2,000 projects in 100 folders, in
// the date and name orders, with and without an open folder. The manager
// holds the records in memory as its start-up scan leaves them.
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "GUI_QML/Projects/IProjectManagerWrapper.h"
#include "GUI_QML/Projects/ProjectModel.h"
#include "Platform/DesktopSession.h"
#include "Platform/PlatformSpecificationsQtPlatforms.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
constexpr int kProjects = 2000;
constexpr int kFolders = 100;

// The user's data folder is a folder of the benchmark.
class ListPlatform : public platform::PlatformSpecificationsQtPlatforms
{
public:
    explicit ListPlatform(std::string root) : mRoot(std::move(root)) {}

protected:
    void computeBackupPath() override { mBackupPath = mRoot; }

private:
    std::string mRoot;
};

class Wrapper : public qml::IProjectManagerWrapper
{
public:
    Wrapper() { install(this); }
    int sorting() const override { return mode; }
    QString projectsCurrentPath() const override { return folder; }
    void folderSelectedChanged() override {}
    void hasSelectionChanged() override {}
    int mode = 1;
    QString folder;
};

// Projects "Folder n/Project m" spread over the folders, with distinct dates
// and a third of the names starting with an accented capital.
void registerProjects(core::ProjectManager& manager)
{
    const std::string root = manager.getProjectsPath();
    for (int p = 0; p < kProjects; ++p)
    {
        const std::string name = (p % 3 == 0 ? "\xC3\x89tage " : "maison ") + std::to_string(p);
        auto* project = new core::Project;
        project->setName(name);
        project->setLastModificationDate(1600000000000ull + uint64_t(p * 7919 % kProjects) * 60000ull);
        manager.addProject(root + "/Folder " + std::to_string(p % kFolders) + "/" + name + ".cblk", project);
    }
}

void refresh(benchmark::State& state)
{
    QTemporaryDir home;
    ListPlatform platform(home.path().toStdString());
    core::ProjectManager manager;
    registerProjects(manager);
    Wrapper wrapper;
    wrapper.mode = static_cast<int>(state.range(0));
    if (state.range(1) != 0)
        wrapper.folder = QStringLiteral("Folder 7");
    qml::ProjectModel model;
    for (auto _ : state)
    {
        model.refresh();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
} // namespace

// Arguments: the sort mode, and 1 for an open folder.
BENCHMARK(refresh)->Args({1, 0})->Args({0, 0})->Args({2, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
