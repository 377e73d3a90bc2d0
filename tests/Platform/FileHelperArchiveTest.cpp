#include "Platform/FileHelper.h"

#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using platform::FileHelper;

// Records what the archive routines log.
class ArchiveLog
{
public:
    ArchiveLog()
    {
        lines().clear();
        utilities::setLogSink(&record);
    }
    ~ArchiveLog() { utilities::setLogSink(nullptr); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> sLines;
        return sLines;
    }

private:
    static void record(int32_t, const char*, int32_t, const std::string& text)
    {
        lines().push_back(text);
    }
};

class FileHelperArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "hdzip_XXXXXX").string();
        mFolder = mkdtemp(pattern.data());
        mArchive = mFolder + "/test.cblk";
    }
    void TearDown() override { fs::remove_all(mFolder); }

    static std::string readBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> list()
    {
        std::vector<std::string> names;
        EXPECT_TRUE(FileHelper::listFilesInArchive(mArchive, names));
        return names;
    }
    std::vector<std::string> logged() const { return ArchiveLog::lines(); }

    std::string mFolder;
    std::string mArchive;
    ArchiveLog mLog;
};

using Names = std::vector<std::string>;

TEST_F(FileHelperArchiveTest, AddingCreatesTheArchiveAndReplacesByName)
{
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a.txt", "first", true, true));
    EXPECT_EQ(list(), Names{"a.txt"});
    ASSERT_TRUE(FileHelper::addBytesToArchive(mArchive, "sub/b.bin", {'\0', 'x', '\0'}, false, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a.txt", "second, longer", true, true));
    EXPECT_EQ(list(), (Names{"a.txt", "sub/b.bin"}));

    std::string contents = "kept:";
    ASSERT_TRUE(FileHelper::readFileFromArchive(mArchive, "a.txt", contents, true));
    EXPECT_EQ(contents, "kept:second, longer");
    contents.clear();
    ASSERT_TRUE(FileHelper::readFileFromArchive(mArchive, "sub/b.bin", contents, true));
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
    EXPECT_EQ(logged().size(), 1u);
}

TEST_F(FileHelperArchiveTest, MissingEntriesAndArchivesFailWithTheirMessages)
{
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a.txt", "a", true, true));
    const std::string missing = mFolder + "/missing.zip";
    std::string contents;
    std::vector<std::string> names;
    struct Case
    {
        std::function<bool()> call;
        std::string message; // empty: nothing logged
    };
    const std::vector<Case> cases = {
        {[&] { return FileHelper::readFileFromArchive(mArchive, "b.txt", contents, false); }, ""},
        {[&] { return FileHelper::readFileFromArchive(mArchive, "b.txt", contents, true); },
         " FileHelper::readFileFromArchive - zip_stat failed - Cant open file 'b.txt' inside archive '" +
             mArchive + "'"},
        {[&] { return FileHelper::removeFileFromArchive(mArchive, "b.txt"); },
         " FileHelper::removeFileFromArchive - zip_stat failed - Cant open file 'b.txt' inside archive '" +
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
        ArchiveLog::lines().clear();
        EXPECT_FALSE(cases[i].call());
        EXPECT_EQ(logged(), cases[i].message.empty() ? Names{} : Names{cases[i].message});
    }
    EXPECT_TRUE(contents.empty());
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(readBytes(mArchive), before);
    EXPECT_FALSE(fs::exists(missing));
}

// A damaged archive must make a read fail, promptly, adding nothing.
TEST_F(FileHelperArchiveTest, DamagedArchivesFailToReadPromptly)
{
    const std::string text(40000, 'q');
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "deflated", text, true, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "stored", text, false, true));
    const std::string good = readBytes(mArchive);
    const size_t central = good.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    const size_t storedLocal = good.find("PK\x03\x04", 4);
    const size_t storedCentral = good.find("PK\x01\x02", central + 4);
    ASSERT_NE(storedLocal, std::string::npos);
    ASSERT_NE(storedCentral, std::string::npos);

    const auto setU32 = [](std::string& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xff);
    };
    struct Case
    {
        const char* what;
        const char* entry;
        std::function<void(std::string&)> damage;
    };
    const std::vector<Case> cases = {
        {"cut before the directory", "deflated", [&](std::string& b) { b.resize(central / 2); }},
        {"cut inside the directory", "deflated", [&](std::string& b) { b.resize(b.size() - 30); }},
        {"garbled deflate stream", "deflated",
         [&](std::string& b) {
             for (size_t i = 40; i < 60; ++i)
                 b[i] = char(b[i] ^ 0x5a);
         }},
        {"stored bytes changed", "stored", [&](std::string& b) { b[storedLocal + 100] = 'Z'; }},
        // Both headers claim more bytes than the entry holds.
        {"stored entry longer than its data", "stored",
         [&](std::string& b) {
             setU32(b, storedLocal + 22, 90000);
             setU32(b, storedCentral + 24, 90000);
         }},
        {"deflated entry longer than its stream", "deflated",
         [&](std::string& b) {
             setU32(b, 22, 90000);
             setU32(b, central + 24, 90000);
         }},
        {"stored entry with both sizes enlarged", "stored",
         [&](std::string& b) {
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
        std::string contents = "before";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(FileHelper::readFileFromArchive(mArchive, c.entry, contents, true));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_TRUE(contents == "before");
    }
}

TEST_F(FileHelperArchiveTest, EntryNamesLeavingTheFolderAreRefused)
{
    for (const std::string name : {"../evil.txt", "/etc/evil", "a/../../evil", "..", "a/.."})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileHelper::addStringToArchive(mArchive, name, "x", true, true));
        EXPECT_FALSE(fs::exists(mArchive));
    }
    // Dots inside a name are harmless.
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "a..b/..c", "x", true, true));
    ASSERT_TRUE(FileHelper::addStringToArchive(mArchive, "zz/evil.txt", "x", true, true));
    EXPECT_FALSE(FileHelper::renameFileInArchive(mArchive, "zz/evil.txt", "../evil.txt"));

    // An archive made elsewhere with such a name: the entry is neither listed nor read.
    std::string bytes = readBytes(mArchive);
    for (size_t at = bytes.find("zz/evil.txt"); at != std::string::npos;
         at = bytes.find("zz/evil.txt", at))
        bytes.replace(at, 2, "..");
    writeBytes(mArchive, bytes);
    ArchiveLog::lines().clear();
    EXPECT_EQ(list(), Names{"a..b/..c"});
    EXPECT_EQ(logged(), Names{"Unsafe entry name '../evil.txt' skipped in '" + mArchive + "'"});
    std::string contents;
    EXPECT_FALSE(FileHelper::readFileFromArchive(mArchive, "../evil.txt", contents, true));
    EXPECT_TRUE(contents.empty());
}
} // namespace
