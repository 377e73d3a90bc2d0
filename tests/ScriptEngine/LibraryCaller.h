#pragma once

// An engine with the Math and String libraries whose natives the tests call
// directly, with values written as short texts.

#include "ScriptEngine/CTinyJS.h"

#include <string>
#include <vector>

// The value a short text stands for: 'text' (single quotes, no escapes) a
// string; undefined, null, true, false, NaN, Infinity, -Infinity and -0; any
// other text a number.
CScriptVarPtr valueFromText(CTinyJS& engine, const std::string& text);

// A value as the tests expect it: numbers with their kind ("Int 3",
// "Double 0.5", "-0", "NaN", "Infinity", "-Infinity"), strings quoted, arrays
// as "['a', 'b']", other values by their text.
std::string describeValue(const CScriptVarPtr& value);

class LibraryCaller
{
public:
    LibraryCaller();

    // Calls the own function `name` of `owner` with this and the arguments
    // written as texts. The result described, or "Type: message" for an error.
    std::string call(const CScriptVarPtr& owner, const std::string& name, const std::string& thisText,
                     const std::vector<std::string>& arguments);
    std::string call(const CScriptVarPtr& owner, const std::string& name, const CScriptVarPtr& thisValue,
                     const std::vector<CScriptVarPtr>& arguments);

    CScriptVarPtr global(const std::string& name);

    CTinyJS engine;
};
