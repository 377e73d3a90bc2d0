// Number text in every radix, text to number, the parseInt and parseFloat
// readers, the round trip of doubles, and quoted texts. The number tables and
// the round trip run twice: in the "C" locale and with a decimal-comma locale
// selected for the process, as a desktop session selects one when Qt starts.

#include "ScriptEngine/ScriptText.h"
#include "ScriptEngine/ScriptVar.h"

#include "DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <random>
#include <thread>

namespace
{
const double kInf = std::numeric_limits<double>::infinity();

// Describes a number for messages and comparisons: kind and value.
std::string describe(const CScriptNumber& n)
{
    // The kind is needed because 0 and -0 have the same text, "0", and would look alike in a
    // failure message.
    return std::to_string(n.getKind()) + ":" + numberToText(n, 10);
}

// Same kind and, for doubles, the same bits.
bool sameNumber(const CScriptNumber& a, const CScriptNumber& b)
{
    // An integer 1000 and a double 1000 count as different, so the tables check the chosen kind
    // along with the value.
    if (a.getKind() != b.getKind())
        return false;
    if (a.isInt())
        return a.intValue() == b.intValue();
    if (a.isDouble())
    {
        const double x = a.doubleValue(), y = b.doubleValue();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    // The kinds left carry no ordinary value, and the infinities are told apart by sign. Two NaN
    // numbers count as the same here, unlike with ==, and the rows that expect NaN rely on that.
    return a.isInfinity() == b.isInfinity();
}

// Runs the tests defined with TEST_P once per parameter value, where true means that the
// decimal-comma locale is selected before the test body. The locale belongs to the whole process,
// so TearDown must put the classic one back or later tests would inherit the comma.
class ScriptNumberText : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
        {
            std::string error;
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs under
            // the wrong locale and passes by accident. TearDown still runs.
            ASSERT_TRUE(testsupport::selectDecimalCommaLocale(error)) << error;
        }
    }
    void TearDown() override { testsupport::selectClassicLocale(); }
};

