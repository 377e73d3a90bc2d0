#pragma once

namespace utilities
{
// A colour in CIE XYZ, on the 0 to 100 scale of the D65 white.
struct XyzColor
{
    float x;
    float y;
    float z;
};

// A colour in CIE L*a*b*.
struct LabColor
{
    float l;
    float a;
    float b;
};

// sRGB channels 0 to 255 to CIE XYZ.
XyzColor srgbToXyz(int red, int green, int blue);

// CIE XYZ to CIE L*a*b*, relative to the D65 reference white.
LabColor xyzToLab(float x, float y, float z);

// sRGB channels 0 to 255 to CIE L*a*b* (srgbToXyz, then xyzToLab).
LabColor srgbToLab(int red, int green, int blue);

// The CIE76 distance: the Euclidean distance of the two L*a*b* values. For
// callers that compare one colour with many and convert each colour once.
float labDistance(const LabColor& first, const LabColor& second);

// How different two sRGB colours look: the CIE76 distance between their
// L*a*b* values (0 for equal colours, about 100 from black to white).
float colorDistance(int firstRed, int firstGreen, int firstBlue, int secondRed, int secondGreen,
                    int secondBlue);

// The same for two colour objects that offer red(), green() and blue() as
// 0 to 255 (QColor), so that this layer needs no Qt header.
template <typename Color>
float colorDistance(const Color& first, const Color& second)
{
    return colorDistance(first.red(), first.green(), first.blue(), second.red(), second.green(),
                         second.blue());
}
} // namespace utilities
