#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

// Tells, on a worker thread, whether anything in a folder tree was modified
// since its previous check. One check runs when the thread starts and one
// after each further watch request; there is no polling timer.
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

protected:
    void run() override;

private:
    QMutex mMutex;
    QWaitCondition mCondition;
    bool mRestart = false;
    bool mAbort = false;
    QString mPath;
    QDateTime mLastCheck;
};
