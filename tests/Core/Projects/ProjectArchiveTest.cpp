/*
 * Saves projects to real archives in the harness's folder and judges the outcome by what can be
 * read back: entry names, methods and CRCs, parsed metadata, raw file bytes and the folder's
 * listing. Where content has to survive, a baseline is read first, then a save is made to succeed
 * or fail and the result is compared with it, so the order of steps within a test matters. A fake
 * thumbnail manager and an injected clock make render sizes and modification dates predictable.
 * The fake is a local handed over by pointer, so the tests take it back from the application
 * before they end.
 */
#include "FakeThumbnailManager.h"
#include "ProjectFixture.h"

#include "Architecture/Architecture.h"
#include "Core/Application/Application.h"
#include "Core/SkinManager/SkinManager.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

namespace
{
namespace fs = std::filesystem;
using core::Project;
using projecttest::entryBytes;
using projecttest::entryNames;
using projecttest::InjectedClock;
using projecttest::ProjectHarness;
using projecttest::WithoutFileOverride;
using projecttest::zipEntries;

// The bytes of a whole file.
std::string fileBytes(const std::string& path)
{
    return testsupport::readText(path);
}

// Lists one folder level by name, hidden files included, so a forgotten ".House_tmp" or
// ".House_old" makes a comparison with the expected set fail. The set also removes any dependence
// on the order in which the directory is read.
std::set<std::string> folderContent(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Bytes that deflate cannot shrink, standing for a picture.
std::vector<char> pictureBytes(size_t size, unsigned seed)
{
    // The generator's sequence is fixed by the standard, so a seed gives the same bytes on every
    // run and a test can compare entries with them.
    std::mt19937 random(seed);
    std::vector<char> bytes(size);
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// The width and height a PNG's header gives.
std::pair<uint32_t, uint32_t> pngSize(const std::string& png)
{
    // A PNG starts with an 8-byte signature holding "PNG" at offset 1, then the header chunk's
    // length and type, then width at 16 and height at 20. 24 bytes are therefore the least needed;
    // shorter or foreign data, such as an empty entry, gives 0 x 0.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0)
        return {0, 0};
    const auto read = [&png](size_t at) {
        uint32_t value = 0;
        // PNG numbers are big-endian: the bytes 00 00 02 14 build up to 2 * 256 + 20 = 532.
        // Without the unsigned cast, a byte above 0x7f could be sign-extended and overwrite the
        // higher bits.
        for (size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    return {read(16), read(20)};
}
} // namespace

TEST(ProjectArchive, SideFilesLieBesideTheArchiveHidden)
{
    const struct
    {
        const char* archive;
        const char* temporary;
        const char* backup;
    } cases[] = {
        {"/x/y/My house.cblk", "/x/y/.My house_tmp", "/x/y/.My house_old"},
        {"/x/y/a.b.cblk", "/x/y/.a.b_tmp", "/x/y/.a.b_old"},
        {"/x/y/plain", "/x/y/.plain_tmp", "/x/y/.plain_old"},
    };
    // Just the last extension is dropped, so "a.b.cblk" keeps "a.b", and a name without one is
    // used whole. Both results stay in the archive's own folder, where a rename does not have to
    // cross file systems.
    for (const auto& c : cases)
    {
        EXPECT_EQ(Project::temporaryPath(c.archive), c.temporary);
        EXPECT_EQ(Project::backupPath(c.archive), c.backup);
    }
}

TEST(ProjectArchive, ANewArchiveHoldsItsEntriesInOrderAndKeepsOthersAcrossSaves)
{
    HD_REQUIRE_ZIPINFO();
    ProjectHarness harness;
    core_test::FakeThumbnailManager thumbnails;
    harness.application().setThumbnailManager(&thumbnails);
    Project& record = harness.addProject("My house");
    const std::string path = record.getFilePath();

    ASSERT_TRUE(record.saveProjectAsCblk(false));
    EXPECT_FALSE(fs::exists(Project::temporaryPath(path)));
    EXPECT_FALSE(fs::exists(Project::backupPath(path)));
    std::vector<projecttest::ZipEntry> entries = zipEntries(path);
    ASSERT_EQ(entryNames(entries), (std::vector<std::string>{"mimetype", "project.meta", "project.proto"}));
    // Being first and uncompressed, the type text can be read near the start of the file without
    // unpacking anything. Its stored size is the 16 characters of the text itself.
    EXPECT_EQ(entries[0].method, "none (stored)");
    EXPECT_EQ(entries[0].size, 16u);
    EXPECT_EQ(entries[0].crc, "5e928c83"); // the CRC of "application/cblk"
    EXPECT_EQ(entryBytes(path, "mimetype"), "application/cblk");
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // that accepts whatever the tool prints after the word.
    EXPECT_EQ(entries[1].method.rfind("deflated", 0), 0u) << entries[1].method;
    EXPECT_EQ(entries[2].method.rfind("deflated", 0), 0u) << entries[2].method;
    // The decoder takes a file rather than bytes, so the lambda, called on the spot, writes the
    // entry out and hands over its path.
    const std::string meta = statefiles::oneLine(
        statefiles::decodeFile("proto.core.ProjectMetaData", [&] {
            const std::string file = harness.environment().home() + "/meta.bin";
            testsupport::writeText(file, entryBytes(path, "project.meta"));
            return file;
        }()));
    EXPECT_NE(meta.find("name: \"My house\""), std::string::npos) << meta;
    EXPECT_NE(meta.find("protoversion: 9"), std::string::npos) << meta;

    // The thumbnail comes fourth and keeps its bytes through later saves,
    // as does a plan picture through saves and metadata rewrites.
    ASSERT_TRUE(record.saveThumbnail());
    const std::vector<char> plan = pictureBytes(4096, 1);
    ASSERT_TRUE(platform::FileHelper::addBytesToArchive(path, "Plans/plan.webp", plan, true, true));
    entries = zipEntries(path);
    // The indexes 3 and 4 below rely on this count, hence an assertion that stops the test.
    ASSERT_EQ(entries.size(), 5u);
    const std::string thumbnailCrc = entries[3].crc;
    const std::string planCrc = entries[4].crc;
    // Changes the scene between the saves, so the entries that must stay the same are carried past
    // a save with new content.
    harness.drawSquare(0.0f, false);
    ASSERT_TRUE(record.saveProjectAsCblk(false));
    // Renaming to the name it already has must succeed and leave the file where it is, since the
    // path read earlier is used again below.
    EXPECT_TRUE(record.rename("My house"));
    record.setDescription("rewritten");
    ASSERT_TRUE(record.saveMetaData());
    entries = zipEntries(path);
    ASSERT_EQ(entryNames(entries), (std::vector<std::string>{"mimetype", "project.meta", "project.proto",
                                                             "project.proto.bmp", "Plans/plan.webp"}));
    EXPECT_EQ(entries[3].crc, thumbnailCrc);
    EXPECT_EQ(entries[4].crc, planCrc);
    EXPECT_EQ(entries[0].method, "none (stored)");
    EXPECT_EQ(folderContent(harness.projectsPath()), (std::set<std::string>{"My house.cblk"}));
    harness.application().setThumbnailManager(nullptr);
}

TEST(ProjectArchive, LeftoversOfEarlierSavesAreReplacedOrRemoved)
{
    ProjectHarness harness;
    Project& record = harness.addProject("House");
    const std::string path = record.getFilePath();
    const std::string temporary = Project::temporaryPath(path);
    const std::string backup = Project::backupPath(path);

    // A stale temporary file before the first save.
    testsupport::writeText(temporary, "half a zip");
    // The stale text is no zip, so the save has to start its temporary file afresh instead of
    // opening or extending it.
    ASSERT_TRUE(record.saveArchive(false, path));
    EXPECT_EQ(folderContent(harness.projectsPath()), (std::set<std::string>{"House.cblk"}));
    EXPECT_EQ(entryBytes(path, "mimetype"), "application/cblk");

    // A backup left by an older version beside a complete archive goes.
    testsupport::writeText(backup, "older archive");
    testsupport::writeText(temporary, "half a zip");
    ASSERT_TRUE(record.saveArchive(false, path));
    EXPECT_EQ(folderContent(harness.projectsPath()), (std::set<std::string>{"House.cblk"}));

    // An older version stopped between its two renames: only the backup is
    // left. It is the last complete save, so the new archive starts from it
    // and keeps what a save does not write.
    const std::vector<char> plan = pictureBytes(2048, 2);
    // The picture has to go in before the rename: a save does not write it, so finding it
    // afterwards proves that the backup's content was taken over.
    ASSERT_TRUE(platform::FileHelper::addBytesToArchive(path, "Plans/plan.webp", plan, true, true));
    fs::rename(path, backup);
    ASSERT_TRUE(record.saveArchive(false, path));
    EXPECT_EQ(folderContent(harness.projectsPath()), (std::set<std::string>{"House.cblk"}));
    EXPECT_EQ(entryBytes(path, "Plans/plan.webp"), std::string(plan.begin(), plan.end()));
    bool parsed = false;
    EXPECT_EQ(projecttest::metaDataOf(path, &parsed).name(), "House");
    EXPECT_TRUE(parsed);
}

TEST(ProjectArchive, FailedSavesLeaveTheArchiveByteIdentical)
{
    ProjectHarness harness;
    InjectedClock clock(1700000000000);
    Project& record = harness.addProject("Safe");
    const std::string path = record.getFilePath();
    // A picture entry makes the archive large enough to cut at chosen sizes.
    harness.drawSquare(0.0f, true);
    ASSERT_TRUE(record.saveArchive(false, path));
    ASSERT_TRUE(platform::FileHelper::addBytesToArchive(path, "Plans/plan.webp", pictureBytes(64 * 1024, 3), true,
                                                        true));
    // The random picture does not shrink, so the archive exceeds 64 KiB and half its size is still
    // far above the smallest limit of 1024 bytes.
    const std::string before = fileBytes(path);
    const size_t size = before.size();
    // The next save writes a larger scene.
    for (int i = 1; i < 6; ++i)
        harness.drawSquare(6.0f * float(i), true);

    // A full disk: the copy fails, or a later write of the temporary archive.
    for (const size_t limit : {size_t(1024), size / 2, size + 64})
    {
        // A new time for each attempt means that metadata written by a failed save would carry
        // another date and show up in the byte comparison.
        clock.now += 1000;
        bool saved = true;
        {
            // The first two limits lie below the old archive's size and stop its copy; the third
            // leaves 64 bytes beyond it, so the copy fits and the larger scene does not. The block
            // ends the limit before the results are checked.
            testsupport::FileSizeLimit cut(limit);
            saved = record.saveArchive(false, path);
        }
        EXPECT_FALSE(saved) << "limit " << limit;
        EXPECT_EQ(fileBytes(path), before) << "limit " << limit;
        EXPECT_EQ(folderContent(harness.projectsPath()), (std::set<std::string>{"Safe.cblk"})) << "limit " << limit;
    }

    // A read-only folder: nothing can be made beside the archive.
    ::chmod(harness.projectsPath().c_str(), 0555);
    {
        WithoutFileOverride userRights;
        // Permission bits do not bind a process that holds the override capability, as root
        // usually does. The probe shows that the folder really refuses new files; otherwise the
        // failures expected below would say nothing.
        const int probe = ::open((harness.projectsPath() + "/probe").c_str(), O_CREAT | O_WRONLY, 0644);
        if (probe >= 0)
            ::close(probe);
        ASSERT_LT(probe, 0) << "the folder should refuse writes";
        EXPECT_FALSE(record.saveArchive(false, path));
        EXPECT_FALSE(record.saveMetaData());
        const std::vector<std::string> errors = harness.environment().logged(eLogLevelError);
        // The new archive cannot be written beside the old one, and the
        // reason is given.
        const std::string writeLine = "FileHelper::writeNewArchive - '" + Project::temporaryPath(path) + "': ";
        EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                               [&writeLine](const std::string& line) {
                                   // The line must be longer than the prefix, which ends in ": ",
                                   // so a message with an empty reason does not count.
                                   return line.rfind(writeLine, 0) == 0 && line.size() > writeLine.size();
                               }),
                  errors.end())
            << writeLine;
        EXPECT_FALSE(record.getLastSaveError().empty());
    }
    ::chmod(harness.projectsPath().c_str(), 0755);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(folderContent(harness.projectsPath()), (std::set<std::string>{"Safe.cblk"}));

    // The same save goes through once the disk has room again.
    EXPECT_TRUE(record.saveArchive(false, path));
    EXPECT_NE(fileBytes(path), before);
    // Six squares are in the scene, yet no rooms are recorded, because this test never makes the
    // project current.
    EXPECT_EQ(projecttest::metaDataOf(path).rooms_number(), 0) << "not the current project";
}

TEST(ProjectArchive, TheCurrentProjectsSaveTakesTheSitesAreaAndRooms)
{
    ProjectHarness harness;
    harness.drawSquare(0.0f, true);
    Project& current = harness.addProject("Current");
    Project& other = harness.addProject("Other");
    harness.makeCurrent(&current);

    ASSERT_TRUE(current.saveArchive(false, current.getFilePath()));
    const float area = harness.site->architecture()->indoorAreaSize();
    // Rules out an empty site, for which the comparisons below would hold with zero on both sides.
    EXPECT_GT(area, 10.0f);
    EXPECT_EQ(current.getAreaSize(), area);
    EXPECT_EQ(current.getRoomsNumber(), 1);
    EXPECT_EQ(projecttest::metaDataOf(current.getFilePath()).rooms_number(), 1);
    EXPECT_EQ(projecttest::metaDataOf(current.getFilePath()).area_size(), area);

    // The same site is still loaded, so zeros here show that its figures go to the current project
    // and not to whichever one is saved.
    ASSERT_TRUE(other.saveArchive(false, other.getFilePath()));
    EXPECT_EQ(other.getAreaSize(), 0.0f);
    EXPECT_EQ(other.getRoomsNumber(), 0);
}

TEST(ProjectArchive, TheThumbnailIsRenderedLargerAndStoredAsAPng)
{
    ProjectHarness harness;
    Project& record = harness.addProject("Pictured");
    const std::string path = record.getFilePath();
    ASSERT_TRUE(record.saveArchive(false, path));
    const std::string saved = fileBytes(path);

    // No thumbnail manager: nothing rendered, nothing written.
    harness.application().setThumbnailManager(nullptr);
    {
        EXPECT_FALSE(record.saveThumbnail());
        const std::vector<std::string> errors = harness.environment().logged(eLogLevelError);
        EXPECT_NE(std::find(errors.begin(), errors.end(), "Project::saveThumbnail: no thumbnail manager"),
                  errors.end());
    }
    EXPECT_EQ(fileBytes(path), saved);

    core_test::FakeThumbnailManager thumbnails;
    harness.application().setThumbnailManager(&thumbnails);
    // With a ratio of 1.5, a width of 532 gives 354.67 rows, rounded to the 355 expected below.
    harness.application().skinManager()->thumbnailRatio.set(1.5f);
    // The expected render size is 532 x 355 times the largest whole factor that fits both target
    // sides. For 2128 x 710 the width allows four and the height two, so two wins; an exact fit
    // counts.
    const struct
    {
        int targetWidth;
        int targetHeight;
        int renderWidth;
        int renderHeight;
    } sizes[] = {
        {1920, 1080, 1596, 1065}, // 3 x 532 fits, 4 x 532 does not
        {1000, 800, 532, 355},    // 2 x 532 is wider than the target
        {2128, 709, 532, 355},    // 710 rows are needed for twice the height
        {2128, 710, 1064, 710},
    };
    for (const auto& size : sizes)
    {
        harness.application().onSizeChanged(size.targetWidth, size.targetHeight);
        // Drops the requests of earlier sizes, so that entry 0 is the one made for this size.
        thumbnails.thumbnailRequests.clear();
        ASSERT_TRUE(record.saveThumbnail()) << size.targetWidth << "x" << size.targetHeight;
        ASSERT_EQ(thumbnails.thumbnailRequests.size(), 1u);
        EXPECT_EQ(thumbnails.thumbnailRequests[0].width, size.renderWidth);
        EXPECT_EQ(thumbnails.thumbnailRequests[0].height, size.renderHeight);
        // However large the render, the stored picture is 532 x 355. The entry holds a PNG despite
        // its ".bmp" name.
        EXPECT_EQ(pngSize(entryBytes(path, "project.proto.bmp")), std::make_pair(532u, 355u));
    }

    // A manager that renders nothing, or too few pixels for the size it was
    // asked (which the encoder would have read past), stores nothing.
    const std::string withThumbnail = fileBytes(path);
    // At four bytes a pixel, 1596 x 1065 needs 6,798,960 bytes; the last case is one byte short of
    // that.
    for (const long bytes : {0L, 100L, 1596L * 1065L * 4L - 1L})
    {
        // The size loop ended at 2128 x 710, whose render needs 3,021,760 bytes, so the largest
        // count here would have sufficed. Going back to 1920 x 1080 makes it too small.
        harness.application().onSizeChanged(1920, 1080);
        thumbnails.bytesToDeliver = bytes;
        EXPECT_FALSE(record.saveThumbnail()) << bytes;
        EXPECT_EQ(fileBytes(path), withThumbnail) << bytes;
    }
    harness.application().setThumbnailManager(nullptr);
}

TEST(ProjectArchive, TheApplicationSavesTheCurrentProjectAndItsThumbnail)
{
    ProjectHarness harness;
    core::Application& application = harness.application();
    InjectedClock clock(1700000000000);
    core_test::FakeThumbnailManager thumbnails;
    application.setThumbnailManager(&thumbnails);
    Project& record = harness.addProject("Edited");
    harness.makeCurrent(&record);
    const std::string path = record.getFilePath();
    // Saves whichever project is current, so the record had to be made current first.
    ASSERT_TRUE(harness.manager().saveCurrentProject(false));
    EXPECT_EQ(projecttest::metaDataOf(path).last_modification_date(), 1700000000000u);

    // A modified project is written by the next frame.
    clock.now += 5000;
    // Setting the flag writes nothing by itself; the frame that follows does the save and clears
    // it, and the date five seconds later proves that the file was rewritten.
    application.setProjectModified(true);
    harness.frame();
    EXPECT_FALSE(application.isProjectModified());
    EXPECT_EQ(projecttest::metaDataOf(path).last_modification_date(), 1700000005000u);

    // The calendar tick refreshes the thumbnail.
    EXPECT_EQ(entryBytes(path, "project.proto.bmp"), "");
    // The entry was still empty after two saves with a manager in place, so the picture found next
    // comes from this tick.
    application.onDateTimerTick(nullptr, 0);
    EXPECT_NE(entryBytes(path, "project.proto.bmp"), "");
    application.setThumbnailManager(nullptr);
}
