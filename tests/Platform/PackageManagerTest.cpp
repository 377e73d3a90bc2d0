/*
 * Tests the mounting of archive files and the look-ups, listings and reads made inside them by
 * paths such as /resources.obb/qml/a.qml. Packages are built in memory as byte strings, changed at
 * known offsets where a case needs damage, written to a temporary folder and then mounted; one
 * fixture mounts a package named by a macro instead. PackageFile is handed no manager: it finds
 * the live PackageManager by itself and leaves its error code there. So a manager must be alive,
 * with the package mounted, before a file can be opened.
 */
#include "Platform/PackageFile.h"
#include "Platform/PackageManager.h"

#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace package_manager_test
{
using packagetest::directoryRecord;
using packagetest::fileRecord;
using packagetest::packageBytes;
using packagetest::putU16;
using packagetest::putU32;
using packagetest::TemporaryFolder;
using packagetest::writeFile;
using platform::PackageFile;
using platform::PackageManager;

namespace
{
// One folder "qml" and one file "qml/a.qml" holding "hi\n": 61 bytes. Records
// start at 32 (directory: 32-37; file: type 38, name length 39, name 41-49,
// offset 50, size 54), contents at 58.
std::string smallPackage()
{
    // The tests patch bytes by fixed offsets, so a longer folder name or swapped records would
    // move the fields at 39, 50 and 54 and the content byte at 59 away from them.
    return packageBytes({directoryRecord("qml"), fileRecord("qml/a.qml", "hi\n")});
}

// One line of a listing, reduced to what the tests compare. Kind 1 is a file, 2 a directory and 0
// an entry that is neither.
struct Entry
{
    int kind;
    std::string name;
    bool operator==(const Entry& other) const { return kind == other.kind && name == other.name; }
};

// GoogleTest prints a failed comparison with this operator. It is found through the namespace of
// Entry, so the two must stay in the same one.
std::ostream& operator<<(std::ostream& out, const Entry& entry)
{
    return out << "{" << entry.kind << ", " << entry.name << "}";
}

// Keeps the order the manager gives, so a comparison with the result pins the order as well as the
// entries. On the way it checks that isFile() and isDirectory() agree with the kind.
std::vector<Entry> listing(const PackageManager& manager, const std::string& path)
{
    std::vector<Entry> entries;
    for (const platform::PackageDirectoryEntry& entry : manager.listDirectory(path))
    {
        EXPECT_EQ(entry.isFile(), entry.kind() == 1);
        EXPECT_EQ(entry.isDirectory(), entry.kind() == 2);
        entries.push_back({entry.kind(), entry.name()});
    }
    return entries;
}

// Reads through whichever manager is alive, so the caller mounts first. The checks are EXPECT and
// not ASSERT because a function that returns a value cannot use ASSERT.
std::string readEntry(const std::string& path)
{
    PackageFile file;
    std::string contents;
    EXPECT_TRUE(file.open(path, true)) << path;
    EXPECT_TRUE(file.readAll(contents)) << path;
    return contents;
}
} // namespace

// Numbers are stored low byte first. The entry count is at 24 and the base at 28; the base counts
// from 32, so the 26 (0x1a) here puts the contents at 32 + 26 = 58. The type bytes on disk are 1
// for a directory and 0 for a file, which are not the kinds 2 and 1 that the manager reports.
TEST(PackageFormat, WriterProducesTheDocumentedByteLayout)
{
    // The 61-byte example, worked out independently of this code.
    const unsigned char expected[] = {
        0x52, 0x65, 0x76, 0x49, 0x76, 0x61, 0x03, 0x00, 0x01, 0x86, 0x8f, 0x98, 0xd9, 0x77, 0xa5, 0xe9,
        0x96, 0xeb, 0x19, 0x16, 0x78, 0x84, 0x9d, 0xa5, 0x02, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00,
        0x01, 0x03, 0x00, 0x71, 0x6d, 0x6c, 0x00, 0x09, 0x00, 0x71, 0x6d, 0x6c, 0x2f, 0x61, 0x2e, 0x71,
        0x6d, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x68, 0x69, 0x0a};
    // The length is passed because the bytes contain zeros: built from the pointer alone, the
    // string would end before byte 7.
    EXPECT_EQ(smallPackage(), std::string(reinterpret_cast<const char*>(expected), sizeof(expected)));
}

// Each row damages one thing in a sound package and expects the matching code. Only the digest row
// mounts with verification, so in the header rows the index itself has to be found bad, whatever
// the digest says.
TEST(PackageManager, ErrorCodesAndTexts)
{
    struct Case
    {
        const char* what;
        std::function<void(std::string&)> damage; // applied to the small package; null: no file
        bool verify;
        const char* openPath; // null: the mount itself must fail
        int code;
        const char* text;
    };
    // For rows about opening: the package stays whole and must mount. A null function means
    // something else, that no file is written at all.
    const auto keep = [](std::string&) {};
    // How the header rows work out: 26 bytes leave two of the four count bytes at 24-27, and 45
    // bytes end inside the name at 41-49. A count of 3 makes the reader take the contents at 58
    // for a third record. A size of 4 ends at 58 + 4 = 62 and a base of 27 at 59 + 3 = 62, one
    // past the 61 bytes there are.
    const Case cases[] = {
        {"missing file", nullptr, false, nullptr, 2, "Fail to open package."},
        {"wrong magic", [](std::string& b) { b[0] = 'X'; }, false, nullptr, 3,
         "Format of the specified package file isn't reconized."},
        {"shorter than the magic", [](std::string& b) { b.resize(4); }, false, nullptr, 3,
         "Format of the specified package file isn't reconized."},
        {"wrong version", [](std::string& b) { b[6] = 2; }, false, nullptr, 4,
         "Version of the specified package file isn't supported."},
        {"digest mismatch with verify", [](std::string& b) { b[59] ^= 1; }, true, nullptr, 5,
         "Package file corrupted."},
        {"header cut inside the entry count", [](std::string& b) { b.resize(26); }, false, nullptr, 6,
         "Failed to interpret the header of the package file."},
        {"record cut short", [](std::string& b) { b.resize(45); }, false, nullptr, 6,
         "Failed to interpret the header of the package file."},
        {"more records counted than present", [](std::string& b) { putU32(b, 24, 3); }, false, nullptr, 6,
         "Failed to interpret the header of the package file."},
        {"name length past the end", [](std::string& b) { putU16(b, 39, 0xffff); }, false, nullptr, 6,
         "Failed to interpret the header of the package file."},
        {"size past the end", [](std::string& b) { putU32(b, 54, 4); }, false, nullptr, 6,
         "Failed to interpret the header of the package file."},
        {"base past the end", [](std::string& b) { putU32(b, 28, 27); }, false, nullptr, 6,
         "Failed to interpret the header of the package file."},
        // In 32 bits 32 + 26 + offset wraps to 0 and would serve the header as contents.
        {"offset wrapping past 4 GiB", [](std::string& b) { putU32(b, 50, 0xffffffffu - 57); }, false,
         nullptr, 6, "Failed to interpret the header of the package file."},
        {"missing entry", keep, false, "/resources.obb/qml/b.qml", 7, "File not found in the package."},
        {"directory entry", keep, false, "/resources.obb/qml", 7, "File not found in the package."},
        {"unmounted root", keep, false, "/other.obb/qml/a.qml", 1, "Package not found."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const std::string path = folder.file("resources.obb");
        if (c.damage)
        {
            std::string bytes = smallPackage();
            c.damage(bytes);
            ASSERT_TRUE(writeFile(path, bytes));
        }
        // A new manager for each row, so neither a mount nor an error code is carried over from
        // the row before.
        PackageManager manager;
        const std::string mounted = manager.mount(path, c.verify);
        if (!c.openPath)
        {
            EXPECT_EQ(mounted, "");
            EXPECT_TRUE(manager.mountPoints().empty()); // a failed mount leaves nothing behind
        }
        else
        {
            ASSERT_EQ(mounted, "/resources.obb");
            PackageFile file;
            // The mount has succeeded here, so the code read below comes from this failed open,
            // which reports through the manager.
            EXPECT_FALSE(file.open(c.openPath, true));
            EXPECT_FALSE(file.isOpen());
        }
        EXPECT_EQ(manager.lastError(), c.code);
        EXPECT_EQ(PackageManager::errorString(manager.lastError()), c.text);
    }
    // Codes run from 0 to 7 in this table; a number on either side of that range gives an empty
    // text.
    EXPECT_EQ(PackageManager::errorString(0), "Success");
    EXPECT_EQ(PackageManager::errorString(8), "");
    EXPECT_EQ(PackageManager::errorString(-1), "");
}

TEST(PackageManager, DigestIsCheckedOnlyWhenAsked)
{
    TemporaryFolder folder;
    const std::string path = folder.file("resources.obb");
    std::string bytes = smallPackage();
    ASSERT_TRUE(writeFile(path, bytes));
    {
        // The block ends this manager, and with it the mount, before the file is rewritten below.
        PackageManager manager;
        EXPECT_EQ(manager.mount(path, true), "/resources.obb");
        EXPECT_EQ(manager.lastError(), 0);
    }
    // Byte 59 is the "i" of the contents: 0x69 ^ 0x40 = 0x29, which is ")". That is why the
    // unverified read at the end returns "h)" and a line break.
    bytes[24 + 35] ^= 0x40; // inside the contents: the index is still sound
    ASSERT_TRUE(writeFile(path, bytes));
    {
        PackageManager manager;
        EXPECT_EQ(manager.mount(path, true), "");
        EXPECT_EQ(manager.lastError(), 5);
    }
    {
        PackageManager manager;
        EXPECT_EQ(manager.mount(path, false), "/resources.obb");
        EXPECT_EQ(readEntry("/resources.obb/qml/a.qml"), "h)\n");
    }
}

// The mount name is made from the file name without its folder, so two packages in different
// folders can claim the same one. The first keeps it, and the second mount returns an empty
// string.
TEST(PackageManager, MountingTheSameNameTwiceIsRefusedWithoutError)
{
    TemporaryFolder folder;
    ASSERT_TRUE(writeFile(folder.file("resources.obb"), smallPackage()));
    std::filesystem::create_directory(folder.file("other"));
    ASSERT_TRUE(writeFile(folder.file("other/resources.obb"), smallPackage()));

    PackageManager manager;
    EXPECT_EQ(manager.mount(folder.file("resources.obb"), false), "/resources.obb");
    // This failure sets the code to 2 on purpose: the 0 after the refused mount then shows that
    // the refusal resets the code and does not merely leave it alone.
    EXPECT_EQ(manager.mount(folder.file("missing.obb"), false), "");
    EXPECT_EQ(manager.lastError(), 2);
    EXPECT_EQ(manager.mount(folder.file("other/resources.obb"), false), "");
    EXPECT_EQ(manager.lastError(), 0);
    EXPECT_EQ(manager.mountPoints(), std::vector<std::string>{"/resources.obb"});
    EXPECT_TRUE(manager.isMounted("/resources.obb"));
    EXPECT_FALSE(manager.isMounted("/missing.obb"));
}

TEST(PackageManager, NumberedPartsMountUnderTheMainName)
{
    TemporaryFolder folder;
    // Inside one file a later record of the same name replaces the earlier one;
    // across parts the first part holding a name wins.
    ASSERT_TRUE(writeFile(folder.file("resources-00.obb"),
                          packageBytes({fileRecord("both.txt", "old"), fileRecord("both.txt", "part 00"),
                                        fileRecord("first.txt", "only in 00")})));
    ASSERT_TRUE(writeFile(folder.file("resources-01.obb"),
                          packageBytes({fileRecord("both.txt", "part 01"), fileRecord("second.txt", "only in 01")})));
    // resources-03.obb is never reached: the search stops at the missing resources-02.obb.
    ASSERT_TRUE(writeFile(folder.file("resources-03.obb"), packageBytes({fileRecord("third.txt", "03")})));

    PackageManager manager;
    // There is no resources.obb on disk. Its numbered parts are enough for the mount, which still
    // goes by the name that was asked for.
    EXPECT_EQ(manager.mount(folder.file("resources.obb"), true), "/resources.obb");
    // Both rules apply: within part 00 "part 00" has replaced "old", and part 00 is asked before
    // part 01.
    EXPECT_EQ(readEntry("/resources.obb/both.txt"), "part 00");
    EXPECT_EQ(readEntry("/resources.obb/first.txt"), "only in 00");
    EXPECT_EQ(readEntry("/resources.obb/second.txt"), "only in 01");
    EXPECT_FALSE(manager.exists("/resources.obb/third.txt"));
    // Listings run through the parts one after the other without merging names.
    EXPECT_EQ(listing(manager, "/resources.obb"),
              (std::vector<Entry>{{1, "/resources.obb/both.txt"},
                                  {1, "/resources.obb/first.txt"},
                                  {1, "/resources.obb/both.txt"},
                                  {1, "/resources.obb/second.txt"}}));
}

TEST(PackageManager, PartsAreSoughtOnlyBesideTheFile)
{
    TemporaryFolder folder;
    // A "." in a folder name must not turn x.d/resources into x-00.d/resources.
    std::filesystem::create_directories(folder.file("x-00.d"));
    // A sound package as bait: a search that put the number into the folder name would find and
    // mount it, and the empty result below would not come.
    ASSERT_TRUE(writeFile(folder.file("x-00.d/resources"), smallPackage()));

    PackageManager manager;
    EXPECT_EQ(manager.mount(folder.file("x.d/resources"), false), "");
    EXPECT_EQ(manager.lastError(), 2);
    EXPECT_TRUE(manager.mountPoints().empty());
}

TEST(PackageManager, UnusualIndexes)
{
    TemporaryFolder folder;
    std::string withOddType = packageBytes({fileRecord("a", "A"), fileRecord("odd", "")});
    // The first record takes 12 bytes: type 1, name length 2, name "a" 1, offset 4 and size 4. The
    // change is made after the package was built, so this file is mounted without verification.
    withOddType[32 + 12] = 7; // the second record's type byte
    // The length 8 is needed to keep the zero byte and the tail; from the literal alone the string
    // would be just "cut".
    std::string withZeroInName = packageBytes({fileRecord(std::string("cut\0tail", 8), "C")});
    ASSERT_TRUE(writeFile(folder.file("empty.obb"), packageBytes({})));
    ASSERT_TRUE(writeFile(folder.file("odd.obb"), withOddType));
    ASSERT_TRUE(writeFile(folder.file("zero.obb"), withZeroInName));

    PackageManager manager;
    // A package with no entries is still a valid mount, so an empty listing does not mean that the
    // mount failed.
    EXPECT_EQ(manager.mount(folder.file("empty.obb"), true), "/empty.obb");
    EXPECT_TRUE(manager.listDirectory("/empty.obb").empty());

    // Unknown entry types are indexed but neither files nor directories.
    EXPECT_EQ(manager.mount(folder.file("odd.obb"), false), "/odd.obb");
    // The kind is also 0 for a name that is not there, so exists() is what tells an entry of
    // unknown type from a missing one.
    EXPECT_TRUE(manager.exists("/odd.obb/odd"));
    EXPECT_EQ(manager.entryType("/odd.obb/odd").kind(), 0);
    EXPECT_EQ(manager.entrySize("/odd.obb/odd"), -1);
    EXPECT_EQ(listing(manager, "/odd.obb"), (std::vector<Entry>{{1, "/odd.obb/a"}, {0, "/odd.obb/odd"}}));
    PackageFile file;
    EXPECT_FALSE(file.open("/odd.obb/odd", true));
    EXPECT_EQ(manager.lastError(), 7);

    // A name ends at a zero byte.
    EXPECT_EQ(manager.mount(folder.file("zero.obb"), false), "/zero.obb");
    EXPECT_EQ(readEntry("/zero.obb/cut"), "C");
}

// Lookups collapse repeated slashes; a name the lookup cannot give back would be
// listed as one entry and answered as another, or not at all.
TEST(PackageManager, NamesThatWouldNotResolveAsListedAreABadHeader)
{
    using Records = std::vector<packagebuilder::PackageRecord>;
    struct Case
    {
        const char* what;
        Records records;
    };
    // Where a name has a parent folder "a", that folder is recorded too, so the name remains the
    // only thing to object to. In the last row the name is cut at its zero byte, which leaves
    // nothing.
    const Case refused[] = {
        {"empty name", {fileRecord("", "E")}},
        {"leading slash", {fileRecord("/a", "A")}},
        {"doubled slash", {directoryRecord("a"), fileRecord("a//b", "B")}},
        {"trailing slash", {directoryRecord("a/")}},
        {"dot part", {directoryRecord("a"), fileRecord("a/./b", "B")}},
        {"dot alone", {fileRecord(".", "D")}},
        {"dot-dot part", {directoryRecord("a"), fileRecord("a/../b", "B")}},
        {"dot-dot at the end", {directoryRecord("a"), directoryRecord("a/..")}},
        {"nothing before a zero byte", {fileRecord(std::string("\0/a", 3), "Z")}},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ASSERT_TRUE(writeFile(folder.file("bad.obb"), packageBytes(c.records)));
        PackageManager manager;
        EXPECT_EQ(manager.mount(folder.file("bad.obb"), true), ""); // the digest is valid
        EXPECT_EQ(manager.lastError(), PackageManager::ePackageErrorBadHeader);
        EXPECT_TRUE(manager.mountPoints().empty());
    }

    // Dots inside a part are ordinary characters: every listed name resolves.
    TemporaryFolder folder;
    ASSERT_TRUE(writeFile(folder.file("good.obb"),
                          packageBytes({directoryRecord(".hidden"), fileRecord(".hidden/..x", "X"),
                                        directoryRecord("a.b"), fileRecord("a.b/c..", "C"),
                                        fileRecord("...", "D")})));
    PackageManager manager;
    ASSERT_EQ(manager.mount(folder.file("good.obb"), true), "/good.obb");
    // Listings are sorted by name and do not follow the records: "..." is stored last but comes
    // first, because "." sorts before "h" and "a".
    const std::vector<Entry> all = {{1, "/good.obb/..."},         {2, "/good.obb/.hidden"},
                                    {1, "/good.obb/.hidden/..x"}, {2, "/good.obb/a.b"},
                                    {1, "/good.obb/a.b/c.."}};
    EXPECT_EQ(listing(manager, "/good.obb"), all);
    // The round trip the header check exists for: each name taken from the listing must lead back
    // to an entry of the same kind.
    for (const Entry& entry : all)
        EXPECT_EQ(manager.entryType(entry.name).kind(), entry.kind) << entry.name;
    EXPECT_EQ(readEntry("/good.obb/.hidden/..x"), "X");
}

// Mounts a package from the build with verification. When the ASSERT in SetUp fails, GoogleTest
// skips the test body, so the tests can rely on the mount being there.
class BuiltPackage : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(mManager.mount(HD_TEST_PACKAGE, true), "/resources.obb"); }

    PackageManager mManager;
};

