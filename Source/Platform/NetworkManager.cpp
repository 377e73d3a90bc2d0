#include "Platform/NetworkManager.h"

#include "Platform/NetworkManagerQt.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <utility>

namespace platform
{
const char* const NetworkManager::kMultipartBoundary = "733AAD2A-11D5-4C42-B96C-90F9B8ED8F71";

namespace
{
const char* const kCrLf = "\r\n";

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A value inside a quoted header parameter. A double quote or a line break
// would end the parameter or the header line early and let the rest of the
// value pose as further headers, so they are percent-encoded as browsers do
// for form data.
std::string quotedParameter(const std::string& value)
{
    std::string quoted = "\"";
    for (char c : value)
    {
        if (c == '"')
            quoted += "%22";
        else if (c == '\r')
            quoted += "%0D";
        else if (c == '\n')
            quoted += "%0A";
        else
            quoted += c;
    }
    quoted += '"';
    return quoted;
}

// A header value on a line of its own: line breaks are dropped so that the
// value cannot start another header.
std::string headerValue(const std::string& value)
{
    std::string line;
    for (char c : value)
        if (c != '\r' && c != '\n')
            line += c;
    return line;
}

bool partsContain(const std::vector<NetworkRequestPart>& parts, const std::string& text)
{
    for (const NetworkRequestPart& part : parts)
    {
        if (part.name.find(text) != std::string::npos || part.body.find(text) != std::string::npos)
            return true;
        for (const auto& field : part.fields)
            if (field.first.find(text) != std::string::npos ||
                field.second.find(text) != std::string::npos)
                return true;
    }
    return false;
}
} // namespace

const char* networkStatusName(NetworkStatusCode status)
{
    switch (status)
    {
    case NetworkStatusCode::Finished:
        return "Finished";
    case NetworkStatusCode::Timeout:
        return "Timeout";
    case NetworkStatusCode::OtherError:
        break;
    }
    return "OtherError";
}

std::string addressForLog(const std::string& url)
{
    return QUrl(QString::fromStdString(url)).toString(QUrl::RemoveUserInfo).toStdString();
}

std::string textForLog(const std::string& text, const std::string& url, const std::string& shown)
{
    QString result = QString::fromStdString(text);
    const QUrl address(QString::fromStdString(url));
    if (!url.empty())
    {
        const QString replacement = QString::fromStdString(shown.empty() ? addressForLog(url) : shown);
        for (const QString& written : {QString::fromStdString(url), address.toString(),
                                       address.toString(QUrl::FullyEncoded), address.toDisplayString()})
            if (!written.isEmpty())
                result.replace(written, replacement);
    }
    // Any other address: what stands between its "//" and the last "@"
    // before its host ends.
    static const QRegularExpression userInformation(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/?#\\s]*@"));
    result.replace(userInformation, QStringLiteral("\\1"));
    return result.toStdString();
}

NetworkManager* NetworkManager::create()
{
    return new NetworkManagerQt();
}

std::string NetworkManager::buildMultipartBody(const std::vector<NetworkRequestPart>& parts,
                                               std::string& boundary)
{
    // A part that contained the boundary would be cut short by the server;
    // such (rare) bodies get a longer boundary that none of them contains.
    boundary = kMultipartBoundary;
    for (int suffix = 1; partsContain(parts, boundary); ++suffix)
        boundary = std::string(kMultipartBoundary) + "-" + std::to_string(suffix);

    std::string body;
    for (const NetworkRequestPart& part : parts)
    {
        body += kCrLf;
        body += "--" + boundary + kCrLf;
        body += "Content-Disposition: form-data; name=" + quotedParameter(part.name);
        std::string contentType;
        for (const auto& field : part.fields)
        {
            // The part's own media type is a header line of its own, not a
            // parameter of the disposition, or servers would not see it.
            if (equalsIgnoringCase(field.first, "Content-Type"))
                contentType = field.second;
            else
                body += "; " + field.first + "=" + quotedParameter(field.second);
        }
        body += kCrLf;
        if (!contentType.empty())
            body += "Content-Type: " + headerValue(contentType) + kCrLf;
        body += kCrLf;
        body += part.body;
    }
    if (!parts.empty())
        body += std::string(kCrLf) + "--" + boundary + "--" + kCrLf;
    return body;
}

bool NetworkManager::postMultipart(const std::string& url,
                                   const std::map<std::string, std::string>& headers,
                                   const std::vector<NetworkRequestPart>& parts,
                                   NetworkCallback callback)
{
    std::string boundary;
    std::string body = buildMultipartBody(parts, boundary);
    std::map<std::string, std::string> multipartHeaders = headers;
    multipartHeaders["Content-Type"] = "multipart/form-data; boundary=" + boundary;
    return post(url, multipartHeaders, body, std::move(callback));
}
} // namespace platform
