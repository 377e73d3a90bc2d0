/*
 * Pins the texts Localizer makes of lengths, areas and liquids in metric and imperial units, and
 * the metres it reads back from typed lengths. The shared examples run twice, under the program's
 * own locale and under one with a decimal comma, and must give the same texts both times. The
 * other tests cover the rounding of square feet, the typed forms that are accepted or refused, and
 * values that are not finite or overflow on conversion. No text table is loaded for any of it.
 */
#include "Core/Localizer/Localizer.h"
#include "Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <string>

using core::Localizer;
using Size = math::Vector3<float>;

namespace
{
// Every text of the examples, so that a second run can repeat them under another locale.
void checkExamples(const Localizer& l)
{
    EXPECT_EQ(l.localizeDimensions(1.0f, true), "1.00 m");
    EXPECT_EQ(l.localizeDimensions(1.0f, false), "3' 3''");
    EXPECT_EQ(l.localizeDimensions(1.0f, ELocSuffixNone), "1.00");
    EXPECT_EQ(l.localizeDimensions(1.0f, ELocSuffixMeter), "1.00 m");
    EXPECT_EQ(l.localizeDimensions(1.0f, ELocSuffixImperial), "3' 3''");
    // A value such as 7 gives the bare number, as ELocSuffixNone does.
    EXPECT_EQ(l.localizeDimensions(1.0f, static_cast<ELocSuffix>(7)), "1.00");
    // Feet are rounded down and the rest goes to the nearest inch, twelve inches carrying into a
    // foot: 0.3 m is 11.8 inches, which makes 12 and so 1'. For -0.5 m, or -1.64 ft, that gives -2
    // feet plus 4 inches. A zero part is left out, except that zero itself reads 0''.
    const std::pair<float, const char*> imperial[] = {
        {0.0f, "0''"},   {0.29f, "11''"},     {0.3f, "1'"},         {0.3048f, "1'"},
        {2.5f, "8' 2''"}, {10.0f, "32' 10''"}, {-0.5f, "-2' 4''"},
    };
    for (const auto& [length, text] : imperial)
        EXPECT_EQ(l.metersToFeetAndInches(length), text) << length;
    const Size size(1.0f, 0.5f, 2.0f);
    EXPECT_EQ(l.localizeObjectDimensions(size, true), "1.00 m x 0.50 m x 2.00 m");
    EXPECT_EQ(l.localizeObjectDimensions(size, false), "3' 3'' x 1' 8'' x 6' 7''");
    EXPECT_EQ(l.localizeObjectDimensions(size, ELocSuffixNone), "1.00 x 0.50 x 2.00");
    EXPECT_EQ(l.localizeObjectDimensions(size, ELocSuffixMeter), "1.00 m x 0.50 m x 2.00 m");
    EXPECT_EQ(l.localizeAreaSize(12.0f, true), "12.0 m²");
    EXPECT_EQ(l.localizeAreaSize(12.0f, false), "129 ft²");
    EXPECT_EQ(l.localizeAreaSize(12.0f, ELocSuffixNone), "12.0");
    EXPECT_EQ(l.localizeAreaSize(1.0f, ELocSuffixImperial), "11 ft²");
    EXPECT_EQ(l.localizeAreaSize(100.0f, false), "1076 ft²");
    // Liquids show both units at once and take no metric flag; 2 L is 0.528 US gal.
    EXPECT_EQ(l.localizeLiquids(2.0f), "2.00 L / 0.53 US gal");
    EXPECT_EQ(l.localizePaintPerformance(10.0f), "10.00 m² (108 ft²) / L (0.26 US gal)");
    // The third argument is a fraction written right after the inches. With zero inches it stands
    // alone, and without a fraction the inches disappear.
    EXPECT_EQ(l.formatFeetAndInches(0, 5, "½"), "5½''");
    EXPECT_EQ(l.formatFeetAndInches(3, 0, ""), "3'");
    EXPECT_EQ(l.formatFeetAndInches(3, 0, "½"), "3' ½''");
    EXPECT_EQ(l.formatFeetAndInches(3, 5, "½"), "3' 5½''");
}

// A locale writing "," as decimal point and grouping thousands.
struct CommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Grouping is given as character values, here one group size of 3, so 1234 would be written
    // 1.234.
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(LocalizerUnits, Examples)
{
    Localizer localizer;
    checkExamples(localizer);
}

// Square feet round to the nearest whole one, halves away from zero, so that
// the rooms' labels add up to the project's total as a reader expects: two
// rooms of 169.6 and 147.6 ft² read 170 and 148 over a total of 317.2 ft²
// that reads 317, where cutting each down read 169 and 147.
TEST(LocalizerUnits, SquareFeetRoundToTheNearest)
{
    Localizer l;
    // The negative cases fix the sign as well: -0.4 reads 0 without a minus, and -2.52 goes to -3.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0 ft²"},     {0.4f, "0 ft²"},      {0.52f, "1 ft²"},     {129.17f, "129 ft²"},
        {129.52f, "130 ft²"}, {129.96f, "130 ft²"}, {169.6f, "170 ft²"},  {147.6f, "148 ft²"},
        {317.2f, "317 ft²"},  {-0.4f, "0 ft²"},     {-2.52f, "-3 ft²"},   {1076.39f, "1076 ft²"},
    };
    for (const auto& [squareFeet, text] : cases)
    {
        // One square foot is 0.3048 squared, or 0.09290304 square metres. Both functions must give
        // the same text.
        EXPECT_EQ(l.squareMetersToSquareFeet(squareFeet * 0.09290304f), text) << squareFeet;
        EXPECT_EQ(l.localizeAreaSize(squareFeet * 0.09290304f, false), text) << squareFeet;
    }
}

