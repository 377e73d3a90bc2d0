/*
 * Checks packages from both ends: what the builder writes for a folder tree, and what
 * PackageManager and PackageFile read back. The builder tests create a tree on disk, build it with
 * the external program or the library call, mount the result and compare it with the tree. The
 * reading tests mount a small package put together by helpers and try positions, limits and
 * failures. A package must be mounted before an entry is opened: PackageFile gets only a path
 * below the mount point, and its failures are read from the manager's lastError.
 */
#include "Platform/PackageFile.h"
#include "Platform/PackageManager.h"

#include "PackageTestSupport.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace package_file_test
{
using packagetest::fileRecord;
using packagetest::packageBytes;
using packagetest::TemporaryFolder;
using packagetest::writeFile;
using platform::PackageFile;
using platform::PackageManager;

namespace fs = std::filesystem;

namespace
{
// Binary mode keeps every byte as it is on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::in | std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The single quotes keep spaces in a path from splitting it into two arguments. The result is the
// status from std::system, so callers only compare it with 0.
int runBuilder(const std::string& folder, const std::string& output)
{
    const std::string command = std::string("'") + HD_PACKAGE_BUILDER + "' '" + folder + "' '" + output + "'";
    return std::system(command.c_str());
}
} // namespace

// Covers names with spaces and non-ASCII letters, nested and empty folders, an empty file and one
// of 70000 bytes.
TEST(PackageBuilder, EveryEntryOfAFolderTreeReadsBackIdentical)
{
    TemporaryFolder work;
    const std::string tree = work.file("tree");
    fs::create_directories(tree + "/qml/controls/deep");
    fs::create_directories(tree + "/empty folder");
    fs::create_directories(tree + "/données");
    std::string binary;
    // The shift keeps the pattern from repeating every 256 bytes: i = 0 gives 0, while i = 256
    // gives 0 ^ 1 = 1. A block read from the wrong offset is thus likely to differ.
    for (int i = 0; i < 70000; ++i)
        binary += static_cast<char>((i * 131) ^ (i >> 8));
    ASSERT_TRUE(writeFile(tree + "/qml/MainLoader.qml", "import QtQuick 2.15\n"));
    ASSERT_TRUE(writeFile(tree + "/qml/controls/deep/Button.qml", "Item {}\n"));
    ASSERT_TRUE(writeFile(tree + "/données/table.csv", "a;b\n1;2\n"));
    ASSERT_TRUE(writeFile(tree + "/texture.bin", binary));
    ASSERT_TRUE(writeFile(tree + "/empty.txt", ""));

    const std::string package = work.file("resources.obb");
    ASSERT_EQ(runBuilder(tree, package), 0);
    EXPECT_FALSE(fs::exists(package + ".partial"));

    // The stored digest covers every byte from offset 24 on (checked with Qt's MD5).
    const std::string bytes = readWholeFile(package);
    // Must hold before the subtraction below, which would wrap around for a shorter file.
    ASSERT_GT(bytes.size(), 24u);
    const QByteArray digest = QCryptographicHash::hash(QByteArray(bytes.data() + 24, int(bytes.size() - 24)),
                                                       QCryptographicHash::Md5);
    // The digest takes the 16 bytes from offset 8 to 23, just before the range it covers, so it is
    // not part of its own input.
    EXPECT_EQ(std::string(digest.constData(), 16), bytes.substr(8, 16));

    PackageManager manager;
    // The mount point is the package's file name with a slash in front, and every entry path
    // starts with it.
    ASSERT_EQ(manager.mount(package, true), "/resources.obb");
    size_t onDisk = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree))
    {
        ++onDisk;
        // For example, tree/qml/MainLoader.qml on disk becomes /resources.obb/qml/MainLoader.qml.
        const std::string path = "/resources.obb/" + entry.path().lexically_relative(tree).generic_string();
        SCOPED_TRACE(path);
        if (entry.is_directory())
        {
            // A folder has kind 2 and a file kind 1. The empty folder passes only if the builder
            // writes a record for folders too.
            EXPECT_EQ(manager.entryType(path).kind(), 2);
            continue;
        }
        EXPECT_EQ(manager.entryType(path).kind(), 1);
        PackageFile file;
        std::string contents;
        ASSERT_TRUE(file.open(path, true));
        EXPECT_TRUE(file.readAll(contents));
        // Compared inside EXPECT_TRUE, so a mismatch does not print 70000 bytes of binary data.
        EXPECT_TRUE(contents == readWholeFile(entry.path().string()));
    }
    // One record per file and folder, none for the root and nothing else.
    EXPECT_EQ(platform::listPackageDirectory("/resources.obb").size(), onDisk);
    EXPECT_EQ(onDisk, 10u); // five folders, five files
}

