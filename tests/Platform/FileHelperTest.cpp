/*
 * Exercises FileHelper against real files and compares three things after its calls: the returned
 * value, what is left on disk, and the log lines that LogCapture collected. Each test builds its
 * own TemporaryFolder and fills it with writeText or makeTree, so no test relies on files made by
 * another. Expected paths are built with "dir / name", which binds tighter than "+", so the path
 * is complete before the surrounding message text is joined to it. Log captures mostly sit in
 * their own blocks, so that counts and indexes start from an empty log. One test lowers a
 * process-wide file-size limit and has to restore it before it checks anything.
 */
#include "Platform/FileHelper.h"

#include "PlatformTestSupport.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <set>

namespace file_helper_test
{
using platform::FileHelper;
using namespace testsupport;

namespace
{
using Names = std::set<std::string>;

// Drops order and duplicates, so a comparison through this set proves neither; tests that care
// check the size or the positions separately.
Names asSet(const std::vector<std::string>& names)
{
    return Names(names.begin(), names.end());
}

// Looks at one level only and keeps hidden entries and folders, so a forgotten temporary or
// renamed file shows up in the comparison. A missing folder makes the iterator throw.
Names folderContent(const std::string& folder)
{
    Names names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Returns list.size() when the item is absent. "indexOf(x) < indexOf(y)" would therefore also hold
// with y missing, so check first that both are listed.
size_t indexOf(const std::vector<std::string>& list, const std::string& item)
{
    return static_cast<size_t>(std::find(list.begin(), list.end(), item) - list.begin());
}

// d = {a.txt, .hidden, sub/{b.txt, deep/{c.txt}}}
void makeTree(const std::string& d)
{
    // Each file holds different text, so a copy that mixes up two files is noticed.
    writeText(d + "/a.txt", "a");
    writeText(d + "/.hidden", "h");
    writeText(d + "/sub/b.txt", "b");
    writeText(d + "/sub/deep/c.txt", "c");
}
} // namespace

// Deletion first renames the entry by adding a numbered suffix, then removes it. The test covers
// absent paths, an occupied "_0" name, a whole tree, and a failed deletion whose rename must be
// undone.
TEST(FileHelper, DeleteRenamesToAFreeNameFirst)
{
    TemporaryFolder dir;
    LogCapture log;
    // An absent path counts as already deleted: the result is true and nothing is logged.
    EXPECT_TRUE(FileHelper::deleteFile(dir / "absent"));
    EXPECT_TRUE(FileHelper::deleteDirectory(dir / "absent"));
    EXPECT_TRUE(log.lines().empty());

    writeText(dir / "file", "x");
    writeText(dir / "taken", "y");
    writeText(dir / "taken_0", "older leftover");
    EXPECT_TRUE(FileHelper::deleteFile(dir / "file"));
    // "taken_0" already exists, so "taken" has to go by way of another name. Renaming onto
    // "taken_0" would destroy the older file, whose text is checked below.
    EXPECT_TRUE(FileHelper::deleteFile(dir / "taken"));
    EXPECT_EQ(folderContent(dir.path()), Names{"taken_0"});
    EXPECT_EQ(readText(dir / "taken_0"), "older leftover");

    makeTree(dir / "tree");
    EXPECT_TRUE(FileHelper::deleteDirectory(dir / "tree"));
    EXPECT_EQ(folderContent(dir.path()), Names{"taken_0"});
    EXPECT_TRUE(log.lines().empty());

    // A directory is not a file: the deletion fails and the directory keeps
    // its name instead of staying behind as "dir_0".
    makeTree(dir / "keep");
    EXPECT_FALSE(FileHelper::deleteFile(dir / "keep"));
    EXPECT_TRUE(fs::exists(dir / "keep/sub/deep/c.txt"));
    EXPECT_FALSE(fs::exists(dir / "keep_0"));
    // An ASSERT, because the next line indexes the first entry.
    ASSERT_FALSE(log.lines().empty());
    // The message names "keep_0" although the folder is called "keep" again: the rename had
    // happened by the time the deletion failed, and was then reversed.
    EXPECT_EQ(log.lines()[0].text, "delete error \"" + dir / "keep_0" + "\"");
}

TEST(FileHelper, CopyAndMoveNeverOverwrite)
{
    TemporaryFolder dir;
    writeText(dir / "source", "new");
    writeText(dir / "target", "old");
    {
        LogCapture log;
        EXPECT_FALSE(FileHelper::copyFile(dir / "source", dir / "target"));
        EXPECT_EQ(readText(dir / "target"), "old");
        ASSERT_EQ(log.lines().size(), 2u);
        // Two lines are logged, but only the first has its text pinned down.
        EXPECT_EQ(log.lines()[0].text, "Can't copy file \"" + dir / "source" + "\" to \"" +
                                           dir / "target" + "\"");
        EXPECT_EQ(log.lines()[0].level, eLogLevelError);
    }
    {
        LogCapture log;
        EXPECT_FALSE(FileHelper::moveFile(dir / "source", dir / "target"));
        EXPECT_EQ(readText(dir / "target"), "old");
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].text, "FileHelper::moveFile from '" + dir / "source" + "' to '" +
                                           dir / "target" + "'");
    }
    // Neither "new/folder" nor "other" exists yet, so copyFile and moveFile must create the parent
    // folders. The copy comes first because the move uses up "source".
    EXPECT_TRUE(FileHelper::copyFile(dir / "source", dir / "new/folder/copy"));
    EXPECT_EQ(readText(dir / "new/folder/copy"), "new");
    EXPECT_TRUE(FileHelper::moveFile(dir / "source", dir / "other/moved"));
    EXPECT_EQ(readText(dir / "other/moved"), "new");
    EXPECT_FALSE(fs::exists(dir / "source"));

