/*
 * Talks to an outside 3D-printing order service, from fetching a publisher token and the country
 * list to reading and writing the login cache. requestPublisherToken sends the first request, its
 * handler asks for the countries, and the countries handler then releases whatever waited: a price
 * request, a connection, or both. Those waiting states live in flags on the object, so a path that
 * ends the chain has to settle them, or a caller would wait for a signal that does not come.
 * Requests share buildRequest and send, and handlers share takeReply and replySucceeded. The
 * selected country is an index, so the list must be sorted before a country is selected.
 */
#include "Core/Print/FabZatWrapper.h"

#include "Core/LoginFile.h"
#include "Core/core.pb.h"
#include "Platform/CbxIFStream.h"
#include "Platform/FileHelper.h"
#include "Platform/NetworkManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <cstdint>

using core::ServiceSettings;

namespace
{
// What the request log shows in place of a token, a password or an account name.
const QString kHidden = QStringLiteral("<hidden>");

platform::PlatformSpecifications* platformSpecifications()
{
    // May be null; the callers in this file check it before use.
    return platform::PlatformSpecifications::instance();
}
} // namespace

// The access manager and the timer are children of this object, so Qt deletes them with it.
// initCurrency comes last because it stops the timer and writes members that must already exist.
FabZatWrapper::FabZatWrapper(QObject* parent)
    : QObject(parent),
      mSettings(ServiceSettings::load()),
      mNetworkManager(new QNetworkAccessManager(this)),
      mUserAddresses(std::make_unique<QJsonArray>()),
      mConnectionRetry(new QTimer(this))
{
    // Connected once: an untrusted certificate is logged once per reply and
    // ends the exchange, since the reply's TLS errors are never ignored.
    connect(mNetworkManager, &QNetworkAccessManager::sslErrors, this, &FabZatWrapper::sslErrors);
    // Single-shot, so one start gives one further run of the chain; retryConnection decides each
    // time whether another is due.
    mConnectionRetry->setSingleShot(true);
    mConnectionRetry->setInterval(kConnectionRetryDelay);
    connect(mConnectionRetry, &QTimer::timeout, this, &FabZatWrapper::requestPublisherToken);
    initCurrency();
}

// Defined here, not in the header: destroying the unique_ptr to QJsonArray needs the complete
// type, which the header only declares forward.
FabZatWrapper::~FabZatWrapper() = default;

void FabZatWrapper::initCurrency()
{
    // Forgetting both tokens and setting the validity to zero makes the next price request renew
    // the publisher token.
    mPublisherToken.clear();
    mUserToken.clear();
    mPromoCode.clear();
    mExpressDelivery = false;
    mPublisherTokenValidity = std::chrono::milliseconds(0);
    mSelectedCountry = -1;
    mPricedCountry = -1;
    mEmail.clear();
    mLoggedEmail.clear();
    mCreateUserOnFailure = false;
    // What was waiting is dropped without a signal: neither userLoginFailure nor price is emitted
    // for it here.
    mPricePending = false;
    mConnectPending = false;
    mConnectionAttempts = 0;
    // A retry that was already scheduled would otherwise start the chain again after the reset.
    mConnectionRetry->stop();
    for (QString* value : {&mAddress.phoneNumber, &mAddress.name, &mAddress.address, &mAddress.postalCode,
                           &mAddress.city, &mAddress.province, &mAddress.district})
        value->clear();
    mAddress.countryIndex = 0;
    // -1 means that the service has no stored address for this one yet; saveLogin leaves such an
    // id out of the cache.
    mAddress.id = -1;
    mCheckoutWebViewUrl = QStringLiteral("about:blank");
    mPrintScale = 0;
    mShopId = 16;

    const QString systemCurrency = QLocale::system().currencySymbol(QLocale::CurrencyIsoCode);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "System currency %s", qUtf8Printable(systemCurrency));
    // Two currencies are possible: a system set to EUR, for example, orders in USD.
    mCurrency = systemCurrency == QLatin1String("CNY") ? QStringLiteral("CNY") : QStringLiteral("USD");
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Currency %s", qUtf8Printable(mCurrency));

    // False during construction, when no list has arrived yet. On a later reset a platform country
    // that is not in the list leaves the selection at -1, unlike sortAndSelectCountries, which
    // falls back to the first entry.
    if (!mCountries.empty())
        selectPlatformCountry();
}

