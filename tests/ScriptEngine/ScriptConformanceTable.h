#pragma once

// The table of scripts with the outcome the engine must give for each: what
// the script prints and, when an exception reaches the host, its text.

#include <string>
#include <vector>

struct ScriptConformanceCase
{
    const char* code;
    // Standard output, then "!! " and the exception's text form when one
    // reaches the host.
    const char* outcome;
    // The same for the code wrapped by wrapInTry; null when it is `outcome`.
    const char* outcomeInTry;
    // The engine's memory limit in MiB for this case; 0 for the default.
    // Where the limit is met depends on what the engine holds already, so
    // such a case's exception text is compared without its position.
    int memoryLimitMiB = 0;
};

// Every case runs under this file name.
constexpr const char* kConformanceFileName = "row.js";

const std::vector<ScriptConformanceCase>& scriptConformanceCases();

// "try { <code> } catch (e) { print(e); }"
std::string wrapInTry(const std::string& code);
