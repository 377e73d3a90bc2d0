#pragma once

#include "Platform/NetworkManager.h"

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace platform
{
// The HTTP client on Qt Network. Redirects are followed except from HTTPS to
// HTTP. TLS errors end the request: requests carry credentials, so a
// certificate that does not verify must not be talked to.
class NetworkManagerQt : public NetworkManager
{
public:
    // Milliseconds a request may go without sending or receiving anything.
    static constexpr int kDefaultTransferTimeout = 30000;

    NetworkManagerQt();
    ~NetworkManagerQt() override;

    NetworkManagerQt(const NetworkManagerQt&) = delete;
    NetworkManagerQt& operator=(const NetworkManagerQt&) = delete;

    bool get(const std::string& url, NetworkCallback callback) override;
    bool get(const std::string& url, const std::map<std::string, std::string>& headers,
             NetworkCallback callback) override;
    bool post(const std::string& url, const std::map<std::string, std::string>& headers,
              const std::string& body, NetworkCallback callback) override;

    // Applies to requests sent afterwards; a request that stalls for this many
    // milliseconds is aborted and reported as Timeout.
    void setTransferTimeout(int milliseconds);
    int transferTimeout() const { return mTransferTimeout; }

private:
    bool watch(QNetworkReply* reply, NetworkCallback callback);

    std::unique_ptr<QNetworkAccessManager> mManager;
    // Context of the reply handlers: destroyed before the manager, so that
    // replies torn down with it can no longer reach a callback.
    std::unique_ptr<QObject> mHandlerContext;
    int mTransferTimeout = kDefaultTransferTimeout;
};
} // namespace platform
