#pragma once

#include "Core/Print/PrintableObjExporter.h"
#include "Core/Settings/ServiceSettings.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

class QFile;
class QJsonArray;
class QJsonObject;
class QJsonValue;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSslError;
class QUrl;
class QUrlQuery;
class QTimer;

// The client of the outside 3D-printing order service: OAuth password-grant
// tokens, JSON replies, form-encoded requests. It holds the publisher token,
// the countries the service delivers to with the selected one, the user's
// e-mail and login cache, and the delivery address. Every exchange goes
// through the client's own access manager, with the service's address and
// credentials from the service settings; TLS errors are never ignored and
// every request is abandoned after the settings' transfer timeout.
//
// Created on the GUI thread; all operations, slots and signals run there.
class FabZatWrapper : public QObject
{
    Q_OBJECT

public:
    struct Country
    {
        int id = 0;
        // Compared upper-case with the platform's country code.
        QString code;
        QString label;
        float vatRate = 0.0f;
    };

    // How often the connection chain (publisher token, then the country list)
    // is run for one connection before it gives up, and the pause between runs.
    static constexpr int kConnectionAttempts = 3;
    static constexpr int kConnectionRetryDelay = 1000;
    // The order archive is encoded into the upload body in pieces of this
    // many bytes, so that neither the archive nor the body is ever held whole.
    static constexpr qint64 kOrderBodyChunk = 15000000;

    // Reads the service settings, then resets (initCurrency).
    explicit FabZatWrapper(QObject* parent = nullptr);
    ~FabZatWrapper() override;

    // Back to the start state: no tokens, nobody logged in, an empty address
    // without id, nothing pending, shop 16, scale 0; the order currency is
    // "CNY" when the system locale's currency is, "USD" otherwise. The country
    // list survives and the country is selected again from it.
    void initCurrency();

    // Logs in the user whose e-mail is known (entered or from the login
    // cache). Without a country list it first asks the publisher token and the
    // countries and continues when they arrive. Ends in userLoginSuccess or
    // userLoginFailure; with no e-mail at all the success carries an empty
    // e-mail, which the print wrapper takes as "nobody to log in yet".
    void connectUser();
    // Logs the user in with the e-mail and the account's password (derived
    // from a new e-mail). With createUserOnFailure a refused login creates the
    // account and logs in again. A login ends in userLoginSuccess, after the
    // user's stored addresses were read and the address submitted, or in
    // userLoginFailure.
    void requestUserToken(const QString& email, bool createUserOnFailure);
    // Submits the current address: confirms it when the service keeps it
    // unchanged, creates it when it has no id, updates it otherwise. Ends in
    // addressSuccess or addressFailure.
    void parseAddress();

    // Copies the country index and the values and error texts of an address
    // entered in the user interface; the id and the general texts stay.
    void setAddress(engine3D::PrintableObjExporter::Address address);

    std::vector<Country>& getCountries();
    // The checkout page's address for the embedded web view ("about:blank"
    // until an order is uploaded).
    const QString& webViewUrl() const { return mCheckoutWebViewUrl; }
    // True when the address is a page of the configured order service
    // itself (same scheme, host and port as its base).
    bool isServiceAddress(const QUrl& url) const;
    // Index of the country the last price was asked for; -1 before a price.
    int pricedCountryIndex() const { return mPricedCountry; }
    // Index of the selected country; 0 when none is selected.
    int getSelectedCountryIndex() const;
    // Selects the country at the index of the list (the caller passes a valid one).
    void setSelectedCountryIndex(int index);
    void setExpressDelivery(bool express);
    bool expressDelivery() const { return mExpressDelivery; }
    // The delivery address with the service's errors of its last submission.
    const engine3D::PrintableObjExporter::Address& address() const { return mAddress; }
    // The e-mail of the last login request, and that of the user logged in
    // (empty while nobody is).
    const QString& requestedEmail() const { return mEmail; }
    const QString& loggedEmail() const { return mLoggedEmail; }
    // Material 0 prints in shop 16, material 1 in shop 18; others change nothing.
    void setPrintMaterial(int material);

    // Asks the price of the model archive at the path (the Base64 text that
    // prepareObjForPrice wrote) at the height. A publisher token that is
    // missing or older than its validity is renewed first and the request is
    // sent once the token and the countries are there; while one request
    // waits so, further ones are dropped. Ends in one price signal.
    void requestPrice(const QString& archivePath, float height);
    // Creates the order of the last price at the current scale, then uploads
    // the order archive "export.zip_base64" of the backup path. Ends in
    // onOrderUploadSuccess or onOrderUploadFailure.
    void createOrder();
    // Puts the model file alone in a zip archive and writes the archive's
    // Base64 text to "objForPrice.zip_base64" in the backup path, replacing
    // an older one; the working folder and the archive are removed. Returns
    // that path, or an empty text when a step failed (logged). Touches no
    // client state: the exporter runs it on its worker thread.
    static std::string prepareObjForPrice(const std::string& objPath);
    // Writes the order upload body to bodyPath: the upload token field, then
    // the file field with the percent-encoded text of the archive, read and
    // encoded in kOrderBodyChunk pieces. False (logged) when the archive
    // cannot be read or the body not written.
    static bool writeOrderBody(const QString& archivePath, const QString& bodyPath, const QString& uploadToken);

