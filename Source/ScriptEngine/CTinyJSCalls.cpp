// Calls of script, native and bound functions, construction with new,
// function values made from parsed function data, and the Function
// constructor's compilation of text.

#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptNativeData.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CScriptVarGenerator.h"
#include "ScriptEngine/ScriptTokenizer.h"

namespace
{

// Takes the function scope off the scope stack on every way out of a call.
class ScopeOnStack
{
public:
    // The guard keeps a reference to the vector, and its destructor pops whatever is on top, so
    // scopes pushed during the call must be gone again before it ends. A copy of the guard would
    // pop twice, hence the deleted copy operations.
    ScopeOnStack(std::vector<CScriptVarScopePtr>& stack, const CScriptVarScopePtr& scope) : stack(stack)
    {
        stack.push_back(scope);
    }
    ~ScopeOnStack() { stack.pop_back(); }
    ScopeOnStack(const ScopeOnStack&) = delete;
    ScopeOnStack& operator=(const ScopeOnStack&) = delete;

private:
    std::vector<CScriptVarScopePtr>& stack;
};

}  // namespace

// Runs one call and reports in two ways: the returned value, and execute, which is touched only
// when the call ends abruptly. A non-null newThis marks construction and receives the final
// "this"; evaluateNew and bound targets pass it along.
CScriptVarPtr CTinyJS::callFunction(CScriptResult& execute, const CScriptVarFunctionPtr& function,
                                    const std::vector<CScriptVarPtr>& arguments, const CScriptVarPtr& thisValue,
                                    CScriptVarPtr* newThis)
{
    if (function->isBounded())
    {
        // Bound arguments come first: f.bind(o, 1) called with 2 calls f with 1 and 2. A bound
        // function whose target is itself bound is unwrapped by the recursion.
        CScriptVarPointer<CScriptVarFunctionBounded> bound(function);
        std::vector<CScriptVarPtr> allArguments = bound->getBoundArguments();
        allArguments.insert(allArguments.end(), arguments.begin(), arguments.end());
        // Under construction the new object takes the place of the bound "this"; the bound
        // arguments still apply.
        const CScriptVarPtr& boundThis = newThis ? thisValue : bound->getBoundThis();
        return bound->getBoundTarget()->getContext()->callFunction(execute, bound->getBoundTarget(), allArguments,
                                                                   boundThis, newThis);
    }

    // Every body is entered here, so the limit also holds for recursion
    // through getters, setters, conversions and natives that call back.
    if (checkStackLimit(execute))
        return undefinedValue;

    // Native functions may have no parsed data, so data is tested before each use in this method.
    CScriptTokenDataFnc* data = function->getFunctionData();
    CScriptVarScopePtr closure;
    // A function without this child, such as one made at the root level, gets a scope with a null
    // closure.
    if (CScriptVarEntryPtr closureChild = function->findChild("__function_closure__"))
        closure = closureChild->value;
    CScriptVarScopeFncPtr scope(new CScriptVarScopeFnc(this, closure));
    // The function's own name goes in before the parameters. They are stored with
    // addChildOrReplace, so a parameter of the same name, or one called "arguments", takes over
    // the entry.
    if (data && !data->name.empty())
        scope->addChild(data->name, function);
    scope->addChild("this", thisValue ? thisValue : undefinedValue);
    CScriptVarPtr argumentsObject = newObjectVar(this);
    scope->addChild("arguments", argumentsObject);

    CScriptResult call;
    const std::size_t parameterCount = data ? data->parameters.size() : 0;
    // The loop covers the longer of the two lists. For f(a, b), calling f(1) binds b to undefined
    // with arguments.length 1, while f(1, 2, 3) binds a and b and keeps the 3 only in the
    // arguments object.
    for (std::size_t i = 0; i < std::max(parameterCount, arguments.size()); ++i)
    {
        CScriptVarPtr value = undefinedValue;
        if (i < arguments.size())
            value = argumentsObject->addChild(std::to_string(i), arguments[i])->value;
        if (i >= parameterCount)
            continue;
        const CScriptToken& parameter = data->parameters[i];
        if (parameter.id() == LEX_ID)
            scope->addChildOrReplace(parameter.string().text, value);
        else if (parameter.id() == LEX_DESTRUCTURING_VAR)
            assignDestructuring(call, scope, parameter.destructuringVar(), value);
    }
    argumentsObject->addChild("length", newNumberVar(this, CScriptNumber::fromSize(arguments.size())));

    // Reading the parts of a destructured parameter can run getters, so a throw may already be
    // pending before the body starts. assignDestructuring does nothing once the state is abrupt,
    // which is why one test after the loop is enough.
    if (call.isAbrupt())
    {
        execute = call;
        return undefinedValue;
    }
    // A generator function runs none of its body now.
    if (data && data->isGenerator)
        return new CScriptVarGenerator(this, scope, function);

    // The scope goes on the stack only now, after the abrupt and generator exits, so neither of
    // them has anything to take off.
    ScopeOnStack onStack(scopeStack, scope);
    if (function->isNative())
        callNative(call, function, scope);
    else
        callScriptFunction(call, function);

    // A return also counts as an end of the body and is no error, so it is excluded first.
    // Whatever else is abrupt, such as a throw, is handed to the caller's state and newThis stays
    // as it was.
    if (call.type != CScriptResult::Return && call.isAbrupt())
    {
        execute = call;
        return undefinedValue;
    }
    // "this" is read back from the scope instead of taken from thisValue, so a body that replaced
    // the entry decides which object is constructed.
    if (newThis)
        *newThis = scope->findChild("this")->value;
    return call.type == CScriptResult::Return ? call.value : undefinedValue;
}

