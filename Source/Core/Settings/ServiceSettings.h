#pragma once

#include <map>
#include <string>

namespace core
{
// The addresses and credentials of the online services the program talks to
// (order service, content server, gallery, model hosting, account service).
// None of them lives in the source tree or the binary: they are read from a
// deployment file of "key = value" lines, named by the environment variable
// kPathVariable, else "services.conf" in the internal storage folder. Blank
// lines and lines starting with "#" are skipped; a value runs from the first
// "=" to the end of its line, trimmed. Main thread only.
class ServiceSettings
{
public:
    static constexpr const char* kPathVariable = "HD_SERVICES_FILE";
    static constexpr const char* kFileName = "/services.conf";

    // Keys of the file.
    static constexpr const char* kOrderServiceBase = "order.base";
    static constexpr const char* kOrderClientId = "order.client_id";
    static constexpr const char* kOrderClientSecret = "order.client_secret";
    static constexpr const char* kOrderPublisherName = "order.publisher_name";
    static constexpr const char* kOrderPublisherPassword = "order.publisher_password";
    static constexpr const char* kOrderPriceKey = "order.price_key";
    // Milliseconds without transfer progress after which a request of an
    // online service is abandoned; kDefaultTransferTimeout when absent.
    static constexpr const char* kTransferTimeout = "transfer_timeout_ms";
    static constexpr const char* kContentServerBase = "content.base";
    static constexpr const char* kGalleryProduction = "gallery.production";
    static constexpr const char* kGalleryPreproduction = "gallery.preproduction";
    static constexpr const char* kGalleryDevelopment = "gallery.development";
    static constexpr const char* kHostingBase = "hosting.base";
    static constexpr const char* kHostingToken = "hosting.token";
    static constexpr const char* kAccountServiceBase = "account.base";

    static constexpr int kDefaultTransferTimeout = 30000;

    // The settings of the deployment file (see above); empty when there is
    // none, which is logged once here as a warning with the path looked at.
    static ServiceSettings load();
    // The settings of the file at `path`; empty when it cannot be read.
    static ServiceSettings read(const std::string& path);
    // The settings of the text of such a file.
    static ServiceSettings parse(const std::string& text);

    // The value of the key, or an empty text when the file has none.
    std::string value(const std::string& key) const;
    // The value of the key into `out`. A missing or empty value logs an ERROR
    // naming the key (never a value) and returns false: the exchange that
    // needs it must not start.
    bool require(const std::string& key, std::string& out) const;
    // kTransferTimeout as a positive number of milliseconds, else the default.
    int transferTimeout() const;

private:
    std::map<std::string, std::string> mValues;
};
} // namespace core