    LogCapture log;
    // Both preconditions are broken at once, a missing source and an existing target. Each is
    // logged on its own before the final summary line, so the checks do not stop at the first
    // problem.
    EXPECT_FALSE(FileHelper::rename(dir / "missing", dir / "target"));
    EXPECT_EQ(log.texts().at(0), "Path \"" + dir / "missing" + "\" doesn't exists before rename");
    EXPECT_EQ(log.texts().at(1), "Path \"" + dir / "target" + "\" exists, can't rename");
    EXPECT_EQ(log.texts().at(2), "Can't rename file/dir \"" + dir / "missing" + "\" to \"" +
                                     dir / "target" + "\"");
    // Renaming works on a folder too and takes its content along.
    EXPECT_TRUE(FileHelper::rename(dir / "other", dir / "renamed"));
    EXPECT_EQ(readText(dir / "renamed/moved"), "new");
}

TEST(FileHelper, CopyDirectory)
{
    TemporaryFolder dir;
    makeTree(dir / "from");
    // ".." is resolved from "from/sub", so the link points to "from" itself; following it would
    // descend into the same tree again and again.
    fs::create_directory_symlink("..", dir / "from/sub/loop");
    {
        LogCapture log;
        EXPECT_TRUE(FileHelper::copyDirectory(dir / "from", dir / "to"));
        // The link back up is reported and not followed.
        EXPECT_EQ(log.texts(), std::vector<std::string>{"Unknown type \"" + dir / "from/sub/loop" + "\""});
        EXPECT_EQ(log.lines().at(0).level, eLogLevelWarning);
    }
    for (const char* name : {"a.txt", ".hidden", "sub/b.txt", "sub/deep/c.txt"})
        EXPECT_EQ(readText(dir / "to/" + name), readText(dir / "from/" + name)) << name;
    // fs::exists follows links, and a copied ".." link would resolve to "to". A false result thus
    // rules out a copied link as well as a copied folder.
    EXPECT_FALSE(fs::exists(dir / "to/sub/loop"));

    // Existing files are kept and make the result false; the rest is still copied.
    writeText(dir / "again/sub/b.txt", "mine");
    {
        LogCapture log;
        EXPECT_FALSE(FileHelper::copyDirectory(dir / "from", dir / "again"));
        EXPECT_EQ(readText(dir / "again/sub/b.txt"), "mine");
        EXPECT_EQ(readText(dir / "again/sub/deep/c.txt"), "c");
        const std::vector<std::string> texts = log.texts();
        // Searched for instead of compared with the whole log, since "from" still contains the
        // loop link, which is reported too.
        EXPECT_NE(std::find(texts.begin(), texts.end(),
                            "Can't copy \"" + dir / "from/sub/b.txt" + "\" to \"" +
                                dir / "again/sub/b.txt" + "\""),
                  texts.end());
    }
    LogCapture log;
    EXPECT_FALSE(FileHelper::copyDirectory(dir / "nothing", dir / "to2"));
    EXPECT_EQ(log.texts().at(0), "Source dir \"" + dir / "nothing" + "\" doesn't exists");
}

