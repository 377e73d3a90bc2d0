#pragma once

#include <string>
#include <vector>

namespace core
{
// The whitespace-separated words of text (blank, tab, line feed, vertical tab,
// form feed and carriage return; a run counts as one separator), sorted by
// bytes, equal words kept.
std::vector<std::string> splitTagText(const std::string& text);
// The words joined by single blanks, in list order.
std::string joinTagText(const std::vector<std::string>& words);
} // namespace core
