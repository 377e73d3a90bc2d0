// Archive entries announcing, or inflating to, more bytes than their reader
// takes: refused before the memory is taken.
#include "DamagedArchives.h"
#include "ProjectFixture.h"

#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"

#include <functional>

namespace
{
using core::Project;
using platform::FileHelper;
using projecttest::ProjectHarness;
using projecttest::ZipField;

const char* const kRefusal = "announces more bytes than its reader takes: refused";

int refusalsLogged(const apptest::ApplicationEnvironment& environment)
{
    int count = 0;
    for (const std::string& line : environment.logged(eLogLevelError))
        count += line.find(kRefusal) != std::string::npos ? 1 : 0;
    return count;
}

// The names of that many picture entries.
std::vector<std::string> pictureEntries(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Textures/picture" + std::to_string(i) + ".webp");
    return names;
}

// Rewrites the file with the field of the entry changed.
void patchFile(const std::string& path, const std::string& entry, ZipField field, uint32_t value)
{
    std::string bytes = testsupport::readText(path);
    ASSERT_TRUE(projecttest::patchZipField(bytes, entry, field, value)) << entry;
    testsupport::writeText(path, bytes);
}
} // namespace

// Each reader states its cap; an entry announcing one byte more is refused
// with one ERROR, whatever the reader's own logging.
TEST(ArchiveLimits, EntriesAnnouncingMoreThanTheirCapAreRefused)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const struct
    {
        const char* name;
        const char* entry;
        size_t cap;
        std::function<bool(Project&)> read;
    } cases[] = {
        {"metadata", Project::kMetaDataEntry, Project::kMaxMetaDataBytes,
         [](Project& record) {
             Project probe;
             return probe.loadMetaData(record.getFilePath());
         }},
        {"scene", Project::kSceneEntry, Project::kMaxSceneBytes,
         [&manager](Project& record) { return manager.setCurrentProject(&record); }},
        {"thumbnail", Project::kThumbnailEntry, FileHelper::kMaxImageEntryBytes,
         [](Project& record) {
             std::string bytes;
             return FileHelper::readFileFromArchive(record.getFilePath(), Project::kThumbnailEntry, bytes, false,
                                                    FileHelper::kMaxImageEntryBytes);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Project& record = harness.addProject(c.name);
        const std::string path = record.getFilePath();
        ASSERT_TRUE(record.saveArchive(false, path));
        ASSERT_TRUE(FileHelper::addStringToArchive(path, Project::kThumbnailEntry, std::string(64, 'p'), true, true));
        // Within its cap the entry reads.
        ASSERT_TRUE(c.read(record));
        manager.closeCurrentProject();

        patchFile(path, c.entry, ZipField::eUncompressedSize, static_cast<uint32_t>(c.cap + 1));
        const int before = refusalsLogged(harness.environment());
        const size_t errors = harness.environment().logged(eLogLevelError).size();
        EXPECT_FALSE(c.read(record));
        EXPECT_EQ(refusalsLogged(harness.environment()), before + 1);
        EXPECT_EQ(harness.environment().logged(eLogLevelError).size(), errors + 1) << "the refusal is the one ERROR";
        EXPECT_EQ(manager.getCurrentProject(), nullptr);
    }
}

// A megabyte of archive holding a gigabyte of zeros as its scene: opening it,
// or the same entry announcing a small size, takes no gigabyte.
TEST(ArchiveLimits, AGigabyteOfZerosOpensWithinAFewMegabytes)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const uint64_t gigabyte = uint64_t(1) << 30;
    Project& record = harness.addProject("Zeros");
    const std::string path = record.getFilePath();
    ASSERT_TRUE(record.saveArchive(false, path));
    ASSERT_TRUE(projecttest::putZeroEntry(path, Project::kSceneEntry, gigabyte));
    ASSERT_LT(FileHelper::fileSize(path), 8 << 20);
    const std::string zeros = testsupport::readText(path);

    const struct
    {
        const char* name;
        uint32_t announced;
    } cases[] = {
        {"announced whole", static_cast<uint32_t>(gigabyte)},
        {"announced as one megabyte", 1u << 20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bytes = zeros;
        ASSERT_TRUE(projecttest::patchZipField(bytes, Project::kSceneEntry, ZipField::eUncompressedSize, c.announced));
        testsupport::writeText(path, bytes);
        const uint64_t baseline = projecttest::peakResidentBytes();
        EXPECT_FALSE(manager.setCurrentProject(&record));
        EXPECT_EQ(manager.getCurrentProject(), nullptr);
        EXPECT_LT(projecttest::peakResidentBytes() - baseline, uint64_t(100) << 20);
    }
}

// An archive within the read budget is read in about the room its entries
// take: each entry's bytes take the size it announces at once (grown as
// they come, by doubling, they would pass through near twice that) and the
// scene is parsed where the read left it, not copied.
TEST(ArchiveLimits, AnArchiveWithinTheBudgetIsReadInAboutItsSize)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const uint64_t mebibyte = uint64_t(1) << 20;
    const struct
    {
        const char* name;
        uint64_t sceneBytes;
        int pictures;
        uint64_t pictureBytes;
    } cases[] = {
        {"a scene of 300 MiB", 300 * mebibyte, 0, 0},
        {"a scene and two pictures of 130 MiB", 130 * mebibyte, 2, 130 * mebibyte},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Project& record = harness.addProject(c.name);
        const std::string path = record.getFilePath();
        ASSERT_TRUE(record.saveArchive(false, path));
        ASSERT_TRUE(projecttest::putZeroEntry(path, Project::kSceneEntry, c.sceneBytes));
        const std::vector<std::string> pictures = pictureEntries(c.pictures);
        ASSERT_TRUE(pictures.empty() || projecttest::putZeroEntries(path, pictures, c.pictureBytes));
        const uint64_t announced = c.sceneBytes + uint64_t(c.pictures) * c.pictureBytes;
        ASSERT_LE(announced, Project::kMaxArchiveReadBytes);

        projecttest::restartResidentPeak();
        const uint64_t baseline = projecttest::residentPeakBytes();
        // Zeros are no scene: the load reads the archive whole, then fails.
        EXPECT_FALSE(manager.setCurrentProject(&record));
        const uint64_t growth = projecttest::residentPeakBytes() - baseline;
        EXPECT_LT(growth, announced + announced / 4)
            << growth / mebibyte << " MiB taken to read " << announced / mebibyte << " MiB";
        manager.closeCurrentProject();
    }
}

