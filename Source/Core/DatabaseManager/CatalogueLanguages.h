#pragma once

#include <array>
#include <string>

namespace core
{
// The catalogue's language codes. A code's position indexes every array of
// localized names and orders the language columns of the catalogue and trophy
// tables.
inline constexpr std::array<const char*, 16> kLanguages = {
    "en", "fr", "de", "it", "ja", "pt", "ru", "es",
    "ko", "nl", "zh-Hans", "sv", "nb", "fi", "tr", "zh-Hant"};

using LocalizedNames = std::array<std::string, kLanguages.size()>;

// The position of the code in kLanguages (exact comparison), or -1.
int languageIndex(const std::string& code);
} // namespace core