// Seeded folder trees, nested three deep, with names full of dots: every path a
// listing gives opens as the kind it is listed as, and each folder's listing
// holds exactly its children on disk (the root's: everything below it).
TEST(PackageBuilder, EveryListedPathOpensAsListed)
{
    // The literal with \xc3\xa9 is split because a hex escape takes in all hex digits that follow,
    // and the "e" of "es" is one.
    const char* const names[] = {"a",     "b.txt",      ".hidden",           "..x", "x..",
                                 "...",   "with space", "donn\xc3\xa9" "es", "a.b.c", "A"};
    const size_t nameCount = sizeof(names) / sizeof(names[0]);
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE(seed);
        // The same seed gives the same sequence with every standard library, so the seed in the
        // trace is enough to repeat a failure.
        std::mt19937 random(seed);
        TemporaryFolder work;
        const std::string tree = work.file("tree");
        fs::create_directories(tree);
        // Serves as a work queue while the tree is made and later as the list of folders to check.
        // The empty name is the root, and depths holds the depth for the same index.
        std::vector<std::string> folders = {""};
        std::vector<int> depths = {0};
        for (size_t i = 0; i < folders.size(); ++i)
        {
            // A copy, since push_back below may move the strings and leave a reference dangling.
            // The loop counts by index for the same reason.
            const std::string folder = folders[i];
            const int depth = depths[i];
            for (unsigned child = random() % 5; child > 0; --child)
            {
                const std::string relative = (folder.empty() ? "" : folder + "/") + names[random() % nameCount];
                // A name drawn twice is skipped, so a folder may end up with fewer children than
                // were drawn.
                if (fs::exists(tree + "/" + relative))
                    continue;
                // Folders are made only in parents of depth 0 to 2, so the deepest folder has
                // depth 3 and holds nothing but files. This also ends the growth of the queue.
                if (depth < 3 && random() % 2 == 0)
                {
                    fs::create_directory(tree + "/" + relative);
                    folders.push_back(relative);
                    depths.push_back(depth + 1);
                }
                else
                {
                    // The contents start with the file's own path, so no two files are equal and a
                    // mixed-up entry is noticed. Up to 63 dots vary the length.
                    ASSERT_TRUE(writeFile(tree + "/" + relative, relative + std::string(random() % 64, '.')));
                }
            }
        }
        ASSERT_TRUE(packagebuilder::buildPackage(tree, work.file("tree.obb")));

        PackageManager manager;
        ASSERT_EQ(manager.mount(work.file("tree.obb"), true), "/tree.obb");
        for (const std::string& folder : folders)
        {
            const std::string path = "/tree.obb" + (folder.empty() ? "" : "/" + folder);
            SCOPED_TRACE(path);
            std::vector<std::string> listed;
            for (const platform::PackageDirectoryEntry& entry : manager.listDirectory(path))
            {
                // Listed names are full paths. Cutting the 10 characters of "/tree.obb/" turns
                // "/tree.obb/a/b.txt" into "a/b.txt".
                const std::string relative = entry.name().substr(std::string("/tree.obb/").size());
                const std::string onDisk = tree + "/" + relative;
                listed.push_back(relative);
                // The kind in the listing and the one from a separate lookup must agree.
                EXPECT_EQ(manager.entryType(entry.name()).kind(), entry.kind()) << relative;
                if (entry.isDirectory())
                {
                    EXPECT_TRUE(fs::is_directory(onDisk)) << relative;
                    continue;
                }
                ASSERT_TRUE(entry.isFile()) << relative;
                PackageFile file;
                std::string contents;
                ASSERT_TRUE(file.open(entry.name(), true)) << relative;
                EXPECT_TRUE(file.readAll(contents));
                EXPECT_EQ(contents, readWholeFile(onDisk));
            }
            std::vector<std::string> expected;
            const auto addExpected = [&](const fs::directory_entry& entry) {
                expected.push_back(entry.path().lexically_relative(tree).generic_string());
            };
            // Listing the mount point returns the whole tree, but listing a folder returns just
            // its direct children. The expected names need a recursive walk in the first case and
            // a flat one in the second.
            if (folder.empty())
                std::for_each(fs::recursive_directory_iterator(tree), fs::recursive_directory_iterator(),
                              addExpected);
            else
                std::for_each(fs::directory_iterator(tree + "/" + folder), fs::directory_iterator(),
                              addExpected);
            // Directory iterators give no fixed order, so both lists are sorted. This test says
            // nothing about the order of a listing.
            std::sort(listed.begin(), listed.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(listed, expected);
        }
    }
}

