/*
 * Builds formatted, trimmed, split and re-encoded text, leaving the input strings unchanged. The
 * simple routines compare raw bytes and know nothing of characters, while the Unicode work is done
 * by ICU on UTF-16. Both encoding directions share convertEncoding, and searchKey chains them:
 * decode, decompose, lower-case, drop marks, encode. An ICU failure is logged and answered with a
 * fallback text, so callers get no separate error signal.
 */
#include "Utilities/StringUtils.h"

#include "Utilities/Log.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace utilities
{
std::string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result;
    vformat(format, args, result);
    va_end(args);
    return result;
}

// Formats in two passes, one to learn the length and one to write. The second pass consumes args,
// so the caller must not read further arguments from it afterwards.
void vformat(const char* format, va_list args, std::string& output)
{
    if (!format)
    {
        output.clear();
        return;
    }
    // The argument list is consumed by the measuring pass, so that pass gets a copy.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
    {
        output = "vsnprintf error";
        return;
    }
    // The extra char holds the terminator, which the measured length leaves out. Writing to a
    // separate buffer also keeps output intact while formatting, so an argument may point into it.
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(length) + 1]);
    if (std::vsnprintf(buffer.get(), static_cast<size_t>(length) + 1, format, args) < 0)
    {
        output = "vsnprintf error";
        return;
    }
    output.assign(buffer.get()); // up to the first NUL, as a C string would be read
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
    // compare would throw.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string replaceAll(const std::string& text, const std::string& search,
                       const std::string& replacement)
{
    std::string result = text;
    if (search.empty())
        return result;
    size_t position = 0;
    while ((position = result.find(search, position)) != std::string::npos)
    {
        result.replace(position, search.size(), replacement);
        // Continuing behind the inserted text keeps the loop finite when the replacement contains
        // the search text. Replacing "aa" by "b" in "aaa" gives "ba": the search resumes at 1,
        // where only one "a" is left.
        position += replacement.size();
    }
    return result;
}

