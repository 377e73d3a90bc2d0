/*
 * Turns short texts into engine values, calls a function with them and turns the outcome back into
 * one line of text. The overload of call that takes texts converts them with valueFromText and
 * hands over to the one that takes values, which looks the function up, runs it and passes the
 * result to describeValue. A missing function, an engine error and a thrown script value come back
 * as text as well, so a test compares one string in each of these cases.
 */
#include "LibraryCaller.h"

#include "ScriptEngine/CScriptException.h"

#include <charconv>
#include <cstdlib>
#include <memory>

CScriptVarPtr valueFromText(CTinyJS& engine, const std::string& text)
{
    // The length check comes first because front and back need a non-empty text, and a lone quote
    // would otherwise count as its own opening and closing quote.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        return newStringVar(&engine, text.substr(1, text.size() - 2));
    if (text == "undefined")
        return engine.undefinedValue;
    if (text == "null")
        return engine.nullValue;
    if (text == "true" || text == "false")
        return newBoolVar(&engine, text == "true");
    if (text == "NaN")
        return newNumberVar(&engine, CScriptNumber::notANumber());
    if (text == "Infinity" || text == "-Infinity")
        return newNumberVar(&engine, CScriptNumber::infinity(text[0] == '-' ? -1 : 1));
    // strtod keeps the sign of -0 and gives 0 for a text that does not start with a number, so a
    // misspelt word becomes 0 without an error.
    return newNumberVar(&engine, CScriptNumber(std::strtod(text.c_str(), nullptr)));
}

std::string describeValue(const CScriptVarPtr& value)
{
    if (value->isNumber())
    {
        const CScriptNumber number = value->toScriptNumber();
        switch (number.getKind())
        {
        case CScriptNumber::NEGATIVE_ZERO:
            return "-0";
        case CScriptNumber::INT:
            return "Int " + std::to_string(number.intValue());
        case CScriptNumber::NOT_A_NUMBER:
            return "NaN";
        case CScriptNumber::INFINITE:
            return number.isInfinity() < 0 ? "-Infinity" : "Infinity";
        default:
        {
            // The shortest text that reads back as the same double.
            char digits[32];
            // to_chars writes no terminating zero, hence the string built from two pointers. The
            // longest shortest form of a double has 24 characters, so 32 are enough.
            const auto end = std::to_chars(digits, digits + sizeof digits, number.doubleValue()).ptr;
            return "Double " + std::string(digits, end);
        }
        }
    }
    if (value->isString())
        return "'" + value->toText() + "'";
    if (value->isArray())
    {
        std::string text = "[";
        const uint32_t length = value->getArrayLength();
        for (uint32_t i = 0; i < length; ++i)
            text += (i ? ", " : "") + describeValue(value->getArrayIndex(i));
        return text + "]";
    }
    return value->toText();
}

LibraryCaller::LibraryCaller() = default;

CScriptVarPtr LibraryCaller::global(const std::string& name)
{
    CScriptVarEntryPtr entry = engine.rootScope->findChild(name);
    return entry ? entry->value : CScriptVarPtr();
}

std::string LibraryCaller::call(const CScriptVarPtr& owner, const std::string& name, const std::string& thisText,
                                const std::vector<std::string>& arguments)
{
    std::vector<CScriptVarPtr> values;
    for (const std::string& text : arguments)
        values.push_back(valueFromText(engine, text));
    return call(owner, name, valueFromText(engine, thisText), values);
}

std::string LibraryCaller::call(const CScriptVarPtr& owner, const std::string& name, const CScriptVarPtr& thisValue,
                                const std::vector<CScriptVarPtr>& arguments)
{
    CScriptVarEntryPtr entry = owner->findChild(name);
    if (!entry || !entry->value->isFunction())
        return "no function " + name;
    try
    {
        return describeValue(engine.callFunctionChecked(CScriptVarFunctionPtr(entry->value), arguments, thisValue));
    }
    catch (CScriptException* exception)
    {
        // Engine errors are thrown as heap pointers. The owner frees this one after the returned
        // text has been built from it.
        std::unique_ptr<CScriptException> owned(exception);
        return std::string(ERROR_NAME[owned->errorType]) + ": " + owned->message;
    }
    catch (const CScriptVarPtr& thrown)
    {
        return "thrown " + thrown->toText();
    }
}
