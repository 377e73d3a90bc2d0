/*
 * Runs FileHelper's archive functions against real zip files in a temporary folder and checks the
 * outcome by the names listed, the bytes read back and the lines logged. Damaged archives are made
 * by writing a good one, patching its bytes at offsets of the zip format, often with setU32(), and
 * putting the file back. Both fixtures start with no archive; a test's first add or write creates
 * it. Where the number of archive opens matters, tests compare archiveOpens() with a value taken
 * just before. Some checks also go through libzip directly, or through the unzip package's tools
 * where they are installed.
 */
#include "Platform/FileHelper.h"
#include "Platform/HeldArchive.h"

#include "PlatformTestSupport.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using platform::FileHelper;

// Gives a test a temporary folder, the path of an archive not yet made, and a log capture that
// lives as long as the test. LogCapture hands out its lines through static functions, which is why
// logged() and clearLog() need no object; lines pile up until cleared.
class FileHelperArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mTemporary.path();
        mArchive = mFolder + "/test.cblk";
    }

    static std::string readBytes(const std::string& path) { return testsupport::readText(path); }
    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        testsupport::writeText(path, bytes);
    }
    // Checks the success of the listing itself, so callers compare the names alone, in the order
    // the listing gives them.
    std::vector<std::string> list()
    {
        std::vector<std::string> names;
        EXPECT_TRUE(FileHelper::listFilesInArchive(mArchive, names));
        return names;
    }
    static std::vector<std::string> logged() { return testsupport::LogCapture::texts(); }
    static void clearLog() { testsupport::LogCapture::lines().clear(); }

    testsupport::TemporaryFolder mTemporary;
    testsupport::LogCapture mLog;
    std::string mFolder;
    std::string mArchive;
};

using Names = std::vector<std::string>;

// Overwrites four bytes in place, lowest byte first as zip headers store numbers: 90000 is
// 0x00015F90 and becomes 90 5F 01 00. The length stays the same, so offsets found earlier stay
// valid; at + 3 must lie inside the string.
void setU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

