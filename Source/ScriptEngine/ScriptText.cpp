/*
 * Converts between script numbers and text and quotes strings for output. textToNumber demands
 * that the whole text be a number: it picks scriptParseInt or scriptParseFloat by prefix and then
 * checks the end position they report, while those two accept a numeric prefix and leave the rest
 * to the caller. numberToText goes the other way, choosing a method by the number's kind and
 * radix. quotePropertyName falls back on quoteString for names that cannot stand bare. Apart from
 * the locale and the digit table, the functions share no state.
 */
#include "ScriptEngine/ScriptText.h"

#include "ScriptEngine/ScriptTokenizer.h"
#include "ScriptEngine/ScriptVar.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace
{
const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipBlanks(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// The "C" locale, made once; strtod_l reads with it whatever locale the
// process has selected.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Writes sign, integer digits and fraction in turn. In radix 2, 5.5 gives the integer digits 101,
// then 0.5 * 2 = 1 gives the digit 1 and leaves no fraction: "101.1".
std::string doubleInRadix(double x, int radix)
{
    std::string text;
    if (x < 0)
    {
        text += '-';
        x = -x;
    }
    const double integer = std::floor(x);
    std::string integerDigits;
    double d = integer;
    double q;
    // The digits come out lowest first and are appended in reverse. The loop body runs at least
    // once, so a value below 1 still gets its leading "0".
    do
    {
        q = std::floor(d / radix);
        int digit = static_cast<int>((d / radix - q) * radix);
        digit = digit < 0 ? 0 : (digit >= radix ? radix - 1 : digit);
        integerDigits += kDigits[digit];
        d = q;
    } while (q != 0);
    text.append(integerDigits.rbegin(), integerDigits.rend());

    double fraction = x - integer;
    if (fraction == 0)
        return text;
    text += '.';
    // A fraction need not end in this radix (0.5 in radix 3): stop after the
    // digits a double can carry, counted from the first significant one.
    const int significant = static_cast<int>(52 / std::log2(static_cast<double>(radix))) + 1;
    // Integer digits use up part of the allowance: 5.5 in radix 2 starts at 3. For a value below 1
    // the zeros right after the point are not counted, and only the cap on total limits them.
    int counted = integer != 0 ? static_cast<int>(integerDigits.size()) : 0;
    for (int total = 0; fraction != 0 && counted < significant && total < 1100; ++total)
    {
        fraction *= radix;
        const int digit = static_cast<int>(fraction);
        fraction -= digit;
        text += kDigits[digit];
        if (digit != 0 || counted > 0)
            ++counted;
    }
    return text;
}
} // namespace

std::string numberToText(const CScriptNumber& number, int radix)
{
    if (radix < 2 || radix > 36)
        radix = 10;
    switch (number.getKind())
    {
    // The sign of negative zero is dropped here, so it does not survive a round trip through text.
    case CScriptNumber::NEGATIVE_ZERO:
        return "0";
    case CScriptNumber::NOT_A_NUMBER:
        return "NaN";
    case CScriptNumber::INFINITE:
        return number.isInfinity() < 0 ? "-Infinity" : "Infinity";
    case CScriptNumber::INT:
    {
        const int32_t value = number.intValue();
        // The magnitude is taken in unsigned arithmetic because -2147483648 has no positive
        // int32_t counterpart; 0u minus its unsigned form gives 2147483648.
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        std::string digits;
        do
        {
            // Digits are gathered lowest first, then the sign, and the return reverses them: -10
            // in radix 2 collects "0101-" and yields "-1010".
            digits += kDigits[magnitude % radix];
            magnitude /= radix;
        } while (magnitude);
        if (value < 0)
            digits += '-';
        return std::string(digits.rbegin(), digits.rend());
    }
    case CScriptNumber::DOUBLE:
        if (radix == 10)
        {
            char buffer[64];
            // Seventeen significant digits are enough to read the same double back, at the price
            // of texts such as 0.10000000000000001 for 0.1. Unlike printf, to_chars ignores the
            // process locale.
            auto result = std::to_chars(buffer, buffer + sizeof buffer, number.doubleValue(),
                                        std::chars_format::general, 17);
            if (result.ec != std::errc())
                return std::string();
            return std::string(buffer, result.ptr);
        }
        return doubleInRadix(number.doubleValue(), radix);
    default:
        return std::string();
    }
}

// Reads the longest run of digits after blanks, a sign and a prefix. On failure the result is NaN
// and both outputs stay 0; on success *end counts from the start of text, so "  12px" gives 12
// with *end 4.
CScriptNumber scriptParseInt(const std::string& text, int radix, std::size_t* end, int* radixUsed)
{
    if (end)
        *end = 0;
    if (radixUsed)
        *radixUsed = 0;
    bool prefixesAllowed = radix == 0;
    const bool hexAllowed = radix == 0 || radix == 16;
    if (radix == 0)
        radix = 10;
    else if (radix < 2 || radix > 36)
        return CScriptNumber::notANumber();

    std::size_t pos = skipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    // Radix 16 accepts the 0x prefix but does not need it. The octal form below applies only when
    // radix is 0: "017" then gives 15, while "09" stays decimal.
    if (hexAllowed && pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X'))
    {
        pos += 2;
        radix = 16;
    }
    else if (prefixesAllowed && pos + 1 < text.size() && text[pos] == '0' && text[pos + 1] >= '0' &&
             text[pos + 1] <= '7')
    {
        pos += 1;
        radix = 8;
    }
    if (pos >= text.size())
        return CScriptNumber::notANumber();

    // Below this bound one more digit cannot overflow an int. In radix 10 it is 214748364, so
    // "2147483647" switches to double after nine digits and takes the final 7 there.
    const int bound = INT_MAX / radix;
    int32_t intValue = 0;
    double doubleValue = 0;
    bool inDouble = false;
    const std::size_t first = pos;
    for (; pos < text.size(); ++pos)
    {
        const char c = text[pos];
        int digit;
        // For radix 10 and below the two letter ranges are empty; for radix 16 they end at f and
        // F.
        if (c >= '0' && c < '0' + std::min(radix, 10))
            digit = c - '0';
        else if (c >= 'a' && c < 'a' + radix - 10)
            digit = c - 'a' + 10;
        else if (c >= 'A' && c < 'A' + radix - 10)
            digit = c - 'A' + 10;
        else
            break;
        if (inDouble)
            doubleValue = doubleValue * radix + digit;
        else
        {
            intValue = intValue * radix + digit;
            if (intValue >= bound)
            {
                inDouble = true;
                doubleValue = intValue;
            }
        }
    }
    if (pos == first)
        return CScriptNumber::notANumber();
    if (end)
        *end = pos;
    if (radixUsed)
        *radixUsed = radix;
    if (!inDouble)
    {
        // An int cannot carry the sign of zero, so "-0" needs its own result.
        if (negative)
            return intValue == 0 ? CScriptNumber::negativeZero() : CScriptNumber(-intValue);
        return CScriptNumber(intValue);
    }
    return CScriptNumber(negative ? -doubleValue : doubleValue);
}

CScriptNumber scriptParseFloat(const std::string& text, std::size_t* end)
{
    if (end)
        *end = 0;
    std::size_t pos = skipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    // Only the first eight characters from pos are compared, so text after the word is left for
    // the caller to judge by *end.
    if (text.compare(pos, 8, "Infinity") == 0)
    {
        if (end)
            *end = pos + 8;
        return CScriptNumber::infinity(negative ? -1 : 1);
    }
    const char* start = text.c_str() + pos;
    char* stop = nullptr;
    // Under a locale with a decimal comma, plain strtod would stop at the point in "1.5".
    double value = strtod_l(start, &stop, cLocale());
    // Text without a number gives 0 and leaves *end at 0, so only *end tells it from a real zero.
    // textToNumber relies on this: an empty or blank text becomes 0, but "abc" has characters left
    // over and becomes NaN.
    if (stop == start)
        return CScriptNumber(0);
    if (end)
        *end = pos + static_cast<std::size_t>(stop - start);
    return CScriptNumber(negative ? -value : value);
}

CScriptNumber textToNumber(const std::string& text)
{
    const std::size_t start = skipBlanks(text, 0);
    std::size_t digits = start;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
        ++digits;
    // The parsers get the text from its first non-blank on, so end is an offset into rest, not
    // into text.
    const std::string rest = text.substr(start);
    std::size_t end = 0;
    CScriptNumber number;
    if (digits + 1 < text.size() && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        number = scriptParseInt(rest, 16, &end);
    else if (digits + 1 < text.size() && text[digits] == '0' && text[digits + 1] >= '0' && text[digits + 1] <= '7')
        number = scriptParseInt(rest, 8, &end);
    else
        number = scriptParseFloat(rest, &end);
    // Trailing blanks are allowed, anything else is not: "12 " gives 12 and "12px" NaN. "0189" is
    // NaN too, since octal reading stops at the 8.
    if (skipBlanks(rest, end) != rest.size())
        return CScriptNumber::notANumber();
    return number;
}

std::string quoteString(const std::string& text)
{
    std::string quoted = "\"";
    for (char ch : text)
    {
        // Without the cast, bytes from 128 up would be negative where char is signed, and would
        // index hex wrongly below.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c)
        {
        case 7:
            quoted += "\\a";
            break;
        case 8:
            quoted += "\\b";
            break;
        case 9:
            quoted += "\\t";
            break;
        case 10:
            quoted += "\\n";
            break;
        case 11:
            quoted += "\\v";
            break;
        case 12:
            quoted += "\\f";
            break;
        case 13:
            quoted += "\\r";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        default:
            // Escaping works byte by byte, so a UTF-8 character becomes several escapes: the bytes
            // C3 A9 turn into \xC3\xA9.
            if (c < 32 || c > 127)
            {
                const char hex[] = "0123456789ABCDEF";
                quoted += "\\x";
                quoted += hex[c >> 4];
                quoted += hex[c & 15];
            }
            else
                quoted += ch;
        }
    }
    quoted += '"';
    return quoted;
}

std::string quotePropertyName(const std::string& name)
{
    auto isStart = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; };
    // The empty name, a name starting with a digit and a name keywordToken knows are quoted; "a1"
    // stays bare and "1a" does not.
    bool bare = !name.empty() && isStart(name[0]) && keywordToken(name) == 0;
    for (std::size_t i = 1; bare && i < name.size(); ++i)
        bare = isStart(name[i]) || (name[i] >= '0' && name[i] <= '9');
    return bare ? name : quoteString(name);
}

// The input is scanned once and inserted text is not scanned again, so a replacement may contain
// the byte itself: 'a' replaced by "aa" turns "ab" into "aab".
std::string replaceByteWithText(const std::string& text, char byte, const std::string& replacement)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
    {
        if (c == byte)
            result += replacement;
        else
            result += c;
    }
    return result;
}
