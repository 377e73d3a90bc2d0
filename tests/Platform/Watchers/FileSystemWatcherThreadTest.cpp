#include "Platform/FileSystemWatcherThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace
{
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// root/top.txt and root/a/b/c/deep.txt, both last modified an hour before
// the reference time.
class WatchedTree : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        ASSERT_TRUE(QDir(root()).mkpath("a/b/c"));
        writeFile(top(), "top");
        writeFile(deep(), "deep");
        setModified(top(), mReference.addSecs(-3600));
        setModified(deep(), mReference.addSecs(-3600));
    }

    QString root() const { return mDir.path(); }
    QString top() const { return root() + "/top.txt"; }
    QString deep() const { return root() + "/a/b/c/deep.txt"; }

    QTemporaryDir mDir;
    const QDateTime mReference = QDateTime::currentDateTimeUtc().addSecs(-60);
};

TEST_F(WatchedTree, CheckFindsFilesModifiedAtOrAfterTheReferenceAtAnyDepth)
{
    EXPECT_FALSE(FileSystemWatcherThread::checkDirectory(root(), mReference));

    setModified(deep(), mReference);
    EXPECT_TRUE(FileSystemWatcherThread::checkDirectory(root(), mReference)) << "equal times count as a change";

    setModified(deep(), mReference.addMSecs(-1));
    EXPECT_FALSE(FileSystemWatcherThread::checkDirectory(root(), mReference));

    setModified(top(), mReference.addSecs(5));
    EXPECT_TRUE(FileSystemWatcherThread::checkDirectory(root(), mReference));
}

TEST_F(WatchedTree, FoldersCountOnlyThroughTheirFiles)
{
    // A new empty folder is newer than the reference but holds no file.
    ASSERT_TRUE(QDir(root()).mkpath("a/new/empty"));
    EXPECT_FALSE(FileSystemWatcherThread::checkDirectory(root(), mReference));
    EXPECT_FALSE(FileSystemWatcherThread::checkDirectory(root() + "/missing", mReference));
}

TEST_F(WatchedTree, LinkBackToAnEnclosingFolderEndsTheCheck)
{
    // Following the link blindly would recurse until the stack overflows.
    ASSERT_TRUE(QFile::link(root(), root() + "/a/b/loop"));
    EXPECT_FALSE(FileSystemWatcherThread::checkDirectory(root(), mReference));

    setModified(deep(), mReference.addSecs(1));
    EXPECT_TRUE(FileSystemWatcherThread::checkDirectory(root(), mReference));
}

TEST_F(WatchedTree, CheckStopsWhenItsThreadIsAskedToStop)
{
    setModified(deep(), mReference.addSecs(1));
    bool found = true;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QThread::currentThread()->requestInterruption();
        found = FileSystemWatcherThread::checkDirectory(root(), mReference);
    }));
    thread->start();
    ASSERT_TRUE(thread->wait(5000));
    EXPECT_FALSE(found);
}

// A started watcher whose checks and reports the test counts. The counts
// change on the worker thread; the test waits on them instead of sleeping.
class CountedWatcher
{
public:
    CountedWatcher()
    {
        QObject::connect(&watcher, &FileSystemWatcherThread::dirChanged, [this] { bump(mChanges); });
        QObject::connect(&watcher, &FileSystemWatcherThread::checkFinished, [this] { bump(mChecks); });
    }

    // Requests a check and waits until it has finished. The wait is only a
    // guard against a worker that never checks, not a measured time.
    ::testing::AssertionResult check(const QString& path)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const int target = mChecks + 1;
        lock.unlock();
        watcher.watchDirectory(path);
        lock.lock();
        if (!mCondition.wait_for(lock, std::chrono::seconds(60), [&] { return mChecks >= target; }))
            return ::testing::AssertionFailure() << "check " << target << " did not finish";
        return ::testing::AssertionSuccess();
    }

    int changes()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mChanges;
    }

private:
    void bump(int& counter)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++counter;
        mCondition.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mCondition;
    int mChanges = 0;
    int mChecks = 0;

