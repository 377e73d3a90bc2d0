/*
 * Checks that changes of a watched file reach the registered listeners and that the list of
 * watched files is kept correctly. Change notifications arrive through the Qt event loop, so the
 * tests alter a real file in a temporary folder and then run the loop until the listener has
 * recorded a path or a time limit ends the wait. Where nothing is expected, they run the loop for
 * a fixed short time instead. The test of listener removal calls the notification directly and
 * needs no file event.
 */
#include "Platform/FileWatcher.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace file_watcher_test
{
using platform::FileWatcher;
using platform::FileWatcherListener;

namespace
{
// Stores the path before running the optional callback, so the call is already counted when the
// callback changes the watcher's listener list.
class RecordingListener : public FileWatcherListener
{
public:
    void onFileChanged(const std::string& path) override
    {
        paths.push_back(path);
        if (onCall)
            onCall();
    }
    std::vector<std::string> paths;
    std::function<void()> onCall;
};

// Rewrites the file in place: an existing file is emptied and refilled, not replaced by a new one.
// The rename in the test below covers the other case.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs the event loop until the predicate holds or the time ran out. The
// default limit only ends a test whose event never comes.
bool processEventsUntil(const std::function<bool()>& done, qint64 limitMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Lets the events of the last file operations arrive.
void settle()
{
    // The predicate is never true, so the loop runs for the full 200 ms.
    processEventsUntil([] { return false; }, 200);
}

class FileWatcherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_TRUE(writeFile(file(), "first"));
    }
    QString file() const { return mDir.path() + "/watched.txt"; }
    std::string path() const { return file().toStdString(); }

    QTemporaryDir mDir;
};

TEST_F(FileWatcherTest, ChangeReachesListenersAndAReplacedFileStaysWatched)
{
    FileWatcher watcher;
    RecordingListener first;
    RecordingListener second;
    watcher.addListener(&first);
    watcher.addListener(&second);
    ASSERT_TRUE(watcher.watchFile(path()));

    ASSERT_TRUE(writeFile(file(), "second"));
    // The wait is on the second listener alone, yet first.paths.front() is read next. This relies
    // on the first listener, registered earlier, having been called by then.
    ASSERT_TRUE(processEventsUntil([&] { return !second.paths.empty(); }));
    EXPECT_EQ(first.paths.front(), path());
    EXPECT_EQ(second.paths.front(), path());

    // Saved the safe way: a new file renamed over the watched one.
    const size_t before = first.paths.size();
    const QString replacement = mDir.path() + "/replacement.txt";
    ASSERT_TRUE(writeFile(replacement, "third"));
    // std::rename replaces an existing target on POSIX systems, whereas QFile::rename would refuse
    // because the target exists.
    ASSERT_EQ(std::rename(replacement.toUtf8().constData(), file().toUtf8().constData()), 0);
    ASSERT_TRUE(processEventsUntil([&] { return first.paths.size() > before; }));

    // Let the rename's events settle, then change the new file in place.
    settle();
    // Counted after settling, so a late event of the rename is not taken for the change that
    // follows.
    const size_t afterReplace = first.paths.size();
    ASSERT_TRUE(writeFile(file(), "fourth"));
    EXPECT_TRUE(processEventsUntil([&] { return first.paths.size() > afterReplace; }))
        << "the replaced file is no longer watched";
}

TEST_F(FileWatcherTest, ListenerRemovedDuringANotificationIsNotCalled)
{
    FileWatcher watcher;
    RecordingListener remover;
    RecordingListener self;
    auto removed = std::make_unique<RecordingListener>();
    watcher.addListener(&remover);
    watcher.addListener(&self);
    watcher.addListener(removed.get());
    // The first listener unregisters and destroys the third one, the second
    // unregisters itself: the third must not be called through a stale copy.
    remover.onCall = [&] {
        // On the second notification the pointer is already empty, so this call passes null and
        // must leave the other listeners alone.
        watcher.removeListener(removed.get());
        removed.reset();
    };
    self.onCall = [&] { watcher.removeListener(&self); };

    watcher.notifyListeners("/some/file");
    EXPECT_EQ(remover.paths.size(), 1u);
    EXPECT_EQ(self.paths.size(), 1u);

    watcher.notifyListeners("/some/file");
    EXPECT_EQ(remover.paths.size(), 2u);
    // Still one, because the listener took itself out during the first round, while the remover
    // was called in both.
    EXPECT_EQ(self.paths.size(), 1u);
}

TEST_F(FileWatcherTest, WatchedListComparesExactlyAndRemovesTheFirstMatch)
{
    FileWatcher watcher;
    ASSERT_TRUE(watcher.watchFile(path()));
    EXPECT_TRUE(watcher.isWatched(path()));
    EXPECT_FALSE(watcher.isWatched(mDir.path().toStdString() + "/WATCHED.txt"));
    // Paths compare as plain text: neither other letter case nor a trailing slash is treated as
    // the same file.
    EXPECT_FALSE(watcher.isWatched(path() + "/"));

    EXPECT_TRUE(watcher.removeWatchedFile(path()));
    EXPECT_FALSE(watcher.isWatched(path()));
    // The first removal took the single entry, so a second one finds nothing and says so.
    EXPECT_FALSE(watcher.removeWatchedFile(path()));

    // An unwatched file's change reaches nobody.
    RecordingListener listener;
    watcher.addListener(&listener);
    ASSERT_TRUE(writeFile(file(), "changed"));
    // The absence of an event cannot be waited for, so the loop gets a fixed time in which a wrong
    // notification would arrive.
    settle();
    EXPECT_TRUE(listener.paths.empty());
}

TEST_F(FileWatcherTest, UnwatchableFilesAreRefusedWithALogLine)
{
    testing_support::LogCapture log;
    FileWatcher watcher;
    EXPECT_FALSE(watcher.watchFile(mDir.path().toStdString() + "/missing.txt"));
    ASSERT_TRUE(watcher.watchFile(path()));
    EXPECT_FALSE(watcher.watchFile(path()));
    // The refused second request must not add a duplicate, and the missing file must not be
    // listed.
    EXPECT_EQ(watcher.watchedFiles(), std::vector<std::string>{path()});
    EXPECT_EQ(log.count(eLogLevelWarning, "missing.txt"), 1);
    EXPECT_EQ(log.count(eLogLevelWarning, "already watching"), 1);
}
} // namespace
} // namespace file_watcher_test
