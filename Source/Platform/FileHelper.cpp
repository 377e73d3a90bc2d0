/*
 * Offers file and folder operations on std::string paths, built on Qt, with direct system calls
 * where a replacement has to survive a power cut. Whole-file writes go to a temporary file that
 * takes the target's name at the end, and deletions first rename the victim to a free name beside
 * it, so a failure half-way does little harm to what stood under the original name. Operations
 * that copy, move, replace or delete a single file tell HeldArchive about the paths before they
 * touch them. Failure comes back as a false result, in many cases with a log entry as well.
 */
#include "Platform/FileHelper.h"

#include "Platform/HeldArchive.h"
#include "Platform/Logger.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <deque>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

// Every message names the calling routine's own source line.
#define FILE_LOG(level, ...) Logger::log(Logger::instance(), level, __FILE__, __LINE__, __VA_ARGS__)

namespace platform
{
namespace
{
// The std::string side is UTF-8 throughout: fromStdString() and toStdString() both convert by that
// encoding, so a path survives the round trip.
QString toQt(const std::string& path)
{
    return QString::fromStdString(path);
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

void logQtError(const QFileDevice& file)
{
    // The text is passed as an argument and not as the format, because it could contain a percent
    // sign.
    FILE_LOG(eLogLevelError, "%s", file.errorString().toUtf8().constData());
}

bool makeParentFolder(const std::string& path)
{
    const std::string folder = utilities::directoryName(path);
    // A path without a folder part needs nothing made. An existing folder is left alone, which
    // works because fileExists() is also true for folders.
    if (folder.empty() || FileHelper::fileExists(folder))
        return true;
    return FileHelper::mkPath(folder);
}

// Writes straight into a file that is not a regular one (a device, a pipe):
// such a target must not be replaced by a renamed temporary file.
bool writeInPlace(const QString& path, const std::string& bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(mode))
        return false;
    const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // QFile buffers, so the count alone only shows that the bytes were accepted; the flush shows
    // whether the system took them.
    bool ok = written == static_cast<qint64>(bytes.size()) && file.flush();
    file.close();
    // Asked after close(), so that an error raised while closing also makes the write fail.
    return ok && file.error() == QFileDevice::NoError;
}

// The first "<path>_<n>" at which nothing exists.
std::string freeName(const std::string& path)
{
    for (int n = 0;; ++n)
    {
        const std::string candidate = utilities::format("%s_%d", path.c_str(), n);
        // exists() follows links and is false for one whose target is missing; the second test
        // keeps such a link's name from being taken as free. With "a.txt_0" present, "a.txt" gives
        // "a.txt_1".
        if (!QFileInfo::exists(toQt(candidate)) && !QFileInfo(toQt(candidate)).isSymLink())
            return candidate;
    }
}

// Puts a file or tree that could not be removed back under its own name, so a
// failed deletion does not leave the user's data under a stray name.
void restoreName(const std::string& renamed, const std::string& path)
{
    // Does nothing when the renamed item is gone or when something new already has the original
    // name, so newer data is never displaced.
    if (QFileInfo::exists(toQt(renamed)) && !QFileInfo::exists(toQt(path)))
        QFile::rename(toQt(renamed), toQt(path));
}
} // namespace

// True for folders as well as files, and a link is judged by its target. An error is logged but
// does not change the answer.
bool FileHelper::fileExists(const std::string& path)
{
    QFile file(toQt(path));
    const bool exists = file.exists();
    if (file.error() != QFileDevice::NoError)
    {
        FILE_LOG(eLogLevelError, "file exists error on file \"%s\"", path.c_str());
        logQtError(file);
    }
    return exists;
}

bool FileHelper::isDirectory(const std::string& path)
{
    return QFileInfo(toQt(path)).isDir();
}

int FileHelper::fileSize(const std::string& path)
{
    QFile file(toQt(path));
    file.open(QIODevice::ReadOnly);
    const qint64 size = file.size();
    // Larger sizes are capped instead of wrapping to a negative number: a 3 GB file gives INT_MAX.
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

// Works on the text of the path: it need not exist, and links in it are not resolved. An empty
// path gives the current folder.
std::string FileHelper::absolutePath(const std::string& path)
{
    return toStd(QDir(toQt(path)).absolutePath());
}

std::string FileHelper::localFileUrlPath(const std::string& path)
{
    // fromLocalFile() takes the text as a path and not as a URL, so "#" and "?" stay part of the
    // name, and full decoding returns a space as a space instead of "%20".
    return toStd(QUrl::fromLocalFile(toQt(path)).path(QUrl::FullyDecoded));
}

// An existing folder counts as success, which copyDirectory() needs when it copies into a tree
// that is already there.
bool FileHelper::mkPath(const std::string& path)
{
    const bool made = QDir().mkpath(toQt(path));
    if (!made)
        FILE_LOG(eLogLevelError, "Can't make path \"%s\"", path.c_str());
    // Checks the disk itself, whatever mkpath() answered.
    if (!QFileInfo::exists(toQt(path)))
    {
        FILE_LOG(eLogLevelError, "Path was not created \"%s\"", path.c_str());
        return false;
    }
    return made;
}

bool FileHelper::readFile(const std::string& path, std::string& output)
{
    QFile file(toQt(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // Reached only after a complete read, so a failure leaves the caller's string as it was. The
    // explicit length keeps zero bytes in the content.
    output.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

bool FileHelper::writeBytes(const std::string& path, const std::string& bytes)
{
    if (!makeParentFolder(path))
        return false;
    const QString target = toQt(path);
    const QFileInfo info(target);
    // A folder is refused. Anything else that exists without being a regular file is written
    // directly; regular and missing targets go on to the temporary file below.
    if (info.exists() && !info.isFile())
        return !info.isDir() && writeInPlace(target, bytes, QIODevice::WriteOnly);

    // Unbuffered, so that a short write (a full disk, a file-size limit) shows
    // in the count written instead of vanishing in a buffered flush at commit.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
    {
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return false;
    }
    // Only here does the target change: the temporary file takes its name. Until then a failure
    // leaves the old content whole.
    return file.commit();
}

bool FileHelper::writeFile(const std::string& path, const std::string& text)
{
    return writeBytes(path, text);
}

// Creates the file when it is missing but, unlike writeBytes(), not its parent folder. The bytes
// are added to the file itself, so a failed write may leave part of them behind.
bool FileHelper::appendToFile(const std::string& path, const std::string& text)
{
    return writeInPlace(toQt(path), text, QIODevice::WriteOnly | QIODevice::Append);
}

bool FileHelper::copyFile(const std::string& source, const std::string& target)
{
    HeldArchive::noteWritten(target);
    makeParentFolder(target);
    QFile file(toQt(source));
    // QFile::copy() does not overwrite: an existing target makes this fail and stays unchanged.
    // The result of makeParentFolder() can be ignored because a missing folder makes the copy fail
    // too.
    if (file.copy(toQt(target)))
        return true;
    FILE_LOG(eLogLevelError, "Can't copy file \"%s\" to \"%s\"", source.c_str(), target.c_str());
    logQtError(file);
    return false;
}

// Unlike rename(), makes the target's parent folder first. An existing target is not overwritten.
// Where a plain rename is impossible, as between file systems, Qt falls back to copying the file
// and removing the source.
bool FileHelper::moveFile(const std::string& source, const std::string& target)
{
    HeldArchive::noteWritten(source);
    HeldArchive::noteWritten(target);
    makeParentFolder(target);
    QFile file(toQt(source));
    if (file.rename(toQt(target)))
        return true;
    FILE_LOG(eLogLevelError, "FileHelper::moveFile from '%s' to '%s'", source.c_str(),
             target.c_str());
    logQtError(file);
    return false;
}

bool FileHelper::rename(const std::string& source, const std::string& target)
{
    HeldArchive::noteWritten(source);
    HeldArchive::noteWritten(target);
    // This check and the next only explain a coming failure in the log; the rename is tried
    // regardless and its result decides.
    if (!QFileInfo::exists(toQt(source)))
        FILE_LOG(eLogLevelError, "Path \"%s\" doesn't exists before rename", source.c_str());
    if (QFileInfo::exists(toQt(target)))
        FILE_LOG(eLogLevelError, "Path \"%s\" exists, can't rename", target.c_str());
    QFile file(toQt(source));
    if (file.rename(toQt(target)))
        return true;
    FILE_LOG(eLogLevelError, "Can't rename file/dir \"%s\" to \"%s\"", source.c_str(),
             target.c_str());
    logQtError(file);
    return false;
}

// Unlike moveFile() and rename(), this puts the source in the place of an existing target in one
// step, so other processes find either the old or the new file. The order matters: flush the
// source, rename, then flush the folder. Both paths must be on the same file system, as there is
// no fallback to copying.
bool FileHelper::replaceFile(const std::string& source, const std::string& target)
{
    HeldArchive::noteWritten(target);
    // Without the flush the rename could reach the disk before the bytes, and
    // a power cut would leave an empty or partial file under the target's name.
    const int file = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0 || ::fsync(file) != 0)
    {
        FILE_LOG(eLogLevelError, "FileHelper::replaceFile can't flush \"%s\": %s", source.c_str(),
                 std::strerror(errno));
        // Closed after the message is written, since close() could overwrite the errno it prints.
        if (file >= 0)
            ::close(file);
        return false;
    }
    ::close(file);
    if (std::rename(source.c_str(), target.c_str()) != 0)
    {
        FILE_LOG(eLogLevelError, "FileHelper::replaceFile can't rename \"%s\" to \"%s\": %s", source.c_str(),
                 target.c_str(), std::strerror(errno));
        return false;
    }
    // The new file is in place from here on; a folder that cannot be flushed
    // only leaves the rename less certain to survive a power cut.
    std::string folder = utilities::directoryName(target);
    // An empty folder part has two meanings: "/a.db" lies in the root and gives "/", while "a.db"
    // lies in the current folder and gives ".".
    if (folder.empty())
        folder = target.compare(0, 1, "/") == 0 ? "/" : ".";
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || ::fsync(directory) != 0)
        FILE_LOG(eLogLevelError, "FileHelper::replaceFile can't flush the folder \"%s\": %s", folder.c_str(),
                 std::strerror(errno));
    if (directory >= 0)
        ::close(directory);
    return true;
}

bool FileHelper::deleteFile(const std::string& path)
{
    HeldArchive::noteWritten(path);
    // Nothing to delete counts as success, so a repeated deletion is harmless.
    if (!QFileInfo::exists(toQt(path)))
        return true;
    const std::string renamed = freeName(path);
    // This is the class's own rename(), which tells HeldArchive about both names;
    // deleteDirectory() calls Qt's directly.
    if (!rename(path, renamed))
    {
        FILE_LOG(eLogLevelError, "File \"%s\" can't be renamed to \"%s\" before deletion",
                 path.c_str(), renamed.c_str());
        return false;
    }
    QFile file(toQt(renamed));
    const bool removed = file.remove();
    if (file.error() != QFileDevice::NoError)
    {
        FILE_LOG(eLogLevelError, "delete error \"%s\"", renamed.c_str());
        logQtError(file);
        // Also reached when the path names a folder, which remove() cannot delete: it gets its old
        // name back.
        restoreName(renamed, path);
        return false;
    }
    // The rename had freed this name, so whatever is found here appeared in the meantime. The
    // result is then false although the old file is gone.
    if (QFileInfo::exists(toQt(path)))
    {
        FILE_LOG(eLogLevelError, "File \"%s\" still exists after deletion", path.c_str());
        return false;
    }
    return removed;
}

bool FileHelper::deleteDirectory(const std::string& path)
{
    if (!QFileInfo::exists(toQt(path)))
        return true;
    const std::string renamed = freeName(path);
    // One rename makes the whole tree vanish from its name at once, so nobody finds it half
    // deleted there while the removal runs.
    if (!QFile::rename(toQt(path), toQt(renamed)))
    {
        FILE_LOG(eLogLevelError, "Dir \"%s\" can't be renamed to \"%s\" before deletion",
                 path.c_str(), renamed.c_str());
        return false;
    }
    // removeRecursively() carries on past entries it can't remove, so the tree that restoreName()
    // puts back may hold only the remains.
    if (!QDir(toQt(renamed)).removeRecursively())
    {
        FILE_LOG(eLogLevelError, "removeRecursively error \"%s\"", renamed.c_str());
        restoreName(renamed, path);
        return false;
    }
    if (QFileInfo::exists(toQt(path)))
    {
        // Lists one level of what now stands under the original name, so the log shows what was
        // created there during the deletion.
        const QStringList left = QDir(toQt(path)).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& name : left)
            FILE_LOG(eLogLevelError, "File \"%s\" still exists after deletion",
                     name.toUtf8().constData());
        FILE_LOG(eLogLevelError, "Dir \"%s\" still exists after deletion", path.c_str());
        return false;
    }
    return true;
}

// Walks the tree level by level with a queue of folder pairs. For "a" to "b", the file "a/x" is
// copied to "b/x" at once, while the folder "a/sub" is queued with "b/sub". An error makes the
// result false but the walk continues, so as much as possible is copied and nothing is rolled
// back. Files already in the target are kept and count as errors, because copyFile() does not
// overwrite.
bool FileHelper::copyDirectory(const std::string& source, const std::string& target)
{
    bool result = true;
    std::deque<std::pair<std::string, std::string>> queue{{source, target}};
    while (!queue.empty())
    {
        // Taken by value: pop_front() destroys the element, and a reference would dangle.
        const auto [from, to] = queue.front();
        queue.pop_front();
        if (!QFileInfo::exists(toQt(from)))
        {
            FILE_LOG(eLogLevelError, "Source dir \"%s\" doesn't exists", from.c_str());
            result = false;
            continue;
        }
        if (!mkPath(to))
            result = false;
        // Hidden files are part of the tree and are copied too.
        const QFileInfoList entries = QDir(toQt(from)).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : entries)
        {
            const std::string name = toStd(entry.fileName());
            const std::string fromEntry = from + "/" + name;
            const std::string toEntry = to + "/" + name;
            // A linked directory is not followed: a link to a parent would copy forever.
            if (entry.isDir() && !entry.isSymLink())
            {
                queue.emplace_back(fromEntry, toEntry);
            }
            else if (entry.isFile())
            {
                // A link to a file also lands here, and the content it points to is copied, not
                // the link.
                if (!copyFile(fromEntry, toEntry))
                {
                    FILE_LOG(eLogLevelError, "Can't copy \"%s\" to \"%s\"", fromEntry.c_str(),
                             toEntry.c_str());
                    result = false;
                }
            }
            else
            {
                // Linked folders, broken links and pipes end here. Skipping them is only a warning
                // and leaves the result true.
                FILE_LOG(eLogLevelWarning, "Unknown type \"%s\"", fromEntry.c_str());
            }
        }
    }
    return result;
}

std::vector<std::string> FileHelper::listDirectory(const std::string& directory, int flags)
{
    std::vector<std::string> names;
    // Without any bit of eListAll no kind of entry is asked for, so the list is empty.
    if (!(flags & eListAll))
        return names;
    QDir::Filters filters = QDir::NoDotAndDotDot;
    if (flags & eListDirectories)
        filters |= QDir::Dirs;
    if (flags & eListFiles)
        filters |= QDir::Files;
    if (flags & eListHidden)
        filters |= QDir::Hidden;
    for (const QString& name : QDir(toQt(directory)).entryList(filters, QDir::Unsorted))
        names.push_back(toStd(name));
    // Sorted by bytes for an order that doesn't depend on the locale or the file system: "B" comes
    // before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// Returns paths relative to the given folder, with a folder's content ahead of the folder itself.
// For a folder with "a.txt" and "b/c.txt", asking for files and directories gives "a.txt",
// "b/c.txt", "b".
std::vector<std::string> FileHelper::listDirectoryRecursively(const std::string& directory,
                                                              int flags)
{
    std::vector<std::string> paths;
    // Folders are always fetched, even when only files are wanted, because the walk has to enter
    // them; the flags decide below what is added.
    QDir::Filters filters = QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot;
    if (flags & eListHidden)
        filters |= QDir::Hidden;
    QFileInfoList entries = QDir(toQt(directory)).entryInfoList(filters, QDir::Unsorted);
    std::vector<std::pair<std::string, QFileInfo>> sorted;
    sorted.reserve(static_cast<size_t>(entries.size()));
    for (const QFileInfo& entry : entries)
        sorted.emplace_back(toStd(entry.fileName()), entry);
    // Compares names only; each level is sorted by itself and the recursion keeps that order.
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, entry] : sorted)
    {
        if (entry.isDir())
        {
            // A linked directory is listed but not entered: it may lead back up.
            if (!entry.isSymLink())
                for (const std::string& child :
                     listDirectoryRecursively(directory + "/" + name, flags))
                    paths.push_back(name + "/" + child);
            if (flags & eListDirectories)
                paths.push_back(name);
        }
        else if (flags & eListFiles)
        {
            paths.push_back(name);
        }
    }
    return paths;
}

std::vector<std::string> FileHelper::listFilesWithExtensions(
    const std::string& directory, const std::vector<std::string>& extensions, bool ignoreCase)
{
    std::vector<std::string> names;
    for (const std::string& name : listDirectory(directory, eListAll))
    {
        // Only the compared copies are lowered, and the returned name keeps its spelling: "A.PNG"
        // matches ".png". The extension is a plain suffix, so it needs its dot: "png" would also
        // match "mypng".
        const std::string compared = ignoreCase ? utilities::toLower(name) : name;
        for (const std::string& extension : extensions)
            if (utilities::endsWith(compared, ignoreCase ? utilities::toLower(extension) : extension))
                names.push_back(name);
    }
    return names;
}
} // namespace platform