TEST(LocalizerUnits, TextsIgnoreTheGlobalLocale)
{
    // The locale owns the facet and deletes it. The previous global locale is kept and put back at
    // the end, or later tests in this program would run with the decimal comma.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    Localizer localizer;
    checkExamples(localizer);
    // Four digits before the point, so that a thousands separator would show; the examples have
    // that only in square feet.
    EXPECT_EQ(localizer.localizeAreaSize(1234.0f, true), "1234.0 m²");
    EXPECT_FLOAT_EQ(localizer.evaluateDimensions("2.5", true), 2.5f);
    std::locale::global(previous);
}

TEST(LocalizerUnits, TypedLengths)
{
    Localizer localizer;
    const float feet5 = 5.0f * 0.3048f;
    // NAN marks a text that must be refused. Metric input takes a point or a comma with digits on
    // both sides and an optional m. Imperial input takes whole numbers only: a bare 5 means feet,
    // a second number means inches, and inches may pass twelve, so 1'14'' is 0.3048 + 0.3556 =
    // 0.6604 m.
    const std::tuple<const char*, bool, float> cases[] = {
        {"2.5", true, 2.5f},
        {"2.5m", true, 2.5f},
        {" 2.5 m ", true, 2.5f},
        {"2,5", true, 2.5f},
        {"3 cm", true, NAN},
        {"-1", true, NAN},
        {".5", true, NAN},
        {"2.", true, NAN},
        {"", true, NAN},
        {"5' 6''", false, feet5 + 6.0f * 0.0254f},
        {"5 6", false, feet5 + 6.0f * 0.0254f},
        {"5'", false, feet5},
        {"5", false, feet5},
        {"6\"", false, 6.0f * 0.0254f},
        {"14''", false, 14.0f * 0.0254f},
        {" 14 \"", false, 14.0f * 0.0254f},
        {"1'14''", false, 0.3048f + 14.0f * 0.0254f},
        {"", false, NAN},
        {"   ", false, NAN},
        {"5.5'", false, NAN},
        {"1,5", false, NAN},
    };
    for (const auto& [text, metric, expected] : cases)
    {
        const float value = localizer.evaluateDimensions(text, metric);
        // NaN compares unequal even to itself, so a refused text needs its own check.
        if (std::isnan(expected))
        {
            EXPECT_TRUE(std::isnan(value)) << text << " gave " << value;
        }
        else
        {
            EXPECT_EQ(value, expected) << text;
        }
    }
    // Four hundred digits exceed the range of double as well as float; the answer must be NaN, not
    // infinity.
    const std::string digits(400, '7');
    EXPECT_TRUE(std::isnan(localizer.evaluateDimensions(digits, true)));
    EXPECT_TRUE(std::isnan(localizer.evaluateDimensions(digits, false)));
    EXPECT_TRUE(std::isnan(localizer.evaluateDimensions("1" + digits + "'", false)));
}

// Every formatter answers non-finite values without ending the program.
TEST(LocalizerUnits, NonFiniteValues)
{
    Localizer l;
    // The last two are finite but close to the float limit of about 3.4e38, so turning them into
    // feet or square feet overflows: 3e38 m is about 9.8e38 ft.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3e38f, -3e38f};
    const ELocSuffix suffixes[] = {ELocSuffixNone, ELocSuffixMeter, ELocSuffixImperial, static_cast<ELocSuffix>(7)};
    for (const float v : values)
    {
        SCOPED_TRACE(v);
        const bool huge = std::isfinite(v);
        for (const bool metric : {true, false})
        {
            // Huge values are left out for metric, where no conversion makes them overflow.
            if (!huge || !metric)
            {
                EXPECT_EQ(l.localizeDimensions(v, metric), "");
                // One bad side empties the whole text, even though the other two are valid.
                EXPECT_EQ(l.localizeObjectDimensions(Size(1.0f, v, 1.0f), metric), "");
                EXPECT_EQ(l.localizeAreaSize(v, metric), "");
            }
        }
        for (const ELocSuffix suffix : suffixes)
        {
            // Called for the huge values too, whose texts are not compared: here it matters only
            // that the calls return.
            const std::string length = l.localizeDimensions(v, suffix);
            const std::string size = l.localizeObjectDimensions(Size(v, v, v), suffix);
            const std::string area = l.localizeAreaSize(v, suffix);
            if (!huge)
            {
                EXPECT_EQ(length, "");
                EXPECT_EQ(size, "");
                EXPECT_EQ(area, "");
            }
        }
        EXPECT_EQ(l.metersToFeetAndInches(v), "");
        EXPECT_EQ(l.squareMetersToSquareFeet(v), "");
        // This text includes square feet, so the huge values overflow here too.
        EXPECT_EQ(l.localizePaintPerformance(v), "");
        // A litre is about 0.26 US gal, so converting a huge value makes it smaller and it stays
        // finite.
        if (!huge)
        {
            EXPECT_EQ(l.localizeLiquids(v), "");
        }
    }
}
