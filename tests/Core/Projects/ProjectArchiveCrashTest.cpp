#include "ProjectFixture.h"

#include "ForkedProcess.h"

#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using core::Project;

constexpr int kKills = 200;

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

// The complete lines the child reported after "ready", in order.
std::vector<std::string> savesReported(const std::string& reports)
{
    std::vector<std::string> saves;
    size_t start = reports.find("ready\n");
    if (start == std::string::npos)
        return saves;
    start += 6;
    for (size_t end = reports.find('\n', start); end != std::string::npos; end = reports.find('\n', start))
    {
        saves.push_back(reports.substr(start, end - start));
        start = end + 1;
    }
    return saves;
}
} // namespace

// A child process saves a growing scene again and again and is killed at a
// random moment, 200 times. After every kill the archive opens, its metadata
// and scene come from one and the same save, which is the last one the child
// finished or the one it was writing, and no backup file is left.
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
    for (int round = 1; round <= kKills; ++round)
    {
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
        std::uniform_int_distribution<long> moment(0, range.count());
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
        // A kill inside the archive library's own write leaves its scratch
        // file beside the temporary archive ("<temporary>.XXXXXX") rather
        // than the temporary archive itself: both show a save under way.
        const fs::path temporary = Project::temporaryPath(path);
        bool underWay = fs::exists(temporary);
        for (const auto& entry : fs::directory_iterator(temporary.parent_path()))
            underWay = underWay || entry.path().filename().string().rfind(temporary.filename().string() + ".", 0) == 0;
        killedWhileSaving += underWay ? 1 : 0;
        onDisk = description;
    }
    // Some kills must have hit a save under way, or the rounds proved
    // nothing about an interrupted save. The save is short against the
    // scene's growth between saves, so on a loaded machine a run may miss
    // every save: it says so instead of passing as proof.
    // The next save clears what the last kill left.
    ASSERT_TRUE(record.saveArchive(false, path));
    EXPECT_FALSE(fs::exists(Project::temporaryPath(path)));
    if (killedWhileSaving == 0)
        GTEST_SKIP() << "no kill fell inside a save in this run";
}
