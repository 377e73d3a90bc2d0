/*
 * Checks that ordinary Qt file classes work on paths below "/resources.obb" as if the mounted
 * package were a read-only folder. Each test mounts the same small set of records and then goes
 * through QFile, QFileInfo or QDir, so the requests reach the package by way of Qt's own path
 * handling. The tests cover reading, metadata, listing, copying out and the refusal of changes.
 * The last one checks the opposite side: paths that merely resemble the mount name must still
 * reach the real file system.
 */
#include "Platform/FileHelper.h"

#include "MountedPackage.h"
#include "PlatformTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using packagetest::directoryRecord;
using packagetest::fileRecord;
using packagetest::MountedPackage;
using packagetest::patternBytes;

namespace
{
// Used both as the packed contents and as the expected value, so the size expected from QFileInfo
// follows from it: 20 bytes for the first line and 8 for the second, 28 in all.
const std::string kLoader = "import QtQuick 2.15\nItem {}\n";

// Folders have records of their own, which is why QFileInfo can report "qml" and "qml/sub" as
// existing. The set includes an empty file and a 10000-byte one to cover both ends of reading and
// copying.
std::vector<packagebuilder::PackageRecord> records()
{
    return {directoryRecord("qml"),
            fileRecord("qml/MainLoader.qml", kLoader),
            fileRecord("qml/a.qml", "Item { id: a }\n"),
            directoryRecord("qml/sub"),
            fileRecord("qml/sub/b.qml", "Item {}\n"),
            directoryRecord("data"),
            fileRecord("data/big.bin", patternBytes(10000)),
            fileRecord("empty.txt", "")};
}


// Turns a Qt list into standard strings so that it compares directly with the expected vectors.
std::vector<std::string> names(const QStringList& list)
{
    std::vector<std::string> result;
    for (const QString& name : list)
        result.push_back(name.toStdString());
    return result;
}
} // namespace

