#include "Platform/FileSystemWatcherThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

#include <functional>

#include <sys/stat.h>

namespace
{
// File systems stamp modifications with a coarse clock (a kernel tick, and
// up to 2 s on FAT), so a write made after a check began can carry a stamp
// from before that moment. Stamps this close to the start of a check are
// compared with what the check saw instead of with the check's time.
constexpr qint64 kStampMarginMs = 2000;

bool stopRequested()
{
    QThread* current = QThread::currentThread();
    return current && current->isInterruptionRequested();
}

// Calls visitFile for every file below path, at any depth, until it returns
// false; returns false when it did so or the calling thread was asked to stop.
// visited holds the canonical paths of the folders already examined: a
// symbolic link to an enclosing folder would otherwise recurse without end.
bool walkTree(const QString& path, const std::function<bool(QFileInfo&)>& visitFile, QSet<QString>& visited)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return true;
    visited.insert(canonical);

    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (QFileInfo entry : entries)
    {
        if (stopRequested())
            return false;
        if (entry.isDir() ? !walkTree(entry.filePath(), visitFile, visited) : !visitFile(entry))
            return false;
    }
    return true;
}
} // namespace

FileSystemWatcherThread::FileSystemWatcherThread(QObject* parent)
    : QThread(parent), mLastCheck(QDateTime::currentDateTimeUtc())
{
}

FileSystemWatcherThread::~FileSystemWatcherThread()
{
    {
        QMutexLocker lock(&mMutex);
        mAbort = true;
        mCondition.wakeOne();
    }
    // Ends a check in progress after its current entry, so that a large
    // tree does not hold up the thread that destroys the watcher.
    requestInterruption();
    wait();
}

void FileSystemWatcherThread::watchDirectory(const QString& path)
{
    QMutexLocker lock(&mMutex);
    mPath = path;
    if (isRunning())
    {
        mRestart = true;
        mCondition.wakeOne();
    }
    else
    {
        start(QThread::LowestPriority);
    }
}

bool FileSystemWatcherThread::checkDirectory(const QString& path, const QDateTime& reference)
{
    bool found = false;
    QSet<QString> visited;
    walkTree(
        path,
        [&](QFileInfo& file) {
            file.refresh();
            found = file.lastModified() >= reference;
            return !found;
        },
        visited);
    return found;
}

bool FileSystemWatcherThread::findModification(const QString& path, const QDateTime& reference,
                                               const QDateTime& start)
{
    // Every file is examined, also after a first modification: the stamps
    // kept for the next check must cover the whole tree.
    const qint64 referenceNs = reference.toMSecsSinceEpoch() * 1000000;
    const qint64 recentNs = (start.toMSecsSinceEpoch() - kStampMarginMs) * 1000000;
    QHash<QString, FileStamp> recent;
    bool modified = false;
    QSet<QString> visited;
    walkTree(
        path,
        [&](QFileInfo& file) {
            struct stat info;
            if (::stat(QFile::encodeName(file.filePath()).constData(), &info) != 0)
                return true;
            const FileStamp stamp{qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                                  qint64(info.st_size)};
            if (stamp.modifiedNs >= referenceNs)
            {
                const auto seen = mRecentFiles.constFind(file.filePath());
                if (seen == mRecentFiles.constEnd() || seen->modifiedNs != stamp.modifiedNs ||
                    seen->size != stamp.size)
                    modified = true;
            }
            if (stamp.modifiedNs >= recentNs)
                recent.insert(file.filePath(), stamp);
            return true;
        },
        visited);
    mRecentFiles.swap(recent);
    return modified && !stopRequested();
}

void FileSystemWatcherThread::run()
{
    for (;;)
    {
        QString path;
        QDateTime reference;
        QDateTime start;
        {
            QMutexLocker lock(&mMutex);
            path = mPath;
            reference = mLastCheck;
            start = QDateTime::currentDateTimeUtc();
            mLastCheck = start;
        }
        // After the first check the reference reaches back by the stamp
        // margin, so that a coarse stamp of a write made after the previous
        // check began is not missed; the stamps that check saw keep a file it
        // already reported from being reported again. (Moving the reference to
        // the end of a check that found a change, or comparing only with the
        // start time, either missed such writes or reported them twice.)
        if (mFirstCheckDone)
            reference = reference.addMSecs(-kStampMarginMs);
        mFirstCheckDone = true;

        if (findModification(path, reference, start))
            emit dirChanged();
        emit checkFinished();

        QMutexLocker lock(&mMutex);
        if (mAbort)
            return;
        if (!mRestart)
            mCondition.wait(&mMutex);
        mRestart = false;
        // A destructor that ran while this thread was checking set abort
        // before the wait; one that ran during the wait woke it.
        if (mAbort)
            return;
    }
}
