/*
 * Answers Qt's file, file-info and directory calls from the entries of a mounted resource package.
 * Content calls such as read, seek and pos go to the engine's own package file, which open() has
 * to open first, while size, flags and listings can be answered by the package manager with
 * nothing open. Without a manager those queries give size 0, no flags and an empty listing. A
 * listing is filtered by kind once, then handed to an iterator that keeps it. Calls that would
 * change the package report failure.
 */
#include "Platform/ResourcesEngine.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>

namespace qml
{
namespace
{
// copy() moves at most this many bytes per step through a stack buffer. With full reads, 10000
// bytes go as 4096, 4096 and 1808.
constexpr qint64 kCopyChunk = 4096;

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string toUtf8(const QString& text)
{
    // The byte array needs a name: constData() points into it and must stay valid while the string
    // is built.
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The last component of a package path, and everything before it.
QString baseName(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// "/resources.obb/qml" gives "/resources.obb". A slash at index 0, as in "/resources.obb", or no
// slash at all gives "/", so the result is never empty.
QString parentPath(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}
} // namespace

ResourcesEngine::ResourcesEngine(const QString& packagePath) : mPackagePath(packagePath) {}

ResourcesEngine::~ResourcesEngine()
{
    mFile.close();
}

bool ResourcesEngine::open(QIODevice::OpenMode openMode)
{
    // Nothing in a package can change: a write mode fails here rather than
    // opening a file whose every write would then fail.
    if (openMode & (QIODevice::WriteOnly | QIODevice::Append | QIODevice::Truncate))
    {
        setError(QFile::OpenError, QStringLiteral("Resource package entries are read-only"));
        return false;
    }
    if (mFile.open(toUtf8(mPackagePath), !(openMode & QIODevice::Text)))
        return true;
    const platform::PackageManager* manager = platform::PackageManager::instance();
    // The manager's last error is read straight after the failed open, before another package call
    // could replace it.
    setError(QFile::OpenError,
             manager ? fromUtf8(platform::PackageManager::errorString(manager->lastError()))
                     : QStringLiteral("No resource package is mounted"));
    return false;
}

bool ResourcesEngine::close()
{
    mFile.close();
    return true;
}

bool ResourcesEngine::flush()
{
    // write() accepts no bytes, so there is never pending output and flushing has nothing to fail
    // at.
    return true;
}

bool ResourcesEngine::syncToDisk()
{
    return false;
}

qint64 ResourcesEngine::size() const
{
    if (mFile.isOpen())
        return mFile.size();
    // QFileInfo asks for the size without opening: answer the entry's size.
    const platform::PackageManager* manager = platform::PackageManager::instance();
    if (!manager)
        return 0;
    const int64_t size = manager->entrySize(toUtf8(mPackagePath));
    // Zero and negative answers both become 0, so Qt does not see a negative size for an unopened
    // entry.
    return size > 0 ? size : 0;
}

qint64 ResourcesEngine::pos() const
{
    return mFile.pos();
}

bool ResourcesEngine::seek(qint64 position)
{
    return mFile.seek(position);
}

bool ResourcesEngine::isSequential() const
{
    // Qt gives sequential devices no usable position or size; an entry has both, and seek() works
    // on it.
    return false;
}

bool ResourcesEngine::remove()
{
    return false;
}

bool ResourcesEngine::copy(const QString& newName)
{
    // The source is opened first, so a missing entry creates no target; the
    // target is replaced only once every byte has been written.
    platform::PackageFile source;
    if (!source.open(toUtf8(mPackagePath), true))
        return false;
    QSaveFile target(newName);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    char buffer[kCopyChunk];
    for (;;)
    {
        const qint64 count = source.read(buffer, kCopyChunk);
        if (count <= 0)
            break;
        if (target.write(buffer, count) != count)
        {
            target.cancelWriting();
            return false;
        }
    }
    // The loop ends on 0 and on a negative count alike, so only the end position proves a full
    // copy. A read that fails after 4096 of 10000 bytes discards the target here.
    if (!source.atEnd())
    {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

bool ResourcesEngine::rename(const QString&)
{
    return false;
}

bool ResourcesEngine::renameOverwrite(const QString&)
{
    return false;
}

bool ResourcesEngine::link(const QString&)
{
    return false;
}

bool ResourcesEngine::mkdir(const QString&, bool) const
{
    return false;
}

bool ResourcesEngine::rmdir(const QString&, bool) const
{
    return false;
}

bool ResourcesEngine::setSize(qint64)
{
    return false;
}

bool ResourcesEngine::caseSensitive() const
{
    return true;
}

bool ResourcesEngine::isRelativePath() const
{
    // The handler claims only paths that begin with a slash, so the path is absolute.
    return false;
}

std::vector<platform::PackageDirectoryEntry>
ResourcesEngine::filteredEntries(QDir::Filters filters) const
{
    std::vector<platform::PackageDirectoryEntry> kept;
    const platform::PackageManager* manager = platform::PackageManager::instance();
    if (!manager)
        return kept;
    const bool files = filters & QDir::Files;
    const bool directories = filters & (QDir::Dirs | QDir::AllDirs);
    for (platform::PackageDirectoryEntry& entry : manager->listDirectory(toUtf8(mPackagePath)))
    {
        // Either directory flag admits directories. An entry that is neither file nor directory is
        // dropped whatever the filters say.
        if ((entry.isFile() && files) || (entry.isDirectory() && directories))
            kept.push_back(std::move(entry));
    }
    return kept;
}

QStringList ResourcesEngine::entryList(QDir::Filters filters, const QStringList&) const
{
    QStringList names;
    for (const platform::PackageDirectoryEntry& entry : filteredEntries(filters))
        names.append(fromUtf8(entry.name()));
    return names;
}

QAbstractFileEngine::FileFlags ResourcesEngine::fileFlags(FileFlags type) const
{
    // Entries are readable by everyone and never writable or executable. A
    // name the package lacks has no permissions either, as on disk.
    if (!(type & (PermsMask | ExistsFlag | FileType | DirectoryType)))
        return FileFlags();
    const platform::PackageManager* manager = platform::PackageManager::instance();
    // A missing manager is treated like a missing entry: both give kind 0 and no flags.
    const int kind = manager ? manager->entryType(toUtf8(mPackagePath)).kind() : 0;
    if (kind == 0)
        return FileFlags();
    FileFlags flags = ReadOwnerPerm | ReadUserPerm | ReadGroupPerm | ReadOtherPerm | ExistsFlag;
    if (kind == 1)
        flags |= FileType;
    else if (kind == 2)
        flags |= DirectoryType;
    // Only the flags asked for are returned: a query for ExistsFlag alone on a file yields just
    // ExistsFlag.
    return flags & type;
}

bool ResourcesEngine::setPermissions(uint)
{
    return false;
}

QString ResourcesEngine::fileName(FileName file) const
{
    // QFileInfo builds fileName(), path() and dir() from these parts, and the
    // directory iterators match names against fileName().
    switch (file)
    {
    // For "/resources.obb/qml/MainLoader.qml" this part is "MainLoader.qml" and the path parts
    // below are "/resources.obb/qml".
    case BaseName:
        return baseName(mPackagePath);
    case PathName:
    case AbsolutePathName:
    case CanonicalPathName:
        return parentPath(mPackagePath);
    case LinkName:
        return QString(); // entries are never links
    default:
        return mPackagePath;
    }
}

uint ResourcesEngine::ownerId(FileOwner) const
{
    // Qt's own value for an owner id that cannot be determined.
    return static_cast<uint>(-2);
}

QString ResourcesEngine::owner(FileOwner) const
{
    return QString();
}

QDateTime ResourcesEngine::fileTime(FileTime) const
{
    // An invalid date tells Qt that no time is known.
    return QDateTime();
}

void ResourcesEngine::setFileName(const QString& file)
{
    // Only the path changes. A package file that is already open stays open, so call open() again
    // before reading under the new name.
    mPackagePath = file;
}

int ResourcesEngine::handle() const
{
    // No operating-system descriptor stands behind an entry (0 would be standard input).
    return -1;
}

QAbstractFileEngine::Iterator* ResourcesEngine::beginEntryList(QDir::Filters filters,
                                                               const QStringList& filterNames)
{
    // Qt takes ownership of the iterator, which holds its own listing and does not refer back to
    // this engine.
    return new ResourcesEngineIterator(filters, filterNames, filteredEntries(filters));
}

QAbstractFileEngine::Iterator* ResourcesEngine::endEntryList()
{
    return nullptr;
}

qint64 ResourcesEngine::read(char* data, qint64 maxlen)
{
    return mFile.read(data, maxlen);
}

qint64 ResourcesEngine::readLine(char*, qint64)
{
    return -1;
}

qint64 ResourcesEngine::write(const char*, qint64)
{
    return -1;
}

bool ResourcesEngine::extension(Extension, const ExtensionOption*, ExtensionReturn*)
{
    return false;
}

bool ResourcesEngine::supportsExtension(Extension) const
{
    // With no fast read-line extension Qt assembles lines from read(), so readLine() can return -1
    // without stopping QFile from reading lines.
    return false;
}

ResourcesEngineIterator::ResourcesEngineIterator(QDir::Filters filters,
                                                 const QStringList& nameFilters,
                                                 std::vector<platform::PackageDirectoryEntry> entries)
    : QAbstractFileEngineIterator(filters, nameFilters), mEntries(std::move(entries))
{
}

ResourcesEngineIterator::~ResourcesEngineIterator() = default;

bool ResourcesEngineIterator::hasNext() const
{
    // The index starts at -1, before the first entry. With two entries this is true at -1 and 0
    // and false at 1; with none, -1 < -1 is false at once. The cast to int keeps the subtraction
    // signed for an empty list.
    return mIndex < static_cast<int>(mEntries.size()) - 1;
}

QString ResourcesEngineIterator::currentPath() const
{
    if (mIndex < 0 || mIndex >= static_cast<int>(mEntries.size()))
        return QString();
    return fromUtf8(mEntries[static_cast<size_t>(mIndex)].name());
}

QString ResourcesEngineIterator::next()
{
    // Call hasNext() first: past the last entry the index still advances and the returned path is
    // null.
    ++mIndex;
    return currentPath();
}

QString ResourcesEngineIterator::currentFileName() const
{
    // Qt matches the directory's name filters against this name, so it is
    // the entry's own name, not its full package path.
    const QString path = currentPath();
    return path.isNull() ? path : baseName(path);
}

QFileInfo ResourcesEngineIterator::currentFileInfo() const
{
    // The full path leads Qt back to the engine handler, so the details come from a new
    // ResourcesEngine.
    return QFileInfo(currentPath());
}
} // namespace qml
