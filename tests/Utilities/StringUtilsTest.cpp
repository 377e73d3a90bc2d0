/*
 * Checks the text helpers, the CRC and the UUID generator against literal results, with zlib as a
 * second reference for the CRC. Helpers with many edge cases run through tables whose rows are
 * independent of each other. Where bad input must be reported as well as survived, a LogCapture is
 * opened just before the call and its entries are counted afterwards.
 */
#include "Utilities/Crc32.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"
#include "Utilities/Uuid.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <set>

using namespace utilities;
using testing_support::LogCapture;

namespace
{
using Parts = std::vector<std::string>;

} // namespace

TEST(StringUtils, Format)
{
    EXPECT_EQ(format("%d-%s", 7, "x"), "7-x");
    EXPECT_EQ(format("%s", ""), "");
    // A result of 20002 characters must come back whole, so the helper cannot rely on a small
    // fixed buffer.
    const std::string big(20000, 'q');
    EXPECT_EQ(format("<%s>", big.c_str()), "<" + big + ">");
    // A %c of value 0 ends the text.
    EXPECT_EQ(format("ab%cde", 0), "ab");
    EXPECT_EQ(format(nullptr), "");
    // A wide character that the "C" locale cannot encode is a formatting error.
    EXPECT_EQ(format("%ls", L"\u20ac"), "vsnprintf error");

    // The old content shows that vformat replaces the output text instead of appending to it.
    std::string out = "previous";
    // Only a variadic function can produce a va_list, hence the lambda. Width 5 with zero padding
    // turns 3.1 into 003.1, and 255 is ff in hexadecimal.
    [&](const char* f, ...) {
        va_list args;
        va_start(args, f);
        vformat(f, args, out);
        va_end(args);
    }("%05.1f|%x", 3.14159, 255u);
    EXPECT_EQ(out, "003.1|ff");
}

TEST(StringUtils, PrefixSuffixContains)
{
    EXPECT_TRUE(startsWith("abc", "ab"));
    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_FALSE(startsWith("ab", "abc"));
    EXPECT_FALSE(startsWith("xabc", "ab"));
    EXPECT_TRUE(endsWith("file.png", ".png"));
    EXPECT_FALSE(endsWith("png", ".png"));
    EXPECT_FALSE(endsWith("file.PNG", ".png"));
    EXPECT_TRUE(contains("abc", ""));
    EXPECT_TRUE(contains("abc", "bc"));
    EXPECT_FALSE(contains("abc", "cb"));
    EXPECT_TRUE(regexSearch("b+c$", "abbc"));
    EXPECT_FALSE(regexSearch("^b", "abc"));
    LogCapture capture;
    // The text equals the pattern letter for letter, yet a pattern that does not compile matches
    // nothing and leaves one log entry instead of an exception.
    EXPECT_FALSE(regexSearch("(unclosed", "(unclosed"));
    EXPECT_EQ(capture.entries.size(), 1u);
}

