// The engine's own built-in natives: the constructors of the value kinds,
// Iterator, the Function constructor with call, apply and bind, eval,
// require, and the number functions.

#include "ScriptEngine/CTinyJS.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/ScriptText.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace
{

// The number of a value (valueOf first); a script throw goes on as CScriptVarPtr.
CScriptNumber numberOf(const CScriptVarPtr& value)
{
    return value->toScriptNumber();
}

// The text of a value (toString first); a script throw goes on as CScriptVarPtr.
std::string textOf(const CScriptVarPtr& value)
{
    return value->toPrimitiveForStringOrThrow()->toText();
}

// Makes the result a wrapper object for the "__constructor__" twins.
void setKindResult(const CScriptVarScopeFncPtr& scope, void* userData, const CScriptVarPtr& value)
{
    // Plain call and construction share one native here: with a null userData the primitive itself
    // is the result, and a non-null one marks construction. Only the null test counts, the pointer
    // is not read.
    scope->setResult(userData ? value->toObject() : value);
}

}  // namespace

// One number argument is a length only under construction, where userData is set; in the other
// cases the arguments become the elements. So new Array(3) asks for length 3, while Array(3) holds
// the single element 3 at index 0.
void CTinyJS::nativeArray(const CScriptVarScopeFncPtr& scope, void* userData)
{
    CScriptVarPtr array = newArrayVar(this);
    // The result is set before the array is filled; both names refer to the same array, so the
    // elements written below show in the result and the early return needs no second call.
    scope->setResult(array);
    const int count = scope->argumentCount();
    CScriptVarPointer<CScriptVarNumber> length(scope->argumentAt(0));
    if (userData && count == 1 && length)
    {
        // Only the integers 0 to 4294967295 are lengths.
        const CScriptNumber& number = length->getNumber();
        // Negative zero counts as length 0. Other numbers that are not real, such as NaN and the
        // infinities, are mapped to -1 so that the range test below rejects them together with
        // negative lengths; 2.5 falls to the trunc comparison.
        const double value = number.isReal() ? number.toDouble() : number.isNegativeZero() ? 0.0 : -1.0;
        if (value < 0.0 || value > 4294967295.0 || value != std::trunc(value))
            scope->throwScriptError(RangeError, "invalid array length");
        // Writing undefined to the last index gives the array its length: 5 writes index 4. Length
        // 0 must not come here, because value - 1 would be negative before the unsigned cast; the
        // largest length writes index 4294967294, which still fits.
        if (value > 0.0)
            array->setArrayIndex(static_cast<uint32_t>(value - 1.0), undefinedValue);
        return;
    }
    for (int i = 0; i < count; ++i)
        array->setArrayIndex(static_cast<uint32_t>(i), scope->argumentAt(i));
}

void CTinyJS::nativeString(const CScriptVarScopeFncPtr& scope, void* userData)
{
    // The argument count decides, not the value: String() gives the empty text, but
    // String(undefined) converts the undefined it was given.
    const std::string text = scope->argumentCount() > 0 ? textOf(scope->argumentAt(0)) : std::string();
    setKindResult(scope, userData, newStringVar(this, text));
}

void CTinyJS::nativeNumber(const CScriptVarScopeFncPtr& scope, void* userData)
{
    // As in nativeString, only a call with no argument at all takes the default 0; an explicit
    // undefined goes through the conversion.
    const CScriptNumber number = scope->argumentCount() > 0 ? numberOf(scope->argumentAt(0)) : CScriptNumber(0);
    setKindResult(scope, userData, newNumberVar(this, number));
}

void CTinyJS::nativeBoolean(const CScriptVarScopeFncPtr& scope, void* userData)
{
    const bool value = scope->argumentCount() > 0 && scope->argumentAt(0)->toBoolean();
    setKindResult(scope, userData, value ? trueValue : falseValue);
}

void CTinyJS::nativeIterator(const CScriptVarScopeFncPtr& scope, void*)
{
    if (scope->argumentCount() < 1)
        scope->throwScriptError(TypeError, "missing argument 0 when calling function Iterator");
    // A truthy second argument selects mode 1, otherwise mode 3 is passed on. The argument may be
    // absent, so this line relies on argumentAt accepting an index past the argument count.
    const int mode = scope->argumentAt(1)->toBoolean() ? 1 : 3;
    CScriptResult execute;
    CScriptVarPtr iterator = scope->argumentAt(0)->toIterator(execute, mode);
    // toIterator reports a script throw in the execution state, but a native reports one by
    // throwing the value, which callNative then catches.
    if (execute.isThrow())
        throw execute.value;
    scope->setResult(iterator);
}

void CTinyJS::nativeFunction(const CScriptVarScopeFncPtr& scope, void*)
{
    const int count = scope->argumentCount();
    // The last argument is the body and those before it are parameter texts. Function("a", "b",
    // "return a+b") gives the parameters "a,b" and the body "return a+b"; a single argument is all
    // body and the loop below does not run. The body is converted to text first, so its toString
    // runs before those of the parameters.
    const std::string body = count > 0 ? textOf(scope->argumentAt(count - 1)) : std::string();
    std::string parameters;
    for (int i = 0; i < count - 1; ++i)
        parameters += (i ? "," : "") + textOf(scope->argumentAt(i));
    scope->setResult(compileFunction(parameters, body)->value);
}

