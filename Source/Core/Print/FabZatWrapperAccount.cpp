// The order client's account exchanges: the user's token, the account's
// creation, the user information with the addresses the service keeps, and
// the submission of the delivery address.

#include "Core/Print/FabZatWrapper.h"

#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

using core::ServiceSettings;
using Address = engine3D::PrintableObjExporter::Address;

namespace
{
// Each row ties a JSON key to the Address member that holds the same value, so matching, filling
// and comparing can loop over a table. The country is handled apart from these tables, because
// Address keeps it as an index that countryIndexOf has to look up from the code.
struct StoredAddressValue
{
    const char* key;
    // A pointer to member: address.*field.value reads or writes the chosen member of whichever
    // address stands on the left.
    QString Address::*value;
};

// The keys of a stored address that the matching after the login reads and
// that fill an address the user has not typed.
const StoredAddressValue kMatchedAddressValues[] = {
    {"phoneNumber", &Address::phoneNumber}, {"name", &Address::name},         {"address", &Address::address},
    {"postalCode", &Address::postalCode},   {"city", &Address::city},         {"province", &Address::province},
    {"district", &Address::district},
};

// The keys the confirmation of an unchanged address reads: the service
// gives the name and the province under these keys too.
const StoredAddressValue kConfirmedAddressValues[] = {
    {"phoneNumber", &Address::phoneNumber}, {"lastname", &Address::name}, {"address", &Address::address},
    {"postalCode", &Address::postalCode},   {"city", &Address::city},     {"state", &Address::province},
    {"district", &Address::district},
};

// A form value that keeps "+", "&", "=" and non-ASCII characters: all but
// the unreserved characters are percent-encoded before the query encodes
// the rest.
QString formEncoded(const QString& value)
{
    // The encoded text is plain ASCII, so fromLatin1 loses nothing. For example "a+b&c" becomes
    // "a%2Bb%26c"; a bare "+" would be read back as a space by a form decoder.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The service's id of a stored or saved address; -1 when it has none.
int addressIdOf(const QJsonObject& entry)
{
    bool isNumber = false;
    // Going through QVariant accepts the id as a number or as text: 17 and "17" both give 17. A
    // missing id leaves isNumber false, which yields -1.
    const int id = entry.value(QLatin1String("id")).toVariant().toInt(&isNumber);
    return isNumber ? id : -1;
}
} // namespace

// ---------------------------------------------------------------------------
// User token and account creation

void FabZatWrapper::requestUserToken(const QString& email, bool createUserOnFailure)
{
    // The password is derived from the address, so it has to change together with mEmail; this
    // test must run before mEmail is overwritten below.
    if (email != mEmail)
        mPassword = derivePassword(email);
    mEmail = email;
    mCreateUserOnFailure = createUserOnFailure;
    // Reset for each token request. userTokenRetrieved sets it once it has reported a failure, and
    // userCreateFinished reads it to avoid a second report for the same login.
    mLoginFailureReported = false;

    QNetworkRequest request;
    std::string clientId;
    std::string clientSecret;
    // No token is passed, since this is the exchange that obtains one. The client's id and secret
    // must both be configured; if one is missing the login ends here with a failure signal and
    // nothing is sent.
    if (!buildRequest(QStringLiteral("oauth/v2/token"), nullptr, request) ||
        !mSettings.require(ServiceSettings::kOrderClientId, clientId) ||
        !mSettings.require(ServiceSettings::kOrderClientSecret, clientSecret))
    {
        emit userLoginFailure(mEmail);
        return;
    }
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("client_id"), QString::fromStdString(clientId));
    form.addQueryItem(QStringLiteral("client_secret"), QString::fromStdString(clientSecret));
    form.addQueryItem(QStringLiteral("username"), formEncoded(mEmail));
    form.addQueryItem(QStringLiteral("password"), formEncoded(mPassword));
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("password"));
    *mUserAddresses = QJsonArray();
    // The stored addresses were emptied just above, so those of a previous login cannot be matched
    // against this one; userInfosFinished fills the list again.
    mUserTokenReply = send(Method::Post, request, form, &FabZatWrapper::userTokenRetrieved);
}