public:
    // Declared last so that its thread has ended before the counters go.
    FileSystemWatcherThread watcher;
};

TEST_F(WatchedTree, WorkerReportsADeepModificationOnceAfterTheNextWatchRequest)
{
    CountedWatcher counted;

    // The first check: nothing is newer than the watcher.
    ASSERT_TRUE(counted.check(root()));
    EXPECT_EQ(counted.changes(), 0);

    writeFile(deep(), "changed");
    ASSERT_TRUE(counted.check(root()));
    EXPECT_EQ(counted.changes(), 1);

    // Neither a check without a new modification nor a new empty folder
    // reports again.
    ASSERT_TRUE(counted.check(root()));
    ASSERT_TRUE(QDir(root()).mkpath("a/b/fresh"));
    ASSERT_TRUE(counted.check(root()));
    EXPECT_EQ(counted.changes(), 1);
}

// File systems stamp with a coarse clock: a write made after a check has
// passed the file can carry a stamp from just before that check began. The
// stamps set here stand for such writes; each must be reported exactly once.
TEST_F(WatchedTree, WorkerReportsAWriteStampedBeforeTheCheckItFollowsOnce)
{
    CountedWatcher counted;
    ASSERT_TRUE(counted.check(root()));
    ASSERT_EQ(counted.changes(), 0);

    // A check that began at most a second after `before`, so that a stamp
    // just before `before` stands for a coarse stamp of a later write.
    QDateTime before;
    for (int attempt = 0;; ++attempt)
    {
        ASSERT_LT(attempt, 20) << "no check began within a second of its request";
        before = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(counted.check(root()));
        if (before.msecsTo(QDateTime::currentDateTimeUtc()) < 1000)
            break;
    }
    setModified(deep(), before.addMSecs(-1));
    ASSERT_TRUE(counted.check(root()));
    EXPECT_EQ(counted.changes(), 1) << "a write stamped just before the previous check was missed";
    ASSERT_TRUE(counted.check(root()));
    EXPECT_EQ(counted.changes(), 1);

    // The same stamp again, with new contents of another length.
    QFile file(deep());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime stamp = file.fileTime(QFileDevice::FileModificationTime);
    file.close();
    writeFile(deep(), "changed to a longer text");
    setModified(deep(), stamp);
    ASSERT_TRUE(counted.check(root()));
    EXPECT_EQ(counted.changes(), 2) << "a rewrite within the same clock tick was missed";
    ASSERT_TRUE(counted.check(root()));
    EXPECT_EQ(counted.changes(), 2);
}

// A stamp at or after the end of the check that reported it (the same clock
// tick, or a file server whose clock runs ahead) must not be reported by
// every later check.
TEST_F(WatchedTree, WorkerReportsAStampAheadOfItsClockOnce)
{
    CountedWatcher counted;
    ASSERT_TRUE(counted.check(root()));
    setModified(top(), QDateTime::currentDateTimeUtc().addSecs(600));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(counted.check(root()));
    EXPECT_EQ(counted.changes(), 1);

    setModified(top(), QDateTime::currentDateTimeUtc().addSecs(1200));
    ASSERT_TRUE(counted.check(root()));
    EXPECT_EQ(counted.changes(), 2) << "a second modification after the first was missed";
}

// Ending the thread is the behaviour here; the bounds only tell a prompt end
// from a worker that hangs, with a wide margin for a loaded machine.
TEST_F(WatchedTree, DestroyingAWaitingWorkerEndsItAtOnce)
{
    auto counted = std::make_unique<CountedWatcher>();
    ASSERT_TRUE(counted->check(root()));
    ASSERT_TRUE(counted->watcher.isRunning());

    const auto start = std::chrono::steady_clock::now();
    counted.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(FileSystemWatcherThread, DestroyingAWatcherThatNeverStartedReturns)
{
    const auto start = std::chrono::steady_clock::now();
    {
        FileSystemWatcherThread watcher;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
} // namespace
