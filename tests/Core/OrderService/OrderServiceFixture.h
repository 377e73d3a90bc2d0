#pragma once

#include "Core/Print/FabZatWrapper.h"
#include "Core/Settings/ServiceSettings.h"

#include "PlatformTestSupport.h"
#include "ScriptedService.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Reaches the client's state and its internal operations.
class FabZatWrapperTestPeer
{
public:
    static QString currency(const FabZatWrapper& client) { return client.mCurrency; }
    static int shopId(const FabZatWrapper& client) { return client.mShopId; }
    static const engine3D::PrintableObjExporter::Address& address(const FabZatWrapper& client)
    {
        return client.mAddress;
    }
    static QString checkoutWebViewUrl(const FabZatWrapper& client) { return client.mCheckoutWebViewUrl; }
    static bool connectPending(const FabZatWrapper& client) { return client.mConnectPending; }
    static QString email(const FabZatWrapper& client) { return client.mEmail; }
    static QString password(const FabZatWrapper& client) { return client.mPassword; }
    static QString loggedEmail(const FabZatWrapper& client) { return client.mLoggedEmail; }
    static QString userId(const FabZatWrapper& client) { return client.mUserId; }
    static QString derivePassword(const QString& email) { return FabZatWrapper::derivePassword(email); }
    static void setLogin(FabZatWrapper& client, const QString& email, const QString& password, int addressId)
    {
        client.mEmail = email;
        client.mPassword = password;
        client.mAddress.id = addressId;
    }
    static void saveLogin(FabZatWrapper& client) { client.saveLogin(); }
    static void loadLogin(FabZatWrapper& client) { client.loadLogin(); }
    static void priceProgress(FabZatWrapper& client, qint64 sent, qint64 total) { client.priceProgress(sent, total); }
    static void orderUploadProgress(FabZatWrapper& client, qint64 sent, qint64 total)
    {
        client.orderUploadProgress(sent, total);
    }
};

namespace ordertest
{
// Marker values of the settings file and the fake's tokens: none may reach the log.
const char* const kClientId = "client-id-4711";
const char* const kClientSecret = "marker-client-secret-Qz81";
const char* const kPublisherName = "marker-publisher@example.test";
const char* const kPublisherPassword = "marker-publisher-pw-Kx42";
const QByteArray kToken = "marker-token-P93";
const QByteArray kRefreshToken = "marker-refresh-R27";

// The platform's internal storage folder is a folder of the test.
class OrderPlatform : public testsupport::TestPlatform
{
public:
    explicit OrderPlatform(std::string storage) : mStorage(std::move(storage))
    {
        userLanguage = "en";
        userCountry = "US";
    }
    // The country is looked up once: a change after the first look-up goes
    // to the stored value too.
    void setCountry(const std::string& code)
    {
        userCountry = code;
        mCountry = code;
    }

protected:
    void computeInternalStoragePath() override { mInternalStoragePath = mStorage; }

private:
    std::string mStorage;
};

// A client of its own with the signals it emitted.
struct RecordedClient
{
    RecordedClient() : client(std::make_unique<FabZatWrapper>())
    {
        QObject::connect(client.get(), &FabZatWrapper::userLoginSuccess, client.get(),
                         [this](engine3D::PrintableObjExporter::Address&, QString email) {
                             successes.push_back(email.toStdString());
                         });
        QObject::connect(client.get(), &FabZatWrapper::userLoginFailure, client.get(),
                         [this](QString email) { failures.push_back(email.toStdString()); });
    }
    size_t emitted() const { return successes.size() + failures.size(); }

    std::unique_ptr<FabZatWrapper> client;
    std::vector<std::string> successes;
    std::vector<std::string> failures;
};

// A temporary home whose internal storage folder holds the settings file
// that points the client at the scripted service.
class OrderClientEnvironment
{
public:
    OrderClientEnvironment() : platform(folder / "storage"), mSettingsPath(core::ServiceSettings::kPathVariable) {}

    // Writes "services.conf" with the base and the marker credentials; a
    // key mapped to an empty text is left out.
    void writeSettings(const std::string& base, const std::map<std::string, std::string>& changes = {})
    {
        std::map<std::string, std::string> values = {
            {core::ServiceSettings::kOrderServiceBase, base},
            {core::ServiceSettings::kOrderClientId, kClientId},
            {core::ServiceSettings::kOrderClientSecret, kClientSecret},
            {core::ServiceSettings::kOrderPublisherName, kPublisherName},
            {core::ServiceSettings::kOrderPublisherPassword, kPublisherPassword},
            {core::ServiceSettings::kTransferTimeout, "500"},
        };
        for (const auto& [key, value] : changes)
            values[key] = value;
        std::string text = "# services of the order client test\n";
        for (const auto& [key, value] : values)
            if (!value.empty())
                text += key + " = " + value + "\n";
        testsupport::writeText(storage() + core::ServiceSettings::kFileName, text);
    }

    std::string storage() const { return folder / "storage"; }

    testsupport::TemporaryFolder folder;
    OrderPlatform platform;

private:
    // The settings are found in the internal storage folder, not where the
    // environment of the run may point.
    testsupport::ScopedEnvironment mSettingsPath;
};
} // namespace ordertest
