/*
 * Writes and reads the name suffix that carries an overlay colour and two picture indices. format
 * and parse mirror each other: the colour is read by position after its tag, each picture index
 * after a tag of its own. Colour channels run from 0 to 255 on both sides.
 */
#include "Engine3D/MaterialOverlaySuffix.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace engine3D
{
namespace
{
// Two characters as one number of the base: the first may be the blank of
// "%2x" padding; -1 when they do not read.
int overlayTwoDigits(const std::string& text, size_t at, int base)
{
    if (at + 2 > text.size())
        return -1;
    // A blank counts as zero in the first place only: " f" becomes "0f" and reads as 15, while "f
    // " is refused.
    const char digits[3] = {text[at] == ' ' ? '0' : text[at], text[at + 1], '\0'};
    for (int i = 0; i < 2; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(digits[i]);
        if (base == 16 ? !std::isxdigit(c) : !std::isdigit(c))
            return -1;
    }
    return static_cast<int>(std::strtol(digits, nullptr, base));
}

// The two decimal characters after the first tag; "-1" reads as -1 too.
float overlayPictureAfter(const std::string& name, const char* tag, size_t tagLength)
{
    const size_t found = name.find(tag);
    if (found == std::string::npos)
        return -1.0f;
    const size_t at = found + tagLength;
    if (at + 2 <= name.size() && name[at] == '-' && name[at + 1] == '1')
        return -1.0f;
    const int value = overlayTwoDigits(name, at, 10);
    return value < 0 ? -1.0f : float(value);
}

int overlayChannel(float value)
{
    // Truncates, then clamps: 254.9 gives 254 and 300 gives 255. The value must fit an int for the
    // cast.
    return std::clamp(static_cast<int>(value), 0, 255);
}
} // namespace

std::string MaterialOverlaySuffix::format(float red, float green, float blue, int colorPicture, int contrastPicture)
{
    char suffix[64];
    // Channels 255, 10 and 0 with pictures 3 and -1 give "_ovcolff a 0colpic03contpic-1". Indices
    // from -9 to 99 keep the suffix at the 29 characters that MaterialManager cuts out.
    std::snprintf(suffix, sizeof(suffix), "_ovcol%2x%2x%2xcolpic%02dcontpic%02d", overlayChannel(red), overlayChannel(green),
                  overlayChannel(blue), colorPicture, contrastPicture);
    return suffix;
}

MaterialOverlaySuffix::Values MaterialOverlaySuffix::parse(const std::string& name)
{
    Values values;
    const size_t tag = name.find(kTag);
    if (tag != std::string::npos)
    {
        // Skips the 6 characters of the tag; the channels then start at offsets 0, 2 and 4.
        const size_t at = tag + 6;
        const int red = overlayTwoDigits(name, at, 16);
        const int green = overlayTwoDigits(name, at + 2, 16);
        const int blue = overlayTwoDigits(name, at + 4, 16);
        if (red >= 0 && green >= 0 && blue >= 0)
        {
            values.red = float(red);
            values.green = float(green);
            values.blue = float(blue);
        }
    }
    values.colorPicture = overlayPictureAfter(name, "colpic", 6);
    values.contrastPicture = overlayPictureAfter(name, "contpic", 7);
    return values;
}

std::string MaterialOverlaySuffix::baseName(const std::string& name)
{
    // Without a tag find returns npos and substr takes the whole name. With one, everything behind
    // it goes, an extension included.
    return name.substr(0, name.find(kTag));
}
} // namespace engine3D
