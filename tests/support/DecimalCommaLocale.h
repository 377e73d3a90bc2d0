#pragma once

#include <string>

namespace testsupport
{
// Selects a decimal-comma locale (de_DE, UTF-8) for the whole process with
// setlocale(LC_ALL), the way a desktop session's locale is selected when Qt
// starts. The locale is compiled with localedef from the Debian locale sources
// into a cache folder below the temporary folder, once per machine and user,
// and found through LOCPATH. Returns false with a reason in `error` when it
// cannot be compiled or selected, or when it does not write a decimal comma.
bool selectDecimalCommaLocale(std::string& error);

// Back to the classic "C" locale for every category.
void selectClassicLocale();
} // namespace testsupport
