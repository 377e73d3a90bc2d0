#pragma once

#include <string>

namespace utilities
{
// A new random identifier (RFC 4122 version 4) as 36 lower-case characters in
// the 8-4-4-4-12 layout, drawn from the system's random source. When that
// source fails, the failure is logged with the name of the failing call and an
// empty text is returned.
std::string generateUuid();
// Whether a uuid read from a file may name a folder: 1 to 64 hexadecimal
// digits and hyphens, so no separator, dot or NUL can take a path built on it
// out of its folder.
bool isPlainUuid(const std::string& text);
} // namespace utilities
