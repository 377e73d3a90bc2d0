/*
 * Pairs a plain list of watched paths with a Qt-based watcher: a path has to pass the list's
 * duplicate check and then be accepted by the watcher before it counts as watched, and a reported
 * change is fanned out to the listeners.
 */
#include "Platform/FileWatcher.h"

#include "Platform/QFileSystemWatcherWrapper.h"
#include "Platform/Logger.h"

#include <algorithm>

namespace platform
{
FileWatcher::FileWatcher() : mWatcher(std::make_unique<QFileSystemWatcherWrapper>(this)) {}

// Defined here because destroying the unique_ptr needs the complete wrapper type, which the header
// only forward-declares.
FileWatcher::~FileWatcher() = default;

void FileWatcher::addListener(FileWatcherListener* listener)
{
    // Null is dropped here because notifyListeners hands each listener on by reference.
    if (listener)
        mListeners.add(listener);
}

void FileWatcher::removeListener(const FileWatcherListener* listener)
{
    mListeners.remove(listener);
}

bool FileWatcher::watchFile(const std::string& path)
{
    if (isWatched(path))
    {
        Logger::log(Logger::instance(), eLogLevelWarning, __FILE__, __LINE__,
                    "[FileWatcher] already watching %s", path.c_str());
        return false;
    }
    if (!mWatcher->addPath(QString::fromStdString(path)))
    {
        Logger::log(Logger::instance(), eLogLevelWarning, __FILE__, __LINE__,
                    "[FileWatcher] cannot watch %s", path.c_str());
        return false;
    }
    // Recorded only after the watcher accepted the path, so a refused path can be tried again
    // later.
    mWatchedFiles.push_back(path);
    return true;
}

bool FileWatcher::removeWatchedFile(const std::string& path)
{
    const auto it = std::find(mWatchedFiles.begin(), mWatchedFiles.end(), path);
    if (it == mWatchedFiles.end())
        return false;
    mWatchedFiles.erase(it);
    mWatcher->removePath(QString::fromStdString(path));
    return true;
}

bool FileWatcher::isWatched(const std::string& path) const
{
    return std::find(mWatchedFiles.begin(), mWatchedFiles.end(), path) != mWatchedFiles.end();
}

void FileWatcher::notifyListeners(const std::string& path)
{
    mListeners.notify([&path](FileWatcherListener& listener) { listener.onFileChanged(path); });
}
} // namespace platform
