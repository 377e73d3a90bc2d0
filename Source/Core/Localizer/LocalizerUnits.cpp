#include "Core/Localizer/Localizer.h"

#include "Math/Vector3.h"

#include <boost/format.hpp>
#include <boost/math/special_functions/round.hpp>

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

// GCC 12 reports false maybe-uninitialized warnings inside <regex> when
// optimising with sanitizers; the standard library's code is not ours to fix.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

// Quantity texts and typed lengths. The arithmetic is single precision
// throughout, and the imperial roundings are those the displayed examples
// were made with: the feet count is the floor (also for negative lengths).
// Square feet round to the nearest whole one.
namespace core
{
namespace
{
const float kMetersPerFoot = 0.3048f;
const float kMetersPerInch = 0.0254f;
const float kSquareMetersPerSquareFoot = 0.09290304f;
const float kGallonsPerLitre = 0.26417f;
const float kInchesPerFoot = 12.0f;

// Fixed notation with the decimals, "." as decimal point whatever the locale.
std::string decimals(float value, int count)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.setf(std::ios::fixed, std::ios::floatfield);
    text.precision(count);
    text << value;
    return text.str();
}

boost::format placeholders(const char* pattern)
{
    return boost::format(pattern, std::locale::classic());
}

bool finite(float value)
{
    return std::isfinite(value);
}

// The whole part of value, raised by one when its twelfths round to 12: the
// feet of a length in feet, and its inches. False when the
// value has no such whole number (not finite, or past the int range).
bool wholeAndTwelfths(float value, int& whole, int& twelfths)
{
    if (!finite(value))
        return false;
    const float floor = std::floor(value);
    float rounded = 0.0f;
    try
    {
        rounded = boost::math::round((value - floor) * kInchesPerFoot);
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
    const float total = rounded >= kInchesPerFoot ? floor + 1.0f : floor;
    if (!(total >= static_cast<float>(INT_MIN) && total < static_cast<float>(INT_MAX)))
        return false;
    whole = static_cast<int>(total);
    twelfths = rounded >= kInchesPerFoot ? 0 : static_cast<int>(rounded);
    return true;
}

// Reads a run of digits (an optional "," or "." part for decimals); false
// when the number does not fit.
bool readFloat(std::string digits, float& value)
{
    for (char& c : digits)
        if (c == ',')
            c = '.';
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc() && finite(value);
}

bool readInt(const std::string& digits, int& value)
{
    value = 0;
    if (digits.empty())
        return true;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc();
}
} // namespace

std::string Localizer::formatFeetAndInches(int feet, int inches, const std::string& inchSuffix) const
{
    if (feet == 0)
        return (placeholders("%1%%2%''") % inches % inchSuffix).str();
    if (inches == 0 && inchSuffix.empty())
        return (placeholders("%1%'") % feet).str();
    if (inches == 0)
        return (placeholders("%1%' %2%''") % feet % inchSuffix).str();
    return (placeholders("%1%' %2%%3%''") % feet % inches % inchSuffix).str();
}

std::string Localizer::metersToFeetAndInches(float length) const
{
    int feet = 0;
    int inches = 0;
    if (!wholeAndTwelfths(length / kMetersPerFoot, feet, inches))
        return std::string();
    return formatFeetAndInches(feet, inches, std::string());
}

std::string Localizer::squareMetersToSquareFeet(float area) const
{
    // Rounded to the nearest square foot, halves away from zero. Every area
    // text goes through here, the rooms' labels and the project's total
    // alike: cut down instead, two rooms of 169.6 and 147.6 ft² read 169 and
    // 147 under a total of 317.
    const float squareFeet = std::round(area / kSquareMetersPerSquareFoot);
    if (!(squareFeet >= static_cast<float>(INT_MIN) && squareFeet < static_cast<float>(INT_MAX)))
        return std::string();
    return (placeholders("%1% ft²") % static_cast<int>(squareFeet)).str();
}

std::string Localizer::localizeDimensions(float length, ELocSuffix suffix) const
{
    if (!finite(length))
        return std::string();
    switch (suffix)
    {
    case ELocSuffixMeter:
        return decimals(length, 2) + " m";
    case ELocSuffixImperial:
        return metersToFeetAndInches(length);
    default:
        return decimals(length, 2);
    }
}

std::string Localizer::localizeDimensions(float length, bool metric) const
{
    return localizeDimensions(length, metric ? ELocSuffixMeter : ELocSuffixImperial);
}

std::string Localizer::localizeObjectDimensions(const math::Vector3<float>& size, ELocSuffix suffix) const
{
    if (!finite(size.x) || !finite(size.y) || !finite(size.z))
        return std::string();
    switch (suffix)
    {
    case ELocSuffixMeter:
        return decimals(size.x, 2) + " m x " + decimals(size.y, 2) + " m x " + decimals(size.z, 2) + " m";
    case ELocSuffixImperial:
    {
        const std::string x = metersToFeetAndInches(size.x);
        const std::string y = metersToFeetAndInches(size.y);
        const std::string z = metersToFeetAndInches(size.z);
        // A length too large for whole feet gives no text, and so does the size.
        if (x.empty() || y.empty() || z.empty())
            return std::string();
        return x + " x " + y + " x " + z;
    }
    default:
        return decimals(size.x, 2) + " x " + decimals(size.y, 2) + " x " + decimals(size.z, 2);
    }
}

std::string Localizer::localizeObjectDimensions(const math::Vector3<float>& size, bool metric) const
{
    return localizeObjectDimensions(size, metric ? ELocSuffixMeter : ELocSuffixImperial);
}

std::string Localizer::localizeAreaSize(float area, ELocSuffix suffix) const
{
    if (!finite(area))
        return std::string();
    switch (suffix)
    {
    case ELocSuffixMeter:
        return decimals(area, 1) + " m²";
    case ELocSuffixImperial:
        return squareMetersToSquareFeet(area);
    default:
        return decimals(area, 1);
    }
}

std::string Localizer::localizeAreaSize(float area, bool metric) const
{
    return localizeAreaSize(area, metric ? ELocSuffixMeter : ELocSuffixImperial);
}

std::string Localizer::localizeLiquids(float litres) const
{
    if (!finite(litres))
        return std::string();
    return decimals(litres, 2) + " L / " + decimals(litres * kGallonsPerLitre, 2) + " US gal";
}

std::string Localizer::localizePaintPerformance(float coverage) const
{
    const std::string squareFeet = squareMetersToSquareFeet(coverage);
    if (!finite(coverage) || squareFeet.empty())
        return std::string();
    return decimals(coverage, 2) + " m² (" + squareFeet + ") / L (" + decimals(kGallonsPerLitre, 2) +
           " US gal)";
}

float Localizer::evaluateDimensions(const std::string& text, bool metric) const
{
    static const std::regex kMetric(R"(^\s*(\d+((,|\.)\d+)?)\s*m?\s*$)", std::regex::ECMAScript);
    static const std::regex kImperial(R"__(^\s*((\d+)\s*'?)?\s*((\d+)\s*(('')|")?)?\s*$)__",
                                      std::regex::ECMAScript);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::smatch match;
    if (metric)
    {
        float value = 0.0f;
        if (!std::regex_match(text, match, kMetric) || !readFloat(match[1].str(), value))
            return nan;
        return value;
    }
    // A number with an inch mark and nothing before it is inches: without this
    // test the pattern's backtracking reads "14''" as 1 foot 4 inches.
    static const std::regex kInchesOnly(R"__(^\s*(\d+)\s*(''|")\s*$)__", std::regex::ECMAScript);
    int feet = 0;
    int inches = 0;
    if (std::regex_match(text, match, kInchesOnly))
        return readInt(match[1].str(), inches) ? static_cast<float>(inches) * kMetersPerInch : nan;
    if (!std::regex_match(text, match, kImperial) || (!match[2].matched && !match[4].matched))
        return nan;
    if (!readInt(match[2].str(), feet) || !readInt(match[4].str(), inches))
        return nan;
    return static_cast<float>(feet) * kMetersPerFoot + static_cast<float>(inches) * kMetersPerInch;
}
} // namespace core
