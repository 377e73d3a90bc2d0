// The general library: the debugging dumps trace and Object.prototype.dump,
// Object.prototype.clone, the engine's own JSON text form (JSON.stringify and
// JSON.parse) and the array functions contains, remove and join.
//
// The JSON pair writes and reads this engine's source form of a value: bare
// identifier keys, " : " between key and value, three-space indentation and
// script string escapes. It is not the interchange format of the same name.

#include "ScriptEngine/CTinyJS.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

CTinyJS* engineOf(const CScriptVarScopeFncPtr& scope)
{
    return scope->getContext();
}

// Loose equality of `value` and element `index` of `array`.
bool looselyEqualsElement(const CScriptVarPtr& value, const CScriptVarPtr& array, uint32_t index)
{
    CTinyJS* engine = array->getContext();
    return engine->binaryOperation(value, array->getArrayIndex(index), LEX_EQUAL)->toBoolean();
}

void nativeTrace(const CScriptVarScopeFncPtr& scope, void* userData)
{
    if (scope->argumentCount() > 0)
        scope->argumentAt(0)->trace("");
    else
        static_cast<CTinyJS*>(userData)->rootScope->trace("root");
}

void nativeObjectDump(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->parameter("this")->trace("> ");
}

void nativeObjectClone(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(scope->parameter("this")->clone());
}

void nativeJSONStringify(const CScriptVarScopeFncPtr& scope, void*)
{
    // Only a value met inside itself is a cycle: the same object written
    // twice side by side is written twice.
    bool cycle = false;
    const std::string text = scope->parameter("obj")->getParsableString(&cycle);
    if (cycle)
        scope->throwScriptError(TypeError, "cyclic object value");
    scope->setResult(newStringVar(engineOf(scope), text));
}

void nativeArrayContains(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr value = scope->parameter("obj");
    CScriptVarPtr array = scope->parameter("this");
    const uint32_t length = array->getArrayLength();
    bool found = false;
    for (uint32_t index = 0; index < length && !found; ++index)
        found = looselyEqualsElement(value, array, index);
    CTinyJS* engine = engineOf(scope);
    scope->setResult(found ? engine->trueValue : engine->falseValue);
}

void nativeArrayRemove(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarPtr value = scope->parameter("obj");
    CScriptVarPtr array = scope->parameter("this");
    const uint32_t length = array->getArrayLength();
    // Every comparison is made before anything changes.
    std::vector<uint32_t> matches;
    for (uint32_t index = 0; index < length; ++index)
        if (looselyEqualsElement(value, array, index))
        {
            matches.push_back(index);
            engineOf(scope)->checkMemory(matches.size() * sizeof(uint32_t));
        }
    if (matches.empty())
        return;
    // The remaining elements move down over the removed ones; holes after the
    // first removed element close up, holes before it stay.
    auto nextMatch = matches.begin();
    uint32_t write = matches.front();
    for (uint32_t read = matches.front(); read < length; ++read)
    {
        CScriptVarEntryPtr child = array->findChild(std::to_string(read));
        if (nextMatch != matches.end() && *nextMatch == read)
        {
            if (child)
                array->removeChild(child);
            ++nextMatch;
        }
        else if (child)
        {
            CScriptVarPtr element = child->value;
            array->removeChild(child);
            array->setArrayIndex(write++, element);
        }
    }
}

void nativeArrayJoin(const CScriptVarScopeFncPtr& scope, void*)
{
    const std::string separator = scope->parameter("separator")->toText();
    CScriptVarPtr array = scope->parameter("this");
    const uint32_t length = array->getArrayLength();
    std::string text;
    for (uint32_t index = 0; index < length; ++index)
    {
        if (index)
            text += separator;
        text += array->getArrayIndex(index)->toText();
        engineOf(scope)->checkMemory(text.size());
    }
    scope->setResult(newStringVar(engineOf(scope), text));
}

// --- what JSON.parse accepts

bool isFunctionToken(int id)
{
    return id >= LEX_FUNCTION_STATEMENT && id <= LEX_SETTER;
}

bool isAssignmentToken(int id)
{
    return id == '=' || (id >= LEX_PLUSEQUAL && id <= LEX_XOREQUAL);
}

