// The single instance's peer in the test's own process: where its lock and
// socket lie without a runtime folder, and how many connections it holds.
#include "GUI_QML/Shell/InstancePeer.h"
#include "LogCapture.h"
#include "PlatformTestSupport.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace instance_peer_test
{
namespace fs = std::filesystem;

// Runs the event loop until the condition holds or a wide deadline passes.
bool processUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Closed sockets are deleted later; outside a running loop only this
        // deletes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QByteArray lengthOf(quint32 length)
{
    QByteArray head(4, '\0');
    qToBigEndian<quint32>(length, head.data());
    return head;
}
} // namespace instance_peer_test

// Without XDG_RUNTIME_DIR the lock and the socket lie in a folder of the user
// alone, made with mode 0700 in the temporary folder. A folder there that is
// not the user's alone (open to others, a link) is refused with one ERROR:
// the program then runs alone and never hands over to whoever made it.
TEST(InstancePeer, WithoutARuntimeFolderUsesAFolderOfTheUserAlone)
{
    using namespace instance_peer_test;
    const std::string stem = "PeerTest-" + std::to_string(::getuid());
    struct Case
    {
        const char* name;
        std::function<void(const std::string& folder, const std::string& temporary)> prepare;
        bool refused;
    };
    std::vector<Case> cases = {
        {"made by the program", [](const std::string&, const std::string&) {}, false},
        {"left by an earlier start", [](const std::string& folder, const std::string&) { ::mkdir(folder.c_str(), 0700); },
         false},
        {"open to other users",
         [](const std::string& folder, const std::string&) {
             ::mkdir(folder.c_str(), 0700);
             ::chmod(folder.c_str(), 0777);
         },
         true},
        {"a link to a folder of the user",
         [](const std::string& folder, const std::string& temporary) {
             const std::string target = temporary + "/elsewhere";
             ::mkdir(target.c_str(), 0700);
             fs::create_directory_symlink(target, folder);
         },
         true},
        {"a file",
         [](const std::string& folder, const std::string&) { testsupport::writeText(folder, "not a folder"); },
         true},
    };
    // Only the superuser can give a folder to another user.
    if (::geteuid() == 0)
        cases.push_back({"another user's",
                         [](const std::string& folder, const std::string&) {
                             ::mkdir(folder.c_str(), 0700);
                             EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
                         },
                         true});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryFolder temporary;
        testsupport::ScopedEnvironment noRuntime("XDG_RUNTIME_DIR");
        testsupport::ScopedEnvironment tmp("TMPDIR", temporary.path());
        const std::string folder = temporary / stem;
        c.prepare(folder, temporary.path());

        testing_support::LogCapture log;
        InstancePeer peer(nullptr, QStringLiteral("PeerTest"));
        EXPECT_FALSE(peer.isClient());
        EXPECT_EQ(log.count(eLogLevelError, "is not a folder of this user alone"), c.refused ? 1 : 0);
        if (c.refused)
        {
            EXPECT_TRUE(peer.socketPath().isEmpty());
            EXPECT_FALSE(fs::exists(folder + "/" + stem + ".lock"));
            EXPECT_FALSE(fs::exists(fs::path(temporary.path()) / "elsewhere" / (stem + ".lock")));
            continue;
        }
        struct stat status = {};
        ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_EQ(status.st_uid, ::getuid());
        EXPECT_EQ(peer.socketPath().toStdString(), folder + "/" + stem + ".socket");
        EXPECT_TRUE(fs::exists(folder + "/" + stem + ".lock"));
        // A later start finds the lock held.
        InstancePeer later(nullptr, QStringLiteral("PeerTest"));
        EXPECT_TRUE(later.isClient());
    }
}

// The running instance holds at most kMaxConnections connections at once
// (each may hold a message for five seconds); one more is closed at once,
// and a place that frees up takes the next start.
TEST(InstancePeer, HoldsABoundedNumberOfConnections)
{
    using namespace instance_peer_test;
    testsupport::TemporaryFolder runtime;
    testsupport::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.path());
    InstancePeer peer(nullptr, QStringLiteral("PeerCap"));
    ASSERT_FALSE(peer.isClient());
    std::vector<QString> received;
    QObject::connect(&peer, &InstancePeer::messageReceived, [&received](const QString& m) { received.push_back(m); });

    // Each held connection has announced a message and sent part of it.
    std::vector<std::unique_ptr<QLocalSocket>> held;
    const auto connectOne = [&peer]() {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(peer.socketPath());
        EXPECT_TRUE(socket->waitForConnected(30000));
        socket->write(lengthOf(4) + "ab");
        socket->flush();
        return socket;
    };
    for (int i = 0; i < InstancePeer::kMaxConnections; ++i)
        held.push_back(connectOne());
    std::unique_ptr<QLocalSocket> extra = connectOne();
    EXPECT_TRUE(processUntil([&extra] { return extra->state() == QLocalSocket::UnconnectedState; }))
        << "a connection beyond the cap stays open";
    for (const auto& socket : held)
        EXPECT_EQ(socket->state(), QLocalSocket::ConnectedState);

    // The first finishes its message: answered, and its place is free.
    held.front()->write("cd");
    held.front()->flush();
    EXPECT_TRUE(processUntil([&held] { return held.front()->bytesAvailable() >= 3; }));
    EXPECT_EQ(held.front()->read(3), QByteArray("ack"));
    EXPECT_EQ(received, std::vector<QString>{QStringLiteral("abcd")});
    EXPECT_TRUE(processUntil([&held] { return held.front()->state() == QLocalSocket::UnconnectedState; }));
    held.front().reset();

    std::unique_ptr<QLocalSocket> next = connectOne();
    next->write("ef");
    next->flush();
    EXPECT_TRUE(processUntil([&next] { return next->bytesAvailable() >= 3; }));
    EXPECT_EQ(next->read(3), QByteArray("ack"));
    EXPECT_EQ(received.size(), 2u);
}
