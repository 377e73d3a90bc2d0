#pragma once

// Number text and quoted text of the script engine. Number text never depends
// on the process locale: scripts read and write numbers with a point.

#include <cstddef>
#include <string>

class CScriptNumber;

// The number in `radix` (2..36; any other value means 10). Radix 10 writes
// doubles with 17 significant digits in general notation.
std::string numberToText(const CScriptNumber& number, int radix = 10);

// The number a text denotes: blanks around it allowed, hexadecimal with 0x,
// octal with a leading 0, decimal otherwise, the words Infinity and
// -Infinity; NaN for anything else, 0 for empty or blank text.
CScriptNumber textToNumber(const std::string& text);

// Reads an integer from the start of `text` in `radix` (0: 10 with the 0x and
// octal prefixes). `end` receives the offset after the last digit read,
// `radixUsed` the radix used, 0 when nothing was read.
CScriptNumber scriptParseInt(const std::string& text, int radix, std::size_t* end = nullptr,
                             int* radixUsed = nullptr);

// Reads a number from the start of `text` as the C library's strtod does in
// the "C" locale, after blanks, a sign and the word Infinity. `end` receives
// the offset after what was read, 0 when nothing was read.
CScriptNumber scriptParseFloat(const std::string& text, std::size_t* end = nullptr);

// The text in double quotes with escapes for quotes, backslashes, control
// bytes and bytes above 127.
std::string quoteString(const std::string& text);

// Every occurrence of `byte` in `text` replaced by `replacement`. The scan
// goes on after each inserted text, so a replacement that holds the byte is
// not replaced again.
std::string replaceByteWithText(const std::string& text, char byte, const std::string& replacement);

// The name bare when it is an identifier and no keyword, else quoted.
std::string quotePropertyName(const std::string& name);
