/*
 * Draws 16 bytes from the system's random source, stamps the version and variant bits into them
 * and spells them out as hexadecimal text. A separate check looks at length and characters alone,
 * so it also accepts texts the generator would not produce.
 */
#include "Utilities/Uuid.h"

#include "Utilities/Log.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace utilities
{
std::string generateUuid()
{
    uint8_t bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        // One call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues behind the bytes already filled.
        const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            log(eLogLevelError, __FILE__, __LINE__, "getrandom failed: %s (%d)",
                std::strerror(errno), errno);
            return std::string();
        }
        filled += static_cast<size_t>(got);
    }
    // The low four bits stay random: 0xAB becomes 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant

    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < sizeof(bytes); ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
        if (i == 3 || i == 5 || i == 7 || i == 9)
            text += '-';
    }
    return text;
}

bool isPlainUuid(const std::string& text)
{
    if (text.empty() || text.size() > 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-'))
            return false;
    return true;
}
} // namespace utilities
