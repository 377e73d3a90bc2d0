// Generator bodies and the hand-over at yield, the generator methods, the
// iterator lookup and the for-in, for-each and for-of loops.

#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptNativeData.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CScriptScopeGuard.h"
#include "ScriptEngine/CScriptVarDefaultIterator.h"
#include "ScriptEngine/CScriptVarGenerator.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <algorithm>
#include <exception>
#include <system_error>

// Tries three sources in order: a value that already is an iterator is returned as it is, then a
// function stored as __iterator__ on the object or its prototype chain is called without
// arguments, and only then is a default iterator built. Only the default iterator receives mode.
// When execute is abrupt on entry or after the read of __iterator__, undefined comes back, so the
// caller has to test execute before using the result.
CScriptVarPtr CScriptVar::toIterator(CScriptResult& execute, int mode)
{
    if (execute.isAbrupt())
        return context->undefinedValue;
    if (isIterator())
        return this;
    if (CScriptVarEntryPtr found = findChildWithPrototypeChain("__iterator__"))
    {
        CScriptVarPtr method = CScriptVarEntryRef(found, this).getValue(execute)->value;
        if (execute.isAbrupt())
            return context->undefinedValue;
        // An __iterator__ that is not a function is passed over and the default iterator is used.
        // What the function returns is not examined here; runForIn later checks that it has a
        // callable next.
        if (method->isFunction())
            return context->callFunction(execute, CScriptVarFunctionPtr(method), {}, this);
    }
    return new CScriptVarDefaultIterator(context, this, mode);
}

// Runs a body from its first resume to its end within this one call. Each yield in between leaves
// and re-enters through yieldFromGenerator, deeper on the same stack. How the body ended is left
// in yieldValue, yieldValueIsException and hostError.
void CTinyJS::runGeneratorBody(CScriptVarGenerator* generator)
{
    CScriptTokenParser bodyReader;
    // The resuming side's state is set aside; the body runs with the
    // recursion limit of its own thread and as if inside a try block.
    runningGenerators.push_back(generator);
    // The caller fields describe whichever side resumed the body last: yieldFromGenerator rewrites
    // them at each hand-in. The restore at the end therefore returns to the latest resumer, not to
    // the first one.
    generator->callerStackLimit = stackLimit;
    stackLimit = stackLimitOfThisThread();
    generator->callerScopeDepth = scopeStack.size();
    generator->callerTokenReader = tokenReader;
    tokenReader = &bodyReader;
    generator->callerTryActive = tryActive;
    tryActive = true;
    // Pushed after callerScopeDepth was taken, so every scope from that depth upward belongs to
    // the body. The hand-out at a yield relies on this border.
    scopeStack.push_back(generator->functionScope);
    try
    {
        CScriptTokenDataFnc* data = generator->generatorFunction->getFunctionData();
        bodyReader.fileName = data->fileName;
        CScriptResult result;
        CScriptTokenParser::Frame frame(bodyReader, data->body);
        // A body that does not start with a brace is a single expression; its value is dropped, as
        // a generator hands out values only through yield.
        if (bodyReader.token == '{')
            runBlock(result);
        else
            evaluateExpression(result);
        // The end of a body is reported as an exception: a script throw passes on its own value,
        // and every other ending, a return included, gives stopIterationValue, the value runForIn
        // takes as the end of its loop.
        generator->yieldValue = result.isThrow() ? result.value : stopIterationValue;
        generator->yieldValueIsException = true;
    }
    catch (const CScriptCoroutine::StopIteration_t&)
    {
        // Reached when yieldFromGenerator rethrows the stop of a suspended body. Nobody waits for
        // a value then, so none is left behind.
        generator->yieldValue.clear();
    }
    catch (...)
    {
        // Raised again in the caller once its state is back.
        generator->hostError = std::current_exception();
        generator->yieldValue = stopIterationValue;
    }
    // All ways out of the try block meet here. The generator is on top of runningGenerators again
    // even after a stop, because yieldFromGenerator pushes it back before it rethrows.
    runningGenerators.pop_back();
    stackLimit = generator->callerStackLimit;
    tokenReader = generator->callerTokenReader;
    tryActive = generator->callerTryActive;
    // The minimum lets resize only cut the stack; a saved depth above the present size would
    // otherwise fill it with empty scope pointers.
    scopeStack.resize(std::min(scopeStack.size(), generator->callerScopeDepth));
}

