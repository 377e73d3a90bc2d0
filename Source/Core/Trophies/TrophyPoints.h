#pragma once

#include <algorithm>
#include <cstdint>

namespace core
{

// Counts and points are stored as 32-bit values; sums are taken in 64 bits and
// saturate instead of wrapping.
inline int32_t clampToInt(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace core