TEST(FileHelper, Listings)
{
    TemporaryFolder dir;
    makeTree(dir.path());
    writeText(dir / "a.png", "p");
    writeText(dir / "C.PNG", "p");

    // Flag 1 selects folders, 2 files and 3 both. ".hidden" from makeTree is missing from each
    // result because hidden entries were not asked for.
    EXPECT_EQ(asSet(FileHelper::listDirectory(dir.path(), 1)), Names{"sub"});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(asSet(FileHelper::listDirectory(dir.path(), 2)), (Names{"a.txt", "a.png", "C.PNG"}));
    EXPECT_EQ(asSet(FileHelper::listDirectory(dir.path(), 3)),
              (Names{"a.txt", "a.png", "C.PNG", "sub"}));
    EXPECT_TRUE(FileHelper::listDirectory(dir / "missing", 3).empty());

    const std::vector<std::string> files = FileHelper::listDirectoryRecursively(dir.path(), 2);
    // The set comparison below would hide a file listed twice; the count of 5 would not.
    EXPECT_EQ(files.size(), 5u);
    EXPECT_EQ(asSet(files), (Names{"a.txt", "a.png", "C.PNG", "sub/b.txt", "sub/deep/c.txt"}));

    const std::vector<std::string> all = FileHelper::listDirectoryRecursively(dir.path(), 3);
    EXPECT_EQ(asSet(all), (Names{"a.txt", "a.png", "C.PNG", "sub/b.txt", "sub/deep/c.txt",
                                 "sub/deep", "sub"}));
    // Children come before their directory.
    EXPECT_LT(indexOf(all, "sub/deep/c.txt"), indexOf(all, "sub/deep"));
    EXPECT_LT(indexOf(all, "sub/deep"), indexOf(all, "sub"));
    EXPECT_LT(indexOf(all, "sub/b.txt"), indexOf(all, "sub"));

    const std::vector<std::string> pngs =
        FileHelper::listFilesWithExtensions(dir.path(), {"png", ".png"});
    // An extension matches with or without its dot, and each one in the list contributes its own
    // matches, so "a.png" appears twice. "C.PNG" is left out because case matters by default.
    EXPECT_EQ(pngs, (std::vector<std::string>{"a.png", "a.png"}));
    // Without regard to case, on either side.
    EXPECT_EQ(asSet(FileHelper::listFilesWithExtensions(dir.path(), {".Png"}, true)), (Names{"a.png", "C.PNG"}));
}

// Hidden entries (the side files of an interrupted save) are listed only on
// request, hidden folders entered only then; every listing is in bytewise
// name order, whatever order the files were made in.
TEST(FileHelper, ListingsHiddenEntriesAndOrder)
{
    TemporaryFolder dir;
    // Made in reverse order, so that the file system's own order is unlikely
    // to be the sorted one.
    const std::vector<std::string> names = {"z", "m", "b", "a b", "a", "Z", "B", "A", "_x", "\xc3\xa9", ".h"};
    for (const std::string& name : names)
        writeText(dir / "K" + "/" + name, name);
    writeText(dir / ".hidden/.in", "x");
    writeText(dir / ".hidden/seen", "x");

    // Bytewise order puts capitals (0x41 to 0x5A) before "_" (0x5F), then small letters (from
    // 0x61), then the UTF-8 lead byte 0xC3. "a" precedes "a b" because it is a prefix of it.
    const std::vector<std::string> visible = {"A", "B", "Z", "_x", "a", "a b", "b", "m", "z", "\xc3\xa9"};
    std::vector<std::string> withHidden = visible;
    // "." is 0x2E, below "A", so the hidden name belongs at the front.
    withHidden.insert(withHidden.begin(), ".h");
    struct Case
    {
        const char* what;
        std::vector<std::string> listed;
        std::vector<std::string> expected;
    };
    // Takes the list by value, so "visible" and "withHidden" stay intact for the other cases. The
    // folder name goes last, as a folder follows its children in a recursive listing.
    const auto prefixed = [](std::vector<std::string> list, const std::string& prefix, const std::string& last) {
        for (std::string& name : list)
            name = prefix + name;
        if (!last.empty())
            list.push_back(last);
        return list;
    };
    // The listings run while this array is being built; the loop below only compares the results,
    // order included.
    const Case cases[] = {
        {"files", FileHelper::listDirectory(dir / "K", FileHelper::eListFiles), visible},
        {"files and hidden ones", FileHelper::listDirectory(dir / "K", FileHelper::eListFiles | FileHelper::eListHidden),
         withHidden},
        {"folders", FileHelper::listDirectory(dir.path(), FileHelper::eListDirectories), {"K"}},
        {"folders and hidden ones",
         FileHelper::listDirectory(dir.path(), FileHelper::eListDirectories | FileHelper::eListHidden),
         {".hidden", "K"}},
        {"recursively", FileHelper::listDirectoryRecursively(dir.path(), FileHelper::eListAll),
         prefixed(visible, "K/", "K")},
        {"recursively with hidden ones",
         FileHelper::listDirectoryRecursively(dir.path(), FileHelper::eListAll | FileHelper::eListHidden),
         [&] {
             // ".hidden" sorts before "K", so its children and then the folder itself come ahead
             // of everything in "K".
             std::vector<std::string> all = {".hidden/.in", ".hidden/seen", ".hidden"};
             const std::vector<std::string> inK = prefixed(withHidden, "K/", "K");
             all.insert(all.end(), inK.begin(), inK.end());
             return all;
         }()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.listed, c.expected);
    }
}

