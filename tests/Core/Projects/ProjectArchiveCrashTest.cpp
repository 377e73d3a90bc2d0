#include "ProjectFixture.h"

#include "ForkedProcess.h"

#include <sys/inotify.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using core::Project;

// The kills every run makes; more, up to kMaxKills, until kKillsInSaves of
// them fell inside a save under way.
constexpr int kKills = 200;
constexpr int kMaxKills = 1000;
constexpr int kKillsInSaves = 20;

// The save a child marks with its round and number: the metadata's
// description and the newest entry of the scene's object history.
std::string marker(int round, int save)
{
    return "r" + std::to_string(round) + "-" + std::to_string(save);
}

// The marker of the scene entry; empty when the scene does not parse.
std::string sceneMarker(const std::string& archive)
{
    proto::core::SceneManager scene;
    if (!scene.ParseFromString(projecttest::entryBytes(archive, Project::kSceneEntry)))
        return std::string();
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0 || sites.architecture_sites(0).objecthistory_size() == 0)
        return std::string();
    return sites.architecture_sites(0).objecthistory(0);
}

// The line a child reports as a save starts.
std::string saveStart(int round, int save)
{
    return ">" + marker(round, save) + "\n";
}

// What a save under way leaves beside the archive: the temporary archive,
// or, for a kill inside the archive library's own write, its scratch file
// beside the temporary archive ("<temporary>.XXXXXX").
std::vector<fs::path> saveLeftovers(const std::string& archive)
{
    const fs::path temporary = Project::temporaryPath(archive);
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(temporary.parent_path()))
    {
        const std::string name = entry.path().filename().string();
        if (name == temporary.filename().string() || name.rfind(temporary.filename().string() + ".", 0) == 0)
            found.push_back(entry.path());
    }
    return found;
}

// The files created in a folder, as the kernel tells them while they are
// made: a save's temporary archive (or the archive library's scratch file
// beside it) appears once the save has serialized the scene and begins to
// write, the moment from which a kill leaves it behind.
class CreatedFiles
{
public:
    explicit CreatedFiles(const fs::path& folder) : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (mFd >= 0 && inotify_add_watch(mFd, folder.c_str(), IN_CREATE) < 0)
        {
            ::close(mFd);
            mFd = -1;
        }
    }
    ~CreatedFiles()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    CreatedFiles(const CreatedFiles&) = delete;
    CreatedFiles& operator=(const CreatedFiles&) = delete;

    bool watching() const { return mFd >= 0; }

    // Waits until `count` files named `name`, or "<name>.<anything>", were
    // created since the watch began; false when the timeout passes first.
    bool waitFor(const std::string& name, int count, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (mSeen < count)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd readable{mFd, POLLIN, 0};
            if (::poll(&readable, 1, int(left.count())) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t size = ::read(mFd, buffer, sizeof(buffer));
            for (ssize_t at = 0; size > 0 && at < size;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string created = event->len > 0 ? std::string(event->name) : std::string();
                if (created == name || created.rfind(name + ".", 0) == 0)
                    ++mSeen;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return true;
    }

private:
    int mFd = -1;
    int mSeen = 0;
};

// The saves the child reported finished after "ready" (complete lines, the
// starts left out), in order.
std::vector<std::string> savesReported(const std::string& reports)
{
    std::vector<std::string> saves;
    size_t start = reports.find("ready\n");
    if (start == std::string::npos)
        return saves;
    start += 6;
    for (size_t end = reports.find('\n', start); end != std::string::npos; end = reports.find('\n', start))
    {
        if (reports[start] != '>')
            saves.push_back(reports.substr(start, end - start));
        start = end + 1;
    }
    return saves;
}
} // namespace

