#pragma once

#include <algorithm>
#include <cmath>

namespace math
{
template <typename T>
T clamp(T v, T lo, T hi)
{
    // The lower bound first: hi wins when lo > hi.
    return std::min(std::max(v, lo), hi);
}

// +1 or -1 by the sign bit: -0 gives -1.
template <typename T>
int sign(T v)
{
    return std::signbit(v) ? -1 : 1;
}

// For the intervals [a, b] and [c, d]: the shorter of the two shifts that
// move [a, b] to touch [c, d] from one side or the other (ties give c - b).
inline float separationShift(float a, float b, float c, float d)
{
    return std::abs(b - c) > std::abs(d - a) ? d - a : c - b;
}

// Whether [bottomA, topA] and [bottomB, topB] overlap with positive length;
// spans that only touch do not.
inline bool spansOverlap(float bottomA, float topA, float bottomB, float topB)
{
    return std::min(topA, topB) - std::max(bottomA, bottomB) > 0.0f;
}

// Interpolates between two angles along the shorter way; the step lies in
// [-pi, pi). Computed in double precision.
inline float lerpAngle(float a, float b, float t)
{
    constexpr double pi = 3.141592653589793;
    const double delta = std::fmod(std::fmod(static_cast<double>(b) - a, 2.0 * pi) + 3.0 * pi, 2.0 * pi) - pi;
    return static_cast<float>(a + t * delta);
}
} // namespace math
