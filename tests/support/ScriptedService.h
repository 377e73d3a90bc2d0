#pragma once

#include "TestHttpServer.h"

#include <QByteArray>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
// One reply of a script: an answer with its status line and body, written
// after a delay, or no answer at all (the connection stays open), or a
// connection closed without a word.
struct ScriptedReply
{
    enum class Kind
    {
        Answer,
        Silence,
        Close,
    };
    Kind kind = Kind::Answer;
    QByteArray status = "200 OK";
    QByteArray body;
    int delay = 0;
    QByteArray contentType = "application/json";

    static ScriptedReply answer(const QByteArray& status, const QByteArray& body, int delay = 0)
    {
        return {Kind::Answer, status, body, delay};
    }
    // An HTML page, as a web view asks for one.
    static ScriptedReply page(const QByteArray& html)
    {
        return {Kind::Answer, "200 OK", html, 0, "text/html; charset=utf-8"};
    }
    static ScriptedReply silence() { return {Kind::Silence, QByteArray(), QByteArray(), 0}; }
    static ScriptedReply close() { return {Kind::Close, QByteArray(), QByteArray(), 0}; }
};

// A fake online service on the loopback server: replies are scripted per
// method and path prefix (the path without its query, after the leading
// "/"). Requests of a script take its replies in turn and the last one
// repeats; a request no script matches is answered "404 Not Found". The
// longest matching prefix wins. Every request is kept in order.
class ScriptedService
{
public:
    explicit ScriptedService(const TlsIdentity* tls = nullptr);

    void script(const QByteArray& method, const QByteArray& pathPrefix, std::vector<ScriptedReply> replies);

    // The service's base address, ending in "/".
    std::string base() const { return mServer.url("/"); }
    const std::vector<HttpRequest>& requests() const { return mServer.requests(); }
    // "METHOD path" of every request, query included, without the leading "/".
    std::vector<std::string> log() const;
    // The requests of the method whose path starts with the prefix.
    std::vector<HttpRequest> requestsTo(const QByteArray& method, const QByteArray& pathPrefix) const;

private:
    struct Script
    {
        QByteArray method;
        QByteArray prefix;
        std::vector<ScriptedReply> replies;
        size_t used = 0;
    };

    TimedAnswer respond(const HttpRequest& request);

    std::vector<Script> mScripts;
    TestHttpServer mServer;
};

// The path of a request without the leading "/" and without its query.
QByteArray routeOf(const HttpRequest& request);

// The fields of an application/x-www-form-urlencoded body, in order, with
// their percent escapes decoded. A "+" stays a "+": the clients under test
// send blanks as "%20", and a raw "+" must show as what it is.
std::vector<std::pair<std::string, std::string>> decodeForm(const QByteArray& body);
// The value of the first field of that name, or an empty text.
std::string formValue(const std::vector<std::pair<std::string, std::string>>& form, const std::string& name);

// One part of a multipart/form-data body.
struct MultipartPart
{
    std::string name;
    // The other parameters of its Content-Disposition ("filename" and so on).
    std::map<std::string, std::string> parameters;
    // From its own Content-Type line, else from a Content-Type parameter of
    // the disposition.
    std::string contentType;
    QByteArray bytes;
};

// Reads a multipart body leniently: the boundary of the Content-Type header
// may be quoted or not; parameter values may be quoted (with backslash
// escapes) or not, and an unquoted value runs to the next ";" or the end of
// the line, blanks included; a preamble before the first boundary is
// skipped. False when the header names no boundary or the body has no
// closing boundary.
bool readMultipart(const QByteArray& contentType, const QByteArray& body, std::vector<MultipartPart>& parts);

// Reply bodies of the 3D-printing order service.
namespace orderservice
{
struct CountryEntry
{
    int id;
    const char* code;
    const char* label;
    double vatRate;
    bool delivered;
};

// A granted token.
QByteArray token(const QByteArray& accessToken, const QByteArray& refreshToken, int expiresIn = 3600);
// A refused token request: {"error": …, "error_description": …}.
QByteArray tokenRefusal(const QByteArray& error, const QByteArray& description);
// The JSON array of the country list.
QByteArray countries(const std::vector<CountryEntry>& entries);

// A refused account creation: {"code": …, "message": …}.
QByteArray refusal(int code, const QByteArray& message);

// An address the service keeps for a user. It is written with both key sets
// that the client reads ("name"/"province" and "lastname"/"state").
struct AddressEntry
{
    int id;
    const char* name;
    const char* address;
    const char* postalCode;
    const char* city;
    const char* province;
    const char* district;
    const char* phoneNumber;
    const char* countryCode;
};
// The user information: the user's id and stored addresses.
QByteArray user(int id, const std::vector<AddressEntry>& addresses);
// A created or updated address: {"id": …}.
QByteArray addressSaved(int id);
// A refused address: the message and each field's error texts.
QByteArray addressRefusal(const QByteArray& message,
                          const std::vector<std::pair<QByteArray, std::vector<QByteArray>>>& fieldErrors);

// A price; an empty item list when `items` is false.
struct PriceEntry
{
    double totalWithStandardShipping = 42.5;
    double totalWithExpressShipping = 52.5;
    double totalStandardShipping = 7.5;
    double totalExpressShipping = 17.5;
    const char* currencyCode = "USD";
    double vatPrice = 5.0;
    double totalPromoCode = 0.0;
    bool items = true;
    double standardShippingUnitPrice = 7.5;
    double expressShippingUnitPrice = 17.5;
    double unitPrice = 35.0;
    double height = 12.5;
    int shopComponentId = 5;
    int volume = 123;
};
QByteArray price(const PriceEntry& entry);
// A created order: its id and upload token.
QByteArray orderCreated(int id, const QByteArray& uploadToken);
// An uploaded order: the checkout addresses and the order state (2: paid).
QByteArray orderUploaded(const QByteArray& browserUrl, const QByteArray& webViewUrl, int stateCode);

// A whole order on one service that plays the content server below
// "content/" (no printable model listed for the program's version, every
// texture a small picture) and the order service: tokens, the one country
// "FR", an account without address, the price with that standard total in
// euros (refused, an error without totals, when the total is negative), the
// order 31 whose checkout page "checkout/31" lies on the service itself and
// returns to the program with the payment authorised.
void scriptWholeOrder(ScriptedService& service, const std::string& versionName, double total);
// The deployment file's text naming the service at that base as the order
// service and the content server, with credentials of the tests.
std::string wholeOrderServices(const std::string& base);
} // namespace orderservice
} // namespace testsupport