// A native gives its result as the scope's "return" child; without one the call yields undefined.
// Script throws arrive as CScriptVarPtr and are handled here, while a CScriptException pointer
// passes through uncaught.
void CTinyJS::callNative(CScriptResult& call, const CScriptVarFunctionPtr& function,
                         const CScriptVarScopeFncPtr& scope)
{
    CScriptTokenDataFnc* data = function->getFunctionData();
    const std::string functionName = data ? data->name : std::string();
    try
    {
        CScriptVarPointer<CScriptVarFunctionNative>(function)->callFunction(scope);
        CScriptVarEntryPtr returned = scope->findChild("return");
        call.set(CScriptResult::Return, returned ? returned->value : undefinedValue);
    }
    catch (const CScriptVarPtr& thrown)
    {
        // With a script try active, the value becomes a throw in the execution state so that the
        // catch can see it. Otherwise it leaves as a host exception: an error value keeps its own
        // type and message, and any other value is wrapped in an "uncaught exception" text.
        const std::string where = "native function '" + functionName + "'";
        if (tryActive)
            call.setThrow(thrown, where, -1, -1);
        else if (CScriptVarPointer<CScriptVarError> error{thrown})
        {
            CScriptException* exception = error->toException();
            // Only an empty file name is filled in, so a position the error already carries is
            // kept.
            if (exception->fileName.empty())
                exception->fileName = where;
            throw exception;
        }
        else
            throw new CScriptException(Error, "uncaught exception: '" + thrown->toText() + "' in " + where, "");
    }
}

void CTinyJS::callScriptFunction(CScriptResult& call, const CScriptVarFunctionPtr& function)
{
    CScriptTokenDataFnc* data = function->getFunctionData();
    // A call from the host, outside any run, reads the body with a reader of its own.
    CScriptTokenParser hostReader;
    // Declared after hostReader and before the frame, so destruction runs the right way round: the
    // frame leaves the body first, then the file name is written back to the reader used here,
    // then the previous reader returns, and hostReader goes last.
    struct ReaderState
    {
        CTinyJS& engine;
        CScriptTokenParser* previous;
        std::string fileName;
        ~ReaderState()
        {
            engine.tokenReader->fileName = fileName;
            engine.tokenReader = previous;
        }
    } restore{*this, tokenReader, tokenReader ? tokenReader->fileName : std::string()};
    if (!tokenReader)
        tokenReader = &hostReader;
    // Messages inside the body name the file that defined the function.
    tokenReader->fileName = data->fileName;

    CScriptTokenParser::Frame frame(*tokenReader, data->body);
    // A body that does not start with a brace is a single expression whose value is returned:
    // function(x) x*x called with 3 returns 9. A block has to set the Return state itself.
    if (tokenReader->token == '{')
        runBlock(call);
    else
    {
        CScriptVarEntryRef value = evaluateExpression(call);
        if (call.isNormal())
            call.set(CScriptResult::Return, value->value);
    }
}

// The form for natives, which have no execution state to pass on: a script throw becomes a C++
// throw of the value, which callNative turns back into a script throw.
CScriptVarPtr CTinyJS::callFunctionChecked(const CScriptVarFunctionPtr& function,
                                           const std::vector<CScriptVarPtr>& arguments, const CScriptVarPtr& thisValue,
                                           CScriptVarPtr* newThis)
{
    CScriptResult execute;
    CScriptVarPtr result = callFunction(execute, function, arguments, thisValue, newThis);
    if (execute.isThrow())
        throw execute.value;
    return result;
}