// Hands value to the resuming side, waits in suspend(), and returns what the next resume brings.
// yieldValue serves both directions: it carries the yielded value out and the sent value or
// exception back in.
CScriptVarPtr CTinyJS::yieldFromGenerator(CScriptResult& execute, const CScriptVarPtr& value)
{
    if (execute.isAbrupt())
        return undefinedValue;
    if (runningGenerators.empty())
    {
        throwError(execute, SyntaxError, "yield outside a generator body");
        return undefinedValue;
    }
    // Nested resumes push on top, so the last entry is the generator whose body is executing this
    // yield.
    CScriptVarGenerator* generator = runningGenerators.back();
    if (generator->closed)
    {
        throwError(execute, TypeError, "yield from closing generator function");
        return undefinedValue;
    }

    // Hand-out: the resuming side finds the engine as it left it.
    runningGenerators.pop_back();
    // The body's own limit, reader and try flag stay in locals of this call, which outlive the
    // suspension because the call does not return until the body is resumed.
    const uintptr_t bodyLimit = stackLimit;
    stackLimit = generator->callerStackLimit;
    // With 3 scopes on the resuming side and 2 of the body, entries 3 and 4 move to
    // suspendedScopes and the stack shrinks to 3. If the next resume comes with 5 scopes, they go
    // back as entries 5 and 6 and callerScopeDepth becomes 5.
    const auto depth = static_cast<std::ptrdiff_t>(std::min(scopeStack.size(), generator->callerScopeDepth));
    generator->suspendedScopes.assign(scopeStack.begin() + depth, scopeStack.end());
    scopeStack.resize(static_cast<std::size_t>(depth));
    CScriptTokenParser* bodyReader = tokenReader;
    tokenReader = generator->callerTokenReader;
    const bool bodyTryActive = tryActive;
    tryActive = generator->callerTryActive;
    generator->yieldValue = value;

    // A stop is only noted at first. Throwing it on at once would unwind the body with the
    // resumer's scopes, reader and limits in place, and runGeneratorBody would pop an entry that
    // is not there.
    bool stopping = false;
    try
    {
        generator->suspend();
    }
    catch (const CScriptCoroutine::StopIteration_t&)
    {
        stopping = true;
    }

    // Hand-in: the body's scopes go on top of whatever the resuming side has.
    runningGenerators.push_back(generator);
    generator->callerStackLimit = stackLimit;
    stackLimit = bodyLimit;
    generator->callerScopeDepth = scopeStack.size();
    scopeStack.insert(scopeStack.end(), generator->suspendedScopes.begin(), generator->suspendedScopes.end());
    generator->suspendedScopes.clear();
    generator->callerTokenReader = tokenReader;
    tokenReader = bodyReader;
    generator->callerTryActive = tryActive;
    tryActive = bodyTryActive;
    if (stopping)
        throw CScriptCoroutine::StopIteration_t();
    // An exception brought in by the resume becomes a script throw at the yield expression itself.
    if (generator->yieldValueIsException)
    {
        execute.set(CScriptResult::Throw, generator->yieldValue);
        return undefinedValue;
    }
    return generator->yieldValue ? generator->yieldValue : undefinedValue;
}

CScriptVarEntryRef CTinyJS::evaluateYield(CScriptResult& execute)
{
    tokenReader->consumeToken(LEX_R_YIELD);
    CScriptVarPtr value = undefinedValue;
    // The operand is optional: before a semicolon, a closing brace or the end of input nothing is
    // evaluated, and undefined is handed out.
    const int next = tokenReader->token;
    if (next != ';' && next != '}' && next != LEX_EOF)
        value = evaluateExpression(execute)->value;
    if (execute.isAbrupt())
        return scriptengine::temporaryEntry(undefinedValue);
    return scriptengine::temporaryEntry(yieldFromGenerator(execute, value));
}