// A radix outside 2 to 36, such as 0, 1, 37 or -5, falls back to ten. Decimal text carries up to
// 17 significant digits without trailing zeros, so 0.1 shows its inexact tail. The exponent form
// starts at 1e17 and below 0.0001. In other radixes the digits follow from division and
// multiplication: 255 is 7 * 36 + 3, hence "73", and 0.5 * 16 is 8, hence "ff.8".
TEST_P(ScriptNumberText, NumberToText)
{
    const struct
    {
        CScriptNumber number;
        int radix;
        const char* text;
    } cases[] = {
        {CScriptNumber(-0.0), 10, "0"},
        {CScriptNumber(-0.0), 2, "0"},
        {CScriptNumber(-0.0), 36, "0"},
        {CScriptNumber(std::nan("")), 16, "NaN"},
        {CScriptNumber(kInf), 10, "Infinity"},
        {CScriptNumber(-kInf), 2, "-Infinity"},
        {CScriptNumber(INT32_MIN), 16, "-80000000"},
        {CScriptNumber(INT32_MIN), 10, "-2147483648"},
        {CScriptNumber(255), 36, "73"},
        {CScriptNumber(255), 16, "ff"},
        {CScriptNumber(255), 2, "11111111"},
        {CScriptNumber(0), 7, "0"},
        {CScriptNumber(255), 0, "255"},
        {CScriptNumber(255), 1, "255"},
        {CScriptNumber(255), 37, "255"},
        {CScriptNumber(-12), -5, "-12"},
        {CScriptNumber(0.1), 10, "0.10000000000000001"},
        {CScriptNumber(1.5), 10, "1.5"},
        {CScriptNumber(-1.5), 0, "-1.5"},
        {CScriptNumber(2147483648.0), 10, "2147483648"},
        {CScriptNumber(123456.789), 10, "123456.789"},
        {CScriptNumber(0.0001), 10, "0.0001"},
        {CScriptNumber(1e16), 10, "10000000000000000"},
        {CScriptNumber(1e17), 10, "1e+17"},
        {CScriptNumber(3e-05), 10, "3.0000000000000001e-05"},
        {CScriptNumber(1e21), 10, "1e+21"},
        {CScriptNumber(DBL_MAX), 10, "1.7976931348623157e+308"},
        {CScriptNumber(255.5), 16, "ff.8"},
        {CScriptNumber(-0.5), 2, "-0.1"},
        {CScriptNumber(2147483648.0), 16, "80000000"},
        {CScriptNumber(0.75), 4, "0.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberToText(c.number, c.radix), c.text) << describe(c.number) << " radix " << c.radix;
}

TEST_P(ScriptNumberText, FractionsThatDoNotEndInTheirRadix)
{
#if defined(__SANITIZE_ADDRESS__)
    // Code built with the address sanitizer runs slower, so the time limit is doubled.
    const auto guard = std::chrono::seconds(60);
#else
    const auto guard = std::chrono::seconds(30);
#endif
    // Run apart, so that a digit loop without end is a failure, not a hang.
    auto result = std::make_shared<std::promise<std::vector<std::string>>>();
    std::future<std::vector<std::string>> texts = result->get_future();
    // Detached on purpose: joining the thread, or waiting in the destructor of a std::async
    // future, would hang on the very loop this test is meant to catch.
    std::thread([result] {
        result->set_value({numberToText(CScriptNumber(0.5), 3), numberToText(CScriptNumber(0.1), 2),
                           numberToText(CScriptNumber(1e-300), 2), numberToText(CScriptNumber(-2.0 / 3), 7)});
    }).detach();
    ASSERT_EQ(texts.wait_for(guard), std::future_status::ready) << "the fraction digits do not end";
    const std::vector<std::string> got = texts.get();
    EXPECT_EQ(got[0].substr(0, 8), "0.111111");
    // Two characters for "0." plus 34 digits: a double has 53 significant bits and a digit in
    // radix 3 holds about 1.585 of them, and 53 / 1.585 is about 33.4.
    EXPECT_LE(got[0].size(), 2 + 34u);
    // 0.1 in radix 2 carries all 53 significant bits of the double.
    EXPECT_EQ(got[1], "0.0001100110011001100110011001100110011001100110011001101");
    // Leading zeros of a tiny fraction do not use up the significant digits.
    EXPECT_NE(got[2].find('1'), std::string::npos);
    // Multiplying 2/3 by 7 gives 4 and leaves 2/3 again, so the digit 4 repeats.
    EXPECT_EQ(got[3].substr(0, 6), "-0.444");
}

// The whole text must be a number apart from blanks around it, so "12px" and "1 2" give NaN, while
// blank text gives 0. A leading zero means octal when the digits allow it: "010" is 8, but "09" is
// 9. "1,5" has to stay NaN and "1.5" has to stay 1.5 under the decimal-comma locale too, which
// rules out a conversion that follows the locale.
TEST_P(ScriptNumberText, TextToNumber)
{
    const struct
    {
        const char* text;
        CScriptNumber number;
    } cases[] = {
        {"", CScriptNumber(0)},
        {" \t\r\n", CScriptNumber(0)},
        {" 12 ", CScriptNumber(12)},
        {"0x1A", CScriptNumber(26)},
        {"0X1a", CScriptNumber(26)},
        {"010", CScriptNumber(8)},
        {"09", CScriptNumber(9)},
        {"007", CScriptNumber(7)},
        {"-0", CScriptNumber(-0.0)},
        {"+0x10", CScriptNumber(16)},
        {"-0x10", CScriptNumber(-16)},
        {" -Infinity ", CScriptNumber(-kInf)},
        {"Infinity", CScriptNumber(kInf)},
        {"1e3", CScriptNumber(1000)},
        {"1.5", CScriptNumber(1.5)},
        {".5", CScriptNumber(0.5)},
        {"1e400", CScriptNumber(kInf)},
        {"2147483648", CScriptNumber(2147483648.0)},
        {"12px", CScriptNumber(std::nan(""))},
        {"0x", CScriptNumber(std::nan(""))},
        {"0xg", CScriptNumber(std::nan(""))},
        {"Infinity1", CScriptNumber(std::nan(""))},
        {"1,5", CScriptNumber(std::nan(""))},
        {"-", CScriptNumber(std::nan(""))},
        {"1 2", CScriptNumber(std::nan(""))},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameNumber(textToNumber(c.text), c.number))
            << '"' << c.text << "\" gave " << describe(textToNumber(c.text)) << ", expected " << describe(c.number);
}

// Unlike textToNumber, these readers stop at the first character that does not fit, so "3abc"
// gives 3. Radix 0 lets the prefix decide: "017" is 15 as octal, against 17 in radix 10 and 23 in
// radix 16. A radix of 1 or 37 gives NaN here, whereas numberToText falls back to ten.
TEST_P(ScriptNumberText, ParseIntAndParseFloat)
{
    const struct
    {
        bool isFloat;
        const char* text;
        // Has no effect on the parseFloat rows, which pass just the text.
        int radix;
        CScriptNumber number;
    } cases[] = {
        {false, "  -0", 0, CScriptNumber(-0.0)},
        {false, "0x1f", 0, CScriptNumber(31)},
        {false, "017", 0, CScriptNumber(15)},
        {false, "017", 10, CScriptNumber(17)},
        {false, "017", 16, CScriptNumber(23)},
        {false, "12", 1, CScriptNumber(std::nan(""))},
        {false, "12", 37, CScriptNumber(std::nan(""))},
        {false, "", 0, CScriptNumber(std::nan(""))},
        {false, "-", 0, CScriptNumber(std::nan(""))},
        {false, "3abc", 0, CScriptNumber(3)},
        {false, "99999999999", 0, CScriptNumber(99999999999.0)},
        {true, "  -Infinityx", 0, CScriptNumber(-kInf)},
        {true, "1e3", 0, CScriptNumber(1000)},
        {true, ".5", 0, CScriptNumber(0.5)},
        {true, "--5", 0, CScriptNumber(5)},
        {false, "zz", 36, CScriptNumber(1295)},
        {false, "-2147483648", 0, CScriptNumber(INT32_MIN)},
        {false, "0x", 16, CScriptNumber(std::nan(""))},
        {true, "0x10", 0, CScriptNumber(16)},
        {true, "-1.5e-3x", 0, CScriptNumber(-0.0015)},
    };
    for (const auto& c : cases)
    {
        const CScriptNumber got = c.isFloat ? scriptParseFloat(c.text) : scriptParseInt(c.text, c.radix);
        EXPECT_TRUE(sameNumber(got, c.number)) << (c.isFloat ? "parseFloat " : "parseInt ") << '"' << c.text
                                               << "\" radix " << c.radix << " gave " << describe(got);
    }

    // Nothing read: parseFloat reports the start, parseInt no radix.
    std::size_t end = 99;
    scriptParseFloat("abc", &end);
    EXPECT_EQ(end, 0u);
    scriptParseFloat("", &end);
    EXPECT_EQ(end, 0u);
    // The result for unreadable text is 0, so a caller can tell "abc" from "0" by the end position
    // alone.
    EXPECT_TRUE(sameNumber(scriptParseFloat("abc"), CScriptNumber(0)));
    int radixUsed = -1;
    scriptParseInt(" 0x", 0, &end, &radixUsed);
    EXPECT_EQ(radixUsed, 0);
    scriptParseInt(" 0x1fg", 0, &end, &radixUsed);
    EXPECT_EQ(radixUsed, 16);
    // The position counts from the start of the text, skipped blank and prefix included: the "g"
    // in " 0x1fg" is at index 5.
    EXPECT_EQ(end, 5u);
    scriptParseFloat(" Infinity!", &end);
    EXPECT_EQ(end, 9u);
}

TEST_P(ScriptNumberText, DoublesRoundTripThroughText)
{
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(20261212);
    std::vector<double> values = {DBL_MIN,       DBL_TRUE_MIN, DBL_MAX,   -DBL_MAX, 0.1, 1e-310, -4.9e-324,
                                  2.2250738585072009e-308, 1e21, 1e-7, 123456.789, 0.0, 1.0, -2147483648.0};
    while (values.size() < 1000000)
    {
        const uint64_t bits = random();
        double x;
        // Random bits taken as a double spread over the whole range of exponents, subnormal values
        // included, which a uniform draw between two limits would hardly reach.
        std::memcpy(&x, &bits, sizeof x);
        // Negative zero is left out because its text is "0" and the sign cannot come back. NaN and
        // the infinities are not finite and drop out as well.
        if (std::isfinite(x) && !(x == 0 && std::signbit(x)))
            values.push_back(x);
    }
    int failures = 0;
    for (double x : values)
    {
        const std::string text = numberToText(CScriptNumber(x), 10);
        const double back = textToNumber(text).toDouble();
        // The counter goes up on each mismatch, but just the first five are printed, so a broken
        // conversion does not flood the log with a million lines.
        if (std::memcmp(&x, &back, sizeof x) != 0 && ++failures <= 5)
            ADD_FAILURE() << text << " came back as " << numberToText(CScriptNumber(back), 10);
    }
    EXPECT_EQ(failures, 0);
}

// Bytes from 0x80 up and control bytes without a short escape become \x with two uppercase hex
// digits, while 0x7F passes unchanged. An apostrophe needs no escape, since the quotes are double.
TEST_P(ScriptNumberText, QuoteString)
{
    const struct
    {
        std::string text;
        const char* quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"\x7f", "\"\x7f\""},
        {std::string("\0", 1), "\"\\x00\""},
        {"\x80\xff", "\"\\x80\\xFF\""},
        {"\t\n\r\a\b\v\f", "\"\\t\\n\\r\\a\\b\\v\\f\""},
        {"\x1b", "\"\\x1B\""},
        {"say \"hi\" \\ ok", "\"say \\\"hi\\\" \\\\ ok\""},
        {"it's", "\"it's\""},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteString(c.text), c.quoted);
}

// A replacement that holds the byte is not scanned again (no endless
// growth), a NUL byte is replaced like any other, and an empty replacement
// removes the byte.
TEST(ScriptText, ReplaceByteWithText)
{
    const struct
    {
        // A std::string, not a char pointer, because the row with the NUL byte needs its length of
        // 3 given; a pointer would end after "x".
        std::string text;
        char byte;
        std::string replacement;
        std::string expected;
    } cases[] = {
        {"a.b.c", '.', "::", "a::b::c"},
        {"..", '.', "..", "...."},
        {"a\\b", '\\', "\\\\", "a\\\\b"},
        {std::string("x\0y", 3), '\0', "\\0", "x\\0y"},
        {"abc", 'b', "", "ac"},
        {"abc", 'z', "Z", "abc"},
        {"", 'a', "b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceByteWithText(c.text, c.byte, c.replacement), c.expected) << c.text;
}

// A name stays bare if it is an identifier and not reserved. "of" and "get" pass, "for" and
// "yield" are quoted, and so are names that start with a digit, the empty name and non-ASCII
// bytes.
TEST_P(ScriptNumberText, QuotePropertyName)
{
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"a1", "a1"}, {"_x", "_x"},         {"$", "$"},       {"of", "of"},         {"get", "get"},
        {"1a", "\"1a\""}, {"a-b", "\"a-b\""}, {"", "\"\""},   {"for", "\"for\""},   {"yield", "\"yield\""},
        {"0", "\"0\""}, {"a b", "\"a b\""}, {"\xc3\xa9", "\"\\xC3\\xA9\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quotePropertyName(c.name), c.text) << c.name;
}
INSTANTIATE_TEST_SUITE_P(Locales, ScriptNumberText, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "Decimal-Comma" would be refused.
                             return info.param ? "DecimalComma" : "Classic";
                         });

} // namespace
