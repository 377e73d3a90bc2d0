/*
 * Converts between the text of a tag cell and its sorted word list. Splitting and joining again
 * normalises a text: "b  a b" becomes a, b, b and then "a b b".
 */
#include "Core/DatabaseManager/TagText.h"

#include <algorithm>

namespace core
{
std::vector<std::string> splitTagText(const std::string& text)
{
    static const char* const kSeparators = " \t\n\v\f\r";
    std::vector<std::string> words;
    size_t start = text.find_first_not_of(kSeparators);
    while (start != std::string::npos)
    {
        const size_t end = text.find_first_of(kSeparators, start);
        // Without a further separator the rest of the text is the last word, and npos ends the
        // loop.
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(kSeparators, end);
    }
    std::sort(words.begin(), words.end());
    return words;
}

std::string joinTagText(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
    {
        // The address test adds the blank even after an empty first word, where text is still
        // empty.
        if (!text.empty() || &word != &words.front())
            text += ' ';
        text += word;
    }
    return text;
}
} // namespace core