// Ends in one of three ways: a token leads on to requestUserInfos, a refusal leads to createUser
// if the caller allowed it, and otherwise userLoginFailure is emitted. A refusal can come with an
// error status or with a success status whose body lacks "access_token"; the two are handled
// separately below.
void FabZatWrapper::userTokenRetrieved()
{
    QNetworkReply* reply = takeReply(mUserTokenReply);
    if (!reply)
        return;
    // The body is read and parsed before the status is checked, because the failure branch needs
    // its "error" entry as well.
    const QByteArray body = replyBody(reply);
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (!replySucceeded(reply, "Error retrieving token: %s\n"))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "%s\n", body.constData());
        // An "error" entry shows that the service itself answered. A failure without it, such as a
        // lost connection, says nothing about the account, so no account is created for it.
        if (object.contains(QLatin1String("error")))
        {
            mUserToken = object.value(QLatin1String("error")).toString();
            mUserRefreshToken = object.value(QLatin1String("error_description")).toString();
            if (mCreateUserOnFailure)
                createUser(mEmail);
        }
        // Set even when createUser has just been started: the failure is emitted right here, so an
        // unexplained failure of the creation must not emit it again.
        mLoginFailureReported = true;
        emit userLoginFailure(mEmail);
        return;
    }
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Token reply:\n%s\n", body.constData());
    if (!object.contains(QLatin1String("access_token")))
    {
        mUserToken = object.value(QLatin1String("error")).toString();
        mUserRefreshToken = object.value(QLatin1String("error_description")).toString();
        // Here nothing has been reported yet and mLoginFailureReported stays false, so
        // userCreateFinished will report the failure if the creation fails too.
        if (mCreateUserOnFailure)
        {
            createUser(mEmail);
            return;
        }
        // Without a token and without an account to create, the login is over:
        // unreported, it would leave the user waiting for ever.
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No user token in the token reply\n");
        emit userLoginFailure(mEmail);
        return;
    }
    mUserToken = object.value(QLatin1String("access_token")).toString();
    mUserRefreshToken = object.value(QLatin1String("refresh_token")).toString();
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Successfully retrieved token\n");
    // The token alone does not complete the login: userLoginSuccess is emitted by
    // userInfosFinished, once the addresses and the user id are known.
    requestUserInfos();
}

// Registers an account under the given e-mail with the derived password. The request carries the
// publisher's token, as the user has none yet; userCreateFinished then asks for the user's token.
void FabZatWrapper::createUser(const QString& email)
{
    mEmail = email;
    mPassword = derivePassword(email);
    QNetworkRequest request;
    if (!buildRequest(QStringLiteral("v1/user"), &mPublisherToken, request))
        return;
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("user[username]"), formEncoded(email));
    form.addQueryItem(QStringLiteral("user[password]"), formEncoded(mPassword));
    // Without a platform object the account gets the locale "en".
    form.addQueryItem(QStringLiteral("user[locale]"),
                      platform ? QString::fromStdString(platform->language()) : QStringLiteral("en"));
    mUserCreateReply = send(Method::Post, request, form, &FabZatWrapper::userCreateFinished);
}

// A created account leads back to requestUserToken, which resumes the login. A refusal is told by
// its JSON body, an error status by replySucceeded, and each combination of the two ends with its
// own signal or with silence.
void FabZatWrapper::userCreateFinished()
{
    QNetworkReply* reply = takeReply(mUserCreateReply);
    if (!reply)
        return;
    const QByteArray body = replyBody(reply);
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    // Both keys are required for a refusal. They are looked up before the status is evaluated
    // because the two branches below treat a refusal differently.
    const bool refused = object.contains(QLatin1String("code")) && object.contains(QLatin1String("message"));
    const bool succeeded = replySucceeded(reply, "Error creating user: %s\n");
    // The reply may repeat the account's e-mail: its text is written at DEBUG only.
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "%s\n", body.constData());
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "CREATE USER INFOS: %d bytes\n", static_cast<int>(body.size()));
    if (!succeeded)
    {
        // An error status with an explanation is passed on as an invalid e-mail, with the
        // service's own message, even if the login failure was already emitted.
        if (refused)
            emit onInvalidEmail(object.value(QLatin1String("message")).toString());
        else if (!mLoginFailureReported)
            // A failure the service does not explain still ends the login,
            // unless the refused token has already reported it.
            emit userLoginFailure(mEmail);
        return;
    }
    // A refusal that arrives with a success status is reported as an address failure instead, and
    // the login does not go on.
    if (refused)
    {
        emit addressFailure(mAddress);
        return;
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Successfully created user\n");
    // Passing false ends the cycle: if the token is refused for the new account as well,
    // userTokenRetrieved reports a failure instead of creating the account once more.
    requestUserToken(mEmail, false);
}