// Names compare as unsigned bytes: "B" (0x42) comes before "a" (0x61), and 0xC3 comes last, where
// signed characters would put it first. A folder precedes its contents because "b" is a prefix of
// "b/z".
TEST(PackageBuilder, RecordsAreSortedByNameBytes)
{
    TemporaryFolder work;
    const std::string tree = work.file("tree");
    fs::create_directories(tree + "/b");
    for (const char* name : {"b/z", "B", "a", "\xc3\xa9"})
        ASSERT_TRUE(writeFile(tree + "/" + name, name));
    ASSERT_EQ(runBuilder(tree, work.file("sorted.obb")), 0);

    std::vector<packagebuilder::PackageRecord> records;
    ASSERT_TRUE(packagebuilder::collectFolder(tree, records));
    std::vector<std::string> names;
    for (const packagebuilder::PackageRecord& record : records)
        names.push_back(record.mName);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "b/z", "\xc3\xa9"}));
    // The program writes the same records in the same order.
    EXPECT_EQ(readWholeFile(work.file("sorted.obb")).substr(32, 1 + 2 + 1), std::string("\0\1\0B", 4));
}

// The source folder does not exist. A package already at the output path must keep its contents,
// and a new path must get neither a package nor a .partial file.
TEST(PackageBuilder, FailureLeavesNoOutput)
{
    TemporaryFolder work;
    ASSERT_TRUE(writeFile(work.file("old.obb"), "previous package"));
    EXPECT_NE(runBuilder(work.file("missing"), work.file("old.obb")), 0);
    EXPECT_EQ(readWholeFile(work.file("old.obb")), "previous package");
    EXPECT_NE(runBuilder(work.file("missing"), work.file("new.obb")), 0);
    EXPECT_FALSE(fs::exists(work.file("new.obb")));
    EXPECT_FALSE(fs::exists(work.file("new.obb.partial")));
}

// Mounts a package with three entries for each test. The helpers build its bytes, so these tests
// do not depend on the builder.
class PackageFileReading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeFile(mFolder.file("resources.obb"),
                              packageBytes({fileRecord("ten.txt", "0123456789"), fileRecord("empty.txt", ""),
                                            fileRecord("other.txt", "other")})));
        ASSERT_EQ(mManager.mount(mFolder.file("resources.obb"), true), "/resources.obb");
    }

    // Declared before the manager and so destroyed after it: the folder outlasts the mount that
    // refers to its package.
    TemporaryFolder mFolder;
    PackageManager mManager;
};

