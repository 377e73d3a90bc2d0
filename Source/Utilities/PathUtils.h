#pragma once

#include <string>

// Pieces of paths in which "/" is the only separator; a backslash is an
// ordinary character. Where a separator or dot is missing, the documented
// whole-string or empty result is returned.
namespace utilities
{
// After the last "/"; the whole path when there is none.
std::string fileName(const std::string& path);
// Before the last "/"; empty when there is none.
std::string directoryName(const std::string& path);
// The file name up to its first "."; the whole file name when it has none.
std::string fileBaseName(const std::string& path);
// The file name up to its last "."; the whole file name when it has none.
std::string fileNameWithoutExtension(const std::string& path);
// The file name after its last "."; the whole file name when it has none.
std::string fileExtension(const std::string& path);
// The file name after its first "."; the whole file name when it has none.
std::string fileExtensions(const std::string& path);
// The part of the path after the first occurrence of the base (the whole path
// when the base does not occur), without one leading "/".
std::string relativePath(const std::string& base, std::string path);
} // namespace utilities