TEST_F(BuiltPackage, LookupsNormaliseSlashesAndNeedAnEntryName)
{
    struct Case
    {
        const char* path;
        int kind;
        int64_t size;
    };
    // Size -1 stands for anything that is not a file, so that 0 can mean an empty file. Repeated
    // slashes count as one, but a trailing slash names no entry, and letter case matters.
    const Case cases[] = {
        {"/resources.obb/qml/MainLoader.qml", 1, 28},
        {"/resources.obb//qml///MainLoader.qml", 1, 28},
        {"//resources.obb/qml/MainLoader.qml", 1, 28},
        {"/resources.obb/qml", 2, -1},
        {"/resources.obb/qml/sub", 2, -1},
        {"/resources.obb/empty.txt", 1, 0},
        {"/resources.obb", 0, -1},
        {"/resources.obb/", 0, -1},
        {"/resources.obb/qml/", 0, -1},
        {"/resources.obb/QML", 0, -1},
        {"/other.obb/qml", 0, -1},
        {"", 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mManager.entryType(c.path).kind(), c.kind);
        EXPECT_EQ(mManager.entryType(c.path).exists(), c.kind != 0);
        EXPECT_EQ(mManager.exists(c.path), c.kind != 0);
        // The free function takes no manager and asks the live one, so it must agree with the
        // member function on each path.
        EXPECT_EQ(platform::existsInPackages(c.path), c.kind != 0);
        EXPECT_EQ(mManager.entrySize(c.path), c.size);
    }

    // The mount root alone names nothing: opening it fails as an unknown package.
    PackageFile file;
    EXPECT_FALSE(file.open("/resources.obb/", true));
    EXPECT_EQ(mManager.lastError(), 1);
    EXPECT_TRUE(file.open("/resources.obb//qml///MainLoader.qml", true));
}

