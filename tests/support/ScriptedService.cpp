/*
 * Answers HTTP requests from a list of scripts and reads back what the clients sent, so that tests
 * can play an online service and check the traffic. The server hands a request to the responder,
 * which picks a script by method and route, takes its next reply and advances its counter; the
 * server's own request list feeds the query methods. Separate free functions take form and
 * multipart bodies apart into fields and parts. Another group builds the JSON bodies of the order
 * service, and one function combines them into the scripts of a complete order. Scripts have to be
 * added before the requests they are meant to answer, since an unmatched request gets a 404 at
 * once.
 */
#include "ScriptedService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace testsupport
{
// The responder keeps the address of this object, so the object must stay where it was built. The
// server is declared after the script list and is therefore built after it and destroyed before
// it: the list exists for as long as the server can call the responder.
ScriptedService::ScriptedService(const TlsIdentity* tls)
    : mServer(TestHttpServer::TimedResponder([this](const HttpRequest& request) { return respond(request); }), tls)
{
}

// Adding a script with a method and prefix already in the list does not replace the earlier one:
// the earlier one keeps answering, because a later script has to have a longer prefix to win.
void ScriptedService::script(const QByteArray& method, const QByteArray& pathPrefix,
                             std::vector<ScriptedReply> replies)
{
    mScripts.push_back({method, pathPrefix, std::move(replies), 0});
}

TimedAnswer ScriptedService::respond(const HttpRequest& request)
{
    // Matching ignores the query, so one script serves a route whatever its parameters are.
    const QByteArray route = routeOf(request);
    Script* chosen = nullptr;
    // Scripts without replies are passed over, which also keeps size() - 1 below from wrapping
    // around. The strict comparison leaves the first of two equally long prefixes in place. With
    // the prefixes "v1/order" and "v1/order/31/upload" under one method, the route
    // "v1/order/31/upload" goes to the second, in whichever order they were added.
    for (Script& script : mScripts)
        if (script.method == request.method && route.startsWith(script.prefix) && !script.replies.empty() &&
            (!chosen || script.prefix.size() > chosen->prefix.size()))
            chosen = &script;
    if (!chosen)
        return {TestHttpServer::response("404 Not Found", ""), 0};
    // The index stops at the last reply while the counter goes on: with two replies, the requests
    // find used at 0, 1, 2, 3 and get the replies 0, 1, 1, 1.
    const ScriptedReply& reply = chosen->replies[std::min(chosen->used, chosen->replies.size() - 1)];
    ++chosen->used;
    switch (reply.kind)
    {
    // An empty answer stands for silence here, and the reply's own delay plays no part in it.
    case ScriptedReply::Kind::Silence:
        return {QByteArray(), 0};
    case ScriptedReply::Kind::Close:
        return {TestHttpServer::kCloseWithoutAnswer, reply.delay};
    case ScriptedReply::Kind::Answer:
        break;
    }
    // The content type goes in as a full header line, so it needs its own line break at the end.
    return {TestHttpServer::response(reply.status, reply.body, "Content-Type: " + reply.contentType + "\r\n"),
            reply.delay};
}

// Lines are rebuilt from the server's list at each call. A request for "/v1/user?id=4" gives "GET
// v1/user?id=4"; the first character of the path is dropped without a look at it, unlike in
// routeOf().
std::vector<std::string> ScriptedService::log() const
{
    std::vector<std::string> lines;
    for (const HttpRequest& request : requests())
        lines.push_back(request.method.toStdString() + " " + request.path.mid(1).toStdString());
    return lines;
}

// Gives copies in order of arrival. The prefix is plain text and not a path segment: "v1/order"
// also finds "v1/order/31/upload".
std::vector<HttpRequest> ScriptedService::requestsTo(const QByteArray& method, const QByteArray& pathPrefix) const
{
    std::vector<HttpRequest> found;
    for (const HttpRequest& request : requests())
        if (request.method == method && routeOf(request).startsWith(pathPrefix))
            found.push_back(request);
    return found;
}

// "/v1/price?x=1" becomes "v1/price". Script prefixes are compared with this form, so one written
// with a leading "/" would not match such a request.
QByteArray routeOf(const HttpRequest& request)
{
    QByteArray path = request.path.startsWith('/') ? request.path.mid(1) : request.path;
    const int query = path.indexOf('?');
    return query < 0 ? path : path.left(query);
}

// The body is split before the escapes are decoded, so an escaped "&" or "=" stays inside its
// field: "a=1%262&b" gives ("a", "1&2") and ("b", "").
std::vector<std::pair<std::string, std::string>> decodeForm(const QByteArray& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (const QByteArray& field : body.split('&'))
    {
        // Covers an empty body, which splits into one empty piece, and doubled or trailing "&".
        if (field.isEmpty())
            continue;
        // The first "=" ends the key; later ones belong to the value, as in "a=b=c" with the value
        // "b=c".
        const int equals = field.indexOf('=');
        const QByteArray key = equals < 0 ? field : field.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : field.mid(equals + 1);
        fields.emplace_back(QByteArray::fromPercentEncoding(key).toStdString(),
                            QByteArray::fromPercentEncoding(value).toStdString());
    }
    return fields;
}

// A missing field and a field with an empty value give the same result; look through the list
// itself where the difference matters.
std::string formValue(const std::vector<std::pair<std::string, std::string>>& form, const std::string& name)
{
    for (const auto& [key, value] : form)
        if (key == name)
            return value;
    return std::string();
}

namespace
{
// The parameters of a header value after its first ";": key=value pairs,
// values quoted (with backslash escapes) or running to the next ";".
std::vector<std::pair<std::string, std::string>> headerParameters(const QByteArray& value)
{
    std::vector<std::pair<std::string, std::string>> parameters;
    // Without a ";" this is -1 and the list stays empty. From here on, at stands on a separator at
    // the start of each round, or is -1 at the end.
    int at = value.indexOf(';');
    while (at >= 0 && at < value.size())
    {
        ++at;
        const int equals = value.indexOf('=', at);
        const int nextSeparator = value.indexOf(';', at);
        // A piece without "=" before the next ";" is skipped whole, so that it does not swallow
        // the key of the following parameter. If no separator is left, at becomes -1 and the loop
        // ends.
        if (equals < 0 || (nextSeparator >= 0 && nextSeparator < equals))
        {
            at = nextSeparator;
            continue;
        }
        const std::string key = value.mid(at, equals - at).trimmed().toStdString();
        int cursor = equals + 1;
        // Blanks are skipped first, so that a quote after them is still recognised as the start of
        // a quoted value.
        while (cursor < value.size() && value[cursor] == ' ')
            ++cursor;
        std::string text;
        if (cursor < value.size() && value[cursor] == '"')
        {
            ++cursor;
            while (cursor < value.size() && value[cursor] != '"')
            {
                // The character after a backslash is taken as it is, so an escaped quote does not
                // end the value. A backslash that ends the whole text has nothing to escape and is
                // kept.
                if (value[cursor] == '\\' && cursor + 1 < value.size())
                    ++cursor;
                text += value[cursor++];
            }
            // The search starts at the closing quote, so a ";" inside the quotes does not
            // separate: name="a;b"; filename=c gives "a;b" and "c".
            at = value.indexOf(';', cursor);
        }
        else
        {
            const int end = value.indexOf(';', cursor);
            text = value.mid(cursor, end < 0 ? -1 : end - cursor).trimmed().toStdString();
            at = end;
        }
        if (!key.empty())
            parameters.emplace_back(key, text);
    }
    return parameters;
}
} // namespace

// The list is emptied first, but parts read before a missing closing delimiter is noticed remain
// in it when the result is false.
bool readMultipart(const QByteArray& contentType, const QByteArray& body, std::vector<MultipartPart>& parts)
{
    parts.clear();
    QByteArray boundary;
    // The parameter name is compared without regard to case, and the last one wins if it is
    // repeated.
    for (const auto& [key, value] : headerParameters(contentType))
        if (QByteArray::fromStdString(key).toLower() == "boundary")
            boundary = QByteArray::fromStdString(value);
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    int at = body.indexOf(delimiter);
    while (at >= 0)
    {
        // Every round starts on a delimiter. With the boundary XX, "--XX" opens a part and
        // "--XX--" ends the body; anything after that is ignored.
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return true;
        if (body.mid(at, 2) == "\r\n")
            at += 2;
        const int next = body.indexOf(delimiter, at);
        if (next < 0)
            return false;
        // The line break before a delimiter belongs to the delimiter.
        int end = next;
        // The check against at keeps an empty part from giving up the line break already skipped
        // after its opening delimiter, which would make the length negative.
        if (end >= at + 2 && body.mid(end - 2, 2) == "\r\n")
            end -= 2;
        const QByteArray part = body.mid(at, end - at);
        // A blank line parts the headers from the content. Without one, the whole part is read as
        // headers and its bytes stay empty.
        const int headEnd = part.indexOf("\r\n\r\n");
        MultipartPart read;
        read.bytes = headEnd < 0 ? QByteArray() : part.mid(headEnd + 4);
        // Splitting at "\n" leaves a "\r" at the end of lines, which the trimming below removes.
        for (const QByteArray& line : part.left(headEnd < 0 ? part.size() : headEnd).split('\n'))
        {
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-type")
            {
                // Assigned unconditionally, so this line wins over a type found in the
                // disposition, whichever comes first.
                read.contentType = value.toStdString();
                continue;
            }
            if (name != "content-disposition")
                continue;
            for (const auto& [key, parameter] : headerParameters(value))
            {
                if (key == "name")
                    read.name = parameter;
                else if (QByteArray::fromStdString(key).toLower() == "content-type" && read.contentType.empty())
                    read.contentType = parameter;
                else
                    read.parameters[key] = parameter;
            }
        }
        parts.push_back(std::move(read));
        at = next;
    }
    return false;
}

namespace orderservice
{
namespace
{
// QJsonObject keeps its keys sorted, so the text follows key order and not the order in which the
// builders list them.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
} // namespace

QByteArray token(const QByteArray& accessToken, const QByteArray& refreshToken, int expiresIn)
{
    return compact(QJsonObject{{"access_token", QString::fromUtf8(accessToken)},
                               {"refresh_token", QString::fromUtf8(refreshToken)},
                               {"expires_in", expiresIn}});
}

QByteArray tokenRefusal(const QByteArray& error, const QByteArray& description)
{
    return compact(QJsonObject{{"error", QString::fromUtf8(error)},
                               {"error_description", QString::fromUtf8(description)}});
}

// The top level is an array, so this one cannot go through compact().
QByteArray countries(const std::vector<CountryEntry>& entries)
{
    QJsonArray list;
    for (const CountryEntry& entry : entries)
        list.append(QJsonObject{{"id", entry.id},
                                {"code", entry.code},
                                {"label", QString::fromUtf8(entry.label)},
                                {"vatRate", entry.vatRate},
                                {"isDelivered", entry.delivered}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}
QByteArray refusal(int code, const QByteArray& message)
{
    return compact(QJsonObject{{"code", code}, {"message", QString::fromUtf8(message)}});
}

QByteArray user(int id, const std::vector<AddressEntry>& addresses)
{
    QJsonArray list;
    for (const AddressEntry& entry : addresses)
        list.append(QJsonObject{{"id", entry.id},
                                {"name", QString::fromUtf8(entry.name)},
                                {"lastname", QString::fromUtf8(entry.name)},
                                {"address", QString::fromUtf8(entry.address)},
                                {"postalCode", QString::fromUtf8(entry.postalCode)},
                                {"city", QString::fromUtf8(entry.city)},
                                {"province", QString::fromUtf8(entry.province)},
                                {"state", QString::fromUtf8(entry.province)},
                                {"district", QString::fromUtf8(entry.district)},
                                {"phoneNumber", QString::fromUtf8(entry.phoneNumber)},
                                {"countryCode", QString::fromUtf8(entry.countryCode)}});
    return compact(QJsonObject{{"id", id}, {"addresses", list}});
}

QByteArray addressSaved(int id)
{
    return compact(QJsonObject{{"id", id}});
}

// The texts are nested by field: an error "too short" for "city" ends up under errors, children,
// city, errors, as a one-element array. A field given twice keeps its last list.
QByteArray addressRefusal(const QByteArray& message,
                          const std::vector<std::pair<QByteArray, std::vector<QByteArray>>>& fieldErrors)
{
    QJsonObject children;
    for (const auto& [field, errors] : fieldErrors)
    {
        QJsonArray texts;
        for (const QByteArray& error : errors)
            texts.append(QString::fromUtf8(error));
        children.insert(QString::fromUtf8(field), QJsonObject{{"errors", texts}});
    }
    return compact(QJsonObject{{"message", QString::fromUtf8(message)},
                               {"errors", QJsonObject{{"children", children}}}});
}

// The totals are written as given and never computed from the item, so a caller who changes one
// figure has to adjust the others if they are to agree.
QByteArray price(const PriceEntry& entry)
{
    QJsonArray items;
    if (entry.items)
        items.append(QJsonObject{{"standardShippingUnitPrice", entry.standardShippingUnitPrice},
                                 {"expressShippingUnitPrice", entry.expressShippingUnitPrice},
                                 {"unitPrice", entry.unitPrice},
                                 {"height", entry.height},
                                 {"shopComponentId", entry.shopComponentId},
                                 {"volume", entry.volume}});
    return compact(QJsonObject{{"totalAllWithStandardShipping", entry.totalWithStandardShipping},
                               {"totalAllWithExpressShipping", entry.totalWithExpressShipping},
                               {"totalStandardShipping", entry.totalStandardShipping},
                               {"totalExpressShipping", entry.totalExpressShipping},
                               {"currencyCode", entry.currencyCode},
                               {"vatPrice", entry.vatPrice},
                               {"totalPromoCode", entry.totalPromoCode},
                               {"items", items}});
}

QByteArray orderCreated(int id, const QByteArray& uploadToken)
{
    return compact(QJsonObject{{"id", id}, {"upload_token", QString::fromUtf8(uploadToken)}});
}

QByteArray orderUploaded(const QByteArray& browserUrl, const QByteArray& webViewUrl, int stateCode)
{
    return compact(QJsonObject{{"checkout_browser_url", QString::fromUtf8(browserUrl)},
                               {"checkout_webview_url", QString::fromUtf8(webViewUrl)},
                               {"order_state_code", stateCode}});
}

namespace
{
// The checkout page: one big "pay" link that returns to the program with
// the payment authorised, as the service's page does once the user paid.
const char* const kCheckoutPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Checkout</title>
<style>
body { margin: 0; background: #2a6f4e; font-family: sans-serif; }
#pay { position: fixed; left: 10%; top: 10%; width: 80%; height: 80%; display: block; background: #f0d040;
       color: #202020; font-size: 40px; text-align: center; line-height: 400px; text-decoration: none; }
</style></head>
<body><a id="pay" href="fabzat://paymentdone?merchantReference=31&authResult=AUTHORISED">pay</a></body></html>)";

// A texture of the content server, as any name asks for it: a PNG of 4 x 4
// orange pixels.
QByteArray texturePicture()
{
    static const char kPng[] = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00"
                               "\x04\x00\x00\x00\x04\x08\x02\x00\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10"
                               "\x49\x44\x41\x54\x78\xda\x63\x38\x51\xa1\x01\x47\x0c\xc4\x71\x00\x53\x52"
                               "\x16\x81\xf1\xab\xa1\x40\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is passed explicitly because the data contains zero bytes, at which a plain C
    // string would end; the 1 taken off is the literal's own terminator.
    return QByteArray(kPng, int(sizeof(kPng)) - 1);
}
} // namespace

// Each route gets a single reply, which therefore repeats for as many requests as come. A test can
// change one step by scripting the same method and prefix before this call, or a longer prefix at
// any time before the request.
void scriptWholeOrder(ScriptedService& service, const std::string& versionName, double total)
{
    const QByteArray folder = "content/FabzatDatas/" + QByteArray::fromStdString(versionName) + "/Database/";
    service.script("GET", folder + "fileListHash.csv",
                   {ScriptedReply::answer("200 OK", "da39a3ee5e6b4b0d3255bfef95601890afd80709\n")});
    service.script("GET", folder + "fileList.csv", {ScriptedReply::answer("200 OK", "")});
    // The catch-all for textures: it is shorter than the two list prefixes above, so those files
    // still get their own replies.
    service.script("GET", "content/FabzatDatas/", {ScriptedReply::answer("200 OK", texturePicture())});
    service.script("POST", "oauth/v2/token", {ScriptedReply::answer("200 OK", token("P-7", "PR-7"))});
    service.script("GET", "v1/countries",
                   {ScriptedReply::answer("200 OK", countries({{1, "FR", "France", 0.2, true}}))});
    service.script("GET", "v1/user", {ScriptedReply::answer("200 OK", user(42, {}))});
    service.script("POST", "v1/address", {ScriptedReply::answer("201 Created", addressSaved(8))});
    service.script("PATCH", "v1/address", {ScriptedReply::answer("200 OK", addressSaved(8))});
    PriceEntry entry;
    entry.totalWithStandardShipping = total;
    entry.currencyCode = "EUR";
    // Zero counts as a price; a total of -1 leads to the 400 reply. The other figures keep the
    // defaults of PriceEntry and do not follow the total.
    service.script("POST", "v1/price",
                   {total < 0 ? ScriptedReply::answer("400 Bad Request", R"({"error":"no price"})")
                              : ScriptedReply::answer("200 OK", price(entry))});
    service.script("POST", "v1/order", {ScriptedReply::answer("200 OK", orderCreated(31, "upload-31"))});
    // The number 31 ties together the created order, the upload route, the checkout route and the
    // reference in the page's link; change them together. The base already ends in "/", so the
    // path is appended directly.
    const QByteArray checkout = QByteArray::fromStdString(service.base()) + "checkout/31";
    service.script("PATCH", "v1/order/31/upload",
                   {ScriptedReply::answer("200 OK", orderUploaded(checkout, checkout, 1))});
    service.script("GET", "checkout/31", {ScriptedReply::page(kCheckoutPage)});
}

// The base must end in "/", because "content/" is appended to it; the result then leads to the
// "content/" routes of scriptWholeOrder().
std::string wholeOrderServices(const std::string& base)
{
    return "order.base = " + base +
           "\norder.client_id = client-7\norder.client_secret = secret-7\norder.publisher_name = publisher-7"
           "\norder.publisher_password = password-7\norder.price_key = price-key-7\ncontent.base = " +
           base + "content/\ntransfer_timeout_ms = 20000\n";
}
} // namespace orderservice
} // namespace testsupport