// Tokens after which "(" is a call.
bool endsOperand(int id)
{
    static const int operandEnds[] = {LEX_ID,      LEX_INT,    LEX_FLOAT,          LEX_STRING, LEX_REGEXP, LEX_R_TRUE,
                                      LEX_R_FALSE, LEX_R_NULL, LEX_OBJECT_LITERAL, ')',        ']'};
    return isFunctionToken(id) ||
           std::find(std::begin(operandEnds), std::end(operandEnds), id) != std::end(operandEnds);
}

[[noreturn]] void refuseToken(const CScriptToken& token)
{
    const std::string text = token.id() == LEX_ID ? token.string().text : tokenToText(token.id());
    throw new CScriptException(SyntaxError, "JSON.parse runs no code: got " + text, "JSON.parse", token.line,
                               token.column);
}

// Refuses, before anything is evaluated, every token of a parsed text that
// would run code: a call, new, an assignment, an increment or decrement,
// delete, yield, let, a member access, a name other than undefined, NaN and
// Infinity, and an operator applied to an object, array or function (its
// conversion would call valueOf or toString). Functions are made, never run,
// so their bodies are not looked at; a getter or setter is refused, since
// merely reading or writing the parsed object's property would run it.
void checkRunsNoCode(const TOKEN_VECT& list)
{
    const CScriptToken* composite = nullptr;
    const CScriptToken* firstOperator = nullptr;
    int previous = 0;
    for (const CScriptToken& token : list)
    {
        const int id = token.id();
        if (id == LEX_ID)
        {
            const std::string& name = token.string().text;
            if (name != "undefined" && name != "NaN" && name != "Infinity")
                refuseToken(token);
        }
        else if (id == LEX_R_NEW || id == LEX_R_DELETE || id == LEX_R_YIELD || id == LEX_R_LET ||
                 id == LEX_PLUSPLUS || id == LEX_MINUSMINUS || id == '.' || isAssignmentToken(id) ||
                 id == LEX_GETTER || id == LEX_SETTER ||
                 id == '[' || (id == '(' && endsOperand(previous)))
            refuseToken(token);
        if (id == LEX_OBJECT_LITERAL)
        {
            for (const CScriptTokenDataObjectLiteral::Element& element : token.objectLiteral().elements)
                checkRunsNoCode(element.value);
            composite = composite ? composite : &token;
        }
        else if (isFunctionToken(id))
            composite = composite ? composite : &token;
        else if (!endsOperand(id) && id != '(' && id != LEX_SKIP && id != LEX_EOF && !firstOperator)
            firstOperator = &token;
        previous = id;
    }
    if (composite && firstOperator)
        refuseToken(*firstOperator);
}

}  // namespace

void CTinyJS::registerFunctions(CTinyJS* engine)
{
    engine->addNative("function trace()", nativeTrace, engine);
    engine->addNative("function Object.prototype.dump()", nativeObjectDump, nullptr);
    engine->addNative("function Object.prototype.clone()", nativeObjectClone, nullptr);
    engine->addNative("function JSON.stringify(obj, replacer)", nativeJSONStringify, nullptr);
    engine->addNative("function Array.prototype.contains(obj)", nativeArrayContains, nullptr);
    engine->addNative("function Array.prototype.remove(obj)", nativeArrayRemove, nullptr);
    engine->addNative("function Array.prototype.join(separator)", nativeArrayJoin, nullptr);
}

void CTinyJS::nativeJSONParse(const CScriptVarScopeFncPtr& scope, void*)
{
    const std::string text = scope->parameter("text")->toText();
    runCompiledText(scope, [this, &text](CScriptResult& execute) {
        // A text without any token is undefined.
        CScriptScanner probe(text.c_str(), "JSON.parse", 0, 0);
        if (probe.token == LEX_EOF)
            return CScriptVarPtr();
        // The leading marker makes the parser read exactly one primary
        // expression and then require the end of the text.
        const std::string marked = "\xA7" + text;
        CScriptTokenParser tokens(marked.c_str(), "JSON.parse", 0, -1);
        checkRunsNoCode(tokens.tokens);
        tokenReader = &tokens;
        CScriptVarPtr value = evaluatePrimary(execute)->value;
        tokens.expectToken(LEX_EOF);
        tokenReader = nullptr;
        return value;
    });
}