TEST(ResourcesEngine, QFileReadsThePackedBytes)
{
    MountedPackage package(records());
    const struct
    {
        const char* path;
        std::string contents;
    } cases[] = {{"/resources.obb/qml/MainLoader.qml", kLoader},
                 {"/resources.obb/data/big.bin", patternBytes(10000)},
                 {"/resources.obb/empty.txt", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        QFile file(c.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.size(), static_cast<qint64>(c.contents.size()));
        EXPECT_EQ(file.readAll().toStdString(), c.contents);
        // Reading exactly the reported size must also leave the file at its end; for the empty
        // entry this holds after a read of nothing.
        EXPECT_TRUE(file.atEnd());
    }

    // Positioned reads come from the right place of the entry.
    QFile big("/resources.obb/data/big.bin");
    ASSERT_TRUE(big.open(QIODevice::ReadOnly));
    ASSERT_TRUE(big.seek(9000));
    // The request runs past the end of the entry: from offset 9000 only 1000 of the 2000 bytes
    // remain, so the read must return those 1000 and not continue into other data of the package.
    EXPECT_EQ(big.read(2000).toStdString(), patternBytes(10000).substr(9000));
}

TEST(ResourcesEngine, QFileInfoReportsWhatAPathNames)
{
    MountedPackage package(records());
    const struct
    {
        const char* path;
        bool exists, isFile, isDir;
        const char* fileName;
        qint64 size;
    } cases[] = {
        {"/resources.obb/qml/MainLoader.qml", true, true, false, "MainLoader.qml",
         static_cast<qint64>(kLoader.size())},
        {"/resources.obb/qml", true, false, true, "qml", 0},
        {"/resources.obb/qml/sub", true, false, true, "sub", 0},
        // The mount root is not an entry; neither is a name the package lacks.
        {"/resources.obb", false, false, false, "resources.obb", 0},
        {"/resources.obb/qml/missing.qml", false, false, false, "missing.qml", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const QFileInfo info(c.path);
        EXPECT_EQ(info.exists(), c.exists);
        EXPECT_EQ(info.isFile(), c.isFile);
        EXPECT_EQ(info.isDir(), c.isDir);
        // Readable goes together with existing here, while writable and executable are false for
        // each row, present or not.
        EXPECT_EQ(info.isReadable(), c.exists);
        EXPECT_FALSE(info.isWritable());
        EXPECT_FALSE(info.isExecutable());
        EXPECT_EQ(info.fileName().toStdString(), c.fileName);
        EXPECT_EQ(info.size(), c.size);
    }
    EXPECT_EQ(QFileInfo("/resources.obb/qml/a.qml").path().toStdString(), "/resources.obb/qml");
    EXPECT_TRUE(platform::FileHelper::fileExists("/resources.obb/qml/a.qml"));
}

TEST(ResourcesEngine, NothingInThePackageCanChange)
{
    MountedPackage package(records());
    const QString path = "/resources.obb/qml/a.qml";
    // Lies in a real folder on disk. When a plain rename fails, QFile::rename falls back to
    // copying the contents and removing the source, so this target could be created even though
    // the source cannot be removed.
    const std::string target = package.folder().file("moved.qml");

    QFile writer(path);
    EXPECT_FALSE(writer.open(QIODevice::WriteOnly));
    EXPECT_FALSE(writer.open(QIODevice::ReadWrite));
    EXPECT_FALSE(QFile::remove(path));
    EXPECT_FALSE(QFile::rename(path, QString::fromStdString(target)));
    EXPECT_FALSE(QFile::rename(path, "/resources.obb/qml/c.qml"));
    EXPECT_FALSE(QDir("/resources.obb/qml").mkdir("new"));
    EXPECT_FALSE(QFile(path).resize(0));
    EXPECT_FALSE(QFile::setPermissions(path, QFile::WriteUser | QFile::ReadUser));

    // The entry is still there, unchanged, and nothing appeared on disk.
    QFile reader(path);
    // A fresh QFile is used so that no state of the refused writer influences the result.
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(reader.readAll().toStdString(), "Item { id: a }\n");
    // Catches a copy left over from the fallback of the rename to disk.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
}

TEST(ResourcesEngine, QDirListsTheDirectEntries)
{
    MountedPackage package(records());
    const QDir qml("/resources.obb/qml");
    EXPECT_TRUE(qml.exists());

    const struct
    {
        QDir::Filters filters;
        QStringList nameFilters;
        std::vector<std::string> expected;
    } cases[] = {
        {QDir::Files, {}, {"MainLoader.qml", "a.qml"}},
        {QDir::Dirs | QDir::NoDotAndDotDot, {}, {"sub"}},
        {QDir::AllEntries | QDir::NoDotAndDotDot, {}, {"MainLoader.qml", "a.qml", "sub"}},
        {QDir::Files, {"a*"}, {"a.qml"}},
        {QDir::Files, {"*.txt"}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nameFilters.join(",").toStdString());
        // The order is part of the expectation. Names compare case-sensitively, so
        // "MainLoader.qml" precedes "a.qml", and DirsLast puts "sub" after the files. The entry in
        // qml/sub must not appear, since a listing goes one level deep.
        EXPECT_EQ(names(qml.entryList(c.nameFilters, c.filters, QDir::Name | QDir::DirsLast)),
                  c.expected);
    }
    // The listing of a file or of a name the package lacks is empty.
    EXPECT_TRUE(QDir("/resources.obb/qml/a.qml").entryList(QDir::Files).isEmpty());
    // The filter does not exclude "." and "..", so the result must lack even these for a folder
    // that does not exist.
    EXPECT_TRUE(QDir("/resources.obb/none").entryList(QDir::AllEntries).isEmpty());
}

TEST(ResourcesEngine, CopyingAnEntryToDiskGivesIdenticalBytes)
{
    MountedPackage package(records());
    const struct
    {
        const char* source;
        std::string contents;
    } cases[] = {{"/resources.obb/data/big.bin", patternBytes(10000)},
                 {"/resources.obb/empty.txt", ""}};
    // Gives each row its own target, copy0 and then copy1, because QFile::copy refuses to
    // overwrite an existing file.
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        const std::string target = package.folder().file("copy" + std::to_string(n++));
        ASSERT_TRUE(QFile::copy(c.source, QString::fromStdString(target)));
        // For the empty entry this checks the contents alone; that a target was made follows from
        // the successful copy above.
        EXPECT_EQ(testsupport::readText(target), c.contents);
    }

    // A missing entry leaves no empty target behind.
    const std::string none = package.folder().file("none");
    EXPECT_FALSE(QFile::copy("/resources.obb/qml/missing.qml", QString::fromStdString(none)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(none)));
}

TEST(ResourcesEngine, OnlyPathsBeginningWithAMountNameAreClaimed)
{
    MountedPackage package(records());
    // User files whose paths merely contain the mount name stay ordinary files.
    const std::string nested = package.folder().file("resources.obb-old");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(nested + "/qml")));
    // The text differs from the packed qml/a.qml, so a read wrongly answered from the package
    // would show up as different contents.
    ASSERT_TRUE(packagetest::writeFile(nested + "/qml/a.qml", "user file\n"));
    // Here the mount name is a complete path component, but not the first one, unlike the previous
    // folder, whose name only begins with it.
    const std::string inner = package.folder().file("x/resources.obb/qml");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(inner)));
    ASSERT_TRUE(packagetest::writeFile(inner + "/a.qml", "inner user file\n"));

    const struct
    {
        std::string path;
        std::string contents;
    } cases[] = {{nested + "/qml/a.qml", "user file\n"},
                 {inner + "/a.qml", "inner user file\n"},
                 // The package file itself stays an ordinary file too.
                 {package.packagePath(), testsupport::readText(package.packagePath())}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        QFile file(QString::fromStdString(c.path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), c.contents);
    }
    // A first component that only starts like the mount name is no package path.
    EXPECT_FALSE(QFileInfo("/resources.obbx/qml/a.qml").exists());
}
