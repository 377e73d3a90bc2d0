#pragma once

#include "Core/Print/FabZatWrapper.h"
#include "Core/Settings/ServiceSettings.h"

#include "PlatformTestSupport.h"
#include "ScriptedService.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QProcess>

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
    static void setUser(FabZatWrapper& client, const QString& userId, const QString& userToken, int addressId)
    {
        client.mUserId = userId;
        client.mUserToken = userToken;
        client.mAddress.id = addressId;
    }
    static bool pricePending(const FabZatWrapper& client) { return client.mPricePending; }
    static bool userCreatePending(const FabZatWrapper& client) { return client.mUserCreateReply != nullptr; }
    static float totalWithStandardShipping(const FabZatWrapper& client, int scale)
    {
        return client.mTotalWithStandardShipping[scale];
    }
    static float totalWithExpressShipping(const FabZatWrapper& client, int scale)
    {
        return client.mTotalWithExpressShipping[scale];
    }
    static bool priceUploadFileHeld(const FabZatWrapper& client) { return client.mPriceUploadFile != nullptr; }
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
const char* const kPriceKey = "marker-price-key-M19";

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

    std::string backup() const { return mStorage + "/backup"; }

protected:
    void computeInternalStoragePath() override { mInternalStoragePath = mStorage; }
    void computeBackupPath() override { mBackupPath = backup(); }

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

// The price signals a client emitted, each with its nine values.
struct PriceSignal
{
    std::string standard;
    std::string express;
    std::string unit;
    std::string vat;
    std::string standardShipping;
    std::string expressShipping;
    std::string error;
    bool promoCodeUsed = false;
    std::string totalPromoCode;
};

struct PricedClient
{
    PricedClient() : client(std::make_unique<FabZatWrapper>())
    {
        QObject::connect(client.get(), &FabZatWrapper::price, client.get(),
                         [this](QString standard, QString express, QString unit, QString vat, QString standardShipping,
                                QString expressShipping, QString error, bool used, QString totalPromoCode) {
                             prices.push_back({standard.toStdString(), express.toStdString(), unit.toStdString(),
                                                vat.toStdString(), standardShipping.toStdString(),
                                                expressShipping.toStdString(), error.toStdString(), used,
                                                totalPromoCode.toStdString()});
                         });
    }

    std::unique_ptr<FabZatWrapper> client;
    std::vector<PriceSignal> prices;
};

// Runs one disabled test of this program in a child process whose system
// locale is LANG (the system locale is read once per process), with the
// extra environment; its output when it did not pass, else an empty text.
inline std::string runInLocale(const char* test, const char* lang,
                               const std::vector<std::pair<const char*, const char*>>& environment = {})
{
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MONETARY", "LC_NUMERIC", "LANGUAGE"})
        childEnvironment.remove(name);
    childEnvironment.insert("LANG", lang);
    for (const auto& [name, value] : environment)
        childEnvironment.insert(name, value);
    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", QStringLiteral("--gtest_filter=%1").arg(test)});
    if (!child.waitForFinished(120000))
        return std::string("no end of the child run in ") + lang;
    const QByteArray output = child.readAll();
    if (child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test"))
        return std::string();
    return std::string(lang) + "\n" + output.toStdString();
}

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
            {core::ServiceSettings::kOrderPriceKey, kPriceKey},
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
