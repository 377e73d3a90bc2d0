#pragma once

#include <sstream>
#include <string>

namespace testsupport
{
// Runs a small test script: steps separated by ";", each a verb followed by
// integer arguments. step(verb, words) gets the verb and a stream positioned
// on the arguments; blank steps are skipped.
template <class Step>
void forEachStep(const std::string& script, Step step)
{
    std::istringstream steps(script);
    std::string text;
    while (std::getline(steps, text, ';'))
    {
        std::istringstream words(text);
        std::string verb;
        if (words >> verb)
            step(verb, words);
    }
}
} // namespace testsupport
