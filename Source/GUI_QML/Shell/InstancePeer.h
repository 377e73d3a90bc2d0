#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// Keeps a program to one running instance per user and carries one text
// message from a later start to the running one. The running instance holds
// a lock file and listens on a local socket, both named from the id and the
// user in the user's runtime folder ($XDG_RUNTIME_DIR, else a folder of the
// same name created with mode 0700 in the temporary folder, used only while
// it is this user's alone); the socket only lets its owner in. A lock or
// socket left by an instance that was killed is taken over. Without a folder
// of its own the program runs alone (logged), never handing over to a process
// another user started.
//
// A message travels as its UTF-8 length (4 bytes, big-endian) and bytes; the
// running instance answers "ack" once it has read it whole.
class InstancePeer : public QObject
{
    Q_OBJECT

public:
    // The longest message accepted; a longer announced length drops the connection.
    static constexpr int kMaxMessageBytes = 1 << 20;
    // The most connections the running instance holds at once; each may
    // hold a message for the receive timeout. A later start sends one.
    static constexpr int kMaxConnections = 8;

    InstancePeer(QObject* parent, const QString& id);
    ~InstancePeer() override;

    // Whether another process already runs: asked the first time, it takes
    // the lock and starts listening when none does; later calls repeat the answer.
    bool isClient();
    // Sends the message to the running instance and waits for its answer;
    // true only when it was acknowledged within the timeout (ms).
    bool sendMessage(const QString& message, int timeout);

    const QString& socketPath() const { return mSocketPath; }

signals:
    void messageReceived(const QString& message);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);

    QString mSocketPath;
    std::unique_ptr<QLockFile> mLock;
    QLocalServer* mServer = nullptr;
    int mConnections = 0;
    bool mDecided = false;
    bool mClient = false;
};