void FabZatWrapper::connectUser()
{
    // With a list at hand the chain is not needed, so the answer may be emitted before this call
    // returns.
    if (!mCountries.empty())
    {
        continueConnection();
        return;
    }
    // A connection already waits for the chain: it is answered when the chain ends.
    if (mConnectPending)
        return;
    // Set before the request, because requestPublisherToken can fail at once on a missing setting,
    // and failPendingConnection only signals while this flag is set.
    mConnectPending = true;
    // The run started below counts as the first attempt.
    mConnectionAttempts = 1;
    requestPublisherToken();
}

void FabZatWrapper::continueConnection()
{
    // An e-mail that is already known wins over the cached one; the cache is read only when there
    // is none.
    if (mEmail.isEmpty())
        loadLogin();
    if (!mEmail.isEmpty() && mEmail != mLoggedEmail)
    {
        // Account creation is off here: a connection with a remembered e-mail must not create an
        // account when the login is refused.
        requestUserToken(mEmail, false);
        return;
    }
    // Reached when the e-mail is already logged in or is still empty. With both texts empty they
    // are equal, which gives the success with an empty e-mail; an empty e-mail while somebody is
    // logged in gives the failure.
    if (mLoggedEmail == mEmail)
        emit userLoginSuccess(mAddress, mEmail);
    else
        emit userLoginFailure(mEmail);
}

void FabZatWrapper::setAddress(engine3D::PrintableObjExporter::Address address)
{
    // The three values are copied out first because the assignment below replaces the whole
    // record. Losing the id would make the next submission create a new address instead of
    // updating the stored one.
    const int id = mAddress.id;
    const QString message = mAddress.message;
    const QString errors = mAddress.errors;
    mAddress = std::move(address);
    mAddress.id = id;
    mAddress.message = message;
    mAddress.errors = errors;
}

std::vector<FabZatWrapper::Country>& FabZatWrapper::getCountries()
{
    return mCountries;
}

int FabZatWrapper::getSelectedCountryIndex() const
{
    // Gives 0 for -1 and for an index past the end, but also for an empty list, so callers must
    // check that the list has entries before using the result.
    return mSelectedCountry >= 0 && mSelectedCountry < static_cast<int>(mCountries.size()) ? mSelectedCountry : 0;
}

void FabZatWrapper::setSelectedCountryIndex(int index)
{
    // The index is kept twice, as the selection and in the address, and both must change together;
    // selectPlatformCountry does the same.
    mSelectedCountry = index;
    mAddress.countryIndex = index;
}

void FabZatWrapper::setExpressDelivery(bool express)
{
    mExpressDelivery = express;
}

void FabZatWrapper::setPrintMaterial(int material)
{
    if (material == 0)
        mShopId = 16;
    else if (material == 1)
        mShopId = 18;
}

bool FabZatWrapper::selectPlatformCountry()
{
    platform::PlatformSpecifications* platform = platformSpecifications();
    if (!platform)
        return false;
    // Only the platform's code is raised to upper case: "fr" finds a listed "FR", but a listed
    // "fr" would not be found.
    const QString code = QString::fromStdString(platform->country()).toUpper();
    for (size_t index = 0; index < mCountries.size(); ++index)
    {
        if (mCountries[index].code == code)
        {
            // The first match wins. When there is none, both indexes keep their former values and
            // the caller decides on a fallback.
            mSelectedCountry = static_cast<int>(index);
            mAddress.countryIndex = static_cast<int>(index);
            return true;
        }
    }
    return false;
}

void FabZatWrapper::sortAndSelectCountries()
{
    // Without the platform's country the first by label stays selected.
    mSelectedCountry = mCountries.empty() ? -1 : 0;
    // Sorting moves entries, so an index taken earlier may now mean another country; that is why
    // the selection is made again afterwards. Countries with equal labels keep the order in which
    // they were.
    std::stable_sort(mCountries.begin(), mCountries.end(),
                     [](const Country& a, const Country& b) { return a.label < b.label; });
    selectPlatformCountry();
    mPricedCountry = mSelectedCountry;
}

// ---------------------------------------------------------------------------
// The common request cycle