TEST_F(FileHelperArchiveTest, AddingCreatesTheArchiveAndReplacesByName)
{
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a.txt", "first", true, true));
    EXPECT_EQ(list(), Names{"a.txt"});
    ASSERT_TRUE(FileHelper::addBytesToArchive(mArchive, "sub/b.bin", {'\0', 'x', '\0'}, false, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a.txt", "second, longer", true, true));
    // The replaced entry keeps its place ahead of the one added after it.
    EXPECT_EQ(list(), (Names{"a.txt", "sub/b.bin"}));

    // Reading appends to what the string holds, hence the prefix here and the clear() before the
    // next read.
    std::string contents = "kept:";
    ASSERT_TRUE(FileHelper::readFileFromArchive(mArchive, "a.txt", contents, true));
    EXPECT_EQ(contents, "kept:second, longer");
    contents.clear();
    ASSERT_TRUE(FileHelper::readFileFromArchive(mArchive, "sub/b.bin", contents, true));
    // The length is given because the bytes begin with a zero, where a plain literal would stop.
    EXPECT_EQ(contents, std::string("\0x\0", 3));
    EXPECT_TRUE(logged().empty());
}

TEST_F(FileHelperArchiveTest, EntryTestsRemovalAndRenaming)
{
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a.txt", "a", true, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "b.txt", "b", true, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "empty", "", true, true));

    EXPECT_TRUE(FileHelper::fileExistInArchive(mArchive, "a.txt"));
    EXPECT_FALSE(FileHelper::fileExistInArchive(mArchive, "A.txt"));

    // A zero-size entry reads nothing and succeeds.
    std::string contents = "x";
    EXPECT_TRUE(FileHelper::readFileFromArchive(mArchive, "empty", contents, true));
    EXPECT_EQ(contents, "x");

    // The new name is taken: the call fails, and the list below shows both entries still there.
    EXPECT_FALSE(FileHelper::renameFileInArchive(mArchive, "a.txt", "b.txt"));
    EXPECT_EQ(logged(), Names{"FileHelper::renameFileInArchive - zip_file_rename failed 'b.txt' in '" +
                              mArchive + "'/n"});
    EXPECT_EQ(list(), (Names{"a.txt", "b.txt", "empty"}));

    ASSERT_TRUE(FileHelper::renameFileInArchive(mArchive, "a.txt", "c.txt"));
    ASSERT_TRUE(FileHelper::removeFileFromArchive(mArchive, "b.txt"));
    EXPECT_EQ(list(), (Names{"c.txt", "empty"}));
    contents.clear();
    ASSERT_TRUE(FileHelper::readFileFromArchive(mArchive, "c.txt", contents, true));
    EXPECT_EQ(contents, "a");
    // The refused rename is still the one line logged, so the later calls logged nothing.
    EXPECT_EQ(logged().size(), 1u);
}

TEST_F(FileHelperArchiveTest, MissingEntriesAndArchivesFailWithTheirMessages)
{
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a.txt", "a", true, true));
    const std::string missing = mFolder + "/missing.zip";
    // Shared with the list of names by the calls below, so one check after the loop shows that no
    // failed call added to them.
    std::string contents;
    std::vector<std::string> names;
    struct Case
    {
        // Held back as a function so that it runs inside the loop, after the log is cleared, and a
        // message belongs to its own call.
        std::function<bool()> call;
        std::string message; // empty: nothing logged
    };
    const std::vector<Case> cases = {
        {[&] { return FileHelper::readFileFromArchive(mArchive, "b.txt", contents, false); }, ""},
        {[&] { return FileHelper::readFileFromArchive(mArchive, "b.txt", contents, true); },
         " FileHelper::readFileFromArchive - zip_stat failed - Cant open file 'b.txt' inside archive '" +
             mArchive + "'"},
        {[&] { return FileHelper::renameFileInArchive(mArchive, "b.txt", "c.txt"); },
         "FileHelper::renameFileInArchive - zip_stat failed 'b.txt' inside archive '" + mArchive + "'"},
        {[&] { return FileHelper::fileExistInArchive(missing, "a.txt"); },
         " FileHelper::fileExistInArchive - zip_open failed for '" + missing + "'"},
        {[&] { return FileHelper::listFilesInArchive(missing, names); },
         " FileHelper::listFilesInArchive - zip_open failed for '" + missing + "'"},
        {[&] { return FileHelper::readFileFromArchive(missing, "a.txt", contents, false); }, ""},
        {[&] { return FileHelper::readFileFromArchive(missing, "a.txt", contents, true); },
         " FileHelper::readFileFromArchive - zip_open failed for '" + missing + "'"},
        {[&] { return FileHelper::removeFileFromArchive(missing, "a.txt"); },
         " FileHelper::removeFileFromArchive - zip_open failed for '" + missing + "'"},
        {[&] { return FileHelper::renameFileInArchive(missing, "a.txt", "b.txt"); },
         "FileHelper::renameFileInArchive - zip_open failed for '" + missing + "'"},
    };
    const std::string before = readBytes(mArchive);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        clearLog();
        EXPECT_FALSE(cases[i].call());
        EXPECT_EQ(logged(), cases[i].message.empty() ? Names{} : Names{cases[i].message});
    }
    EXPECT_TRUE(contents.empty());
    EXPECT_TRUE(names.empty());
    // A failed rename must not rewrite the file, and asking for a missing archive must not create
    // one.
    EXPECT_EQ(readBytes(mArchive), before);
    EXPECT_FALSE(fs::exists(missing));
}

// Removing an entry the archive does not hold is what the caller asked for:
// no failure, no ERROR line, and the file stays byte for byte as it was.
TEST_F(FileHelperArchiveTest, RemovingAMissingEntryIsNoFailure)
{
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a.txt", "a", true, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "sub/b.bin", "b", false, true));
    const std::string before = readBytes(mArchive);
    // A name that was never there, one that differs in case, and "sub" with and without its slash,
    // which is a part of "sub/b.bin" and no entry itself.
    for (const char* name : {"exportVR.xml", "A.txt", "sub", "sub/"})
    {
        SCOPED_TRACE(name);
        clearLog();
        EXPECT_TRUE(FileHelper::removeFileFromArchive(mArchive, name));
        EXPECT_EQ(logged(), Names{});
        EXPECT_EQ(readBytes(mArchive), before);
    }
    // An entry that is there still goes.
    ASSERT_TRUE(FileHelper::removeFileFromArchive(mArchive, "a.txt"));
    EXPECT_EQ(list(), Names{"sub/b.bin"});
}

// A damaged archive must make a read fail, promptly, adding nothing.
TEST_F(FileHelperArchiveTest, DamagedArchivesFailToReadPromptly)
{
    // One repeated letter, so the stored copy cannot contain the header signatures searched for
    // below.
    const std::string text(40000, 'q');
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "deflated", text, true, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "stored", text, false, true));
    const std::string good = readBytes(mArchive);
    // PK 01 02 opens a record of the central directory, PK 03 04 the local header in front of an
    // entry's data.
    const size_t central = good.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // Starting at 4 passes over the first entry's own local header at offset 0.
    const size_t storedLocal = good.find("PK\x03\x04", 4);
    const size_t storedCentral = good.find("PK\x01\x02", central + 4);
    ASSERT_NE(storedLocal, std::string::npos);
    ASSERT_NE(storedCentral, std::string::npos);

    struct Case
    {
        const char* what;
        const char* entry;
        // Works on a fresh copy of the good archive, so damages do not add up and the offsets
        // found above fit.
        std::function<void(std::string&)> damage;
    };
    // Cutting 30 bytes takes the 22-byte end record and 8 bytes of the directory before it. The
    // changed stored byte lies inside the data, as header and name end 30 + 6 = 36 bytes in; sizes
    // and structure stay right, and the CRC is what gives it away.
    const std::vector<Case> cases = {
        {"cut before the directory", "deflated", [&](std::string& b) { b.resize(central / 2); }},
        {"cut inside the directory", "deflated", [&](std::string& b) { b.resize(b.size() - 30); }},
        {"garbled deflate stream", "deflated",
         [&](std::string& b) {
             // The local header and the 8 letters of the name take 38 bytes, so these 20 lie in
             // the compressed data.
             for (size_t i = 40; i < 60; ++i)
                 b[i] = char(b[i] ^ 0x5a);
         }},
        {"stored bytes changed", "stored", [&](std::string& b) { b[storedLocal + 100] = 'Z'; }},
        // Both headers claim more bytes than the entry holds.
        {"stored entry longer than its data", "stored",
         [&](std::string& b) {
             // The uncompressed size stands at 22 in a local header and at 24 in a central record;
             // changing both keeps the two in agreement.
             setU32(b, storedLocal + 22, 90000);
             setU32(b, storedCentral + 24, 90000);
         }},
        {"deflated entry longer than its stream", "deflated",
         [&](std::string& b) {
             // The first entry's local header starts the file, so its field is at 22 itself.
             setU32(b, 22, 90000);
             setU32(b, central + 24, 90000);
         }},
        {"stored entry with both sizes enlarged", "stored",
         [&](std::string& b) {
             // The compressed sizes, at 18 and 20, grow too: the entry now claims 90000 bytes of
             // data, more than the whole file holds.
             setU32(b, storedLocal + 18, 90000);
             setU32(b, storedLocal + 22, 90000);
             setU32(b, storedCentral + 20, 90000);
             setU32(b, storedCentral + 24, 90000);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        writeBytes(mArchive, bytes);
        // Must come back unchanged, even where part of the entry could be read before the damage
        // showed.
        std::string contents = "before";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(FileHelper::readFileFromArchive(mArchive, c.entry, contents, true));
        // Tells a prompt failure from a read that hangs, with room for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(contents == "before");
    }
}

// A held archive answers the single-entry reads from its entries, ahead of
// the file and without opening it, until a write to the file overtakes it;
// another archive is read from its file all along. The whole read counts
// what does not read.
TEST_F(FileHelperArchiveTest, HeldArchiveServesReadsUntilTheFileIsWritten)
{
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a.txt", "on disk", true, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "long.txt", std::string(1000, 'x'), true, true));
    const std::string other = mFolder + "/other.cblk";
    ASSERT_TRUE(FileHelper::addStringToArchive(other, "a.txt", "other", true, true));
    // The long entry now inflates past the size it announces.
    std::string bytes = readBytes(mArchive);
    const size_t local = bytes.find("PK\x03\x04", 4);
    ASSERT_NE(local, std::string::npos);
    // The inner find gives the first central record; searching on from 4 bytes behind it gives the
    // second, that of long.txt.
    const size_t central = bytes.find("PK\x01\x02", bytes.find("PK\x01\x02") + 4);
    ASSERT_NE(central, std::string::npos);
    // 999 against the 1000 bytes that really come out.
    setU32(bytes, local + 22, 999);
    setU32(bytes, central + 24, 999);
    writeBytes(mArchive, bytes);

    std::vector<FileHelper::ArchiveEntry> entries;
    size_t unread = 0;
    ASSERT_TRUE(FileHelper::readArchiveEntries(mArchive, {}, FileHelper::ArchiveReadLimits(), entries, &unread));
    ASSERT_EQ(1u, entries.size());
    // long.txt is the entry counted as unread and left out.
    EXPECT_EQ(1u, unread);
    // Differs from the file's "on disk", so an answer shows whether it came from memory; b.txt,
    // added next, exists in memory alone.
    entries.front().bytes = "in memory";
    entries.push_back({"b.txt", "added", true});

    const auto read = [](const std::string& archive, const std::string& name) {
        std::string contents;
        return FileHelper::readFileFromArchive(archive, name, contents, false) ? contents : std::string("-");
    };
    {
        const platform::HeldArchive held(mArchive, entries);
        // The counters cover earlier opens too, so the checks below use differences.
        const FileHelper::ArchiveOpens start = FileHelper::archiveOpens();
        EXPECT_EQ("in memory", read(mArchive, "a.txt"));
        EXPECT_EQ("added", read(mArchive, "b.txt"));
        // Left out of the held entries, so it is missing; the file is not asked instead, as the
        // count of 0 below shows.
        EXPECT_EQ("-", read(mArchive, "long.txt"));
        EXPECT_TRUE(FileHelper::fileExistInArchive(mArchive, "b.txt"));
        EXPECT_EQ(5, FileHelper::archiveEntrySize(mArchive, "b.txt"));
        std::vector<std::string> names;
        EXPECT_TRUE(FileHelper::listFilesInArchive(mArchive, names));
        EXPECT_EQ(names, (Names{"a.txt", "b.txt"}));
        std::string small;
        // a.txt is held with 9 bytes, over the 3 allowed here.
        EXPECT_FALSE(FileHelper::readFileFromArchive(mArchive, "a.txt", small, false, 3));
        EXPECT_EQ(0, FileHelper::archiveOpens().reads - start.reads);
        EXPECT_EQ("other", read(other, "a.txt"));
        EXPECT_EQ(1, FileHelper::archiveOpens().reads - start.reads);
        EXPECT_FALSE(held.overtaken());

        // Writing another archive leaves this one held; the write to its own path below ends that,
        // and b.txt, never in the file, is gone with it.
        ASSERT_TRUE(FileHelper::addStringToArchive(other, "c.txt", "c", true, true));
        EXPECT_FALSE(held.overtaken());
        ASSERT_TRUE(FileHelper::writeNewArchive(mArchive, {{"a.txt", "written", true}}));
        EXPECT_TRUE(held.overtaken());
        EXPECT_EQ("written", read(mArchive, "a.txt"));
        EXPECT_EQ("-", read(mArchive, "b.txt"));
    }
    EXPECT_EQ("written", read(mArchive, "a.txt"));
}

// A new archive written over a base holds the entries, then every other
// entry of the base that reads whole, and opens the base once, in the
// session that writes. A base that begins with the entries keeps its order
// and its entries as they are stored; any other order puts the entries
// first; what does not read is left out with a WARNING naming it; an entry
// libzip refuses to copy sends the base back to be read as a whole; the
// base itself is left as it is.
TEST_F(FileHelperArchiveTest, WritingOverABaseTakesItsOtherEntriesInTheSameSession)
{
    const std::string base = mFolder + "/base.cblk";
    const std::string target = mFolder + "/.base_tmp";
    // The same bytes on every run, in a pattern whose first 64 bytes can be searched for in the
    // raw archive.
    std::string picture(40000, '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 7919 + i / 13) & 0xff);
    // Text of many words, whose deflated size tells the compression level.
    std::string text;
    // A fixed number sequence, wrapping at 32 bits, picks among 700 words, so the text is the same
    // on each run.
    for (uint32_t word = 1; text.size() < 200000; word = word * 1103515245u + 12345u)
        text += "room" + std::to_string((word >> 16) % 700) + (word % 5 == 0 ? "\n" : " ");
    // A base that holds these names gives them the contents "old " plus the name, so the bytes
    // read back tell which side won.
    const std::vector<FileHelper::ArchiveEntry> entries = {{"mimetype", "type", false}, {"meta", text, true}};
    // The base's entries, in order, and whether each is stored as it is.
    using Layout = std::vector<std::pair<std::string, bool>>;
    // Removes the base first, as adding to one left from the previous case would keep its entries
    // and order.
    const auto make = [&](const Layout& layout) {
        fs::remove(base);
        for (const auto& [name, stored] : layout)
            ASSERT_TRUE(FileHelper::addStringToArchive(base, name, name == "picture" ? picture : "old " + name,
                                                       !stored, true));
    };
    // An archive that does not open, or an entry not found, leaves valid without flags, which is
    // why storedMethod() tests the flag before the method. zip_discard() closes without writing.
    const auto statOf = [](const std::string& archive, const std::string& name) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, nullptr))
        {
            zip_stat(zip, name.c_str(), 0, &stat);
            zip_discard(zip);
        }
        return stat;
    };
    const auto storedMethod = [&statOf](const std::string& archive, const std::string& name) {
        const zip_stat_t stat = statOf(archive, name);
        return (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_STORE;
    };
    const Layout usual = {{"mimetype", true}, {"meta", false}, {"picture", true}, {"notes", false}};
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        Names names;
        // Whether the picture keeps its stored form.
        bool pictureStored;
        // Part of a line that must be logged, or null where no text is looked for.
        const char* warned;
        // Sessions opened to read the base again, besides the one that writes.
        long reads = 0;
    };
    // A picture copied as it is stays stored; one read and written anew comes out deflated, so
    // pictureStored tells which way was taken. Where the expected names leave the picture out, the
    // flag goes unread.
    const std::vector<Case> cases = {
        {"a base beginning with the entries", [&] { make(usual); }, {"mimetype", "meta", "picture", "notes"}, true,
         nullptr},
        {"a base in another order", [&] { make({{"picture", true}, {"meta", false}, {"mimetype", true}}); },
         {"mimetype", "meta", "picture"}, false, nullptr},
        {"a base whose picture is damaged",
         [&] {
             make(usual);
             std::string bytes = readBytes(base);
             // Works because the picture is stored uncompressed, so its bytes stand in the archive
             // as they are.
             const size_t at = bytes.find(picture.substr(0, 64));
             ASSERT_NE(at, std::string::npos);
             bytes[at + 100] = char(bytes[at + 100] ^ 0x5a);
             writeBytes(base, bytes);
         },
         {"mimetype", "meta", "notes"}, false, "'picture'"},
        // libzip checks a local extra field only when it copies the entry.
        {"a base whose picture's local extra field overruns its block",
         [&] {
             make(usual);
             zip_t* zip = zip_open(base.c_str(), 0, nullptr);
             ASSERT_NE(zip, nullptr);
             const zip_uint8_t field[] = {'f', 'i', 'e', 'l', 'd'};
             // Index 2 is the picture in the usual order, and ZIP_FL_LOCAL puts the field in the
             // local header alone.
             ASSERT_EQ(0, zip_file_extra_field_set(zip, 2, 0x7777, ZIP_EXTRA_FIELD_NEW, field, sizeof field,
                                                   ZIP_FL_LOCAL));
             ASSERT_EQ(0, zip_close(zip));
             std::string bytes = readBytes(base);
             // The field as written: id 0x7777, length 5 and the five letters, 9 bytes together.
             // The literal is split because the hex escape for the zero would otherwise take in
             // the f that follows.
             const size_t at = bytes.find(std::string("\x77\x77\x05\x00" "field", 9));
             ASSERT_NE(at, std::string::npos);
             // The low byte of the length: the field now claims 64 bytes where 5 follow.
             bytes[at + 2] = char(0x40);
             writeBytes(base, bytes);
         },
         {"mimetype", "meta", "picture", "notes"}, false, "does not copy as stored", 1},
        {"a base that is no archive", [&] { writeBytes(base, std::string(2048, 'j')); }, {"mimetype", "meta"},
         false, "does not open as an archive"},
        {"no base", [&] { fs::remove(base); }, {"mimetype", "meta"}, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.prepare();
        const bool hasBase = fs::exists(base);
        const std::string baseBytes = hasBase ? readBytes(base) : std::string();
        // Drops what prepare() logged; the counters are read after it too, since its adds open
        // archives themselves.
        clearLog();
        const FileHelper::ArchiveOpens start = FileHelper::archiveOpens();
        std::string error;
        ASSERT_TRUE(FileHelper::writeNewArchive(target, entries, &error, base)) << error;
        EXPECT_EQ(c.reads, FileHelper::archiveOpens().reads - start.reads);
        // The target is written in a single session, whatever state the base is in.
        EXPECT_EQ(1, FileHelper::archiveOpens().writes - start.writes);
        std::vector<std::string> names;
        ASSERT_TRUE(FileHelper::listFilesInArchive(target, names));
        EXPECT_EQ(names, c.names);
        for (const FileHelper::ArchiveEntry& entry : entries)
        {
            std::string bytes;
            EXPECT_TRUE(FileHelper::readFileFromArchive(target, entry.name, bytes, true));
            EXPECT_EQ(bytes, entry.bytes);
            EXPECT_EQ(storedMethod(target, entry.name), !entry.compress) << entry.name;
        }
        if (std::find(c.names.begin(), c.names.end(), "picture") != c.names.end())
        {
            std::string bytes;
            EXPECT_TRUE(FileHelper::readFileFromArchive(target, "picture", bytes, true));
            EXPECT_TRUE(bytes == picture);
            EXPECT_EQ(storedMethod(target, "picture"), c.pictureStored);
        }
        const std::vector<std::string> lines = logged();
        const bool warned = c.warned && std::any_of(lines.begin(), lines.end(), [&c](const std::string& line) {
                                return line.find(c.warned) != std::string::npos;
                            });
        EXPECT_EQ(warned, c.warned != nullptr) << (c.warned ? c.warned : "");
        EXPECT_TRUE(!hasBase || readBytes(base) == baseBytes) << "the base changed";
        fs::remove(target);
    }

    // A base given as the target itself is read before it is replaced, as
    // a whole, with the entries and what it held.
    make(usual);
    ASSERT_TRUE(FileHelper::writeNewArchive(base, entries, nullptr, base));
    std::vector<std::string> names;
    ASSERT_TRUE(FileHelper::listFilesInArchive(base, names));
    EXPECT_EQ(names, (Names{"mimetype", "meta", "picture", "notes"}));
    std::string meta;
    EXPECT_TRUE(FileHelper::readFileFromArchive(base, "meta", meta, true));
    // The new text, not the base's "old meta": the given entries win here as well.
    EXPECT_TRUE(meta == text);

    // An entry written over the base's is deflated as one written anew.
    const std::string fresh = mFolder + "/fresh.cblk";
    ASSERT_TRUE(FileHelper::writeNewArchive(fresh, entries));
    make(usual);
    ASSERT_TRUE(FileHelper::writeNewArchive(target, entries, nullptr, base));
    // The same text deflated at the same level has the same compressed size, so equal sizes show
    // that writing over a base compresses as a fresh write does.
    EXPECT_EQ(statOf(target, "meta").comp_size, statOf(fresh, "meta").comp_size);
}

