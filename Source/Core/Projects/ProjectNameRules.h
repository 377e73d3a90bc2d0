#pragma once

#include <string>

namespace core
{
// The rules the project manager applies to the names of projects and of
// their folders, and its way of telling the user of a refusal.

// One of the characters no project or folder name may hold, so that the
// names stay valid on every system the projects travel to.
bool isForbiddenNameCharacter(char c);
bool hasForbiddenCharacter(const std::string& name);
// A name the projects list could never show: empty, or a hidden file here.
bool isHiddenName(const std::string& name);
// Whether the relative directory is the directory itself or lies below it.
bool isWithinDirectory(const std::string& candidate, const std::string& directory);
// The localised text of the key; the key itself without a localiser.
std::string translateKey(const char* key);
// The modal error popup titled "TEXT_ERROR" with the localised text of the key.
void showProjectError(const char* file, int line, const char* key);
} // namespace core
