#include "GUI_QML/Shell/InstancePeer.h"

#include "Utilities/Log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
// How long the running instance waits for a message that has begun to arrive.
constexpr int kReceiveTimeoutMs = 5000;

// The folder of the lock and the socket: the user's runtime folder, else a
// folder of this user alone in the temporary folder. The temporary folder is
// shared: a lock or socket another user made there first would make every
// start hand over to that user's process. Empty, logged, when the folder is
// not this user's alone.
QString runtimeFolder(const QString& stem)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    const QString folder = QDir::tempPath() + QLatin1Char('/') + stem;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't create the instance folder \"%s\": %s",
                       path.constData(), std::strerror(errno));
        return QString();
    }
    // Not followed if a link: the folder itself must be a folder of this
    // user that no one else may enter.
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
        (status.st_mode & 077) != 0)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "The instance folder \"%s\" is not a folder of this user alone (mode 0700): "
                       "running without the single instance",
                       path.constData());
        return QString();
    }
    return folder;
}

// The id's letters and digits only: it becomes part of a file name.
QString fileStem(const QString& id)
{
    QString stem;
    for (const QChar c : id)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            stem += c;
    return (stem.isEmpty() ? QStringLiteral("instance") : stem) + QLatin1Char('-') + QString::number(getuid());
}

int remaining(const QElapsedTimer& clock, int timeout)
{
    return std::max(0, timeout - int(clock.elapsed()));
}
} // namespace

InstancePeer::InstancePeer(QObject* parent, const QString& id) : QObject(parent)
{
    const QString stem = fileStem(id);
    const QString folder = runtimeFolder(stem);
    if (folder.isEmpty())
        return;
    const QString base = folder + QLatin1Char('/') + stem;
    mSocketPath = base + QStringLiteral(".socket");
    mLock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // Only a lock whose process is gone counts as stale, however old it is.
    mLock->setStaleLockTime(0);
}

InstancePeer::~InstancePeer()
{
    if (mServer)
        mServer->close();
}

bool InstancePeer::isClient()
{
    if (mDecided)
        return mClient;
    mDecided = true;
    // Without a folder of its own (logged) the program runs alone.
    if (!mLock)
        return false;
    if (!mLock->tryLock(0))
    {
        // Held by a live process: QLockFile itself takes over a lock whose
        // process no longer runs.
        mClient = mLock->error() == QLockFile::LockFailedError;
        if (!mClient)
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't create the instance lock (error %d)",
                           int(mLock->error()));
        return mClient;
    }
    // A socket file left by an instance that was killed would make listen fail.
    QLocalServer::removeServer(mSocketPath);
    mServer = new QLocalServer(this);
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(mSocketPath))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't listen on \"%s\": %s",
                       mSocketPath.toUtf8().constData(), mServer->errorString().toUtf8().constData());
    connect(mServer, &QLocalServer::newConnection, this, &InstancePeer::acceptConnections);
    return false;
}

bool InstancePeer::sendMessage(const QString& message, int timeout)
{
    if (!isClient())
        return false;
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    // The running instance may hold the lock a moment before it listens.
    for (;;)
    {
        socket.connectToServer(mSocketPath);
        if (socket.waitForConnected(remaining(clock, timeout)))
            break;
        if (remaining(clock, timeout) == 0)
            return false;
        QThread::msleep(std::min(50, remaining(clock, timeout)));
    }
    const QByteArray text = message.toUtf8();
    if (text.size() > kMaxMessageBytes)
        return false;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(text.size()), frame.data());
    frame += text;
    socket.write(frame);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining(clock, timeout)))
            return false;
    while (socket.bytesAvailable() < 3)
        if (!socket.waitForReadyRead(remaining(clock, timeout)))
            return false;
    return socket.read(3) == "ack";
}

void InstancePeer::acceptConnections()
{
    while (QLocalSocket* socket = mServer->nextPendingConnection())
    {
        // Each connection may hold up to a whole message for the receive
        // timeout: beyond the cap, a connection is closed at once.
        if (mConnections >= kMaxConnections)
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Instance connection refused: %d connections are open", mConnections);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++mConnections;
        connect(socket, &QObject::destroyed, this, [this] { --mConnections; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A sender that stops half-way is dropped rather than kept forever.
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void InstancePeer::readFrom(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    char head[4];
    socket->peek(head, 4);
    const quint32 length = qFromBigEndian<quint32>(head);
    if (length > quint32(kMaxMessageBytes))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Instance message refused: %u bytes announced",
                       unsigned(length));
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(4 + length))
        return;
    socket->read(4);
    const QString message = QString::fromUtf8(socket->read(qint64(length)));
    socket->write("ack", 3);
    socket->flush();
    socket->disconnectFromServer();
    emit messageReceived(message);
}