// ---------------------------------------------------------------------------
// User information and the stored addresses

void FabZatWrapper::requestUserInfos()
{
    QNetworkRequest request;
    // This is the path createUser posts to, but read with GET and the user's own token, which
    // tells the service whose information is meant.
    if (!buildRequest(QStringLiteral("v1/user"), &mUserToken, request))
    {
        emit userLoginFailure(mEmail);
        return;
    }
    mUserInfosReply = send(Method::Get, request, QUrlQuery(), &FabZatWrapper::userInfosFinished);
}

// Completes the login. It takes over the stored addresses, tries to recognise the entered address
// among them, hands the result to parseAddress and then emits userLoginSuccess.
void FabZatWrapper::userInfosFinished()
{
    QNetworkReply* reply = takeReply(mUserInfosReply);
    if (!reply)
        return;
    const QByteArray body = replyBody(reply);
    // Names, addresses and phone numbers: the text is written at DEBUG only.
    if (!replySucceeded(reply, "Error getting user infos: %s\n"))
    {
        utilities::log(eLogLevelDebug, __FILE__, __LINE__, "%s\n", body.constData());
        // mLoggedEmail names the account whose login was completed, so a failure here clears it
        // and the end of this method sets it.
        mLoggedEmail.clear();
        emit userLoginFailure(mEmail);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "%s", document.toJson(QJsonDocument::Indented).constData());
    *mUserAddresses = object.value(QLatin1String("addresses")).toArray();
    // An id kept from an earlier login must not survive. From here on the id comes from the list
    // just read, and if it is still -1 parseAddress creates a new address.
    mAddress.id = -1;
    if (!mUserAddresses->isEmpty())
    {
        matchStoredAddress();
        // An empty name is taken to mean that the user has typed no address. An address that has a
        // name is left as entered, even if it differs from the stored ones.
        if (mAddress.name.isEmpty())
            fillFromStoredAddress();
    }
    saveLogin();
    // This either sends a create or update request or, for an unchanged address, emits
    // addressSuccess at once, ahead of the userLoginSuccess below.
    parseAddress();

    // The id is kept as text because createOrder puts it into a form. Reading it as a 64-bit
    // integer avoids a fractional or exponent notation in that text.
    mUserId = QString::number(object.value(QLatin1String("id")).toVariant().toLongLong());
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "GET USER INFOS: %d bytes\n", static_cast<int>(body.size()));
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Successfully retrieved user infos\n");
    mLoggedEmail = mEmail;
    emit userLoginSuccess(mAddress, mEmail);
}

// Looks for the stored address that the entered one most likely stands for and takes its id, so
// that it is updated and not created twice. Eight values are compared, the seven of the table and
// the country. The first entry with at most two differences wins, not the closest one; with no
// such entry the id stays as it was.
void FabZatWrapper::matchStoredAddress()
{
    for (const QJsonValue& value : *mUserAddresses)
    {
        const QJsonObject entry = value.toObject();
        // A country the list does not hold differs from any entered one.
        const int countryIndex =
            countryIndexOf(entry.value(QLatin1String("countryCode")).toString(), Qt::CaseSensitive);
        int differences = countryIndex < 0 || countryIndex != mAddress.countryIndex ? 1 : 0;
        // A key the entry lacks reads as an empty string, so it equals a value the user left
        // empty. Example: another phone number and another city give 2 and the entry matches;
        // another country as well gives 3 and it does not.
        for (const StoredAddressValue& field : kMatchedAddressValues)
            differences += entry.value(QLatin1String(field.key)).toString() != mAddress.*field.value ? 1 : 0;
        if (differences < 3)
        {
            mAddress.id = addressIdOf(entry);
            return;
        }
    }
}

