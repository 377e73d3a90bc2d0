/*
 * Saves a login message in two layers: writeLoginFile checks and serialises it, then
 * writeOwnerOnly puts the bytes in a temporary file and renames that over the target. Any failing
 * step ends in one log line and a false return.
 */
#include "Core/LoginFile.h"

#include "Core/core.pb.h"
#include "Utilities/Log.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace core
{
namespace
{
bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // write may take fewer bytes than asked, so each pass resumes at done; a result of zero
        // counts as failure, which keeps the loop from spinning.
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool writeOwnerOnly(const std::string& path, const std::string& bytes)
{
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    // Mode first, then contents, then fsync: the rename below must not expose bytes that are not
    // yet flushed.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Closed even after a failed write, so the descriptor does not leak.
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(name.data(), path.c_str()) == 0)
        return true;
    ::unlink(name.data());
    return false;
}
} // namespace

bool writeLoginFile(const std::string& path, const proto::core::FabZatLogin& login)
{
    // A login without its required e-mail could never be read back.
    std::string bytes;
    if (!login.IsInitialized() || !login.SerializePartialToString(&bytes) || !writeOwnerOnly(path, bytes))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save file : \"%s\"", path.c_str());
        return false;
    }
    return true;
}
} // namespace core
