#pragma once

#include <cstddef>
#include <cstdint>

namespace platform
{
// One line of a crash report, built without printf (which is not
// async-signal-safe) in a fixed buffer; text past the end is cut.
class ReportLine
{
public:
    static constexpr std::size_t kSize = 1024;

    ReportLine& operator<<(const char* text)
    {
        for (; text && *text && mLength + 1 < sizeof(mText); ++text)
        {
            mText[mLength++] = *text;
        }
        mText[mLength] = '\0';
        return *this;
    }

    ReportLine& decimal(int64_t value)
    {
        char digits[24];
        int count = 0;
        uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do
        {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
        {
            digits[count++] = '-';
        }
        char text[24];
        for (int i = 0; i < count; ++i)
        {
            text[i] = digits[count - 1 - i];
        }
        text[count] = '\0';
        return *this << text;
    }

    // Upper-case hexadecimal, at least minDigits digits.
    ReportLine& hex(uint64_t value, int minDigits)
    {
        char text[17];
        int count = 0;
        char digits[16];
        do
        {
            digits[count++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0 || count < minDigits);
        for (int i = 0; i < count; ++i)
        {
            text[i] = digits[count - 1 - i];
        }
        text[count] = '\0';
        return *this << text;
    }

    // An address as the reports print it: sixteen upper-case hexadecimal digits.
    ReportLine& address(uint64_t value) { return hex(value, 16); }

    const char* text() const { return mText; }

private:
    char mText[kSize] = {};
    std::size_t mLength = 0;
};

} // namespace platform