bool FabZatWrapper::isServiceAddress(const QUrl& url) const
{
    const std::string base = mSettings.value(ServiceSettings::kOrderServiceBase);
    if (base.empty() || !url.isValid())
        return false;
    const QUrl service(QString::fromStdString(base));
    // One default port serves both sides because the schemes must be equal as well. An https
    // address without a port therefore matches a base that names port 443, but not one that names
    // 8443.
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return !url.host().isEmpty() && url.scheme() == service.scheme() &&
           url.host().compare(service.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == service.port(defaultPort);
}

// The request is written only on success; on false the caller must not send it.
bool FabZatWrapper::buildRequest(const QString& path, const QString* token, QNetworkRequest& request) const
{
    std::string base;
    if (!mSettings.require(ServiceSettings::kOrderServiceBase, base))
        return false;
    // Paths are passed without a leading slash, so the base must end with one: a base ending in
    // "/api" and "v1/countries" join as "/api/v1/countries".
    if (base.back() != '/')
        base += '/';
    QUrl url(QString::fromStdString(base) + path);
    // A null pointer means no token parameter at all, while an empty token still adds the
    // parameter with an empty value.
    if (token)
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("access_token"), *token);
        url.setQuery(query);
    }
    request = QNetworkRequest(url);
    return true;
}

QNetworkReply* FabZatWrapper::send(Method method, QNetworkRequest& request, const QUrlQuery& form,
                                   void (FabZatWrapper::*handler)())
{
    // Must be set before the request is handed over, since the running exchange does not see later
    // changes to this object.
    request.setTransferTimeout(mSettings.transferTimeout());
    QNetworkReply* reply = nullptr;
    const char* verb = "GET";
    if (method == Method::Get)
    {
        reply = mNetworkManager->get(request);
    }
    else
    {
        // Set on the caller's request object, so that the log call below can show it.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        const QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
        verb = method == Method::Post ? "POST" : "PATCH";
        // The access manager has no call of its own for PATCH, so the verb is passed as text.
        reply = method == Method::Post ? mNetworkManager->post(request, body)
                                       : mNetworkManager->sendCustomRequest(request, verb, body);
    }
    logRequest(verb, request, form);
    // Connecting after sending loses nothing, as the end of the reply is reported later from the
    // event loop. The handler gets no argument and finds its reply through takeReply.
    connect(reply, &QNetworkReply::finished, this, handler);
    return reply;
}

QString FabZatWrapper::routeForLog(const QUrl& url)
{
    QUrlQuery routeQuery(url);
    // The token is taken out and put back as a placeholder, so the log still shows that one was
    // sent: "?access_token=abc" becomes "?access_token=<hidden>", at the end of any other
    // parameters.
    if (routeQuery.hasQueryItem(QStringLiteral("access_token")))
    {
        routeQuery.removeAllQueryItems(QStringLiteral("access_token"));
        routeQuery.addQueryItem(QStringLiteral("access_token"), kHidden);
    }
    // A password may stand in the address's user information.
    QString route = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    // Decoded output keeps the placeholder readable; encoded, its angle brackets would turn into
    // percent codes.
    if (!routeQuery.isEmpty())
        route += QLatin1Char('?') + routeQuery.toString(QUrl::FullyDecoded);
    return route;
}

QString FabZatWrapper::replyError(const QNetworkReply& reply)
{
    // Qt's text names the address as it was asked, with the user
    // information of the services file and the token of the query.
    return QString::fromStdString(platform::textForLog(reply.errorString().toStdString(),
                                                       reply.url().toString(QUrl::FullyEncoded).toStdString(),
                                                       routeForLog(reply.url()).toStdString()));
}

void FabZatWrapper::logRequest(const char* method, const QNetworkRequest& request, const QUrlQuery& query) const
{
    const QString route = routeForLog(request.url());
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "\t");
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "\tRoute '%s'", qUtf8Printable(route));
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "\tMethod '%s'", method);
    QByteArray contentType = request.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // The order upload's type carries the user's token.
    if (!mUserToken.isEmpty())
        contentType.replace(mUserToken.toUtf8(), kHidden.toUtf8());
    if (!contentType.isEmpty())
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "\tHeader '%s'", contentType.constData());
    if (query.isEmpty())
        return;
    QUrlQuery shown;
    bool personal = false;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
    {
        // Only the values are hidden; the names stay, and fields such as "client_id" and
        // "grant_type" are shown in full.
        const bool secret = key == QLatin1String("client_secret") || key == QLatin1String("password") ||
                            key == QLatin1String("username") || key == QLatin1String("user[password]") ||
                            key == QLatin1String("user[username]");
        // One account or address field is enough to move the whole form to DEBUG, including its
        // harmless fields.
        personal = personal || key.startsWith(QLatin1String("user[")) || key.startsWith(QLatin1String("address["));
        shown.addQueryItem(key, secret ? kHidden : value);
    }
    // Names, addresses and phone numbers stay out of the written log.
    utilities::log(personal ? eLogLevelDebug : eLogLevelInfo, __FILE__, __LINE__, "\tParams '%s'",
                   qUtf8Printable(shown.toString(QUrl::FullyDecoded)));
}