void CTinyJS::nativeGeneratorMethod(const CScriptVarScopeFncPtr& scope, void* userData)
{
    // The index is the method number in userData, so the order matters: 0 and 1 resume with a
    // value, 2 and 3 with an exception, and the flag passed along marks send and close.
    static const char* const names[] = {"next", "send", "close", "throw"};
    const auto method = static_cast<int>(reinterpret_cast<intptr_t>(userData));
    CScriptVarPointer<CScriptVarGenerator> generator(scope->parameter("this"));
    if (!generator)
        scope->throwScriptError(TypeError, std::string(names[method]) + " method called on incompatible Object");
    // A body that resumes its own generator would wait for itself for ever.
    if (std::find(runningGenerators.begin(), runningGenerators.end(), generator.get()) != runningGenerators.end())
        scope->throwScriptError(TypeError, "already running generator");
    // Each body resumed from inside another runs on a thread of its own, so
    // the stack check never sees such a chain; its length is bounded instead.
    if (runningGenerators.size() >= kMaxNestedGenerators)
        scope->throwScriptError(Error, "too much recursion");
    // An argument given to next is ignored; only the other methods read one.
    const CScriptVarPtr argument = method == 0 ? undefinedValue : scope->argumentAt(0);
    CScriptVarPtr result;
    try
    {
        result = method <= 1 ? generator->resumeWithValue(method == 1, argument)
                             : generator->resumeWithException(method == 2, argument);
    }
    catch (const std::system_error&)
    {
        // The system has no thread left for the body.
        scope->throwScriptError(Error, "generator body could not start");
    }
    scope->setResult(result);
}

void CTinyJS::runForIn(CScriptResult& execute)
{
    // Holds the loop's token data for the whole call, since the reader leaves this token in the
    // next statement. The token is consumed before execute is tested, so a skipped loop is passed
    // over as well.
    CScriptTokenDataPtr<CScriptTokenDataLoop> loop(&tokenReader->currentToken().loop());
    tokenReader->consumeToken(LEX_FOR_IN);
    if (execute.isAbrupt())
        return;
    CScriptScopeGuard scopes(this);
    if (!loop->init.empty())
    {
        CScriptTokenParser::Frame frame(*tokenReader, loop->init);
        scopes.pushLetScope();
        runForwards();
    }
    CScriptVarPtr iterated;
    {
        CScriptTokenParser::Frame frame(*tokenReader, loop->iteration);
        iterated = evaluateExpression(execute)->value;
    }
    if (execute.isAbrupt())
        return;
    const int mode = loop->kind == CScriptTokenDataLoop::FOR_IN ? CScriptVarDefaultIterator::KEYS
                                                                 : CScriptVarDefaultIterator::VALUES;
    CScriptVarPtr iterator = iterated->toIterator(execute, mode);
    if (execute.isAbrupt())
        return;
    // Starting from undefined sends an iterator without a next into the "is not iterable" branch
    // below. The function is fetched only for this check; the loop's condition tokens make the
    // calls.
    CScriptVarPtr next = undefinedValue;
    if (CScriptVarEntryPtr found = iterator->findChildWithPrototypeChain("next"))
        next = CScriptVarEntryRef(found, iterator).getValue(execute)->value;
    if (execute.isAbrupt())
        return;
    if (!next->isFunction())
    {
        throwErrorAtPrevious(execute, TypeError, "'" + messageText(iterated) + "' is not iterable");
        return;
    }

    for (;;)
    {
        // The next step assigns the iterator's next value to the loop's
        // left-hand side; the end of the iteration is a throw of StopIteration.
        CScriptResult step;
        step.value = iterator;
        // The flag is raised for this one step, so the throw that ends the iteration arrives in
        // step instead of leaving as a host exception. It is put back before the loop body runs,
        // and on a host exception too.
        const bool outerTryActive = tryActive;
        tryActive = true;
        try
        {
            CScriptTokenParser::Frame frame(*tokenReader, loop->condition);
            runStatement(step);
        }
        catch (...)
        {
            tryActive = outerTryActive;
            throw;
        }
        tryActive = outerTryActive;
        if (step.isThrow())
        {
            if (step.value == stopIterationValue)
                return;
            // A throw other than StopIteration is a real error. With no try block around the loop
            // it leaves as a CScriptException; otherwise it moves into execute for the enclosing
            // try.
            if (!outerTryActive)
                throw new CScriptException(Error, uncaughtMessage(step.value),
                                           tokenReader->fileName, tokenReader->currentLine(),
                                           tokenReader->currentColumn());
            execute = step;
            return;
        }
        {
            CScriptTokenParser::Frame frame(*tokenReader, loop->body);
            runStatement(execute);
        }
        if (!loopGoesOn(execute, loop->labels))
            return;
    }
}