TEST(FileHelper, ReadsWritesAndFolders)
{
    TemporaryFolder dir;
    std::string text = "unchanged";
    EXPECT_FALSE(FileHelper::readFile(dir / "missing", text));
    EXPECT_FALSE(FileHelper::readFile(dir.path(), text));
    // A failed read, whether of a missing path or a folder, leaves the output string alone.
    EXPECT_EQ(text, "unchanged");

    // The length is given because the text contains a null byte; without it the string would end
    // after "a".
    const std::string bytes("a\0b\nc", 5);
    EXPECT_TRUE(FileHelper::writeBytes(dir / "made/on/demand.bin", bytes));
    EXPECT_TRUE(FileHelper::readFile(dir / "made/on/demand.bin", text));
    EXPECT_EQ(text, bytes);
    EXPECT_TRUE(FileHelper::writeFile(dir / "made/on/demand.bin", "short"));
    EXPECT_EQ(readText(dir / "made/on/demand.bin"), "short");
    // No temporary file is left beside the target.
    EXPECT_EQ(folderContent(dir / "made/on"), Names{"demand.bin"});

    EXPECT_TRUE(FileHelper::appendToFile(dir / "made/on/demand.bin", "+more"));
    EXPECT_EQ(readText(dir / "made/on/demand.bin"), "short+more");
    // Appending does not create missing folders, unlike writeBytes above.
    EXPECT_FALSE(FileHelper::appendToFile(dir / "no/folder/log.txt", "x"));

    EXPECT_TRUE(FileHelper::isDirectory(dir / "made"));
    EXPECT_FALSE(FileHelper::isDirectory(dir / "made/on/demand.bin"));
    // "short" and "+more" are 5 bytes each, 10 together. A missing file gives 0, so a size of 0
    // does not prove that the file exists.
    EXPECT_EQ(FileHelper::fileSize(dir / "made/on/demand.bin"), 10);
    EXPECT_EQ(FileHelper::fileSize(dir / "missing"), 0);
    // fileExists is true for folders as well; use isDirectory to tell them apart.
    EXPECT_TRUE(FileHelper::fileExists(dir / "made"));
    EXPECT_FALSE(FileHelper::fileExists(dir / "missing"));
    EXPECT_EQ(FileHelper::absolutePath(dir / "made/on/../on"), dir / "made/on");
    EXPECT_EQ(FileHelper::localFileUrlPath("/home/u/a b/c%d.png"), "/home/u/a b/c%d.png");

    LogCapture log;
    EXPECT_TRUE(FileHelper::mkPath(dir / "x/y/z"));
    // A regular file stands where a parent folder is needed, so the path cannot be made. The log
    // holds just this call's two lines, which shows that the successful call before it logged
    // nothing.
    EXPECT_FALSE(FileHelper::mkPath(dir / "made/on/demand.bin/sub"));
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"Can't make path \"" + dir / "made/on/demand.bin/sub" + "\"",
                                        "Path was not created \"" + dir / "made/on/demand.bin/sub" + "\""}));
}

