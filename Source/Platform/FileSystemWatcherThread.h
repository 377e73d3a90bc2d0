#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

// Tells, on a worker thread, whether anything in a folder tree was modified
// since its previous check. One check runs when the thread starts and one
// after each further watch request; there is no polling timer. Each
// modification of a file (a new time stamp or size) is reported by exactly one
// check, also when file systems stamp it with a coarser clock than the one
// that times the checks.
class FileSystemWatcherThread : public QThread
{
    Q_OBJECT

public:
    explicit FileSystemWatcherThread(QObject* parent = nullptr);
    // Stops the worker: at once while it waits, and after at most one folder
    // entry while it checks.
    ~FileSystemWatcherThread() override;

    // Sets the folder to check and requests a check: wakes the worker, or
    // starts it at the lowest priority the first time.
    void watchDirectory(const QString& path);

    // True when a file below path, at any depth, was last modified at or
    // after reference. Folders count only through their files. Stops early,
    // with false, when the calling thread is asked to stop.
    static bool checkDirectory(const QString& path, const QDateTime& reference);

signals:
    // Emitted from the worker thread after a check that found a change.
    void dirChanged();
    // Emitted from the worker thread after every check, after dirChanged()
    // when the check found a change.
    void checkFinished();

protected:
    void run() override;

private:
    // Whole-tree check of the worker: true when a file's stamp is at or after
    // reference and was not seen by the previous check. Refreshes mRecentFiles.
    bool findModification(const QString& path, const QDateTime& reference, const QDateTime& start);

    QMutex mMutex;
    QWaitCondition mCondition;
    bool mRestart = false;
    bool mAbort = false;
    QString mPath;
    QDateTime mLastCheck;
    // Worker thread only: the files whose stamps were too close to the start
    // of the previous check to tell whether a later write reused the stamp,
    // keyed by path, with the stamp and size that check saw.
    struct FileStamp
    {
        qint64 modifiedNs = 0;
        qint64 size = 0;
    };
    QHash<QString, FileStamp> mRecentFiles;
    bool mFirstCheckDone = false;
};