QNetworkReply* FabZatWrapper::takeReply(QNetworkReply*& member)
{
    // sender() is only set while a slot runs because of a signal, so a handler called directly
    // gets null and must return.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // An older reply can end after a newer request has taken over the member; clearing it without
    // this comparison would lose track of the newer reply.
    if (reply == member)
        member = nullptr;
    if (reply)
        reply->deleteLater();
    return reply;
}

QByteArray FabZatWrapper::replyBody(QNetworkReply* reply)
{
    return reply->isOpen() ? reply->readAll() : QByteArray();
}

bool FabZatWrapper::replySucceeded(QNetworkReply* reply, const char* errorMessage) const
{
    if (reply->error() == QNetworkReply::NoError)
        return true;
    // errorMessage is used as the format string and must hold exactly one %s, which receives the
    // error text.
    utilities::log(eLogLevelError, __FILE__, __LINE__, errorMessage, qUtf8Printable(replyError(*reply)));
    return false;
}

void FabZatWrapper::sslErrors(QNetworkReply* /*reply*/, const QList<QSslError>& errors)
{
    // The errors are not ignored: Qt ends the reply, and its handler takes
    // the exchange's failure path.
    for (const QSslError& error : errors)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "SSL Error %s", qUtf8Printable(error.errorString()));
}

void FabZatWrapper::priceProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // Guards the division against a zero total; 5 of 20 bytes gives 0.25.
    if (bytesSent != 0 && bytesTotal != 0)
        emit onPriceProgress(static_cast<float>(bytesSent) / static_cast<float>(bytesTotal));
}

void FabZatWrapper::orderUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    if (bytesSent != 0 && bytesTotal != 0)
        emit onUploadProgress(static_cast<float>(bytesSent) / static_cast<float>(bytesTotal));
}

// ---------------------------------------------------------------------------
// Publisher token and countries

void FabZatWrapper::requestPublisherToken()
{
    // First step of the chain, run for a connection, for a price request that needs a fresh token,
    // and again by the retry timer.
    QNetworkRequest request;
    std::string clientId;
    std::string clientSecret;
    std::string publisherName;
    std::string publisherPassword;
    // A missing setting ends the exchange before anything is sent.
    if (!buildRequest(QStringLiteral("oauth/v2/token"), nullptr, request) ||
        !mSettings.require(ServiceSettings::kOrderClientId, clientId) ||
        !mSettings.require(ServiceSettings::kOrderClientSecret, clientSecret) ||
        !mSettings.require(ServiceSettings::kOrderPublisherName, publisherName) ||
        !mSettings.require(ServiceSettings::kOrderPublisherPassword, publisherPassword))
    {
        mPublisherTokenValidity = std::chrono::milliseconds(0);
        // No retry is scheduled here, because running the chain again would meet the same missing
        // setting.
        failPendingConnection();
        failPendingPrice(QStringLiteral("The order service is not configured."));
        return;
    }
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("client_id"), QString::fromStdString(clientId));
    form.addQueryItem(QStringLiteral("client_secret"), QString::fromStdString(clientSecret));
    form.addQueryItem(QStringLiteral("username"), QString::fromStdString(publisherName));
    form.addQueryItem(QStringLiteral("password"), QString::fromStdString(publisherPassword));
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("password"));
    mPublisherTokenReply = send(Method::Post, request, form, &FabZatWrapper::publisherTokenRetrieved);
    // The cached e-mail, password and address id are in place before the reply.
    loadLogin();
}

bool FabZatWrapper::tokenLifetime(const QJsonValue& seconds, std::chrono::milliseconds& lifetime)
{
    // No lifetime given: the token is renewed before each price, as before.
    if (seconds.isUndefined() || seconds.isNull())
    {
        lifetime = std::chrono::milliseconds(0);
        return true;
    }
    // Anything that is not a JSON number becomes -1 and is refused, so the text "3600" fails while
    // the number 3600 gives 3600000 ms. On refusal the output is left unchanged.
    const double value = seconds.toDouble(-1.0);
    if (!seconds.isDouble() || !std::isfinite(value) || value < 0.0)
        return false;
    // Longer than a year is taken as a year: the count stays far inside the
    // clock's range.
    constexpr double kLongestSeconds = 366.0 * 24.0 * 3600.0;
    // The limit is applied before the conversion, since casting a double that does not fit the
    // integer is undefined. The longest result is 31622400 s, or 31622400000 ms, which already
    // needs more than 32 bits.
    lifetime = std::chrono::milliseconds(static_cast<std::int64_t>(std::min(value, kLongestSeconds) * 1000.0));
    return true;
}