CScriptVarEntryRef CTinyJS::evaluateNew(CScriptResult& execute)
{
    if (execute.isAbrupt())
    {
        skipByLink();
        return scriptengine::temporaryEntry(undefinedValue);
    }
    tokenReader->consumeToken(LEX_R_NEW);
    CScriptVarEntryRef parent;
    CScriptVarEntryRef constructor = evaluatePrimary(execute);
    // Only member access is read here, not calls, so in new a.b.C(1) the path stops at the
    // parenthesis and (1) is left for the constructor. Going through evaluateCall would call C
    // first and construct from its result.
    evaluateMember(execute, constructor, parent);
    CScriptVarPtr value = constructor.getValue(execute)->value;
    if (execute.isNormal() && !value->isFunction())
        throwError(execute, TypeError, constructor->name + " is not a constructor");
    else if (execute.isNormal())
        checkStackLimit(execute);
    if (execute.isAbrupt())
    {
        // The argument list is passed over in one step by the link on its opening parenthesis; new
        // without parentheses has nothing to skip.
        if (tokenReader->token == '(')
            skipByLink();
        return scriptengine::temporaryEntry(undefinedValue);
    }

    CScriptVarFunctionPtr function(value);
    CScriptVarPtr object = newObjectVar(this);
    // The prototype is taken from the named function before "__constructor__" may replace it
    // below. If it is missing, undefined or null, a new object is stored in the function, so that
    // later constructions share it.
    CScriptVarEntryPtr prototype = function->findChild("prototype");
    if (!prototype || prototype->value->isUndefined() || prototype->value->isNull())
        prototype = function->addChildOrReplace("prototype", newObjectVar(this), SCRIPTVARENTRY_WRITABLE);
    object->addChildOrReplace("__proto__", prototype->value, SCRIPTVARENTRY_WRITABLE);
    // Built-in constructors do their construction work in "__constructor__".
    if (CScriptVarEntryPtr special = function->findChild("__constructor__"))
        if (special->value->isFunction())
            function = special->value;

    // The parentheses are optional: new Foo passes no arguments.
    std::vector<CScriptVarPtr> arguments;
    if (tokenReader->token == '(')
        readArguments(execute, arguments);
    if (execute.isAbrupt())
        return scriptengine::temporaryEntry(undefinedValue);
    // Starts as the new object and is overwritten by callFunction with the final "this" when the
    // call succeeds.
    CScriptVarPtr constructed = object;
    CScriptVarPtr returned = callFunction(execute, function, arguments, object, &constructed);
    // An object returned by the constructor wins over "this"; a returned primitive such as 5 is
    // ignored and the constructed object stands.
    return scriptengine::temporaryEntry(returned && returned->isObject() ? returned : constructed);
}

CScriptVarEntryPtr CTinyJS::newFunction(const CScriptToken& token)
{
    // A function closes over the scope on top when it is created. With an empty stack this is the
    // root scope, and makeFunction then stores no closure link.
    CScriptVarScopePtr current = scopeStack.empty() ? rootScope : scopeStack.back();
    return makeFunction(token, current);
}

// Builds the function value together with its prototype object, whose "constructor" points back to
// the function, so the two refer to each other. The closure link has flags 0, so script assignment
// and delete, which test the writable and configurable flags, leave it alone.
CScriptVarEntryPtr CTinyJS::makeFunction(const CScriptToken& token, const CScriptVarScopePtr& closure)
{
    CScriptTokenDataFnc& data = token.fnc();
    CScriptVarFunctionPtr function(new CScriptVarFunction(this, &data));
    // Functions made at the root level have no closure link.
    if (closure && closure != rootScope)
        function->addChild("__function_closure__", closure, 0);
    CScriptVarPtr prototype = newObjectVar(this);
    function->addChild("prototype", prototype, SCRIPTVARENTRY_WRITABLE);
    prototype->addChild("constructor", function, SCRIPTVARENTRY_WRITABLE);
    return CScriptVarEntryPtr(function, data.name, SCRIPTVARENTRY_DEFAULT);
}

// Joins the texts into one function expression: "a,b" and "return a+b" give function (a,b){return
// a+b}. The marker and the word "function" are separate literals because f is a hex digit and
// would otherwise be read as part of the \xA7 escape.
CScriptVarEntryPtr CTinyJS::compileFunction(const std::string& parameters, const std::string& body)
{
    // The leading marker makes the token parser read one primary expression,
    // so the texts must form exactly one function expression.
    const std::string text = "\xA7" "function (" + parameters + "){" + body + "}";
    CScriptTokenParser tokens(text.c_str(), "", 0, 0);
    // The closure is the root scope, so the compiled function does not see the locals of the code
    // that called the Function constructor.
    for (const CScriptToken& token : tokens.tokens)
        if (token.id() == LEX_FUNCTION_EXPRESSION)
            return makeFunction(token, rootScope);
    throw new CScriptException(SyntaxError, "Function body expected", "");
}
