/*
 * Converts sRGB colours through linear light and XYZ to L*a*b*, then measures the straight-line
 * distance between two results. The functions share no state. Each stage narrows its result to
 * float before the next one uses it, so regrouping the arithmetic can change the last bits.
 */
#include "Utilities/ColorDistance.h"

#include <cmath>

namespace utilities
{
namespace
{
// Every intermediate is kept in single precision; the powers are taken in double
// precision with single-precision exponents, so results match to the last bit
// wherever the same colours are compared.
float linearChannel(int channel)
{
    float v = static_cast<float>(channel) / 255.0f;
    // Channel 10 gives 0.0392 and takes the linear branch; channel 11 gives 0.0431 and takes the
    // power.
    if (v > 0.04045f)
        v = static_cast<float>(std::pow((v + 0.055) / 1.055, static_cast<double>(2.4f)));
    else
        v = static_cast<float>(v / 12.92);
    return v * 100.0f;
}

float labCurve(float v)
{
    // The cube root is infinitely steep at zero, so a straight line replaces it for small ratios.
    // At 0 it yields 16/116, which makes the lightness of black 0.
    if (v > 0.008856f)
        return static_cast<float>(std::pow(static_cast<double>(v), static_cast<double>(1.0f / 3.0f)));
    return static_cast<float>(7.787 * v + 16.0 / 116.0);
}
} // namespace

XyzColor srgbToXyz(int red, int green, int blue)
{
    const float r = linearChannel(red);
    const float g = linearChannel(green);
    const float b = linearChannel(blue);
    XyzColor xyz;
    // White gives about 95.05, 100 and 108.9, matching the divisors in xyzToLab, so its a and b
    // come out near 0.
    xyz.x = static_cast<float>(0.4124 * r + 0.3576 * g + 0.1805 * b);
    xyz.y = static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b);
    xyz.z = static_cast<float>(0.0193 * r + 0.1192 * g + 0.9505 * b);
    return xyz;
}

LabColor xyzToLab(float x, float y, float z)
{
    const float fx = labCurve(static_cast<float>(x / 95.047));
    const float fy = labCurve(static_cast<float>(y / 100.0));
    const float fz = labCurve(static_cast<float>(z / 108.883));
    LabColor lab;
    lab.l = static_cast<float>(116.0 * fy - 16.0);
    lab.a = static_cast<float>(500.0 * (fx - fy));
    lab.b = static_cast<float>(200.0 * (fy - fz));
    return lab;
}

LabColor srgbToLab(int red, int green, int blue)
{
    const XyzColor xyz = srgbToXyz(red, green, blue);
    return xyzToLab(xyz.x, xyz.y, xyz.z);
}

float labDistance(const LabColor& first, const LabColor& second)
{
    const float dl = first.l - second.l;
    const float da = first.a - second.a;
    const float db = first.b - second.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

float colorDistance(int firstRed, int firstGreen, int firstBlue, int secondRed, int secondGreen,
                    int secondBlue)
{
    return labDistance(srgbToLab(firstRed, firstGreen, firstBlue), srgbToLab(secondRed, secondGreen, secondBlue));
}
} // namespace utilities
