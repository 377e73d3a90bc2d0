// The String library. Almost every method exists twice: on String.prototype,
// where the string is the call's this, and on String, where it is a first
// parameter named this; both read the scope entry "this". Strings are byte
// strings, and the engine has no regular expressions: search, replace and
// split match their pattern as literal text, plain, case-blind or anchored.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptNativeData.h"
#include "ScriptEngine/ScriptText.h"
#include "ScriptEngine/ScriptVar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

// Case mapping of the ASCII letters only, whatever the process locale: the
// C library's toupper and tolower follow the locale and take no plain char
// above 127.
unsigned char asciiUpper(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

unsigned char asciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The string value of "this"; the value itself when it is a string already,
// so that long texts are not copied. Undefined and null have none.
CScriptVarPtr thisString(const CScriptVarScopeFncPtr& scope)
{
    CScriptVarPtr value = scope->parameter("this");
    if (value->isUndefined() || value->isNull())
        scope->throwScriptError(TypeError, "can't convert undefined to object");
    if (value->isString())
        return value;
    return newStringVar(scope->getContext(), value->toText());
}

const std::string& textOf(const CScriptVarPtr& stringValue)
{
    return static_cast<CScriptVarString*>(stringValue.get())->getString();
}

// A position or count argument: truncated toward zero, -2147483648 outside
// the 32-bit range, 0 for NaN, the infinities and a missing argument.
int64_t integerParameter(const CScriptVarScopeFncPtr& scope, const char* name)
{
    return scope->parameter(name)->toInt();
}

void setStringResult(const CScriptVarScopeFncPtr& scope, const std::string& text)
{
    scope->setResult(newStringVar(scope->getContext(), text));
}

void setIntegerResult(const CScriptVarScopeFncPtr& scope, int64_t value)
{
    scope->setResult(newNumberVar(scope->getContext(), CScriptNumber(static_cast<double>(value))));
}

// A literal pattern and the three flags that steer its matching.
struct Pattern
{
    std::string text;
    bool global = false;
    bool ignoreCase = false;
    bool sticky = false;
};

Pattern readPatternArgument(const CScriptVarScopeFncPtr& scope, const char* patternName, bool undefinedIsEmpty,
                            const char* flagsName)
{
    Pattern pattern;
    CScriptVarPtr patternValue = scope->parameter(patternName);
    if (!(undefinedIsEmpty && patternValue->isUndefined()))
        pattern.text = patternValue->toText();
    if (!flagsName)
        return pattern;
    CScriptVarPtr flagsValue = scope->parameter(flagsName);
    if (flagsValue->isUndefined())
        return pattern;
    const std::string flags = flagsValue->toText();
    for (char flag : flags)
        if (!std::strchr("gimy", flag) || flag == '\0')
            scope->throwScriptError(SyntaxError, std::string("invalid regular expression flag ") + flag);
    pattern.global = flags.find('g') != std::string::npos;
    pattern.ignoreCase = flags.find('i') != std::string::npos;
    pattern.sticky = flags.find('y') != std::string::npos;
    return pattern;
}

struct Match
{
    bool found = false;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The first occurrence of `t` in `s` at or after `from` (memmem: linear
// time whatever the pattern), or npos.
std::size_t findBytes(const std::string& s, const std::string& t, std::size_t from)
{
    if (from > s.size())
        return std::string::npos;
    const void* hit = memmem(s.data() + from, s.size() - from, t.data(), t.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s.data()) : std::string::npos;
}

bool sameBytes(const char* a, const char* b, std::size_t count, bool ignoreCase)
{
    if (!ignoreCase)
        return std::memcmp(a, b, count) == 0;
    for (std::size_t i = 0; i < count; ++i)
        if (asciiUpper(static_cast<unsigned char>(a[i])) != asciiUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The pattern in `s` from `start`. Sticky: at `start` itself only. Otherwise
// the first occurrence beginning at or after `start`; one that would begin at
// the end of the string does not count, so the empty pattern does not match
// there.
Match matchPattern(const std::string& s, std::size_t start, const Pattern& pattern)
{
    const std::size_t n = s.size();
    const std::size_t m = pattern.text.size();
    if (pattern.sticky)
    {
        if (start > n || n - start < m || !sameBytes(s.data() + start, pattern.text.data(), m, pattern.ignoreCase))
            return {};
        return {true, start, start + m};
    }
    if (start >= n)
        return {};
    if (!pattern.ignoreCase)
    {
        const std::size_t begin = findBytes(s, pattern.text, start);
        if (begin == std::string::npos)
            return {};
        return {true, begin, begin + m};
    }
    for (std::size_t i = start; m <= n - i; ++i)
        if (sameBytes(s.data() + i, pattern.text.data(), m, true))
            return {true, i, i + m};
    return {};
}

// --- the natives

void nativeCharAt(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr holder = thisString(scope);
    const std::string& s = textOf(holder);
    const int64_t p = integerParameter(scope, "pos");
    setStringResult(scope, p < 0 || p >= static_cast<int64_t>(s.size()) ? std::string() : s.substr(p, 1));
}

void nativeCharCodeAt(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr holder = thisString(scope);
    const std::string& s = textOf(holder);
    const int64_t p = integerParameter(scope, "pos");
    if (p < 0 || p >= static_cast<int64_t>(s.size()))
        scope->setResult(scope->getContext()->nanValue);
    else
        setIntegerResult(scope, static_cast<unsigned char>(s[p]));
}

void nativeConcat(const CScriptVarScopeFncPtr& scope, void* userData)
{
    std::string s = textOf(thisString(scope));
    const int count = scope->argumentCount();
    for (int i = scriptengine::userDataValue(userData); i < count; ++i)
        s += scope->argumentAt(i)->toText();
    setStringResult(scope, s);
}

// indexOf (user data 0) and lastIndexOf: the start position defaults to 0,
// respectively the end; a negative one gives 0, +Infinity the end, NaN the
// default.
void nativeIndexOf(const CScriptVarScopeFncPtr& scope, void* userData)
{
    CScriptVarPtr holder = thisString(scope);
    const std::string& s = textOf(holder);
    const std::string search = scope->parameter("search")->toText();
    const bool backward = scriptengine::userDataValue(userData) != 0;
    std::size_t position = backward ? s.size() : 0;
    const CScriptNumber pos = scope->parameter("pos")->toScriptNumber();
    if (!pos.isNaN())
    {
        if (pos.sign() < 0)
            position = 0;
        else if (pos.isInfinity())
            position = s.size();
        else
            position = static_cast<std::size_t>(std::min(std::trunc(pos.toDouble()), 4294967296.0));
    }
    const std::size_t found = backward ? s.rfind(search, position) : findBytes(s, search, position);
    setIntegerResult(scope, found == std::string::npos ? -1 : static_cast<int64_t>(found));
}

void nativeLocaleCompare(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr holder = thisString(scope);
    const int order = textOf(holder).compare(scope->parameter("compareString")->toText());
    setIntegerResult(scope, order < 0 ? -1 : order > 0 ? 1 : 0);
}

void nativeQuote(const CScriptVarScopeFncPtr& scope, void*)
{
    setStringResult(scope, quoteString(textOf(thisString(scope))));
}

// replace: the replacement text is taken as it is ("$&" and the other dollar
// forms mean nothing). A function as replacement is called for each match
// with the matched text and with the root scope as this, the this of a plain
// call at the top level; its exception leaves replace.
void nativeReplace(const CScriptVarScopeFncPtr& scope, void*)
{
    CTinyJS* engine = scope->getContext();
    CScriptVarPtr holder = thisString(scope);
    const std::string& s = textOf(holder);
    const Pattern pattern = readPatternArgument(scope, "substr", false, "flags");
    CScriptVarPtr replacement = scope->parameter("newsubstr");
    const CScriptVarFunctionPtr callback = replacement->isFunction() ? CScriptVarFunctionPtr(replacement)
                                                                     : CScriptVarFunctionPtr();
    std::string fixedText;
    if (!callback)
        fixedText = replacement->toText();
    const bool global = pattern.global && !pattern.text.empty();

    std::string result;
    result.reserve(s.size());
    std::size_t q = 0;
    for (;;)
    {
        const Match match = matchPattern(s, q, pattern);
        if (!match.found)
            break;
        result.append(s, q, match.begin - q);
        if (callback)
        {
            CScriptVarPtr matched = newStringVar(engine, s.substr(match.begin, match.end - match.begin));
            result += engine->callFunctionChecked(callback, {matched}, engine->rootScope)->toText();
        }
        else
            result += fixedText;
        q = match.end;
        if (match.begin == match.end)
        {
            if (q == s.size())
                break;
            result += s[q++];
        }
        if (!global)
            break;
    }
    result.append(s, q, std::string::npos);
    setStringResult(scope, result);
}

void nativeSearch(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr holder = thisString(scope);
    const Match match = matchPattern(textOf(holder), 0, readPatternArgument(scope, "regexp", true, "flags"));
    setIntegerResult(scope, match.found ? static_cast<int64_t>(match.begin) : -1);
}

enum SliceMode
{
    STATIC_FORM = 1,  // the string is the first argument
    SUBSTRING = 2,    // substring's rules instead of slice's
};

// The number of arguments after the string.
int argumentsAfterString(const CScriptVarScopeFncPtr& scope, int mode)
{
    return scope->argumentCount() - ((mode & STATIC_FORM) ? 1 : 0);
}

void nativeSlice(const CScriptVarScopeFncPtr& scope, void* userData)
{
    const int mode = scriptengine::userDataValue(userData);
    const bool substring = (mode & SUBSTRING) != 0;
    CScriptVarPtr holder = thisString(scope);
    const std::string& s = textOf(holder);
    const int64_t n = static_cast<int64_t>(s.size());
    int64_t start = integerParameter(scope, "start");
    if (!substring && start < 0)
        start += n;
    int64_t end = n;
    // An end argument counts when it is passed, even as undefined.
    if (argumentsAfterString(scope, mode) > 1)
    {
        end = integerParameter(scope, "end");
        if (substring && end < start)
            std::swap(start, end);
        if (!substring && end < 0)
            end += n;
    }
    else if (substring && start > n)
        std::swap(start, end);
    start = std::max<int64_t>(start, 0);
    setStringResult(scope, start < n && start < end ? s.substr(start, std::min(n, end) - start) : std::string());
}

// substr: a negative start gives the empty string rather than counting from
// the end; a negative length takes the rest.
void nativeSubstr(const CScriptVarScopeFncPtr& scope, void* userData)
{
    CScriptVarPtr holder = thisString(scope);
    const std::string& s = textOf(holder);
    const int64_t start = integerParameter(scope, "start");
    if (start < 0 || start >= static_cast<int64_t>(s.size()))
        return setStringResult(scope, std::string());
    if (argumentsAfterString(scope, scriptengine::userDataValue(userData)) < 2)
        return setStringResult(scope, s.substr(start));
    const int64_t length = integerParameter(scope, "length");
    setStringResult(scope, s.substr(start, length < 0 ? std::string::npos : static_cast<std::size_t>(length)));
}

void nativeSplit(const CScriptVarScopeFncPtr& scope, void*)
{
    CTinyJS* engine = scope->getContext();
    CScriptVarPtr holder = thisString(scope);
    const std::string& s = textOf(holder);
    const Pattern separator = readPatternArgument(scope, "separator", true, nullptr);
    CScriptVarPtr limitValue = scope->parameter("limit");
    const int64_t limit = limitValue->isUndefined() ? 2147483647 : limitValue->toInt();

    CScriptVarPtr result = newArrayVar(engine);
    scope->setResult(result);
    if (limit == 0)
        return;
    if (s.empty() || scope->parameter("separator")->isUndefined())
        return result->setArrayIndex(0, holder);
    if (separator.text.empty())
    {
        const int64_t count = limit < 0 ? 0 : std::min<int64_t>(limit, static_cast<int64_t>(s.size()));
        for (int64_t i = 0; i < count; ++i)
            result->setArrayIndex(static_cast<uint32_t>(i), newStringVar(engine, s.substr(i, 1)));
        return;
    }
    // A negative limit stops after the first element.
    std::size_t q = 0;
    for (int64_t count = 1;; ++count)
    {
        const Match match = matchPattern(s, q, separator);
        const std::size_t pieceEnd = match.found ? match.begin : s.size();
        result->setArrayIndex(static_cast<uint32_t>(count - 1), newStringVar(engine, s.substr(q, pieceEnd - q)));
        if (count >= limit || !match.found)
            return;
        q = match.end;
    }
}

template <unsigned char (*Map)(unsigned char)>
void caseNative(const CScriptVarScopeFncPtr& scope, void*)
{
    std::string s = textOf(thisString(scope));
    for (char& c : s)
        c = static_cast<char>(Map(static_cast<unsigned char>(c)));
    setStringResult(scope, s);
}

enum TrimMode
{
    KEEP_END = 1,    // trimLeft
    KEEP_START = 2,  // trimRight
};

// A string made only of trimmed characters comes back unchanged.
void nativeTrim(const CScriptVarScopeFncPtr& scope, void* userData)
{
    static const char* const kBlanks = " \t\r\n";
    const int mode = scriptengine::userDataValue(userData);
    CScriptVarPtr holder = thisString(scope);
    const std::string& s = textOf(holder);
    std::size_t start = 0;
    std::size_t length = std::string::npos;
    if (!(mode & KEEP_START))
    {
        const std::size_t first = s.find_first_not_of(kBlanks);
        start = first == std::string::npos ? 0 : first;
    }
    if (!(mode & KEEP_END))
    {
        const std::size_t last = s.find_last_not_of(kBlanks);
        if (last != std::string::npos)
            length = last + 1 - start;
    }
    setStringResult(scope, s.substr(start, length));
}

// The first byte as a signed 8-bit value (charCodeAt gives it unsigned).
void nativeCharToInt(const CScriptVarScopeFncPtr& scope, void*)
{
    const std::string s = scope->parameter("ch")->toText();
    setIntegerResult(scope, s.empty() ? 0 : static_cast<int8_t>(static_cast<unsigned char>(s[0])));
}

// The low 8 bits of the code as a one-byte string; code 0 gives "".
void nativeFromCharCode(const CScriptVarScopeFncPtr& scope, void*)
{
    const char c = static_cast<char>(integerParameter(scope, "char") & 0xFF);
    setStringResult(scope, c ? std::string(1, c) : std::string());
}

struct StringMethod
{
    const char* prototypeSignature;
    const char* staticSignature;
    CScriptNativeCallback callback;
    int prototypeData;
    int staticData;
};

const StringMethod kStringMethods[] = {
    {"function String.prototype.charAt(pos)", "function String.charAt(this,pos)", nativeCharAt, 0, 0},
    {"function String.prototype.charCodeAt(pos)", "function String.charCodeAt(this,pos)", nativeCharCodeAt, 0, 0},
    {"function String.prototype.concat()", "function String.concat(this)", nativeConcat, 0, 1},
    {"function String.prototype.indexOf(search,pos)", "function String.indexOf(this,search,pos)", nativeIndexOf, 0,
     0},
    {"function String.prototype.lastIndexOf(search,pos)", "function String.lastIndexOf(this,search,pos)",
     nativeIndexOf, -1, -1},
    {"function String.prototype.localeCompare(compareString)", "function String.localeCompare(this,compareString)",
     nativeLocaleCompare, 0, 0},
    {"function String.prototype.quote()", "function String.quote(this)", nativeQuote, 0, 0},
    {"function String.prototype.replace(substr, newsubstr, flags)",
     "function String.replace(this, substr, newsubstr, flags)", nativeReplace, 0, 0},
    {"function String.prototype.search(regexp, flags)", "function String.search(this, regexp, flags)", nativeSearch,
     0, 0},
    {"function String.prototype.slice(start,end)", "function String.slice(this,start,end)", nativeSlice, 0,
     STATIC_FORM},
    {"function String.prototype.split(separator,limit)", "function String.split(this,separator,limit)", nativeSplit,
     0, 0},
    {"function String.prototype.substr(start,length)", "function String.substr(this,start,length)", nativeSubstr, 0,
     STATIC_FORM},
    {"function String.prototype.substring(start,end)", "function String.substring(this,start,end)", nativeSlice,
     SUBSTRING, SUBSTRING | STATIC_FORM},
    {"function String.prototype.toLowerCase()", "function String.toLowerCase(this)", caseNative<asciiLower>, 0, 0},
    {"function String.prototype.toLocaleLowerCase()", "function String.toLocaleLowerCase(this)",
     caseNative<asciiLower>, 0, 0},
    {"function String.prototype.toUpperCase()", "function String.toUpperCase(this)", caseNative<asciiUpper>, 0, 0},
    {"function String.prototype.toLocaleUpperCase()", "function String.toLocaleUpperCase(this)",
     caseNative<asciiUpper>, 0, 0},
    {"function String.prototype.trim()", "function String.trim(this)", nativeTrim, 0, 0},
    {"function String.prototype.trimLeft()", "function String.trimLeft(this)", nativeTrim, KEEP_END, KEEP_END},
    {"function String.prototype.trimRight()", "function String.trimRight(this)", nativeTrim, KEEP_START, KEEP_START},
};

}  // namespace

void CTinyJS::registerStringFunctions(CTinyJS* engine)
{
    for (const StringMethod& method : kStringMethods)
    {
        engine->addNative(method.prototypeSignature, method.callback, scriptengine::userDataOf(method.prototypeData),
                          SCRIPTVARENTRY_NATIVEDEFAULT);
        engine->addNative(method.staticSignature, method.callback, scriptengine::userDataOf(method.staticData),
                          SCRIPTVARENTRY_NATIVEDEFAULT);
    }
    engine->addNative("function charToInt(ch)", nativeCharToInt, nullptr, SCRIPTVARENTRY_NATIVEDEFAULT);
    engine->addNative("function String.prototype.fromCharCode(char)", nativeFromCharCode, nullptr,
                      SCRIPTVARENTRY_NATIVEDEFAULT);
}
