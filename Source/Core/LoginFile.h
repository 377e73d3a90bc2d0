#pragma once

#include <string>

namespace proto::core
{
class FabZatLogin;
}

namespace core
{
// Name of the 3D-printing service's login cache in the internal storage folder.
constexpr const char* kLoginFileName = "/uupzlogin.dat";

// Writes the login cache: the message is serialised in memory and written
// whole into a temporary file beside `path`, which then replaces the old file,
// so a failed write leaves the old file as it was. The file holds the user's
// account, so only its owner may read or write it (mode 0600), whatever the
// umask and whatever the mode of the file it replaces. A login without its
// e-mail is refused, since the file could not be read back. A failure is
// logged at ERROR as "Can't save file : \"<path>\"" and returns false.
bool writeLoginFile(const std::string& path, const proto::core::FabZatLogin& login);
} // namespace core
