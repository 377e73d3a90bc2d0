#include "Platform/FileSystemWatcherThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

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

// Waits until the counter reaches at least n or the time runs out.
bool waitForCount(const std::atomic<int>& counter, int n, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (counter.load() < n && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return counter.load() >= n;
}

TEST_F(WatchedTree, WorkerReportsADeepModificationOnceAfterTheNextWatchRequest)
{
    std::atomic<int> changes{0};
    FileSystemWatcherThread watcher;
    QObject::connect(&watcher, &FileSystemWatcherThread::dirChanged, [&changes] { ++changes; });

    // The first check: nothing is newer than the watcher.
    watcher.watchDirectory(root());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(changes.load(), 0);

    // The file system stamps with a coarse clock: keep the write clearly
    // after the first check began.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    writeFile(deep(), "changed");
    watcher.watchDirectory(root());
    ASSERT_TRUE(waitForCount(changes, 1, std::chrono::seconds(5)));

    // Neither waiting nor a check without a new modification reports again.
    watcher.watchDirectory(root());
    ASSERT_TRUE(QDir(root()).mkpath("a/b/fresh"));
    watcher.watchDirectory(root());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(changes.load(), 1);
}

TEST_F(WatchedTree, DestroyingAWaitingWorkerEndsItAtOnce)
{
    auto watcher = std::make_unique<FileSystemWatcherThread>();
    watcher->watchDirectory(root());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(watcher->isRunning());

    const auto start = std::chrono::steady_clock::now();
    watcher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST(FileSystemWatcherThread, DestroyingAWatcherThatNeverStartedReturns)
{
    const auto start = std::chrono::steady_clock::now();
    {
        FileSystemWatcherThread watcher;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}
} // namespace