// libzip hands out an entry without compressed bytes as empty without looking
// at its CRC: the recorded CRC must be that of no bytes, 0.
TEST_F(FileHelperArchiveTest, AnEmptyEntryRecordingTheCrcOfSomeBytesIsDamaged)
{
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "mimetype", "", false, true));
    const std::string good = readBytes(mArchive);
    const size_t central = good.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    std::string damaged = good;
    // The CRC of "application/cblk", in the local and the central header.
    setU32(damaged, 14, 0x5e928c83);
    // The CRC stands at 14 in a local header and at 16 in a central record; the archive has one
    // entry, whose local header is at 0.
    setU32(damaged, central + 16, 0x5e928c83);
    const bool haveUnzip = system("command -v unzip >/dev/null 2>&1") == 0;

    // The intact archive is the counter-check: an empty entry with CRC 0 must still read.
    for (const bool intact : {true, false})
    {
        SCOPED_TRACE(intact ? "CRC 0" : "CRC 5e928c83");
        writeBytes(mArchive, intact ? good : damaged);
        clearLog();
        std::string contents = "before";
        EXPECT_EQ(FileHelper::readFileFromArchive(mArchive, "mimetype", contents, true), intact);
        // Holds both ways: the intact entry adds no bytes and the damaged one is refused.
        EXPECT_EQ(contents, "before");
        EXPECT_EQ(logged(), intact ? Names{}
                                   : Names{" FileHelper::readFileFromArchive - zip_fread failed - "
                                           "'mimetype' inside archive '" + mArchive + "'"});
        // The unzip package's own test agrees.
        if (haveUnzip)
        {
            EXPECT_EQ(system(("unzip -tqq '" + mArchive + "' >/dev/null 2>&1").c_str()) == 0, intact);
        }
    }
}

