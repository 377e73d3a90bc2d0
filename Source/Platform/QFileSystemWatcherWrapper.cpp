#include "Platform/QFileSystemWatcherWrapper.h"

#include "Platform/FileWatcher.h"

namespace platform
{
QFileSystemWatcherWrapper::QFileSystemWatcherWrapper(FileWatcher* owner, QObject* parent)
    : QFileSystemWatcher(parent), mOwner(owner)
{
    connect(this, &QFileSystemWatcher::fileChanged, this, &QFileSystemWatcherWrapper::slotFileChanged);
}

void QFileSystemWatcherWrapper::slotFileChanged(QString path)
{
    mOwner->notifyListeners(path.toUtf8().toStdString());
    // Saving by writing a new file and renaming it over the old one ends the
    // watch on the old file; watching the path again follows the new one.
    // A listener may have stopped watching the file meanwhile.
    removePath(path);
    if (mOwner->isWatched(path.toUtf8().toStdString()))
        addPath(path);
}
} // namespace platform
