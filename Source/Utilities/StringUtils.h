#pragma once

#include <cstdarg>
#include <string>
#include <vector>

// Text routines on UTF-8 byte strings. None keeps state; any thread may call them.
namespace utilities
{
// printf-style formatting with no length limit. A format error gives the text
// "vsnprintf error"; a %c of value 0 ends the text there; a null format gives
// an empty text.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vformat(const char* format, va_list args, std::string& output)
    __attribute__((format(printf, 1, 0)));

bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);
// An empty part is always contained.
bool contains(const std::string& text, const std::string& part);
// True when the ECMAScript regular expression matches somewhere in the text;
// an invalid pattern is logged and matches nothing.
bool regexSearch(const char* pattern, const std::string& text);

// Replaces every occurrence from left to right; inserted replacements are not
// searched again. An empty search text changes nothing.
std::string replaceAll(const std::string& text, const std::string& search,
                       const std::string& replacement);
// Empty elements are kept; an empty text gives one empty element. The next
// element starts after the whole delimiter; an empty delimiter gives the whole
// text as the only element.
std::vector<std::string> split(const std::string& text, const std::string& delimiter);
// Removes every leading, then every trailing repetition of the piece. An empty
// piece changes nothing.
std::string trim(const std::string& text, const std::string& piece);
std::string trimLeft(const std::string& text, const std::string& piece);
std::string trimRight(const std::string& text, const std::string& piece);
// count spaces in front of the first line and after every line feed.
std::string indent(const std::string& text, int count);

// Byte case mapping of the "C" locale: only A-Z and a-z change.
std::string toLower(const std::string& text);
std::string toUpper(const std::string& text);
// The first byte lower-cased; an empty text gives an empty text.
std::string lowerFirst(const std::string& text);

// The longest start of the text of at most maxBytes bytes that ends on a
// character boundary: a UTF-8 sequence is kept whole or left out.
std::string utf8Prefix(const std::string& text, size_t maxBytes);

// The accent- and case-insensitive key for sorting and searching names:
// compatibility decomposition, Unicode lower case, combining marks removed.
std::string searchKey(const std::string& text);

// UTF-8 to UTF-16 and back; code points above U+FFFF become surrogate pairs.
// Invalid or truncated input is not an error for the caller: each bad sequence
// becomes U+FFFD and a warning is logged.
std::u16string utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::u16string& text);
} // namespace utilities