TEST_F(FileHelperArchiveTest, EntryNamesLeavingTheFolderAreRefused)
{
    // Parent steps at the start, in the middle and alone, an absolute path, and "a/..", which
    // leads back to the folder itself yet is refused too.
    for (const std::string name : {"../evil.txt", "/etc/evil", "a/../../evil", "..", "a/.."})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileHelper::addStringToArchive(mArchive, name, "x", true, true));
        EXPECT_FALSE(fs::exists(mArchive));
    }
    // Dots inside a name are harmless.
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a..b/..c", "x", true, true));
    // "zz" is as long as "..", so the bytes can be swapped below without moving an offset or
    // changing a length.
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "zz/evil.txt", "x", true, true));
    EXPECT_FALSE(FileHelper::renameFileInArchive(mArchive, "zz/evil.txt", "../evil.txt"));

    // An archive made elsewhere with such a name: the entry is neither listed nor read.
    std::string bytes = readBytes(mArchive);
    // The name stands in the local header and again in the central directory, and both are
    // changed. The search ends because replaced names no longer match.
    for (size_t at = bytes.find("zz/evil.txt"); at != std::string::npos;
         at = bytes.find("zz/evil.txt", at))
        bytes.replace(at, 2, "..");
    writeBytes(mArchive, bytes);
    clearLog();
    EXPECT_EQ(list(), Names{"a..b/..c"});
    EXPECT_EQ(logged(), Names{"Unsafe entry name '../evil.txt' skipped in '" + mArchive + "'"});
    std::string contents;
    EXPECT_FALSE(FileHelper::readFileFromArchive(mArchive, "../evil.txt", contents, true));
    EXPECT_TRUE(contents.empty());
}
// One entry as zipinfo reports it.
struct ZipInfoEntry
{
    std::string method; // "stor", "defN", ...
    std::string name;
    bool operator==(const ZipInfoEntry& other) const
    {
        return method == other.method && name == other.name;
    }
};

