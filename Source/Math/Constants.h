#pragma once

namespace math
{
// Named constants of the math layer, one set per precision (Constants<float>,
// Constants<double>). Angles are radians throughout the system.
template <typename T>
struct Constants
{
    static constexpr T PI = static_cast<T>(3.14159265358979323846264338327950288L);
    static constexpr T TWO_PI = static_cast<T>(2.0L * 3.14159265358979323846264338327950288L);
    static constexpr T HALF_PI = static_cast<T>(0.5L * 3.14159265358979323846264338327950288L);
    static constexpr T INV_PI = static_cast<T>(1.0L / 3.14159265358979323846264338327950288L);
    static constexpr T INV_TWO_PI = static_cast<T>(1.0L / (2.0L * 3.14159265358979323846264338327950288L));
    static constexpr T DEG_TO_RAD = static_cast<T>(3.14159265358979323846264338327950288L / 180.0L);
    static constexpr T RAD_TO_DEG = static_cast<T>(180.0L / 3.14159265358979323846264338327950288L);
    static constexpr T LN2 = static_cast<T>(0.693147180559945309417232121458176568L);
    static constexpr T LN10 = static_cast<T>(2.30258509299404568401799145468436421L);
    static constexpr T INV_LN2 = static_cast<T>(1.0L / 0.693147180559945309417232121458176568L);
    static constexpr T INV_LN10 = static_cast<T>(1.0L / 2.30258509299404568401799145468436421L);
    static constexpr T SQRT2 = static_cast<T>(1.41421356237309504880168872420969808L);
    static constexpr T INV_SQRT2 = static_cast<T>(1.0L / 1.41421356237309504880168872420969808L);
    static constexpr T SQRT3 = static_cast<T>(1.73205080756887729352744634150587237L);
    static constexpr T INV_SQRT3 = static_cast<T>(1.0L / 1.73205080756887729352744634150587237L);
};

// Every internal normalisation that takes no epsilon treats a length at or
// below 2^-23 (FLT_EPSILON) as zero.
constexpr float LENGTH_THRESHOLD = 1.1920929e-7f;

// Result of a division by a zero scalar, in every precision.
constexpr float DIVISION_BY_ZERO_VALUE = 3.4028235e38f;
} // namespace math