namespace
{

// Fetches the function on which call, apply or bind was invoked, which arrives as "this". The
// pointer is null when "this" is no function; the callers use the returned target without a test,
// so that case has to end here with the TypeError.
CScriptVarFunctionPtr targetFunction(const CScriptVarScopeFncPtr& scope, const char* method)
{
    CScriptVarFunctionPtr target(scope->parameter("this"));
    if (!target)
        scope->throwScriptError(TypeError, std::string("Function.prototype.") + method +
                                               " called on incompatible Object");
    return target;
}

}  // namespace

void CTinyJS::nativeFunctionCall(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarFunctionPtr target = targetFunction(scope, "call");
    // Argument 0 is the "this" of the call, so the real arguments start at 1: f.call(o, 1, 2)
    // calls f with 1 and 2.
    std::vector<CScriptVarPtr> arguments;
    for (int i = 1; i < scope->argumentCount(); ++i)
        arguments.push_back(scope->argumentAt(i));
    scope->setResult(callFunctionChecked(target, arguments, scope->argumentAt(0)));
}

void CTinyJS::nativeFunctionApply(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarFunctionPtr target = targetFunction(scope, "apply");
    // The null and undefined test comes after toObject, so putting in the root scope relies on
    // toObject handing those two back as they are.
    CScriptVarPtr thisValue = scope->argumentAt(0)->toObject();
    if (thisValue->isUndefined() || thisValue->isNull())
        thisValue = rootScope;
    std::vector<CScriptVarPtr> arguments;
    CScriptVarPtr list = scope->argumentAt(1);
    if (!list->isUndefined() && !list->isNull())
    {
        // Any value with a "length" child is accepted, not just arrays. A length that converts to
        // zero or less leaves the argument list empty.
        CScriptVarEntryPtr lengthEntry = list->findChild("length");
        if (!lengthEntry)
            scope->throwScriptError(TypeError, "second argument to Function.prototype.apply must be an array or an "
                                               "array like object");
        const int32_t length =
            numberOf(CScriptVarEntryRef(lengthEntry, list).getValueChecked()->value).toInt32();
        // A huge length would only build a list of undefined values for ever.
        if (length > 0 && static_cast<uint32_t>(length) > kMaxApplyArguments)
            scope->throwScriptError(RangeError, "too many arguments to Function.prototype.apply");
        for (int32_t i = 0; i < length; ++i)
        {
            // A missing index becomes undefined instead of being left out, so later arguments keep
            // their positions: length 3 with only 0 and 2 present gives three arguments, the
            // middle one undefined.
            CScriptVarEntryPtr element = list->findChild(std::to_string(i));
            arguments.push_back(element ? element->value : undefinedValue);
        }
    }
    scope->setResult(callFunctionChecked(target, arguments, thisValue));
}

void CTinyJS::nativeFunctionBind(const CScriptVarScopeFncPtr& scope, void*)
{
    CScriptVarFunctionPtr target = targetFunction(scope, "bind");
    CScriptVarPtr thisValue = scope->argumentAt(0);
    if (thisValue->isUndefined() || thisValue->isNull())
        thisValue = rootScope;
    std::vector<CScriptVarPtr> arguments;
    for (int i = 1; i < scope->argumentCount(); ++i)
        arguments.push_back(scope->argumentAt(i));
    // The "this" value and the leading arguments are fixed now; callFunction later puts them in
    // front of those of the actual call.
    scope->setResult(new CScriptVarFunctionBounded(target, thisValue, arguments));
}

void CTinyJS::nativeEval(const CScriptVarScopeFncPtr& scope, void*)
{
    // The text is taken while the native's own scope is still on the stack and before the guard
    // exists, so a throwing toString leaves the scope stack untouched.
    const std::string code = textOf(scope->parameter("jsCode"));
    // The code runs in the caller's scope; the native's own scope is put back
    // on every way out.
    struct Restore
    {
        // evalScope is a counted copy taken before the pop, so the scope stays alive while it is
        // off the stack. Pushing it back also keeps the stack balanced for ScopeOnStack in
        // callFunction, whose destructor pops one entry.
        CTinyJS& engine;
        CScriptVarScopePtr evalScope;
        ~Restore() { engine.scopeStack.push_back(evalScope); }
    } restore{*this, scopeStack.back()};
    scopeStack.pop_back();

    runCompiledText(scope, [this, &code](CScriptResult& execute) {
        // The parser lives only inside this lambda, so tokenReader must not keep pointing at it
        // afterwards. The normal way out clears it below; on a throw, runCompiledText puts the
        // earlier reader back.
        CScriptTokenParser tokens(code.c_str(), "eval", 0, 0);
        tokenReader = &tokens;
        // At least one statement is run even for an empty text. The value of the run is whatever
        // the last statement left in execute.
        do
        {
            runStatement(execute);
            while (tokens.token == ';')
                tokens.consumeToken(';');
        } while (tokens.token != LEX_EOF);
        tokenReader = nullptr;
        return execute.value;
    });
}

