#pragma once

#include "ProgramHarness.h"
#include "ProjectManagerTestPeer.h"
#include "SceneManagerFixture.h"
#include "StateFileTools.h"

#include "Architecture/NodeList.h"
#include "Architecture/RoomSnapshot.h"
#include "Core/DatabaseManager/DateTimer.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Projects/ProjectManagerListener.h"
#include "Core/core.pb.h"
#include "Platform/FileHelper.h"
#include "Utilities/PathUtils.h"
#include "PlatformTestSupport.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace projecttest
{
// One entry of an archive as `zipinfo -v` describes it.
struct ZipEntry
{
    std::string name;
    std::string method;
    std::string crc;
    uint64_t size = 0;
};

// Whether the outside zip reader is there; without it a test skips, except
// in CI, where it fails.
inline bool haveZipinfo()
{
    return std::string(HD_ZIPINFO).size() > 0;
}

#define HD_REQUIRE_ZIPINFO()                                                       \
    if (!::projecttest::haveZipinfo())                                             \
    {                                                                              \
        if (::testsupport::testDataRequired())                                     \
            FAIL() << "zipinfo not found (required in CI)";                        \
        else                                                                       \
            GTEST_SKIP() << "zipinfo not found";                                   \
    }

// The central directory in its order, read by Info-ZIP's zipinfo.
inline std::vector<ZipEntry> zipEntries(const std::string& archive)
{
    std::vector<ZipEntry> entries;
    const std::string command = std::string("'") + HD_ZIPINFO + "' -v '" + archive + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return entries;
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);

    std::istringstream lines(output);
    std::string line;
    bool nameNext = false;
    const auto valueOf = [&line](const char* key) -> std::string {
        const size_t at = line.find(key);
        if (at == std::string::npos)
            return std::string();
        const size_t start = line.find_first_not_of(' ', at + std::string(key).size());
        return start == std::string::npos ? std::string() : line.substr(start);
    };
    while (std::getline(lines, line))
    {
        if (line.rfind("Central directory entry #", 0) == 0)
        {
            entries.emplace_back();
            nameNext = true;
            continue;
        }
        if (entries.empty())
            continue;
        if (nameNext)
        {
            if (line.empty() || line[0] == '-')
                continue;
            entries.back().name = line.substr(line.find_first_not_of(' '));
            nameNext = false;
        }
        else if (const std::string method = valueOf("compression method:"); !method.empty())
            entries.back().method = method;
        else if (const std::string crc = valueOf("32-bit CRC value (hex):"); !crc.empty())
            entries.back().crc = crc;
        else if (const std::string size = valueOf("uncompressed size:"); !size.empty())
            entries.back().size = std::stoull(size);
    }
    return entries;
}

// How often the part occurs in the text, without overlaps.
inline int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

