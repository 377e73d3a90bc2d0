/*
 * Checks functions that split a path into pieces or make it relative to a base, using tables whose
 * results follow from the text alone. The edge rows fix the answers for empty input, a trailing
 * slash, a leading or trailing dot and a name without a dot.
 */
#include "Utilities/PathUtils.h"

#include <gtest/gtest.h>

using namespace utilities;

TEST(PathUtils, PiecesOfPaths)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* directory;
        const char* base;
        const char* withoutExtension;
        const char* extension;
        const char* extensions;
    };
    // The base name and the long extension split at the first dot of the file name, the other two
    // at the last: c.tar.gz gives c and tar.gz, or c.tar and gz. Without a dot all four return the
    // whole name.
    const Case cases[] = {
        {"a/b/c.tar.gz", "c.tar.gz", "a/b", "c", "c.tar", "gz", "tar.gz"},
        {"dir/readme", "readme", "dir", "readme", "readme", "readme", "readme"},
        {".hidden", ".hidden", "", "", "", "hidden", "hidden"},
        {"name", "name", "", "name", "name", "name", "name"},
        {"/name", "name", "", "name", "name", "name", "name"},
        {"dir/", "", "dir", "", "", "", ""},
        {"", "", "", "", "", "", ""},
        // A backslash is an ordinary character: no separator here.
        {"D:\\dir\\file.txt", "D:\\dir\\file.txt", "", "D:\\dir\\file", "D:\\dir\\file", "txt",
         "txt"},
        {"/home/u/my.dir/file", "file", "/home/u/my.dir", "file", "file", "file", "file"},
        {"/tmp/archive.", "archive.", "/tmp", "archive", "archive", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileName(c.path), c.name);
        EXPECT_EQ(directoryName(c.path), c.directory);
        EXPECT_EQ(fileBaseName(c.path), c.base);
        EXPECT_EQ(fileNameWithoutExtension(c.path), c.withoutExtension);
        EXPECT_EQ(fileExtension(c.path), c.extension);
        EXPECT_EQ(fileExtensions(c.path), c.extensions);
    }
}

TEST(PathUtils, RelativePath)
{
    struct Case
    {
        const char* base;
        const char* path;
        const char* expected;
    };
    // The base is cut out where it occurs, then one leading slash goes: /root/projects/a becomes
    // /projects/a, then projects/a. A base that does not occur still costs the slash.
    const Case cases[] = {
        {"/root", "/root/projects/a", "projects/a"},
        {"/elsewhere", "/x/y", "x/y"},
        {"/root/", "/root/projects/a", "projects/a"},
        {"/root", "/root", ""},
        {"", "/x", "x"},
        // Only the first occurrence counts and only one slash is removed.
        {"/r", "/r//r/a", "/r/a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.base) + " | " + c.path);
        EXPECT_EQ(relativePath(c.base, c.path), c.expected);
    }
}