// A child process saves a growing scene again and again and is killed at a
// random moment, at least 200 times and until enough kills fell inside a
// save. After every kill the archive opens, its metadata and scene come from
// one and the same save, which is the last one the child finished or the one
// it was writing, and no backup file is left.
TEST(ProjectArchive, AKilledSaveLeavesThePreviousOrTheNewArchive)
{
    projecttest::ProjectHarness harness;
    core::SceneManager& scene = harness.sceneManager();
    Project& record = harness.addProject("Crash");
    const std::string path = record.getFilePath();
    // Something a save does not write, which every archive must keep.
    std::mt19937 random(179);
    std::vector<char> plan(64 * 1024);
    for (char& byte : plan)
        byte = static_cast<char>(random() & 0xff);
    for (int i = 0; i < 3; ++i)
        harness.drawSquare(6.0f * float(i), true);
    record.setDescription(marker(0, 0));
    scene.addRecentObject(marker(0, 0));
    ASSERT_TRUE(record.saveArchive(false, path));
    ASSERT_TRUE(platform::FileHelper::addBytesToArchive(path, "Plans/plan.webp", plan, true, true));
    const std::string planBytes(plan.begin(), plan.end());

    // A save's duration sets the range of the kill moments, so that they
    // fall before, during and after saves alike.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(record.saveArchive(false, path));
    const auto saveTime = std::chrono::steady_clock::now() - began;
    const auto range = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 2) +
                       std::chrono::microseconds(500);

    std::string onDisk = marker(0, 0);
    int killedWhileSaving = 0;
    int round = 1;
    for (; round <= kMaxKills && (round <= kKills || killedWhileSaving < kKillsInSaves); ++round)
    {
        // Left by the last kill, they would count this one as a kill inside
        // a save wherever it falls.
        for (const fs::path& leftover : saveLeftovers(path))
            fs::remove(leftover);
        CreatedFiles created(fs::path(Project::temporaryPath(path)).parent_path());
        ASSERT_TRUE(created.watching()) << "round " << round;
        testsupport::ForkedProcess child([&](int report) {
            // The scene grows before each save, so that the kill moments,
            // counted from "ready", fall on the saves.
            harness.drawSquare(0.0f, false);
            testsupport::ForkedProcess::report(report, "ready\n");
            for (int save = 0; save < 100000; ++save)
            {
                if (save > 0)
                    harness.drawSquare(6.0f * float(save % 50), false);
                record.setDescription(marker(round, save));
                scene.addRecentObject(marker(round, save));
                testsupport::ForkedProcess::report(report, saveStart(round, save));
                if (!record.saveArchive(false, path))
                {
                    testsupport::ForkedProcess::report(report, "failed\n");
                    return 1;
                }
                testsupport::ForkedProcess::report(report, marker(round, save) + "\n");
            }
            return 0;
        });
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitForReport("ready\n", std::chrono::minutes(2))) << "round " << round;
        // Every other kill is timed from the moment one of the first saves
        // creates its temporary file, within a save's duration, so that kills
        // fall inside saves however a loaded machine stretches the time
        // before and around them; the others count from "ready", so that
        // they fall between saves and before a write as well.
        long latest = range.count();
        if (round % 2 == 0)
        {
            const std::string temporary = fs::path(Project::temporaryPath(path)).filename().string();
            ASSERT_TRUE(created.waitFor(temporary, int(random() % 3) + 1, std::chrono::minutes(2)))
                << "round " << round << ": " << child.reports();
            latest = std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count();
        }
        std::uniform_int_distribution<long> moment(0, latest);
        // The wait is the kill's random moment, not an ordering: every
        // outcome of the race is one the test accepts.
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        child.kill(SIGKILL);
        child.wait();
        ASSERT_EQ(child.termSignal(), SIGKILL) << "round " << round << ": " << child.reports();

        const std::vector<std::string> saves = savesReported(child.reports());
        const std::string previous = saves.empty() ? onDisk : saves.back();
        const std::string next = marker(round, static_cast<int>(saves.size()));
        bool parsed = false;
        const std::string description = projecttest::metaDataOf(path, &parsed).description();
        ASSERT_TRUE(parsed) << "round " << round;
        ASSERT_TRUE(description == previous || description == next)
            << "round " << round << ": " << description << " is neither " << previous << " nor " << next;
        ASSERT_EQ(sceneMarker(path), description) << "round " << round << ": metadata and scene of two saves";
        ASSERT_EQ(projecttest::entryBytes(path, "Plans/plan.webp"), planBytes) << "round " << round;
        ASSERT_FALSE(fs::exists(Project::backupPath(path))) << "round " << round;
        killedWhileSaving += saveLeftovers(path).empty() ? 0 : 1;
        onDisk = description;
    }
    // The next save clears what a kill left (the rounds above removed it
    // before each child: one is left here whatever the last kill hit).
    if (!fs::exists(Project::temporaryPath(path)))
        testsupport::writeText(Project::temporaryPath(path), "cut short");
    ASSERT_TRUE(record.saveArchive(false, path));
    EXPECT_FALSE(fs::exists(Project::temporaryPath(path)));
    RecordProperty("killsInSaves", killedWhileSaving);
    RecordProperty("kills", round - 1);
    // Kills that missed every save prove nothing about an interrupted one.
    EXPECT_GE(killedWhileSaving, kKillsInSaves)
        << "only " << killedWhileSaving << " of " << round - 1 << " kills fell inside a save";
}
