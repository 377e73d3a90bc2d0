#pragma once

#include <string>

namespace engine3D
{
// The suffix that names an overlay-coloured variant of a material:
// "_ovcol" with red, green and blue as two hexadecimal digits each, "colpic"
// with the colour picture index and "contpic" with the contrast picture
// index as two decimal digits each. Names are written as they always were
// ("%2x" pads a colour below 16 with a blank); reading accepts the blank and
// the zero padding alike.
class MaterialOverlaySuffix
{
public:
    static constexpr const char* kTag = "_ovcol";

    // What a material name carries; -1 for each field it does not hold.
    struct Values
    {
        float red = -1.0f;
        float green = -1.0f;
        float blue = -1.0f;
        float colorPicture = -1.0f;
        float contrastPicture = -1.0f;
    };

    // The suffix of the colour (each component truncated to 0 to 255) and
    // the two picture indices.
    static std::string format(float red, float green, float blue, int colorPicture, int contrastPicture);
    // The colour after the first "_ovcol" (three two-character hexadecimal
    // fields; all three -1 unless all three read), the colour picture after
    // the first "colpic" and the contrast picture after the first "contpic"
    // (two decimal characters each).
    static Values parse(const std::string& name);
    // The name cut before its first "_ovcol"; the name itself without one.
    static std::string baseName(const std::string& name);
};
} // namespace engine3D