void FabZatWrapper::publisherTokenRetrieved()
{
    QNetworkReply* reply = takeReply(mPublisherTokenReply);
    if (!reply)
        return;
    // Read before the error check, because a refused request can carry a JSON body that explains
    // the refusal.
    const QByteArray body = replyBody(reply);
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Token reply:\n%s\n", body.constData());
    if (!replySucceeded(reply, "Error retrieving token: %s\n"))
    {
        if (object.contains(QLatin1String("error")))
        {
            mPublisherToken = object.value(QLatin1String("error")).toString();
            mPublisherRefreshToken = object.value(QLatin1String("error_description")).toString();
        }
        mPublisherTokenValidity = std::chrono::milliseconds(0);
        // Without a token the chain cannot go on: a waiting connection and a
        // waiting price request end here.
        failPendingConnection();
        failPendingPrice(replyError(*reply));
        return;
    }
    if (object.contains(QLatin1String("access_token")))
    {
        std::chrono::milliseconds lifetime(0);
        if (!tokenLifetime(object.value(QLatin1String("expires_in")), lifetime))
        {
            // A lifetime that cannot be is a broken answer: the token is
            // not used, and what waits for it ends as failed.
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Token reply refused: its lifetime is out of range\n");
            // The former token goes too, so a refused answer does not leave an older one in use.
            mPublisherToken.clear();
            mPublisherRefreshToken.clear();
            mPublisherTokenValidity = std::chrono::milliseconds(0);
            failPendingConnection();
            failPendingPrice(QStringLiteral("The order service gave an invalid token."));
            return;
        }
        mPublisherToken = object.value(QLatin1String("access_token")).toString();
        mPublisherRefreshToken = object.value(QLatin1String("refresh_token")).toString();
        mPublisherTokenValidity = lifetime;
    }
    else
    {
        // The service's refusal stands in the token; the countries are still asked.
        mPublisherToken = object.value(QLatin1String("error")).toString();
        mPublisherRefreshToken = object.value(QLatin1String("error_description")).toString();
        mPublisherTokenValidity = std::chrono::milliseconds(0);
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Successfully retrieved token\n");
    // Age is measured from the arrival on a steady clock, so changing the system time neither
    // prolongs nor shortens the token's life.
    mPublisherTokenTime = std::chrono::steady_clock::now();
    requestCountries();
}

void FabZatWrapper::requestCountries()
{
    // A renewal for a price request usually ends here: the list is known and the waiting price is
    // sent without another request.
    if (!mCountries.empty())
    {
        // The list is asked once; later tokens only sort and select again.
        sortAndSelectCountries();
        replayPendingPrice();
        return;
    }
    QNetworkRequest request;
    if (!buildRequest(QStringLiteral("v1/countries"), &mPublisherToken, request))
    {
        // The price is settled before the retry is planned, so it does not wait for further runs
        // of the chain.
        replayPendingPrice();
        retryConnection();
        return;
    }
    mCountriesReply = send(Method::Get, request, QUrlQuery(), &FabZatWrapper::countriesRetrieved);
}

void FabZatWrapper::countriesRetrieved()
{
    QNetworkReply* reply = takeReply(mCountriesReply);
    if (!reply)
        return;
    // On an error an earlier list stays untouched, so a waiting connection can still go on with
    // it.
    if (replySucceeded(reply, "Error retrieving countries: %s\n"))
    {
        // A second list (two chains ran at once) replaces the first.
        mCountries.clear();
        mExcludedCountries.clear();
        // A body that is not a JSON array gives no entries, which leaves the list empty and leads
        // to a retry below.
        const QJsonArray entries = QJsonDocument::fromJson(reply->readAll()).array();
        for (const QJsonValue& entry : entries)
        {
            const QJsonObject object = entry.toObject();
            const QString label = object.value(QLatin1String("label")).toString();
            // A missing or non-boolean flag reads as false, so such a country counts as not
            // delivered. Two of them build the text "\nA\nB", with a leading line break.
            if (!object.value(QLatin1String("isDelivered")).toBool())
            {
                mExcludedCountries += QLatin1Char('\n') + label;
                continue;
            }
            // This entry appears neither in the list nor among the excluded labels.
            if (label == QLatin1String("Takeaway"))
                continue;
            Country country;
            country.id = object.value(QLatin1String("id")).toInt();
            country.code = object.value(QLatin1String("code")).toString();
            country.label = label;
            country.vatRate = static_cast<float>(object.value(QLatin1String("vatRate")).toDouble());
            mCountries.push_back(country);
        }
        sortAndSelectCountries();
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Successfully retrieved list of %d countries\n",
                       static_cast<int>(mCountries.size()));
    }
    // Without a list the price request fails for want of a country.
    replayPendingPrice();
    if (!mConnectPending)
        return;
    // Covers both a failed request and an answer without a single deliverable country.
    if (mCountries.empty())
    {
        retryConnection();
        return;
    }
    // The waiting connection is answered now; the flag must not outlive it.
    mConnectPending = false;
    // Reset before going on, since continueConnection may signal at once and its receivers may
    // call back into this object.
    mConnectionAttempts = 0;
    continueConnection();
}