TEST(FileHelper, FailedWritesReportFalseAndKeepThePreviousFile)
{
    TemporaryFolder dir;
    const std::string settings = dir / "settings.proto";
    ASSERT_TRUE(FileHelper::writeFile(settings, "previous settings"));

    // A file-size limit makes the disk look full after 4 KiB.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that FileHelper can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; an unprivileged process could not raise a lowered hard limit
    // again.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    // The results are stored and checked after the limit is lifted, because the limit applies to
    // every file this process writes, possibly including the test output.
    const bool written = FileHelper::writeFile(settings, std::string(64 * 1024, 'n'));
    const bool appended = FileHelper::appendToFile(settings, std::string(64 * 1024, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(appended);
    const std::string content = readText(settings);
    // Only the first 17 characters, the length of "previous settings", are compared: the failed
    // append may have added some bytes before reaching the limit.
    EXPECT_EQ(content.substr(0, 17), "previous settings");
    EXPECT_EQ(folderContent(dir.path()), Names{"settings.proto"});

    // A write smaller than the buffer fails as well when the limit cuts it short.
    ASSERT_TRUE(FileHelper::writeFile(settings, "previous settings"));
    {
        // The new text is 40 bytes long and the limit is 4. The block ends the limit before the
        // file is read back, and with no append this time the whole content must match.
        testsupport::FileSizeLimit limit(4);
        EXPECT_FALSE(FileHelper::writeFile(settings, "forty bytes of new settings, cut short.."));
    }
    EXPECT_EQ(readText(settings), "previous settings");
    EXPECT_EQ(folderContent(dir.path()), Names{"settings.proto"});

    // A device is written in place, never replaced; a full one reports false.
    if (fs::exists("/dev/full"))
    {
        EXPECT_FALSE(FileHelper::writeFile("/dev/full", "data"));
        EXPECT_FALSE(FileHelper::appendToFile("/dev/full", "data"));
        // Had the write gone through a temporary file and a rename, a regular file would now stand
        // here in place of the device.
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    EXPECT_FALSE(FileHelper::writeFile(dir.path(), "a folder is no file"));
}

TEST(FileHelper, ReplaceFilePutsTheSourceInPlaceOrLeavesTheTarget)
{
    TemporaryFolder dir;
    // Replaces an existing target, unlike rename and moveFile.
    writeText(dir / "new", "new bytes");
    writeText(dir / "target", "old bytes");
    {
        LogCapture log;
        EXPECT_TRUE(FileHelper::replaceFile(dir / "new", dir / "target"));
        EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_EQ(readText(dir / "target"), "new bytes");
    // The source name is gone after success: the file was moved, not copied.
    EXPECT_EQ(folderContent(dir.path()), Names{"target"});
    // A missing target is simply created.
    writeText(dir / "second", "second");
    EXPECT_TRUE(FileHelper::replaceFile(dir / "second", dir / "fresh"));
    EXPECT_EQ(readText(dir / "fresh"), "second");

    // Failures leave the target as it was and say why.
    fs::create_directories(dir / "folder");
    writeText(dir / "source", "source");
    // The first case fails at the flush, before any rename; the other two get past it and fail at
    // the rename, onto a folder and into a missing one. Unlike moveFile, replaceFile does not
    // create the parent folder.
    const struct
    {
        std::string source;
        std::string target;
        std::string line;
    } failures[] = {
        {dir / "absent", dir / "target", "FileHelper::replaceFile can't flush \"" + dir / "absent" + "\""},
        {dir / "source", dir / "folder", "FileHelper::replaceFile can't rename \"" + dir / "source" + "\" to \"" +
                                             dir / "folder" + "\""},
        {dir / "source", dir / "missing/target",
         "FileHelper::replaceFile can't rename \"" + dir / "source" + "\" to \"" + dir / "missing/target" + "\""},
    };
    for (const auto& failure : failures)
    {
        LogCapture log;
        EXPECT_FALSE(FileHelper::replaceFile(failure.source, failure.target)) << failure.target;
        ASSERT_EQ(log.lines().size(), 1u) << failure.target;
        EXPECT_EQ(log.lines()[0].level, eLogLevelError);
        // rfind with position 0 tests for a prefix, so the message may continue after the expected
        // text.
        EXPECT_EQ(log.lines()[0].text.rfind(failure.line, 0), 0u) << log.lines()[0].text;
    }
    EXPECT_EQ(readText(dir / "target"), "new bytes");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    // The source also survives a failed replacement, and the third case depends on that, as it
    // reuses the file from the second.
    EXPECT_EQ(readText(dir / "source"), "source");
}
} // namespace file_helper_test
