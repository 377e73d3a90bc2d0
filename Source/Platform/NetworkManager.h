#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform
{
// The outcome of a request, passed first to every completion callback.
enum class NetworkStatusCode : int32_t
{
    Finished = 0,   // completed without a network or HTTP error
    Timeout = 1,    // no transfer progress within the client's transfer timeout
    OtherError = 2, // any other failure, HTTP error statuses included
};

// "Finished", "Timeout" or "OtherError".
const char* networkStatusName(NetworkStatusCode status);

// The address as a log line may show it: without its user information, where
// the services file may have put a name and password.
std::string addressForLog(const std::string& url);
// The text with the user information of the addresses in it removed: the
// network layer's error texts name the address as it was asked, password and
// all. `url` is the address the text was made for: its written forms are
// replaced whole first (a decoded password may hold a character that ends
// an address), by `shown` or, when that is empty, by addressForLog(url).
std::string textForLog(const std::string& text, const std::string& url, const std::string& shown = std::string());

// Called once per sent request, on the main thread: status, its name, the HTTP
// status (0 when there was no response), the reason phrase (empty when there was
// none) and the response body (bytes; only for Finished, otherwise empty).
using NetworkCallback = std::function<void(NetworkStatusCode status, const std::string& statusName,
                                           int32_t httpStatus, const std::string& reasonPhrase,
                                           const std::string& body)>;

// One part of a request body. For a plain post the fields are request headers;
// for a multipart post they describe the part (its "Content-Type" and the
// parameters of its Content-Disposition line, such as "filename").
struct NetworkRequestPart
{
    std::string name;
    std::map<std::string, std::string> fields;
    std::string body;
};

// The program's HTTP client. Requests are asynchronous: an operation sends the
// request and returns; the callback receives the outcome later from the event
// loop. TLS certificates are verified, and a request that makes no progress
// for the transfer timeout ends with Timeout.
class NetworkManager
{
public:
    // A new client on Qt Network, owned by the caller.
    static NetworkManager* create();

    // Replies still in flight are abandoned: their callbacks never run.
    virtual ~NetworkManager() = default;

    // Sends a GET. True when the request was sent; otherwise the callback is never called.
    virtual bool get(const std::string& url, NetworkCallback callback) = 0;

    // Sends a GET with every header of the map whose value is not empty.
    // True when the request was sent; otherwise the callback is never called.
    virtual bool get(const std::string& url, const std::map<std::string, std::string>& headers,
                     NetworkCallback callback) = 0;

    // Sends a POST of the body bytes. Of the headers only "Content-Type" and
    // "Authorization" are sent, each only when its value is not empty.
    virtual bool post(const std::string& url, const std::map<std::string, std::string>& headers,
                      const std::string& body, NetworkCallback callback) = 0;

    // Posts a multipart/form-data body built from the parts, with the
    // boundary named in the "Content-Type" header; the other headers are kept.
    bool postMultipart(const std::string& url, const std::map<std::string, std::string>& headers,
                       const std::vector<NetworkRequestPart>& parts, NetworkCallback callback);

    // The multipart body of the parts and the boundary that frames them
    // (the fixed boundary, unless a part happens to contain it).
    static std::string buildMultipartBody(const std::vector<NetworkRequestPart>& parts,
                                          std::string& boundary);

    static const char* const kMultipartBoundary;
};
} // namespace platform
