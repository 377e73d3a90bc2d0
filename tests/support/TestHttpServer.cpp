/*
 * Serves scripted HTTP or HTTPS answers on a loopback port, driven entirely by Qt signals. A new
 * connection gets its socket in incomingConnection, and serve then gathers bytes until a request
 * is complete, records it, asks the responder and closes after the answer. Nothing moves unless
 * the thread's event loop runs, which is what runEventLoopUntil is for while a test waits.
 */
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace testsupport
{
TlsIdentity makeSelfSignedIdentity()
{
    TlsIdentity identity;
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        return identity;
    // The folder and the key in it are deleted when this function returns, so both files are read
    // into memory before that.
    QTemporaryDir folder;
    const QString key = folder.filePath("key.pem");
    const QString certificate = folder.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out",
                              certificate, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"});
    // The wait also fails when the program cannot start or takes over 20 seconds; the caller then
    // gets a null identity.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        return identity;
    QFile keyFile(key);
    QFile certificateFile(certificate);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
        return identity;
    identity.key = QSslKey(keyFile.readAll(), QSsl::Ec);
    identity.certificate = QSslCertificate(certificateFile.readAll());
    return identity;
}

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const QByteArray& line : head.split('\n'))
    {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

// The explicit length is needed because the text starts with a NUL: measured as a C string it
// would be empty, which means staying silent.
const QByteArray TestHttpServer::kCloseWithoutAnswer("\0close", 6);

TestHttpServer::TestHttpServer(Responder responder, const TlsIdentity* tls)
    : TestHttpServer(TimedResponder([responder = std::move(responder)](const HttpRequest& request) {
                         return TimedAnswer{responder(request), 0};
                     }),
                     tls)
{
}

// The identity is kept by pointer, so it must outlive the server. Port 0 lets the system pick a
// free port, which url() reads back.
TestHttpServer::TestHttpServer(TimedResponder responder, const TlsIdentity* tls)
    : mResponder(std::move(responder)), mTls(tls)
{
    listen(QHostAddress::LocalHost, 0);
}

std::string TestHttpServer::url(const std::string& path) const
{
    return std::string(mTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(serverPort()) +
           path;
}

QByteArray TestHttpServer::response(const QByteArray& status, const QByteArray& body,
                                    const QByteArray& extraHeaders)
{
    // Each extra header must bring its own CRLF, as the next CRLF is the blank line ending the
    // head.
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void TestHttpServer::incomingConnection(qintptr descriptor)
{
    if (!mTls)
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        serve(socket);
        return;
    }
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(mTls->certificate);
    socket->setPrivateKey(mTls->key);
    // The handlers are connected before the handshake starts, and the handshake needs the
    // certificate and key set above.
    serve(socket);
    socket->startServerEncryption();
}

void TestHttpServer::serve(QTcpSocket* socket)
{
    // One buffer per connection, kept alive by the handler below, because a request may arrive in
    // several pieces.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer]() {
        buffer->append(socket->readAll());
        const int headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        HttpRequest request;
        request.head = buffer->left(headEnd);
        // A missing or unreadable length counts as 0. With a 40-byte head and length 5, the
        // request is complete at 40 + 4 + 5 = 49 bytes.
        const int length = request.header("Content-Length").toInt();
        if (buffer->size() < headEnd + 4 + length)
            return;
        request.raw = buffer->left(headEnd + 4 + length);
        request.body = buffer->mid(headEnd + 4, length);
        const QList<QByteArray> requestLine = request.head.left(request.head.indexOf("\r\n")).split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        buffer->remove(0, request.raw.size());
        mRequests.push_back(request);
        const TimedAnswer answer = mResponder(request);
        if (answer.bytes.isEmpty())
            return;
        auto finish = [socket, bytes = answer.bytes]() {
            // Closing waits until the written bytes are sent, so the answer is not cut short.
            if (bytes != kCloseWithoutAnswer)
                socket->write(bytes);
            socket->disconnectFromHost();
        };
        // The socket is the timer's context: a client that hangs up first
        // deletes it, and the late answer is dropped with it.
        if (answer.delay > 0)
            QTimer::singleShot(answer.delay, socket, finish);
        else
            finish();
    });
}

bool runEventLoopUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // A ticking timer keeps the blocking wait below from outlasting the limit.
    QTimer tick;
    tick.start(10);
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Asked once more, so a condition met by the last events counts even when the time has run
    // out.
    return done();
}
} // namespace testsupport