// Fills the entered address from the matched entry, or from the first one if none matched. The
// caller must have checked that the list is not empty, since first() needs an element.
void FabZatWrapper::fillFromStoredAddress()
{
    QJsonObject chosen = mUserAddresses->first().toObject();
    for (const QJsonValue& value : *mUserAddresses)
    {
        const QJsonObject entry = value.toObject();
        if (entry.contains(QLatin1String("id")) && addressIdOf(entry) == mAddress.id)
        {
            chosen = entry;
            break;
        }
    }
    // Keys the entry does not have leave the current value in place, so a sparse entry cannot
    // blank it.
    for (const StoredAddressValue& field : kMatchedAddressValues)
        if (chosen.contains(QLatin1String(field.key)))
            mAddress.*field.value = chosen.value(QLatin1String(field.key)).toString();
    if (chosen.contains(QLatin1String("countryCode")))
    {
        const int index = countryIndexOf(chosen.value(QLatin1String("countryCode")).toString(), Qt::CaseInsensitive);
        // Both indexes move together: addressForm sends the country of mSelectedCountry, while the
        // comparisons use mAddress.countryIndex. A code that is not in the list changes neither.
        if (index >= 0)
        {
            mAddress.countryIndex = index;
            mSelectedCountry = index;
        }
    }
    if (chosen.contains(QLatin1String("id")))
        mAddress.id = addressIdOf(chosen);
}

// Returns the index in mCountries or -1. The loop runs to the end, so if a code occurs twice the
// last occurrence is returned.
int FabZatWrapper::countryIndexOf(const QString& code, Qt::CaseSensitivity sensitivity) const
{
    int found = -1;
    for (size_t index = 0; index < mCountries.size(); ++index)
        if (mCountries[index].code.compare(code, sensitivity) == 0)
            found = static_cast<int>(index);
    return found;
}

// ---------------------------------------------------------------------------
// The delivery address

void FabZatWrapper::parseAddress()
{
    // An id of -1 means that the service does not know the address yet.
    if (mAddress.id == -1)
    {
        createAddress();
        return;
    }
    // There is an id but no list to compare it with, so whether the address changed cannot be told
    // and it is sent.
    if (mUserAddresses->isEmpty())
    {
        updateAddress();
        return;
    }
    QJsonObject stored;
    bool found = false;
    for (const QJsonValue& value : *mUserAddresses)
    {
        stored = value.toObject();
        found = addressIdOf(stored) == mAddress.id;
        // Leaving the loop here keeps the matching entry in stored for the comparison below.
        if (found)
            break;
    }
    // An id the stored list does not hold was given by the service to an
    // address created after the list was read: the address is updated, where
    // doing nothing would leave the user's submission unanswered.
    if (!found)
    {
        updateAddress();
        return;
    }
    // The range is checked first because the index is used on mCountries in the next statement; an
    // index out of range counts as a change.
    const bool knownCountry = mAddress.countryIndex >= 0 && mAddress.countryIndex < static_cast<int>(mCountries.size());
    bool unchanged = knownCountry && stored.value(QLatin1String("countryCode")).toString() ==
                                         mCountries[static_cast<size_t>(mAddress.countryIndex)].code;
    // Unlike matchStoredAddress this tolerates no difference: one deviating value is enough to
    // send an update.
    for (const StoredAddressValue& field : kConfirmedAddressValues)
        unchanged = unchanged && stored.value(QLatin1String(field.key)).toString() == mAddress.*field.value;
    if (!unchanged)
    {
        updateAddress();
        return;
    }
    // Nothing has changed, so success is reported without asking the service.
    saveLogin();
    emit addressSuccess(mAddress);
}

// Shared by createAddress and updateAddress. It clears the errors of the previous submission, then
// adds the values to the form; without a valid selected country it returns false and leaves the
// form untouched.
bool FabZatWrapper::addressForm(QUrlQuery& form)
{
    for (QString* text : {&mAddress.phoneNumberError, &mAddress.nameError, &mAddress.addressError,
                          &mAddress.postalCodeError, &mAddress.cityError, &mAddress.provinceError,
                          &mAddress.districtError, &mAddress.message, &mAddress.errors})
        text->clear();
    if (mSelectedCountry < 0 || mSelectedCountry >= static_cast<int>(mCountries.size()))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No delivery country selected for the address\n");
        return false;
    }
    const Country& country = mCountries[static_cast<size_t>(mSelectedCountry)];
    const std::pair<const char*, QString> fields[] = {
        {"address[name]", mAddress.name},
        {"address[address]", mAddress.address},
        {"address[postalCode]", mAddress.postalCode},
        {"address[district]", mAddress.district},
        {"address[city]", mAddress.city},
        {"address[province]", mAddress.province},
        {"address[country]", QString::number(country.id)},
        {"address[countryCode]", country.code},
        {"address[phoneNumber]", mAddress.phoneNumber},
    };
    // The keys are passed as they stand, the values through formEncoded, since the user may have
    // typed characters that have a meaning in a form.
    for (const auto& [key, value] : fields)
        form.addQueryItem(QLatin1String(key), formEncoded(value));
    return true;
}