std::vector<std::string> split(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> parts;
    if (delimiter.empty())
    {
        parts.push_back(text);
        return parts;
    }
    size_t start = 0;
    size_t found;
    while ((found = text.find(delimiter, start)) != std::string::npos)
    {
        parts.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    // What follows the last delimiter is an element even when empty, as start may equal the text's
    // size. "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
    parts.push_back(text.substr(start));
    return parts;
}

std::string utf8Prefix(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[length] is the first byte left out, and it exists because the text is longer than
    // maxBytes. For the bytes 61 C3 A9 and a limit of 2, A9 is a continuation byte, so length
    // drops to 1; C3 is not one, so the loop stops and only 61 is kept.
    size_t length = maxBytes;
    // The first byte left out continues a sequence (10xxxxxx): that sequence
    // goes too. A sequence has at most three such bytes; more are no text,
    // and the cut stays where it was asked for.
    for (int step = 0; step < 3 && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80; ++step)
        --length;
    return text.substr(0, length);
}

std::string trimLeft(const std::string& text, const std::string& piece)
{
    if (piece.empty())
        return text;
    size_t start = 0;
    // start advances by whole matches and so never passes the end. At the end, compare sees an
    // empty rest, which differs from the non-empty piece, and the loop stops.
    while (text.compare(start, piece.size(), piece) == 0)
        start += piece.size();
    return text.substr(start);
}

std::string trimRight(const std::string& text, const std::string& piece)
{
    if (piece.empty())
        return text;
    size_t end = text.size();
    // The size test keeps the unsigned subtraction from wrapping once less than one piece is left.
    while (end >= piece.size() && text.compare(end - piece.size(), piece.size(), piece) == 0)
        end -= piece.size();
    return text.substr(0, end);
}

std::string trim(const std::string& text, const std::string& piece)
{
    // The order shows when repetitions overlap: trimming "aba" from "ababa" takes the left match
    // first and leaves "ba", where the right side first would leave "ab".
    return trimRight(trimLeft(text, piece), piece);
}

std::string indent(const std::string& text, int count)
{
    if (count <= 0)
        return text;
    const std::string pad(static_cast<size_t>(count), ' ');
    // Only the text is searched for line feeds, so the first line needs its own pad. A text ending
    // in a line feed ends with a pad: "a\n" with count 2 becomes "  a\n  ".
    return pad + replaceAll(text, "\n", "\n" + pad);
}

std::string toLower(const std::string& text)
{
    std::string result = text;
    // Bytes of multi-byte UTF-8 sequences lie outside A-Z, so they pass through unchanged.
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string toUpper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string lowerFirst(const std::string& text)
{
    if (text.empty())
        return text;
    return toLower(text.substr(0, 1)) + text.substr(1);
}

namespace
{
// Runs one of ICU's substituting converters into an output of the given
// capacity, which the caller makes large enough for any input.
template <typename Output, typename Input, typename Converter>
Output convertEncoding(const Input& text, size_t capacity, Converter converter,
                       const char* invalidWhat)
{
    if (text.empty())
        return Output();
    // No room is kept for a terminator. If the output fills the buffer exactly, ICU reports that
    // as a warning status, which U_FAILURE does not count as an error.
    Output result(capacity, typename Output::value_type());
    int32_t length = 0;
    int32_t substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    converter(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
              static_cast<int32_t>(text.size()), 0xFFFD, &substitutions, &status);
    if (U_FAILURE(status))
    {
        log(eLogLevelError, __FILE__, __LINE__, "bad conversion: %s", u_errorName(status));
        return Output();
    }
    if (substitutions > 0)
        log(eLogLevelWarning, __FILE__, __LINE__, "bad conversion: %d %s replaced", substitutions,
            invalidWhat);
    result.resize(static_cast<size_t>(length));
    return result;
}
} // namespace

std::u16string utf8ToWide(const std::string& text)
{
    // UTF-16 never needs more code units than UTF-8 has bytes.
    return convertEncoding<std::u16string>(text, text.size(), u_strFromUTF8WithSub,
                                           "invalid UTF-8 sequences");
}

std::string wideToUtf8(const std::u16string& text)
{
    // At most three UTF-8 bytes per UTF-16 code unit (a surrogate pair gives four for two).
    return convertEncoding<std::string>(text, text.size() * 3, u_strToUTF8WithSub,
                                        "unpaired UTF-16 surrogates");
}

std::string searchKey(const std::string& text)
{
    // A failed conversion also comes back empty, so it gives an empty key just as an empty text
    // does.
    const std::u16string decoded = utf8ToWide(text);
    if (decoded.empty())
        return std::string();

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
    std::u16string decomposed;
    if (U_SUCCESS(status))
    {
        // A call without a buffer only measures. It is expected to report an overflow along with
        // the needed length, so that status leads to the real call and any other failure falls
        // through to the check below.
        const int32_t needed = unorm2_normalize(nfkd, decoded.data(), int32_t(decoded.size()),
                                                nullptr, 0, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR)
        {
            status = U_ZERO_ERROR;
            decomposed.resize(static_cast<size_t>(needed));
            unorm2_normalize(nfkd, decoded.data(), int32_t(decoded.size()), decomposed.data(),
                             needed, &status);
        }
    }
    if (U_FAILURE(status))
    {
        log(eLogLevelError, __FILE__, __LINE__, "searchKey: normalisation failed: %s",
            u_errorName(status));
        // The fallback key lower-cases ASCII letters only and keeps accents.
        return toLower(text);
    }

    // Full case mapping may lengthen the text, so measure first.
    const int32_t needed = u_strToLower(nullptr, 0, decomposed.data(),
                                        int32_t(decomposed.size()), "", &status);
    std::u16string lower(static_cast<size_t>(needed), u'\0');
    // Measuring left an overflow status behind, and ICU functions return at once when handed a
    // failure status, so without this reset nothing would be written.
    status = U_ZERO_ERROR;
    u_strToLower(lower.data(), needed, decomposed.data(), int32_t(decomposed.size()), "", &status);
    if (U_FAILURE(status))
    {
        log(eLogLevelError, __FILE__, __LINE__, "searchKey: lower-casing failed: %s",
            u_errorName(status));
        return toLower(text);
    }

    // Decomposition has split accented letters into a base letter and marks, so dropping the marks
    // leaves the base: U+00C9 became E and U+0301, then e and U+0301, and ends as e.
    std::u16string stripped;
    stripped.reserve(lower.size());
    const uint32_t marks = U_GC_MN_MASK | U_GC_MC_MASK | U_GC_ME_MASK;
    for (int32_t i = 0; i < int32_t(lower.size());)
    {
        const int32_t start = i;
        UChar32 c;
        // Advances i by one or two units, so start is needed to copy both halves of a surrogate
        // pair.
        U16_NEXT(lower.data(), i, int32_t(lower.size()), c);
        if ((U_GET_GC_MASK(c) & marks) == 0)
            stripped.append(lower, size_t(start), size_t(i - start));
    }
    return wideToUtf8(stripped);
}
} // namespace utilities