// GoogleTest finds this through the namespace of ZipInfoEntry and prints entries with it when a
// check fails.
void PrintTo(const ZipInfoEntry& entry, std::ostream* out)
{
    *out << entry.method << " " << entry.name;
}

// The entries of an archive in stored order, read by the unzip package's
// zipinfo as an outside check of what libzip wrote.
std::vector<ZipInfoEntry> zipinfo(const std::string& archive)
{
    std::vector<ZipInfoEntry> entries;
    FILE* pipe = popen(("zipinfo '" + archive + "' 2>/dev/null").c_str(), "r");
    // Without a pipe the list stays empty, which the test's first check on the entries catches.
    if (!pipe)
        return entries;
    char line[4096];
    while (fgets(line, sizeof line, pipe))
    {
        // -rw-r--r--  3.0 unx       16 b- stor 24-Dec-12 02:50 mimetype
        std::istringstream fields(line);
        std::string permissions, version, system, size, kind, method, date, time, name;
        // Keeps entry lines and drops zipinfo's heading and total lines, whose first word is not a
        // 10-character permission string.
        if (!(fields >> permissions >> version >> system >> size >> kind >> method >> date >> time) ||
            permissions.size() != 10)
            continue;
        // The rest of the line after the blanks is the name, so names with spaces stay whole.
        std::getline(fields >> std::ws, name);
        entries.push_back({method, name});
    }
    pclose(pipe);
    return entries;
}