inline std::vector<std::string> entryNames(const std::vector<ZipEntry>& entries)
{
    std::vector<std::string> names;
    for (const ZipEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// The bytes of an entry; empty when it cannot be read.
inline std::string entryBytes(const std::string& archive, const std::string& name)
{
    std::string bytes;
    platform::FileHelper::readFileFromArchive(archive, name, bytes, false);
    return bytes;
}

// Every file and folder below the folder, relative to it; empty when the
// folder does not exist.
inline std::set<std::string> filesBelow(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::set<std::string> names;
    if (!fs::exists(folder))
        return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// The metadata entry of an archive, parsed; the parse result in `parsed`.
inline proto::core::ProjectMetaData metaDataOf(const std::string& archive, bool* parsed = nullptr)
{
    proto::core::ProjectMetaData message;
    const bool ok = message.ParseFromString(entryBytes(archive, core::Project::kMetaDataEntry));
    if (parsed)
        *parsed = ok;
    return message;
}

// What a side file or an archive of the fixture holds.
enum class Save
{
    eComplete,
    eTruncated,
};

// A complete archive named `name` whose description tells which save it is,
// written at the path; or the first half of one.
inline void writeSave(const std::string& path, const std::string& name, const std::string& description, Save kind)
{
    namespace fs = std::filesystem;
    const std::string scratch = fs::path(path).parent_path().string() + "/scratch.cblk";
    fs::create_directories(fs::path(path).parent_path());
    core::Project record;
    record.setName(name);
    record.setDescription(description);
    ASSERT_TRUE(record.saveArchive(false, scratch));
    std::string bytes = testsupport::readText(scratch);
    fs::remove(scratch);
    if (kind == Save::eTruncated)
        bytes.resize(bytes.size() / 2);
    testsupport::writeText(path, bytes);
}

// The description the archive's metadata holds; "<unreadable>" when it
// does not read.
inline std::string descriptionOf(const std::string& archive)
{
    bool parsed = false;
    const proto::core::ProjectMetaData message = metaDataOf(archive, &parsed);
    return parsed ? message.description() : std::string("<unreadable>");
}

// Takes from this thread, while it lives, the capabilities that let root
// write into a read-only folder, so that the folder refuses writes to the
// test as it would to a user.
class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        mHeader.pid = 0;
        if (syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {mSaved[0], mSaved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        mActive = syscall(SYS_capset, &mHeader, reduced) == 0;
    }
    ~WithoutFileOverride()
    {
        if (mActive)
            syscall(SYS_capset, &mHeader, mSaved);
    }

private:
    __user_cap_header_struct mHeader{};
    __user_cap_data_struct mSaved[2]{};
    bool mActive = false;
};

// Answers currentTimeMs from `now` while it lives.
class InjectedClock
{
public:
    explicit InjectedClock(int64_t start) : now(start)
    {
        core::setCurrentTimeMsSource([this] { return now; });
    }
    ~InjectedClock() { core::setCurrentTimeMsSource(nullptr); }
    int64_t now;
};

// Writes down each projects-list refresh and whether the manager was
// resetting while it was heard.
class ResetListener : public core::ProjectManagerListener
{
public:
    void projectsReset(core::ProjectManager* manager) override { resetting.push_back(manager->isResetting()); }
    std::vector<bool> resetting;
};

// Writes every report of the manager into a journal, paths relative to the
// projects folder: "added:<path>", "removed:<path>", "renamed:<old>><new>",
// "directoryAdded:<dir>", "directoryRemoved:<dir>",
// "directoryMoved:<old>><new>", "reset:1" and "reset:0" (whether the manager
// was resetting).
class JournalListener : public core::ProjectManagerListener
{
public:
    explicit JournalListener(std::string projectsPath) : mProjects(std::move(projectsPath)) {}

    void projectAdded(core::ProjectManager*, std::string path) override { note("added:" + relative(path)); }
    void projectRemoved(core::ProjectManager*, std::string path) override { note("removed:" + relative(path)); }
    void projectRenamed(core::ProjectManager*, std::string oldPath, std::string newPath) override
    {
        note("renamed:" + relative(oldPath) + ">" + relative(newPath));
    }
    void directoryAdded(core::ProjectManager*, std::string directory) override { note("directoryAdded:" + directory); }
    void directoryRemoved(core::ProjectManager*, std::string directory) override
    {
        note("directoryRemoved:" + directory);
    }
    void directoryMoved(core::ProjectManager*, std::string oldPath, std::string newPath) override
    {
        note("directoryMoved:" + relative(oldPath) + ">" + relative(newPath));
    }
    void projectsReset(core::ProjectManager* manager) override { note(manager->isResetting() ? "reset:1" : "reset:0"); }

    // The journal without the project-list refreshes, which every metadata
    // write sends.
    std::vector<std::string> changes() const
    {
        std::vector<std::string> kept;
        for (const std::string& entry : journal)
            if (entry.rfind("reset:", 0) != 0)
                kept.push_back(entry);
        return kept;
    }

    std::vector<std::string> journal;

private:
    std::string relative(const std::string& path) const
    {
        return path.rfind(mProjects + "/", 0) == 0 ? path.substr(mProjects.size() + 1) : path;
    }
    void note(const std::string& entry) { journal.push_back(entry); }

    std::string mProjects;
};

// The scene tests' harness with the application's project manager and a
// current site to save.
class ProjectHarness : public scenetest::SceneManagerHarness
{
public:
    // The projects folder exists, as the start-up scan leaves it. Unless a
    // first launch is asked for, the start finds the settings file of an
    // earlier run: a first launch copies the sample projects into the folder.
    explicit ProjectHarness(const std::function<void(apptest::ApplicationEnvironment&)>& beforeStart = {},
                            bool firstLaunch = false)
        : scenetest::SceneManagerHarness([beforeStart, firstLaunch](apptest::ApplicationEnvironment& environment) {
              if (!firstLaunch)
                  testsupport::writeSettingsFile(environment.platform.backupPath() + "/settings.proto",
                                                 std::string());
              if (beforeStart)
                  beforeStart(environment);
          }),
          site(&createSite())
    {
        platform::FileHelper::mkPath(projectsPath());
    }
    ~ProjectHarness()
    {
        if (core::ProjectManager* projects = core::ProjectManager::instance())
        {
            core::ProjectManagerTestPeer::setCurrentProject(*projects, nullptr);
            projects->setListener(nullptr);
        }
    }

    core::ProjectManager& manager() { return *core::ProjectManager::instance(); }
    std::string projectsPath() { return manager().getProjectsPath(); }
    std::string archivePath(const std::string& relative) { return projectsPath() + "/" + relative + ".cblk"; }
    // A record named after the archive path projects/<relative>.cblk and
    // registered there; the manager owns it.
    core::Project& addProject(const std::string& relative)
    {
        core::Project* project = new core::Project;
        const std::string path = archivePath(relative);
        project->setName(utilities::fileNameWithoutExtension(path));
        manager().setProjectPath(project, path);
        return *project;
    }
    void makeCurrent(core::Project* project) { core::ProjectManagerTestPeer::setCurrentProject(manager(), project); }
    // Writes projects/<relative>.cblk, unregistered: the current scene and
    // metadata named after the file, with the uuid and the cloud flag given.
    // Its path.
    std::string writeArchive(const std::string& relative, const std::string& uuid, bool onCloud = false)
    {
        const std::string path = archivePath(relative);
        platform::FileHelper::mkPath(utilities::directoryName(path));
        core::Project record;
        record.setName(utilities::fileNameWithoutExtension(path));
        record.setUuid(uuid);
        record.setIsOnCloud(onCloud);
        EXPECT_TRUE(record.saveArchive(false, path)) << path;
        return path;
    }
    // A 4 x 4 m closed square on the current storey, with a room when asked.
    void drawSquare(float x0, bool withRoom)
    {
        arch::Storey& storey = *site->currentStoreyNode()->storey();
        application().beginCommandGroup("ProjectHarness::square", false);
        arch_test::PlanBuilder::Line line;
        line.points = {{x0, 0.0f}, {x0 + 4.0f, 0.0f}, {x0 + 4.0f, 4.0f}, {x0, 4.0f}};
        line.closed = true;
        arch::NodeList* list = arch_test::PlanBuilder(storey).draw(line);
        if (withRoom)
        {
            arch::RoomSnapshot snapshot;
            snapshot.contourId = list->getId();
            storey.createRoom(snapshot);
        }
        application().endCommandGroup();
    }

    core::ArchitectureSite* site;
};
} // namespace projecttest
