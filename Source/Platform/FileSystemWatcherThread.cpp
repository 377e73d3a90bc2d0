#include "Platform/FileSystemWatcherThread.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

namespace
{
bool stopRequested()
{
    QThread* current = QThread::currentThread();
    return current && current->isInterruptionRequested();
}

// visited holds the canonical paths of the folders already examined: a
// symbolic link to an enclosing folder would otherwise recurse without end.
bool checkTree(const QString& path, const QDateTime& reference, QSet<QString>& visited)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return false;
    visited.insert(canonical);

    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (QFileInfo entry : entries)
    {
        if (stopRequested())
            return false;
        if (entry.isDir())
        {
            if (checkTree(entry.filePath(), reference, visited))
                return true;
            continue;
        }
        entry.refresh();
        if (entry.lastModified() >= reference)
            return true;
    }
    return false;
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
    QSet<QString> visited;
    return checkTree(path, reference, visited);
}

void FileSystemWatcherThread::run()
{
    for (;;)
    {
        QString path;
        QDateTime reference;
        {
            QMutexLocker lock(&mMutex);
            path = mPath;
            reference = mLastCheck;
            mLastCheck = QDateTime::currentDateTimeUtc();
        }

        if (checkDirectory(path, reference))
        {
            {
                QMutexLocker lock(&mMutex);
                mLastCheck = QDateTime::currentDateTimeUtc();
            }
            emit dirChanged();
        }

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