    // Written directly by the print wrapper and the exporter.
    QString mPromoCode;
    // Labels of the countries the service lists as not delivered, each after "\n".
    QString mExcludedCountries;
    // Index of the print scale, 0 or 1.
    int mPrintScale = 0;

signals:
    void userLoginSuccess(engine3D::PrintableObjExporter::Address& address, QString email);
    void userLoginFailure(QString email);
    // The service refused to create an account for the e-mail.
    void onInvalidEmail(QString message);
    // The current address is known to the service: confirmed, created or updated.
    void addressSuccess(engine3D::PrintableObjExporter::Address& address);
    // The service refused the address; the record carries its error texts.
    void addressFailure(engine3D::PrintableObjExporter::Address& address);
    // A price reply was handled: the price with standard and with express
    // shipping, the unit price, the VAT, the standard and the express
    // shipping, the error text (empty on success), whether a promo code was
    // used (always false) and the total promo code.
    void price(QString standardPrice, QString expressPrice, QString unitPrice, QString vat,
               QString standardShipping, QString expressShipping, QString error, bool promoCodeUsed,
               QString totalPromoCode);
    void onOrderUploadSuccess(QString browserUrl, QString webViewUrl, bool paymentDone);
    void onOrderUploadFailure();
    void onPriceProgress(float progress);
    void onUploadProgress(float progress);

private slots:
    void publisherTokenRetrieved();
    void countriesRetrieved();
    void userTokenRetrieved();
    void userCreateFinished();
    void userInfosFinished();
    void addressFinished();
    void priceRetrieved();
    void orderCreateFinished();
    void orderUploadFinished();
    void priceProgress(qint64 bytesSent, qint64 bytesTotal);
    void orderUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void sslErrors(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    friend class FabZatWrapperTestPeer;

    enum class Method
    {
        Get,
        Post,
        Patch,
    };

    void requestPublisherToken();
    void requestCountries();
    // The exchange's request: service base + path, then "?access_token=" and
    // the token when one is given. False, with an ERROR naming the missing
    // setting, when the service base is not configured.
    bool buildRequest(const QString& path, const QString* token, QNetworkRequest& request) const;
    // Sends the request (the form as its body for a POST or a PATCH), logs it
    // and connects its end to the handler.
    QNetworkReply* send(Method method, QNetworkRequest& request, const QUrlQuery& form,
                        void (FabZatWrapper::*handler)());
    // Logs the route, the method, the Content-Type and the form, without
    // tokens, passwords or account names. A form that carries the user's
    // personal data (account or address fields) is logged at DEBUG only.
    void logRequest(const char* method, const QNetworkRequest& request, const QUrlQuery& query) const;
    // The reply whose end runs the handler; clears the exchange's member when
    // it holds that reply and releases the reply once the handler returns.
    QNetworkReply* takeReply(QNetworkReply*& member);
    // The reply's whole body; empty for an aborted reply (timeout, TLS
    // refusal), which is closed.
    static QByteArray replyBody(QNetworkReply* reply);
    // True when the reply ended without error; otherwise logs the
    // message with the reply's error text and gives false.
    bool replySucceeded(QNetworkReply* reply, const char* errorMessage) const;
    // The reply's error text as the log and the screen may show it: its
    // address without user information, its token hidden.
    static QString replyError(const QNetworkReply& reply);
    // The address as the log shows a request's route.
    static QString routeForLog(const QUrl& url);
    // The token's lifetime from the answer's "expires_in" (seconds): none
    // given is 0, more than a year a year; false for a value that is no
    // count of seconds (negative, not a number).
    // True when every amount of a price answer (and its first item) fits
    // a float and the item's volume, when given, is a count from 0 to the
    // largest int.
    static bool priceNumbersInRange(const QJsonObject& price, const QJsonObject& item);
    static bool tokenLifetime(const QJsonValue& seconds, std::chrono::milliseconds& lifetime);

    // Selects the first country whose code is the platform's country code
    // (upper case); false when none is.
    bool selectPlatformCountry();
    // Sorts the list by label (UTF-16 code units) and selects the platform's
    // country, else the first one.
    void sortAndSelectCountries();
    // A connection waits for the country list, which the last run of the
    // chain did not bring: runs the chain again, or gives up after the last
    // attempt.
    void retryConnection();
    // The connection that waited for the chain ends in userLoginFailure.
    void failPendingConnection();
    // Steps of connectUser once the country list is known.
    void continueConnection();

    // Sends the price request (after the token check of requestPrice).
    void sendPriceRequest(const QString& archivePath, float height);
    // A waiting price request is sent now that the token chain has run.
    void replayPendingPrice();
    // The price request ends without a price: the totals at the scale become
    // -1, the two totals' texts empty, and price carries the error text.
    void failPrice(const QString& error);
    // A price request that waited for the token chain fails with the error.
    void failPendingPrice(const QString& error);
    void uploadOrder();
    // Ends a reply of an exchange under way without running its handler, when
    // a new request of the same exchange replaces it.
    void dropReply(QNetworkReply*& reply);

    void createUser(const QString& email);
    void requestUserInfos();
    void createAddress();
    void updateAddress();
    // The address form of createAddress and updateAddress, after clearing
    // the address's error texts; false, with an ERROR, when no country is
    // selected to deliver to.
    bool addressForm(QUrlQuery& form);
    // Takes the id of the first stored address that differs from the
    // entered one in fewer than 3 of its 8 fields (country and 7 values).
    void matchStoredAddress();
    // Fills the address from the stored one with its id, else the first.
    void fillFromStoredAddress();
    // The error texts of one field of a refused address, joined with ", ",
    // also appended to the address's list of all errors.
    QString fieldErrors(const QJsonObject& children, const QString& key);
    // Index of the listed country with that code; -1 when none has it.
    int countryIndexOf(const QString& code, Qt::CaseSensitivity sensitivity) const;

    static QString derivePassword(const QString& email);
    void loadLogin();
    void saveLogin();
    std::string loginFilePath() const;

    engine3D::PrintableObjExporter::Address mAddress;
    core::ServiceSettings mSettings;
    QNetworkAccessManager* mNetworkManager = nullptr;
    QString mPublisherToken;
    QString mPublisherRefreshToken;
    QString mUserToken;
    QString mUserRefreshToken;
    QNetworkReply* mPublisherTokenReply = nullptr;
    QNetworkReply* mCountriesReply = nullptr;
    QNetworkReply* mUserTokenReply = nullptr;
    QNetworkReply* mUserCreateReply = nullptr;
    QNetworkReply* mUserInfosReply = nullptr;
    QNetworkReply* mAddressReply = nullptr;
    QNetworkReply* mPriceReply = nullptr;
    QNetworkReply* mOrderCreateReply = nullptr;
    QNetworkReply* mOrderUploadReply = nullptr;
    // The last price, per print scale.
    float mTotalWithStandardShipping[2] = {0.0f, 0.0f};
    float mTotalWithExpressShipping[2] = {0.0f, 0.0f};
    float mStandardShippingUnitPrice[2] = {0.0f, 0.0f};
    float mExpressShippingUnitPrice[2] = {0.0f, 0.0f};
    float mTotalStandardShipping[2] = {0.0f, 0.0f};
    float mTotalExpressShipping[2] = {0.0f, 0.0f};
    float mUnitPrice[2] = {0.0f, 0.0f};
    float mHeight[2] = {0.0f, 0.0f};
    int mVolume[2] = {0, 0};
    float mVatPrice = 0.0f;
    QString mCurrency;
    QString mPriceStandardText;
    QString mPriceExpressText;
    QString mUnitPriceText;
    QString mVatText;
    QString mStandardShippingText;
    QString mExpressShippingText;
    // The archive the running price request streams; it belongs to the
    // request's multipart body, which belongs to the reply.
    QFile* mPriceUploadFile = nullptr;
    // The body file of the running order upload, child of the access manager.
    QFile* mOrderUploadFile = nullptr;
    int mOrderId = 0;
    int mShopComponentId = 0;
    QString mUploadToken;
    QString mCheckoutBrowserUrl;
    QString mCheckoutWebViewUrl;
    QString mEmail;
    QString mPassword;
    QString mLoggedEmail;
    // The user's id at the service, decimal text.
    QString mUserId;
    // The "addresses" of the last user information; kept by initCurrency.
    std::unique_ptr<QJsonArray> mUserAddresses;
    std::vector<Country> mCountries;
    // A price request waits for a fresh publisher token and the countries.
    bool mPricePending = false;
    QString mPendingArchivePath;
    float mPendingHeight = 0.0f;
    bool mConnectPending = false;
    bool mExpressDelivery = false;
    bool mCreateUserOnFailure = false;
    // Set once this login's failure has been signalled, so that a failed
    // account creation that follows does not signal it a second time.
    bool mLoginFailureReported = false;
    // Runs of the connection chain made for the waiting connection.
    int mConnectionAttempts = 0;
    QTimer* mConnectionRetry = nullptr;
    // When the publisher token arrived, and its lifetime.
    std::chrono::steady_clock::time_point mPublisherTokenTime;
    std::chrono::milliseconds mPublisherTokenValidity{0};
    // Indexes into mCountries (-1: none): the list is sorted after it
    // arrives, which would leave a pointer on another country.
    int mSelectedCountry = -1;
    int mPricedCountry = -1;
    int mShopId = 16;
};
