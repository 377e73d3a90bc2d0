#pragma once

#include "Utilities/ListenerList.h"

#include <memory>
#include <string>
#include <vector>

namespace platform
{
class QFileSystemWatcherWrapper;

// Told about every change of a watched file.
class FileWatcherListener
{
public:
    virtual ~FileWatcherListener() = default;
    // path: the changed file as it was watched, in UTF-8.
    virtual void onFileChanged(const std::string& path) = 0;
};

// Watches single files and forwards each change to its listeners. Lives on
// the thread that creates it (changes arrive through its event loop). The
// listeners are not owned.
class FileWatcher
{
public:
    FileWatcher();
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    void addListener(FileWatcherListener* listener);
    void removeListener(const FileWatcherListener* listener);

    // False, with a log line, when the file cannot be watched (it does not
    // exist, or it is watched already).
    bool watchFile(const std::string& path);
    // Stops watching the first entry equal to path; false when there is none.
    bool removeWatchedFile(const std::string& path);
    // Exact, case-sensitive comparison.
    bool isWatched(const std::string& path) const;
    const std::vector<std::string>& watchedFiles() const { return mWatchedFiles; }

    // Calls every listener in order. A listener may add or remove listeners
    // meanwhile; one removed before its turn is not called.
    void notifyListeners(const std::string& path);

private:
    utilities::ListenerList<FileWatcherListener> mListeners;
    std::vector<std::string> mWatchedFiles;
    std::unique_ptr<QFileSystemWatcherWrapper> mWatcher;
};
} // namespace platform
