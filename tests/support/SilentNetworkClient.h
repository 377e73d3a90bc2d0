#pragma once

#include "Platform/NetworkManager.h"

#include <map>
#include <string>

namespace testsupport
{
// An HTTP client that sends nothing: every request reports that it was not sent.
class SilentNetworkClient : public platform::NetworkManager
{
public:
    bool get(const std::string&, platform::NetworkCallback) override { return false; }
    bool post(const std::string&, const std::map<std::string, std::string>&, const std::string&,
              platform::NetworkCallback) override
    {
        return false;
    }
};
} // namespace testsupport