void FabZatWrapper::retryConnection()
{
    // A chain that ran only for a price request is not repeated.
    if (!mConnectPending)
        return;
    // With 3 attempts the count goes 1, 2, 3: the first two runs without a list each start the
    // timer, and the third ends in the failure.
    if (mConnectionAttempts >= kConnectionAttempts)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No country list after %d attempts\n",
                       mConnectionAttempts);
        failPendingConnection();
        return;
    }
    ++mConnectionAttempts;
    mConnectionRetry->start();
}

void FabZatWrapper::failPendingConnection()
{
    // Stopped even when nothing waits, so no scheduled run outlives the end of the chain.
    mConnectionRetry->stop();
    if (!mConnectPending)
        return;
    // Cleared before the signal: a receiver that calls connectUser from its slot would otherwise
    // be turned away by the pending check.
    mConnectPending = false;
    mConnectionAttempts = 0;
    emit userLoginFailure(mEmail);
}

// ---------------------------------------------------------------------------
// Derived password and login cache

QString FabZatWrapper::derivePassword(const QString& email)
{
    // Lower case first, so the same address typed with other capitals gives the same password. The
    // 16 digest bytes become 24 Base64 characters. Changing any step would give other passwords
    // for existing accounts, and the cache does not store derived ones.
    const QByteArray digest = QCryptographicHash::hash(email.toLower().toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toBase64());
}

std::string FabZatWrapper::loginFilePath() const
{
    platform::PlatformSpecifications* platform = platformSpecifications();
    // The two parts are joined as they are, with no separator added. An empty result means there
    // is no place for a cache.
    return platform ? platform->internalStoragePath() + core::kLoginFileName : std::string();
}

void FabZatWrapper::loadLogin()
{
    const std::string path = loginFilePath();
    // A missing cache is normal and not logged; the e-mail, password and address id then keep
    // their present values.
    if (path.empty() || !platform::FileHelper::fileExists(path))
        return;
    CbxIFStream in(path, std::ios::in | std::ios::binary);
    proto::core::FabZatLogin login;
    if (!in.isOpen() || !login.ParseFromIstream(&in))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Can't read login cache \"%s\"", path.c_str());
        return;
    }
    // From here the cached record replaces the e-mail, the password and the address id together,
    // so they belong to the same account.
    mEmail = QString::fromStdString(login.email());
    mPassword = login.has_password() ? QString::fromStdString(login.password()) : derivePassword(mEmail);
    bool isNumber = false;
    // The id is stored as text: "42" gives 42, while "42x" or a missing field leaves isNumber
    // false and ends as -1.
    const int id = login.has_addressid() ? QString::fromStdString(login.addressid()).toInt(&isNumber) : -1;
    mAddress.id = isNumber ? id : -1;
}

void FabZatWrapper::saveLogin()
{
    const std::string path = loginFilePath();
    proto::core::FabZatLogin login;
    login.set_email(mEmail.toStdString());
    // The derived password is derived again when the cache is read.
    if (mPassword != derivePassword(mEmail))
        login.set_password(mPassword.toStdString());
    // An absent field is read back as -1, so writing the -1 is not needed.
    if (mAddress.id != -1)
        login.set_addressid(std::to_string(mAddress.id));
    // The folder is the path up to its last slash, "/data/app" for "/data/app/login", and must
    // exist before the file is written.
    if (path.empty() || !platform::FileHelper::mkPath(path.substr(0, path.rfind('/'))))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save file : \"%s\"", path.c_str());
        return;
    }
    core::writeLoginFile(path, login);
}
