#pragma once

// Typed readers of script settings: a setting is a script function without
// parameters, called by name; its value is checked and converted to a native
// type. Every failure is one CScriptException (type Error, no position)
// thrown by pointer, whose message starts with the setting's name and a blank.

#include "Math/Vector4.h"
#include "ScriptEngine/ScriptVar.h"

#include <string>

class CTinyJS;

namespace utilities
{

bool evaluateScriptBool(CTinyJS& engine, const std::string& name);
// A number of the integer or double kind; NaN, the infinities and negative
// zero are refused.
float evaluateScriptNumber(CTinyJS& engine, const std::string& name);
std::string evaluateScriptString(CTinyJS& engine, const std::string& name);
// Elements 0 to 3 of the value as numbers; refused unless all four are finite.
math::Vector4<float> evaluateScriptVector4(CTinyJS& engine, const std::string& name);

// The checks and conversions of the readers on a result entry, without the
// wrapping of the message; the entry's name starts the message.
bool scriptVarToBool(const CScriptVarEntryPtr& entry);
double scriptVarToNumber(const CScriptVarEntryPtr& entry);
std::string scriptVarToString(const CScriptVarEntryPtr& entry);
math::Vector4<float> scriptArrayToVector4(const CScriptVarEntryPtr& entry);

// The native "function print(text)": logs "> " and the text at INFO.
void nativePrint(const CScriptVarScopeFncPtr& scope, void* userData);

}  // namespace utilities
