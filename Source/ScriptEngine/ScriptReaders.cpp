#include "ScriptEngine/ScriptReaders.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"
#include "Utilities/Log.h"

#include <cmath>
#include <memory>

namespace utilities
{

namespace
{

[[noreturn]] void refuse(const CScriptVarEntryPtr& entry, const char* what)
{
    throw new CScriptException(Error, entry->name + what);
}

// The number form of a value (primitive value, then number conversion); a
// script throw while converting refuses the value.
double numberOf(const CScriptVarEntryPtr& entry, const CScriptVarPtr& value)
{
    try
    {
        return value->toScriptNumber().toDouble();
    }
    catch (const CScriptVarPtr&)
    {
        refuse(entry, "is not a number");
    }
}

// Calls the setting `name` and converts its value with `convert`; any script
// error on the way comes back as one exception naming the setting.
template <class Convert>
auto evaluateSetting(CTinyJS& engine, const std::string& name, Convert convert)
{
    try
    {
        return convert(engine.evaluateComplex(name + "()", "", 0, 0));
    }
    catch (CScriptException* e)
    {
        std::unique_ptr<CScriptException> owned(e);
        throw new CScriptException(Error, name + " " + e->toString());
    }
}

}  // namespace

bool scriptVarToBool(const CScriptVarEntryPtr& entry)
{
    if (!entry->value->isBool())
        refuse(entry, "is not a bool");
    return entry->value->toBoolean();
}

double scriptVarToNumber(const CScriptVarEntryPtr& entry)
{
    if (!entry->value->isRealNumber())
        refuse(entry, "is not a number");
    return numberOf(entry, entry->value);
}

std::string scriptVarToString(const CScriptVarEntryPtr& entry)
{
    if (!entry->value->isString())
        refuse(entry, "is not a string");
    return entry->value->toText();
}

math::Vector4<float> scriptArrayToVector4(const CScriptVarEntryPtr& entry)
{
    static const char* const missing[] = {"has no child at index 0", "has no child at index 1",
                                          "has no child at index 2", "has no child at index 3"};
    math::Vector4<float> vector;
    for (uint32_t index = 0; index < 4; ++index)
    {
        CScriptVarPtr element = entry->value->getArrayIndex(index);
        if (!element)
            refuse(entry, missing[index]);
        // A missing or non-numeric component would store NaN, which also
        // compares unequal to itself on every reload.
        const float component = static_cast<float>(numberOf(entry, element));
        if (!std::isfinite(component))
            refuse(entry, "is not a number");
        vector[index] = component;
    }
    return vector;
}

bool evaluateScriptBool(CTinyJS& engine, const std::string& name)
{
    return evaluateSetting(engine, name, scriptVarToBool);
}

float evaluateScriptNumber(CTinyJS& engine, const std::string& name)
{
    return evaluateSetting(engine, name, [](const CScriptVarEntryPtr& entry) {
        return static_cast<float>(scriptVarToNumber(entry));
    });
}

std::string evaluateScriptString(CTinyJS& engine, const std::string& name)
{
    return evaluateSetting(engine, name, scriptVarToString);
}

math::Vector4<float> evaluateScriptVector4(CTinyJS& engine, const std::string& name)
{
    return evaluateSetting(engine, name, scriptArrayToVector4);
}

void nativePrint(const CScriptVarScopeFncPtr& scope, void*)
{
    const std::string text = scope->parameter("text")->toText();
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "> %s\n", text.c_str());
}

}  // namespace utilities
