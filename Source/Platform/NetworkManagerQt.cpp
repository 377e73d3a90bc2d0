/*
 * Sends HTTP GET and POST requests through one QNetworkAccessManager and reports the outcome
 * through the caller's callback. The get and post methods only build a request; watch does the
 * rest, with a stall timer and a finished handler tied to the reply. The handler sorts the outcome
 * into Finished, Timeout or OtherError, copies what the callback needs out of the reply and queues
 * the callback on the event loop. Nothing is delivered unless an event loop runs in the thread of
 * these objects.
 */
#include "Platform/NetworkManagerQt.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <string>
#include <utility>

namespace platform
{
namespace
{
const char* const kTimedOutProperty = "hdTimedOut";

QNetworkRequest requestFor(const std::string& url)
{
    // TolerantMode lets Qt repair small faults in the text, so a space in the path is sent as %20.
    return QNetworkRequest(QUrl(QString::fromUtf8(url.data(), static_cast<int>(url.size())),
                                QUrl::TolerantMode));
}

std::string toStd(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
} // namespace

NetworkManagerQt::NetworkManagerQt()
    : mManager(std::make_unique<QNetworkAccessManager>()),
      mHandlerContext(std::make_unique<QObject>())
{
    mManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkManagerQt::~NetworkManagerQt()
{
    mHandlerContext.reset();
    mManager.reset();
}

void NetworkManagerQt::setTransferTimeout(int milliseconds)
{
    mTransferTimeout = milliseconds;
}

bool NetworkManagerQt::get(const std::string& url, NetworkCallback callback)
{
    return watch(mManager->get(requestFor(url)), std::move(callback));
}

bool NetworkManagerQt::get(const std::string& url,
                           const std::map<std::string, std::string>& headers,
                           NetworkCallback callback)
{
    QNetworkRequest request = requestFor(url);
    // An empty value drops its header from the request instead of sending it blank.
    for (const auto& [name, value] : headers)
        if (!value.empty())
            request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    return watch(mManager->get(request), std::move(callback));
}

bool NetworkManagerQt::post(const std::string& url,
                            const std::map<std::string, std::string>& headers,
                            const std::string& body, NetworkCallback callback)
{
    QNetworkRequest request = requestFor(url);
    // Only Content-Type and Authorization are taken from the map, and the lookup needs that exact
    // spelling.
    const auto contentType = headers.find("Content-Type");
    if (contentType != headers.end() && !contentType->second.empty())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray::fromStdString(contentType->second));
    const auto authorization = headers.find("Authorization");
    if (authorization != headers.end() && !authorization->second.empty())
        request.setRawHeader("Authorization", QByteArray::fromStdString(authorization->second));
    const QByteArray data(body.data(), static_cast<int>(body.size()));
    return watch(mManager->post(request, data), std::move(callback));
}

bool NetworkManagerQt::watch(QNetworkReply* reply, NetworkCallback callback)
{
    if (!reply)
        return false;

    // The transfer timeout restarts whenever bytes move, so a slow but
    // progressing download is not cut off while a silent server is.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    // The property must be set before abort, because abort emits finished at once and ends with
    // the same error as any cancelled request; the property is what turns it into Timeout.
    QObject::connect(timer, &QTimer::timeout, reply, [reply]() {
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
    // start without an argument reuses the interval given to the first start below, so a later
    // setTransferTimeout does not affect this reply.
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, [timer]() { timer->start(); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, [timer]() { timer->start(); });
    timer->start(mTransferTimeout);

    // Qt emits finished exactly once per reply, after any error, so reporting
    // from it alone gives one callback per request. The callback itself runs
    // from the event loop, outside the reply's signal: it may delete the client,
    // and with it the manager that owns this reply.
    QObject* context = mHandlerContext.get();
    QObject::connect(
        reply, &QNetworkReply::finished, context, [reply, context, callback = std::move(callback)]() {
            const QNetworkReply::NetworkError error = reply->error();
            // Without an HTTP response the attributes are invalid, which gives status 0 and an
            // empty reason.
            const int32_t httpStatus =
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            std::string reason =
                toStd(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
            NetworkStatusCode status = NetworkStatusCode::Finished;
            std::string body;
            // The body is read only on success: a 404 arrives here as an error, so the callback
            // gets OtherError, 404 and an empty body.
            if (error == QNetworkReply::NoError)
                body = toStd(reply->readAll());
            else if (error == QNetworkReply::TimeoutError ||
                     reply->property(kTimedOutProperty).toBool())
                status = NetworkStatusCode::Timeout;
            else
                status = NetworkStatusCode::OtherError;
            // The reply is still emitting finished here, so it may only be deleted later; its
            // timer is a child and goes with it.
            reply->deleteLater();
            QTimer::singleShot(0, context, [callback, status, httpStatus, reason = std::move(reason), body = std::move(body)]() {
                callback(status, networkStatusName(status), httpStatus, reason, body);
            });
        });
    return true;
}
} // namespace platform