void FabZatWrapper::createAddress()
{
    QUrlQuery form;
    QNetworkRequest request;
    // addressForm comes first, so even if the request cannot be built the emitted address no
    // longer carries old error texts.
    if (!addressForm(form) || !buildRequest(QStringLiteral("v1/address"), &mUserToken, request))
    {
        emit addressFailure(mAddress);
        return;
    }
    mAddressReply = send(Method::Post, request, form, &FabZatWrapper::addressFinished);
}

void FabZatWrapper::updateAddress()
{
    QUrlQuery form;
    QNetworkRequest request;
    // The id is part of the path, so this must not be reached with -1; parseAddress sends that
    // case to createAddress.
    if (!addressForm(form) ||
        !buildRequest(QStringLiteral("v1/address/") + QString::number(mAddress.id), &mUserToken, request))
    {
        emit addressFailure(mAddress);
        return;
    }
    mAddressReply = send(Method::Patch, request, form, &FabZatWrapper::addressFinished);
}

// Handles the replies to both creation and update. An error status fills the error text of each
// field for the user, a refusal with a success status sets just the message, and a success takes
// over the id the service returned.
void FabZatWrapper::addressFinished()
{
    QNetworkReply* reply = takeReply(mAddressReply);
    if (!reply)
        return;
    const QByteArray body = replyBody(reply);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    // The address itself: the text is written at DEBUG only.
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "%s", document.toJson(QJsonDocument::Indented).constData());
    if (!replySucceeded(reply, "Error updating address: %s\n"))
    {
        mAddress.message = object.value(QLatin1String("message")).toString();
        // fieldErrors appends to this text, so it must be empty before the first call. The order
        // of the calls below is the order of the fields in the combined text.
        mAddress.errors.clear();
        // A missing level gives an empty object, so a reply without field errors leaves each
        // field's error empty and the message as the explanation.
        const QJsonObject children =
            object.value(QLatin1String("errors")).toObject().value(QLatin1String("children")).toObject();
        mAddress.nameError = fieldErrors(children, QStringLiteral("name"));
        mAddress.addressError = fieldErrors(children, QStringLiteral("address"));
        mAddress.postalCodeError = fieldErrors(children, QStringLiteral("postalCode"));
        mAddress.provinceError = fieldErrors(children, QStringLiteral("province"));
        mAddress.cityError = fieldErrors(children, QStringLiteral("city"));
        mAddress.districtError = fieldErrors(children, QStringLiteral("district"));
        mAddress.phoneNumberError = fieldErrors(children, QStringLiteral("phoneNumber"));
        emit addressFailure(mAddress);
        return;
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "UPDATE ADDRESS INFOS: %d bytes\n", static_cast<int>(body.size()));
    // The service also reports failures with a success status.
    const bool refused = body.contains("\"code\":500") || object.contains(QLatin1String("code")) ||
                         object.contains(QLatin1String("message"));
    // A refused address keeps its former id; an accepted reply without an id does so too.
    if (refused)
        mAddress.message = object.value(QLatin1String("message")).toString();
    else if (object.contains(QLatin1String("id")))
        mAddress.id = addressIdOf(object);
    // Written after the new id is taken: written before, the cache would keep
    // no id for a created address.
    saveLogin();
    if (refused)
    {
        emit addressFailure(mAddress);
        return;
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Successfully updated address\n");
    emit addressSuccess(mAddress);
}

// Returns the errors of one field joined by ", " and appends them to mAddress.errors as a side
// effect. If city has the texts "A" and "B", the result is "A, B", and an errors text of "C" grows
// to "C, A, B".
QString FabZatWrapper::fieldErrors(const QJsonObject& children, const QString& key)
{
    const QJsonValue field = children.value(key);
    if (field.isUndefined())
        return QString();
    QStringList texts;
    for (const QJsonValue& text : field.toObject().value(QLatin1String("errors")).toArray())
        texts.append(text.toString());
    const QString joined = texts.join(QLatin1String(", "));
    // A field without texts adds nothing, not even a separator.
    if (!joined.isEmpty())
    {
        if (!mAddress.errors.isEmpty())
            mAddress.errors += QLatin1String(", ");
        mAddress.errors += joined;
    }
    return joined;
}
