#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport
{
// A certificate and its key, made for 127.0.0.1 by the openssl program.
struct TlsIdentity
{
    QSslCertificate certificate;
    QSslKey key;
    bool isNull() const { return certificate.isNull() || key.isNull(); }
};

// Generates a fresh self-signed identity for 127.0.0.1 in a temporary folder;
// a null identity when openssl is not available.
TlsIdentity makeSelfSignedIdentity();

// One request as the server received it.
struct HttpRequest
{
    QByteArray raw;     // every byte, head and body
    QByteArray method;
    QByteArray path;
    QByteArray head;    // the header lines, CRLF-separated
    QByteArray body;
    // The value of the first header of that name (case-insensitive), or null.
    QByteArray header(const QByteArray& name) const;
};

// What the server sends for one request: the bytes, written after the
// delay in milliseconds (the connection stays open meanwhile).
struct TimedAnswer
{
    QByteArray bytes;
    int delay = 0;
};

// A minimal HTTP/1.1 server on 127.0.0.1 for the client tests. Each complete
// request is recorded and answered with the bytes the responder returns; an
// empty answer means the server stays silent and keeps the connection open,
// and kCloseWithoutAnswer that it closes the connection without a word.
class TestHttpServer : public QTcpServer
{
public:
    using Responder = std::function<QByteArray(const HttpRequest&)>;
    // A responder that may also delay its answer.
    using TimedResponder = std::function<TimedAnswer(const HttpRequest&)>;

    explicit TestHttpServer(Responder responder, const TlsIdentity* tls = nullptr);
    explicit TestHttpServer(TimedResponder responder, const TlsIdentity* tls = nullptr);

    static const QByteArray kCloseWithoutAnswer;

    std::string url(const std::string& path) const;
    const std::vector<HttpRequest>& requests() const { return mRequests; }

    // A complete response with the given status line text and body.
    static QByteArray response(const QByteArray& status, const QByteArray& body,
                               const QByteArray& extraHeaders = QByteArray());

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket* socket);

    TimedResponder mResponder;
    const TlsIdentity* mTls;
    std::vector<HttpRequest> mRequests;
};

// Runs the event loop until done() holds or the time is up; returns done().
bool runEventLoopUntil(const std::function<bool()>& done, int milliseconds);
} // namespace testsupport