TEST_F(BuiltPackage, ListingsGiveDirectChildrenWithTheirKinds)
{
    // The order is by byte value: the capital "M" (0x4D) comes before "a" (0x61). Entries inside
    // "sub" are left out, since only direct children are listed.
    const std::vector<Entry> qml = {{1, "/resources.obb/qml/MainLoader.qml"},
                                    {1, "/resources.obb/qml/a.qml"},
                                    {2, "/resources.obb/qml/sub"}};
    EXPECT_EQ(listing(mManager, "/resources.obb/qml"), qml);
    EXPECT_EQ(listing(mManager, "/resources.obb/qml/"), qml);
    EXPECT_EQ(listing(mManager, "/resources.obb//qml"), qml);
    EXPECT_EQ(listing(mManager, "/resources.obb/qml/sub"), (std::vector<Entry>{{1, "/resources.obb/qml/sub/b.qml"}}));
    // The path of a file and a path in an unknown mount both list as empty, without a way to tell
    // them apart here.
    EXPECT_TRUE(listing(mManager, "/resources.obb/images/header.bin").empty());
    EXPECT_TRUE(listing(mManager, "/other.obb/qml").empty());

    // The mount root lists every entry of the mount, nested ones included.
    const std::vector<std::string> all = {
        "/resources.obb/empty.txt",      "/resources.obb/images",
        "/resources.obb/images/header.bin", "/resources.obb/qml",
        "/resources.obb/qml/MainLoader.qml", "/resources.obb/qml/a.qml",
        "/resources.obb/qml/sub",        "/resources.obb/qml/sub/b.qml"};
    EXPECT_EQ(platform::listPackageDirectory("/resources.obb"), all);
    EXPECT_EQ(platform::listPackageDirectory("/resources.obb/"), all);
}

TEST(PackageManager, MountRootAndInstance)
{
    // Works on the text alone, with no manager alive and nothing mounted: the first part of the
    // path is kept, up to the second slash.
    EXPECT_EQ(PackageManager::mountRoot("/resources.obb/qml/a.qml"), "/resources.obb");
    EXPECT_EQ(PackageManager::mountRoot("/resources.obb"), "/resources.obb");
    EXPECT_EQ(PackageManager::mountRoot(""), "");

    // Holds only while no manager outlives the test that made it. Construction registers the
    // manager and destruction takes it back, as the block below shows.
    EXPECT_EQ(PackageManager::instance(), nullptr);
    EXPECT_FALSE(platform::existsInPackages("/resources.obb/qml"));
    {
        PackageManager manager;
        EXPECT_EQ(PackageManager::instance(), &manager);
    }
    EXPECT_EQ(PackageManager::instance(), nullptr);
    PackageFile file;
    // With no manager there is nobody to ask or to hold an error code, and opening simply returns
    // false.
    EXPECT_FALSE(file.open("/resources.obb/qml/a.qml", true));
}
} // namespace package_manager_test