class FileHelperArchiveFolderTest : public FileHelperArchiveTest
{
protected:
    void SetUp() override
    {
        // Comes first, as mProject is built from the mFolder it sets.
        FileHelperArchiveTest::SetUp();
        mProject = mFolder + "/project";
        fs::create_directories(mProject + "/sub/deep");
        // Its text differs from the "application/cblk" expected in the archive, so a copy of this
        // file would show; sub/mimetype does the same one level down.
        writeBytes(mProject + "/mimetype", "text/plain");
        // Ten bytes: the zero in the middle and the literal's closing zero are part of the
        // contents.
        writeBytes(mProject + "/project.meta", std::string("meta\0data", 10));
        writeBytes(mProject + "/project.proto", std::string(5000, 'p'));
        writeBytes(mProject + "/sub/deep/project.proto.bmp", "BM");
        writeBytes(mProject + "/sub/mimetype", "again");
    }

    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mFolder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string mProject;
};

TEST_F(FileHelperArchiveFolderTest, ProjectArchiveStartsWithTheStoredMimetype)
{
    if (system("command -v zipinfo >/dev/null 2>&1") != 0)
    {
        if (testsupport::testDataRequired())
            FAIL() << "zipinfo (unzip package) is required in CI";
        GTEST_SKIP() << "zipinfo (unzip package) is not installed";
    }
    ASSERT_TRUE(FileHelper::archiveProjectDirectory(mArchive, mProject));

    std::vector<ZipInfoEntry> entries = zipinfo(mArchive);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0], (ZipInfoEntry{"stor", "mimetype"}));
    // The folder's own files named "mimetype" are not added.
    std::vector<ZipInfoEntry> rest(entries.begin() + 1, entries.end());
    // Sorted so that the check does not depend on the order the folder was walked in.
    std::sort(rest.begin(), rest.end(),
              [](const ZipInfoEntry& a, const ZipInfoEntry& b) { return a.name < b.name; });
    EXPECT_EQ(rest, (std::vector<ZipInfoEntry>{{"defN", "project.meta"},
                                               {"defN", "project.proto"},
                                               {"defN", "sub/deep/project.proto.bmp"}}));

    std::string contents;
    ASSERT_TRUE(FileHelper::readFileFromArchive(mArchive, "mimetype", contents, true));
    EXPECT_EQ(contents, "application/cblk");
    contents.clear();
    ASSERT_TRUE(FileHelper::readFileFromArchive(mArchive, "project.meta", contents, true));
    EXPECT_EQ(contents, std::string("meta\0data", 10));

    // Archiving again replaces the entries in place.
    writeBytes(mProject + "/project.meta", "newer");
    ASSERT_TRUE(FileHelper::archiveProjectDirectory(mArchive, mProject));
    // The same number of entries as before shows that none was added a second time.
    EXPECT_EQ(zipinfo(mArchive).size(), entries.size());
    EXPECT_EQ(zipinfo(mArchive)[0], (ZipInfoEntry{"stor", "mimetype"}));
    EXPECT_TRUE(logged().empty());
}