TEST_F(PackageFileReading, ReadAndSeekStayInsideTheEntry)
{
    PackageFile file;
    ASSERT_TRUE(file.open("/resources.obb/ten.txt", true));
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 10);
    EXPECT_EQ(file.pos(), 0);

    char buffer[32] = {};
    EXPECT_EQ(file.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // The buffer has only 32 bytes. Asking for 100 works because read limits the count to the 10 -
    // 4 = 6 bytes left in the entry.
    EXPECT_EQ(file.read(buffer, 100), 6); // only what remains, never the next entry's bytes
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.read(buffer, 100), 0);

    EXPECT_TRUE(file.seek(7));
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "78");
    // The end itself is a valid position, one past the last byte. The two refused seeks after it
    // must leave the position at 10.
    EXPECT_TRUE(file.seek(10));
    EXPECT_TRUE(file.atEnd());
    EXPECT_FALSE(file.seek(11));
    EXPECT_FALSE(file.seek(-1));
    EXPECT_EQ(file.pos(), 10);
    EXPECT_EQ(file.read(buffer, -5), 0);

    // readAll gives the whole entry whatever the position.
    std::string all;
    EXPECT_TRUE(file.readAll(all));
    EXPECT_EQ(all, "0123456789");
    std::vector<char> bytes;
    EXPECT_TRUE(file.readAll(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");

    // Opening again closes the previous entry first.
    ASSERT_TRUE(file.open("/resources.obb/other.txt", true));
    EXPECT_EQ(file.size(), 5);
    // The string still holds the ten digits from before, so this also shows that readAll replaces
    // the contents and does not append.
    EXPECT_TRUE(file.readAll(all));
    EXPECT_EQ(all, "other");
}

TEST_F(PackageFileReading, EmptyAndClosedFiles)
{
    PackageFile file;
    // The old text shows that reading an empty entry clears the string instead of leaving it
    // alone.
    std::string all = "stale";
    ASSERT_TRUE(file.open("/resources.obb/empty.txt", true));
    EXPECT_TRUE(file.atEnd());
    EXPECT_TRUE(file.readAll(all));
    EXPECT_EQ(all, "");
    EXPECT_TRUE(file.seek(0));
    EXPECT_FALSE(file.seek(1));

    file.close();
    char buffer[4];
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.read(buffer, 4), 0);
    EXPECT_EQ(file.pos(), 0);
    EXPECT_EQ(file.size(), 0);
    EXPECT_TRUE(file.atEnd());
    // Position 0 was valid in the empty entry a moment ago. A closed reader refuses every seek
    // tried here, though its size and position are 0 as well.
    EXPECT_FALSE(file.seek(0));
    EXPECT_FALSE(file.readAll(all));

    // A failed open leaves the reader closed even when it held an entry before.
    ASSERT_TRUE(file.open("/resources.obb/ten.txt", true));
    EXPECT_FALSE(file.open("/resources.obb/none.txt", true));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(mManager.lastError(), 7);
}

// The index is read at mounting, so the entry keeps its size of 10 while the file on disk gets
// shorter.
TEST_F(PackageFileReading, PackageCutAfterMountingGivesShortReads)
{
    PackageFile file;
    ASSERT_TRUE(file.open("/resources.obb/ten.txt", true));
    const std::string bytes = readWholeFile(mFolder.file("resources.obb"));
    const size_t contentsStart = bytes.find("0123456789");
    ASSERT_NE(contentsStart, std::string::npos);
    // Leaves just "012" of the entry's contents.
    fs::resize_file(mFolder.file("resources.obb"), contentsStart + 3);

    std::string all;
    EXPECT_FALSE(file.readAll(all));
    char buffer[16];
    // Returns to the start, because the failed readAll may have moved the position.
    EXPECT_TRUE(file.seek(0));
    EXPECT_EQ(file.read(buffer, 16), 3);
    // The position moves by the 3 bytes delivered, not by the 16 asked for or the 10 the entry
    // should have.
    EXPECT_EQ(file.pos(), 3);

    // The package file vanished: the entry is still indexed but cannot be opened.
    fs::remove(mFolder.file("resources.obb"));
    EXPECT_FALSE(file.open("/resources.obb/other.txt", true));
    // A missing package file gives the same error as an unknown entry in the test above.
    EXPECT_EQ(mManager.lastError(), 7);
}
} // namespace package_file_test