// Entries of zeros, each under the general cap, added to a saved project: a
// few megabytes of archive. Eight of 480 MiB announce far more together than
// a load reads: the open refuses the archive whole before reading any, with
// one ERROR and the message, and the project is marked damaged. One picture
// past the picture cap alone is left out as any entry refused for its size,
// and the project opens. Either way the open leaves the file as it was.
TEST(ArchiveLimits, ManyLargeEntriesAreRefusedTogether)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    apptest::ApplicationPlatform& platform = harness.environment().platform;
    const core::Localizer& localizer = *harness.application().localizer();
    const uint64_t mebibyte = uint64_t(1) << 20;
    const struct
    {
        const char* name;
        int pictures;
        uint64_t pictureBytes;
        bool opens;
    } cases[] = {
        {"eight pictures of 480 MiB", 8, 480 * mebibyte, false},
        {"one picture past the picture cap", 1, FileHelper::kMaxImageEntryBytes + mebibyte, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Project& record = harness.addProject(c.name);
        const std::string path = record.getFilePath();
        ASSERT_TRUE(record.saveArchive(false, path));
        const std::vector<std::string> pictures = pictureEntries(c.pictures);
        ASSERT_TRUE(projecttest::putZeroEntries(path, pictures, c.pictureBytes));
        ASSERT_LT(FileHelper::fileSize(path), 8 << 20);
        const std::string bytes = testsupport::readText(path);
        const size_t errors = harness.environment().logged(eLogLevelError).size();
        platform.popups.clear();

        projecttest::restartResidentPeak();
        const uint64_t baseline = projecttest::residentPeakBytes();
        EXPECT_EQ(manager.setCurrentProject(&record), c.opens);
        EXPECT_LT(projecttest::residentPeakBytes() - baseline, uint64_t(600) << 20);
        EXPECT_TRUE(testsupport::readText(path) == bytes) << "the file is left as it was";

        EXPECT_EQ(harness.environment().logged(eLogLevelError).size(), errors + 1);
        EXPECT_EQ(record.isDamaged(), !c.opens);
        EXPECT_EQ(platform.popups, c.opens ? std::vector<std::string>{}
                                           : std::vector<std::string>{localizer.translate("TEXT_ERROR") + "|" +
                                                                      localizer.translate("LOADING_PROJECT_ERROR")});
        manager.closeCurrentProject();
    }
}

// The projects-folder scan lists an archive whose metadata is refused as a
// damaged project under its file's name, reads no further, and goes on.
TEST(ArchiveLimits, TheScanListsARefusedArchiveAsDamaged)
{
    ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const std::string good = harness.writeArchive("Good", "0000a00d-0000-4000-8000-000000000001");
    const std::string large = harness.writeArchive("Large", "0000a00d-0000-4000-8000-000000000002");
    const std::string zeros = harness.writeArchive("Zeros", "0000a00d-0000-4000-8000-000000000003");
    patchFile(large, Project::kMetaDataEntry, ZipField::eUncompressedSize,
              static_cast<uint32_t>(Project::kMaxMetaDataBytes + 1));
    // A gigabyte of zeros announced as a few bytes: refused one chunk past
    // the announced size.
    ASSERT_TRUE(projecttest::putZeroEntry(zeros, Project::kMetaDataEntry, uint64_t(1) << 30));
    patchFile(zeros, Project::kMetaDataEntry, ZipField::eUncompressedSize, 64);
    const std::string largeBytes = testsupport::readText(large);

    const int before = refusalsLogged(harness.environment());
    const uint64_t baseline = projecttest::peakResidentBytes();
    manager.loadProjects();
    EXPECT_LT(projecttest::peakResidentBytes() - baseline, uint64_t(100) << 20);
    EXPECT_EQ(refusalsLogged(harness.environment()), before + 1);
    ASSERT_EQ(manager.getProjects().size(), 3u);
    const Project* listed = manager.getProjectByPath(good);
    ASSERT_NE(listed, nullptr);
    EXPECT_FALSE(listed->isDamaged());
    EXPECT_EQ(listed->getUuid(), "0000a00d-0000-4000-8000-000000000001");
    for (const std::string& path : {large, zeros})
    {
        SCOPED_TRACE(path);
        const Project* damaged = manager.getProjectByPath(path);
        ASSERT_NE(damaged, nullptr);
        EXPECT_TRUE(damaged->isDamaged());
        EXPECT_EQ(damaged->getName(), utilities::fileNameWithoutExtension(path));
        EXPECT_EQ(damaged->getLastModificationDate(), 0u);
        EXPECT_EQ(harness.environment().countLogged(
                      eLogLevelError, "Failed to load project : \"" + utilities::fileName(path) + "\"."),
                  1);
    }
    // Listing it writes nothing into it.
    EXPECT_EQ(testsupport::readText(large), largeBytes);
}