TEST_F(FileHelperArchiveFolderTest, DirectoryAddSkipsExcludedNamesAndKeepsOtherEntries)
{
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "old.txt", "old", true, true));
    // Exclusion goes by the whole file name, in subfolders too: sub/mimetype is left out, while
    // project.proto.bmp stays although it begins with an excluded name.
    ASSERT_TRUE(FileHelper::addDirectoryToArchive(mArchive, mProject, {"mimetype", "project.proto"}));
    std::vector<std::string> names = list();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"old.txt", "project.meta", "sub/deep/project.proto.bmp"}));

    // An empty folder leaves the archive untouched, and creates none.
    fs::create_directories(mFolder + "/empty");
    const std::string fresh = mFolder + "/fresh.zip";
    EXPECT_TRUE(FileHelper::addDirectoryToArchive(fresh, mFolder + "/empty", {}));
    EXPECT_FALSE(fs::exists(fresh));
}

// A file that cannot be read part-way through must not leave a half-written
// project behind: the previous archive stays as it was, and no new one appears.
TEST_F(FileHelperArchiveFolderTest, FailedDirectoryAddLeavesTheArchiveAsItWas)
{
    ASSERT_TRUE(FileHelper::archiveProjectDirectory(mArchive, mProject));
    const std::string before = readBytes(mArchive);
    // Opens as a regular file, but every read of it fails.
    fs::create_symlink("/proc/self/mem", mProject + "/sub/unreadable");
    // Makes the folder differ from the archive, so an update that got through would show in the
    // bytes.
    writeBytes(mProject + "/project.meta", "changed");

    EXPECT_FALSE(FileHelper::archiveProjectDirectory(mArchive, mProject));
    EXPECT_TRUE(readBytes(mArchive) == before);
    EXPECT_FALSE(FileHelper::addDirectoryToArchive(mArchive, mProject, {}));
    EXPECT_TRUE(readBytes(mArchive) == before);
    const std::string fresh = mFolder + "/fresh.cblk";
    EXPECT_FALSE(FileHelper::archiveProjectDirectory(fresh, mProject));
    EXPECT_FALSE(fs::exists(fresh));
    // No temporary file is left next to the archives either.
    EXPECT_EQ(folderNames(), (Names{"project", "test.cblk"}));
    // Three calls failed, and three lines were logged in the whole test.
    EXPECT_EQ(logged().size(), 3u);
}
} // namespace
