#pragma once

#include <cstdint>

namespace util
{
// A set of flags of the enumeration E, whose enumerators are bit masks, held
// in one signed 32-bit value and compared and copied as that value.
template <typename E>
class Flags
{
public:
    constexpr Flags() = default;
    constexpr Flags(E flag) : mValue(static_cast<int32_t>(flag)) {}
    constexpr explicit Flags(int32_t value) : mValue(value) {}

    constexpr int32_t value() const { return mValue; }
    constexpr bool isEmpty() const { return mValue == 0; }

    // True when every bit of the flag is set.
    constexpr bool testFlag(E flag) const
    {
        const int32_t bits = static_cast<int32_t>(flag);
        return (mValue & bits) == bits;
    }

    constexpr Flags& setFlag(E flag, bool on = true)
    {
        const int32_t bits = static_cast<int32_t>(flag);
        mValue = on ? (mValue | bits) : (mValue & ~bits);
        return *this;
    }

    constexpr Flags operator|(Flags other) const { return Flags(mValue | other.mValue); }
    constexpr Flags operator&(Flags other) const { return Flags(mValue & other.mValue); }
    constexpr Flags operator~() const { return Flags(~mValue); }
    constexpr Flags& operator|=(Flags other)
    {
        mValue |= other.mValue;
        return *this;
    }
    constexpr Flags& operator&=(Flags other)
    {
        mValue &= other.mValue;
        return *this;
    }

    constexpr bool operator==(Flags other) const { return mValue == other.mValue; }
    constexpr bool operator!=(Flags other) const { return mValue != other.mValue; }

private:
    int32_t mValue = 0;
};
} // namespace util