// Runs work with a cleared token reader and an execution state of its own, then turns the outcome
// into what a native may produce: a result, a thrown script value, or a CScriptException for the
// host. The guard gives the earlier reader back on each of these ways out.
void CTinyJS::runCompiledText(const CScriptVarScopeFncPtr& scope,
                              const std::function<CScriptVarPtr(CScriptResult&)>& work)
{
    struct Restore
    {
        CTinyJS& engine;
        CScriptTokenParser* reader;
        ~Restore() { engine.tokenReader = reader; }
    } restore{*this, tokenReader};
    tokenReader = nullptr;

    CScriptResult execute;
    CScriptVarPtr value;
    try
    {
        value = work(execute);
    }
    catch (CScriptException* e)
    {
        tokenReader = nullptr;
        // Without an active script try, or when the error is fatal, the exception goes on to the
        // host unchanged and still owned by whoever catches it. Otherwise a script catch can take
        // it: it is copied into an error value, and the unique_ptr frees the original once the
        // copy is made.
        if (!tryActive || e->fatal)
            throw;
        std::unique_ptr<CScriptException> owned(e);
        throw newErrorVar(this, e->errorType, e->message, e->fileName, e->lineNumber, e->column);
    }
    // A throw of the code goes on to the native's caller instead of becoming its result.
    if (execute.isThrow())
        throw execute.value ? execute.value : undefinedValue;
    // Work that gives no value sets no result at all.
    if (value)
        scope->setResult(value);
}

void CTinyJS::nativeRequire(const CScriptVarScopeFncPtr& scope, void* userData)
{
    const std::string fileName = textOf(scope->parameter("jsFile"));
    // A reader that is already set is kept; the default is filled in on the first call that finds
    // none. Its contract is 0 for success with text filled, or an error number.
    if (!fileReader)
        fileReader = &CTinyJS::defaultFileReader;
    std::string text;
    const int error = fileReader(fileName, text);
    if (error)
        scope->throwScriptError(Error, "can't read \"" + fileName + "\" (Error=" + std::to_string(error) + ")");
    // nativeEval reads its code from the parameter "jsCode" of this same scope, so storing the
    // file's text under that name is what hands it over. The file then runs in the scope of the
    // caller of require.
    scope->addChildOrReplace("jsCode", newStringVar(this, text));
    nativeEval(scope, userData);
}

// Returns 0 or an errno value. The text is changed only on success, because the contents are
// gathered in a local string and swapped in at the end.
int CTinyJS::defaultFileReader(const std::string& fileName, std::string& text)
{
    // Checked before opening, so that a FIFO or a device is never opened.
    struct stat status;
    // The EIO fallback keeps a failure from being returned as 0, which the caller would take for
    // success.
    if (stat(fileName.c_str(), &status) != 0)
        return errno ? errno : EIO;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return EINVAL;
    // The limit is checked before the buffer of this size is allocated.
    if (status.st_size > kMaxRequireSize)
        return EFBIG;
    // Opening a stream need not set errno, so an old value is cleared first; otherwise it could be
    // reported as the reason for this failure.
    errno = 0;
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return errno ? errno : EIO;
    std::string contents(static_cast<std::size_t>(status.st_size), '\0');
    file.read(&contents[0], static_cast<std::streamsize>(contents.size()));
    // A short count means the file shrank after stat, a further byte means it grew. An empty file
    // reads 0 bytes, finds the end at once and succeeds.
    if (file.gcount() != static_cast<std::streamsize>(contents.size()) || file.peek() != EOF)
        return EIO;  // the file changed while it was read
    text.swap(contents);
    return 0;
}

void CTinyJS::nativeIsNaN(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(numberOf(scope->parameter("objc")).isNaN() ? trueValue : falseValue);
}

void CTinyJS::nativeIsFinite(const CScriptVarScopeFncPtr& scope, void*)
{
    const CScriptNumber number = numberOf(scope->parameter("objc"));
    // Negative zero is finite but is tested on its own, as in nativeArray; NaN and the infinities
    // are what remains and give false.
    scope->setResult(number.isReal() || number.isNegativeZero() ? trueValue : falseValue);
}

void CTinyJS::nativeParseInt(const CScriptVarScopeFncPtr& scope, void*)
{
    // The radix is converted before the string, so if both conversions throw, the script sees the
    // one from the radix.
    const int radix = numberOf(scope->parameter("radix")).toInt32();
    scope->setResult(newNumberVar(this, scriptParseInt(textOf(scope->parameter("string")), radix)));
}

void CTinyJS::nativeParseFloat(const CScriptVarScopeFncPtr& scope, void*)
{
    std::size_t end = 0;
    CScriptNumber number = scriptParseFloat(textOf(scope->parameter("string")), &end);
    // An end of 0 means no character was taken as a number. It tells "0", which moves end to 1,
    // from "abc", which must give NaN.
    if (end == 0)
        number = CScriptNumber::notANumber();
    scope->setResult(newNumberVar(this, number));
}
