// The opening of a project whose archive holds 100 JPEG textures (about
// 50 MB), each with its material: the load converts every picture to WebP
// inside the archive, then parses and builds the scene and cleans the
// archive. Besides the time, the figure counts how often the archive file is
// opened during one load (inotify's open events on it): each archive
// operation opens it, and each change writes a whole new archive.
//
// Every iteration opens a fresh copy of the same older-layout archive (the
// copy is not timed). The application runs as in the tests: started in an
// empty temporary home on the program's resource package beside the
// program, its engine built on the recording GL table.

#include "BenchmarkMaterial.h"
#include "BenchmarkSite.h"
#include "GuiBenchmarkMain.h"

#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Platform/DesktopSession.h"
#include "Platform/FileHelper.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>

namespace
{
constexpr int kTextures = 100;
constexpr int kSide = 768;
constexpr size_t kMB = 1024 * 1024;

// A picture of coloured noise as JPEG bytes: noise keeps the file large.
std::string noiseJpeg(std::mt19937& random)
{
    QImage image(kSide, kSide, QImage::Format_RGB888);
    for (int y = 0; y < kSide; ++y)
    {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kSide * 3; ++x)
            row[x] = static_cast<uchar>(random() & 0xff);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Counts the open events of one file of a folder while it lives. A thread
// drains the events as they come: the kernel merges an event into an equal
// one not read yet, so a late reader would count too few.
class OpenCounter
{
public:
    OpenCounter(const std::string& folder, std::string name)
        : mName(std::move(name)), mFd(inotify_init1(IN_NONBLOCK))
    {
        if (mFd < 0)
            return;
        inotify_add_watch(mFd, folder.c_str(), IN_OPEN);
        mReader = std::thread([this] { drain(); });
    }
    ~OpenCounter()
    {
        mStop = true;
        if (mReader.joinable())
            mReader.join();
        if (mFd >= 0)
            close(mFd);
    }
    // The open events since the last call.
    int take()
    {
        // The events of the last operation have surely been queued; wait
        // until the reader has seen the queue empty once more.
        const int seen = mEmptyPolls.load();
        while (mFd >= 0 && mEmptyPolls.load() < seen + 2)
            std::this_thread::yield();
        return mCount.exchange(0);
    }

private:
    void drain()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        while (!mStop)
        {
            pollfd waiting{mFd, POLLIN, 0};
            if (poll(&waiting, 1, 1) <= 0)
            {
                ++mEmptyPolls;
                continue;
            }
            const ssize_t length = read(mFd, buffer, sizeof buffer);
            for (char* at = buffer; length > 0 && at < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && mName == event->name)
                    ++mCount;
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    std::string mName;
    int mFd;
    std::atomic<bool> mStop{false};
    std::atomic<int> mCount{0};
    std::atomic<int> mEmptyPolls{0};
    std::thread mReader;
};

class OlderProject : public benchsupport::BenchmarkSite
{
public:
    OlderProject()
    {
        project = new core::Project;
        project->setName("Bench");
        core::ProjectManager& projects = *core::ProjectManager::instance();
        folder = projects.getProjectsPath();
        path = folder + "/Bench.cblk";
        pristine = folder + "/../Bench.pristine";
        std::filesystem::create_directories(folder);
        projects.setProjectPath(project, path);
        project->saveArchive(false, path);
        // The pictures and materials go in with one archive rewrite.
        const std::string staging = folder + "/../staging";
        std::filesystem::create_directories(staging + "/Textures");
        std::filesystem::create_directories(staging + "/Materials");
        std::mt19937 random(180);
        for (int i = 0; i < kTextures; ++i)
        {
            const std::string picture = "texture" + std::to_string(i) + ".jpg";
            std::ofstream(staging + "/Textures/" + picture, std::ios::binary) << noiseJpeg(random);
            std::ofstream(staging + "/Materials/texture" + std::to_string(i) + ".mat", std::ios::binary)
                << benchsupport::materialNaming(picture);
        }
        platform::FileHelper::addDirectoryToArchive(path, staging, {});
        std::filesystem::remove_all(staging);
        std::filesystem::copy_file(path, pristine, std::filesystem::copy_options::overwrite_existing);
    }
    ~OlderProject()
    {
        application->shutdown();
        application.reset();
    }

    core::Project* project = nullptr;
    std::string folder;
    std::string path;
    std::string pristine;
};

std::unique_ptr<OlderProject> gProject;

void ProjectOpen(benchmark::State& state)
{
    if (!gProject)
        gProject = std::make_unique<OlderProject>();
    OlderProject& older = *gProject;
    const double archiveBytes = double(std::filesystem::file_size(older.pristine));
    OpenCounter counter(older.folder, "Bench.cblk");
    int opens = 0;
    bool loaded = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::copy_file(older.pristine, older.path, std::filesystem::copy_options::overwrite_existing);
        counter.take();
        state.ResumeTiming();
        loaded = older.application->loadProject(older.project) && loaded;
        state.PauseTiming();
        opens += counter.take();
        state.ResumeTiming();
    }
    if (!loaded)
        state.SkipWithError("a load failed");
    state.counters["archive_MB"] = archiveBytes / double(kMB);
    state.counters["archive_opens_per_load"] = double(opens) / double(state.iterations());
}
BENCHMARK(ProjectOpen)->Iterations(2)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gProject.reset(); });
}