TEST(StringUtils, SplitReplaceTrim)
{
    // Empty parts are kept, so n separators give n + 1 parts, and an empty text gives one empty
    // part.
    EXPECT_EQ(split("a..b", "."), (Parts{"a", "", "b"}));
    EXPECT_EQ(split("a/b/", "/"), (Parts{"a", "b", ""}));
    EXPECT_EQ(split("", "\n"), (Parts{""}));
    EXPECT_EQ(split("line", "\n"), (Parts{"line"}));
    // Separators are taken from the left without overlap: of the three dashes the first two
    // separate and the third stays with the c.
    EXPECT_EQ(split("a--b---c", "--"), (Parts{"a", "b", "-c"}));
    EXPECT_EQ(split("abc", ""), (Parts{"abc"}));

    // Inserted text is not searched again; otherwise replacing a by aa would never end.
    EXPECT_EQ(replaceAll("aa", "a", "aa"), "aaaa");
    EXPECT_EQ(replaceAll("D:\\a\\b", "\\", "/"), "D:/a/b");
    EXPECT_EQ(replaceAll("abab", "ab", ""), "");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");

    struct Case
    {
        const char* text;
        const char* piece;
        const char* both;
        const char* left;
        const char* right;
    };
    // Only whole pieces are removed, as often as they fit. From xxxa the left trim takes one xx
    // and leaves xa, because the single x that remains is not a full piece. An empty piece removes
    // nothing.
    const Case cases[] = {
        {"xxaxx", "x", "a", "axx", "xxa"},
        {"xxaxx", "xx", "a", "axx", "xxa"},
        {"xxxa", "xx", "xa", "xa", "xxxa"},
        {"xxxx", "x", "", "", ""},
        {"axxx", "xx", "ax", "axxx", "ax"},
        {"abc", "", "abc", "abc", "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.piece);
        EXPECT_EQ(trim(c.text, c.piece), c.both);
        EXPECT_EQ(trimLeft(c.text, c.piece), c.left);
        EXPECT_EQ(trimRight(c.text, c.piece), c.right);
    }

    // The indentation follows each newline, the final one included, which is why the result ends
    // in two spaces.
    EXPECT_EQ(indent("a\nb\n", 2), "  a\n  b\n  ");
    EXPECT_EQ(indent("a", 0), "a");
}

TEST(StringUtils, CaseMappingTouchesOnlyAsciiLetters)
{
    // The bytes above 0x7F belong to a UTF-8 sequence; changing one of them would corrupt the
    // character.
    EXPECT_EQ(toLower("AbZ-\xc3\x89"), "abz-\xc3\x89");
    EXPECT_EQ(toUpper("abz@[\xc3\xa9"), "ABZ@[\xc3\xa9");
    EXPECT_EQ(lowerFirst("Kitchen"), "kitchen");
    EXPECT_EQ(lowerFirst("ABC"), "aBC");
    // An empty identifier used to end the program; it now gives an empty text.
    EXPECT_EQ(lowerFirst(""), "");
}

TEST(StringUtils, Utf16RoundTrip)
{
    // The text holds sequences of one, two, three and four bytes.
    const std::string text = "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\xa0"; // "Café € 🏠"
    const std::u16string wide = utf8ToWide(text);
    EXPECT_EQ(wide, u"Caf\u00e9 \u20ac \U0001F3E0");
    EXPECT_EQ(wide.size(), 9u); // the house is a surrogate pair
    EXPECT_EQ(wideToUtf8(wide), text);
    EXPECT_EQ(utf8ToWide(""), u"");
    EXPECT_EQ(wideToUtf8(u""), "");
}

TEST(StringUtils, InvalidEncodingsAreReplacedAndLogged)
{
    // These threw an uncaught range error before; a project name with a stray
    // Latin-1 byte would have ended the program.
    struct Case
    {
        std::string utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a\xe9z", u"a\ufffdz"},                  // Latin-1 byte
        {"ab\xe2\x82", u"ab\ufffd"},              // truncated sequence
        {"\xc0\xaf", u"\ufffd\ufffd"},            // overlong form
        {"\xed\xa0\x80x", u"\ufffd\ufffd\ufffdx"}, // encoded surrogate
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(utf8ToWide(c.utf8), c.expected);
        // One entry per conversion, however many characters were replaced: the last row has three
        // replacements and still logs once.
        EXPECT_EQ(capture.entries.size(), 1u);
    }
    LogCapture capture;
    const std::u16string loneSurrogate = {u'a', char16_t(0xD800), u'b'};
    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    EXPECT_EQ(wideToUtf8(loneSurrogate), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(capture.entries.size(), 1u);
}

TEST(StringUtils, Crc32)
{
    EXPECT_EQ(crc32Update(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32Update(0, "", 0), 0u);
    // With a length of zero the running value comes back unchanged and the null pointer is not
    // read.
    EXPECT_EQ(crc32Update(0x1234u, nullptr, 0), 0x1234u);

    // The fixed seed gives the same bytes and the same cuts on each run.
    std::mt19937 random(20240305);
    std::vector<uint8_t> data(1 << 20);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random());
    uint32_t crc = 0;
    size_t offset = 0;
    while (offset < data.size())
    {
        // Pieces of 0 to 4999 bytes, the last cut to what is left. Feeding them one after the
        // other must equal one pass over the whole.
        const size_t piece = std::min<size_t>(random() % 5000, data.size() - offset);
        crc = crc32Update(crc, data.data() + offset, piece);
        offset += piece;
    }
    EXPECT_EQ(crc, ::crc32(0, data.data(), static_cast<uInt>(data.size())));
}

TEST(StringUtils, UuidsAreDistinctVersion4)
{
    // xxxxxxxx-xxxx-4xxx-Nxxx-xxxxxxxxxxxx with N one of 8, 9, a, b.
    const auto wellFormed = [](const std::string& id) {
        // The length is tested first, since the fixed positions read after it need 36 characters.
        if (id.size() != 36 || id[14] != '4' || std::string("89ab").find(id[19]) == std::string::npos)
            return false;
        for (size_t i = 0; i < id.size(); ++i)
        {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // The comparison catches both a missing dash and a dash in the wrong place.
            if (dash != (id[i] == '-'))
                return false;
            if (!dash && std::string("0123456789abcdef").find(id[i]) == std::string::npos)
                return false;
        }
        return true;
    };
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i)
    {
        const std::string id = generateUuid();
        ASSERT_TRUE(wellFormed(id)) << id;
        seen.insert(id);
    }
    // A repeated id would leave the set smaller than the number of calls.
    EXPECT_EQ(seen.size(), 10000u);
}
