#pragma once

#include <QFileSystemWatcher>
#include <QString>

namespace platform
{
class FileWatcher;

// The Qt watcher of a FileWatcher: forwards each file change to the owner's
// listeners and keeps a file watched after it was replaced on disk.
class QFileSystemWatcherWrapper : public QFileSystemWatcher
{
    Q_OBJECT

public:
    explicit QFileSystemWatcherWrapper(FileWatcher* owner, QObject* parent = nullptr);

protected slots:
    void slotFileChanged(QString path);

private:
    FileWatcher* mOwner;
};
} // namespace platform
