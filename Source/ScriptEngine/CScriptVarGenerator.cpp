#include "ScriptEngine/CScriptVarGenerator.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"

#include <ostream>

int CScriptVarGenerator::CCooroutine::coroutineMain()
{
    generator->getContext()->runGeneratorBody(generator);
    return 0;
}

void CScriptVarGenerator::CCooroutine::reportFailure(const std::string& line)
{
    if (CTinyJS* context = generator->getContext())
        context->output() << line;
    else
        CScriptCoroutine::reportFailure(line);
}

CScriptVarGenerator::CScriptVarGenerator(CTinyJS* ctx, const CScriptVarPtr& scope,
                                         const CScriptVarFunctionPtr& function)
    : CScriptVarObject(ctx, ctx->generatorProto), functionScope(scope), generatorFunction(function)
{
    // The coroutine and its hand-over state make a generator larger than the
    // plain object every value is counted as.
    accountMemory(sizeof(CScriptVarGenerator) - sizeof(CScriptVarObject));
}

CScriptVarGenerator::~CScriptVarGenerator()
{
    stopBody();
    suspendedScopes.clear();
    yieldValue.clear();
    generatorFunction.clear();
    functionScope.clear();
}

CScriptVarPtr CScriptVarGenerator::clone()
{
    CScriptVarGenerator* copy = new CScriptVarGenerator(context, functionScope, generatorFunction);
    for (const CScriptVarEntryPtr& child : children)
        copy->addChildOrReplace(child->name, child->value, child->flags);
    return copy;
}

void CScriptVarGenerator::removeAllChildren()
{
    stopBody();
    CScriptVarObject::removeAllChildren();
    suspendedScopes.clear();
    yieldValue.clear();
    functionScope.clear();
}

void CScriptVarGenerator::addMarkTargets(std::vector<CScriptVar*>& work)
{
    CScriptVarObject::addMarkTargets(work);
    for (CScriptVarPtr* held : {&functionScope, &yieldValue, static_cast<CScriptVarPtr*>(&generatorFunction)})
        if (*held)
            work.push_back(held->get());
    for (const CScriptVarScopePtr& scope : suspendedScopes)
        if (scope)
            work.push_back(scope.get());
}

void CScriptVarGenerator::stopBody()
{
    // The stop signal unwinds the body on its thread; a stopped body leaves
    // no value to hand over.
    coroutine.stop();
    closed = true;
}

CScriptVarPtr CScriptVarGenerator::resumeWithValue(bool isSend, const CScriptVarPtr& value)
{
    if (closed)
        throw context->stopIterationValue;
    if (isSend && !coroutine.hasStarted() && !value->isUndefined())
        throwScriptError(TypeError, "attempt to send value to newborn generator");
    // A started body holds a thread and its stack until it ends, counted
    // like the memory of values so that parked bodies cannot pile up.
    if (!coroutine.hasStarted())
        accountMemory(kStartedBodyBytes);
    yieldValue = isSend ? value : context->undefinedValue;
    yieldValueIsException = false;
    if (coroutine.resume())
        return yieldValue;
    bodyEnded();
    throw yieldValue ? yieldValue : context->stopIterationValue;
}

CScriptVarPtr CScriptVarGenerator::resumeWithException(bool isClose, const CScriptVarPtr& value)
{
    if (!closed && coroutine.hasStarted())
    {
        // A close travels through the body as a throw without a value.
        yieldValue = isClose ? CScriptVarPtr() : value;
        yieldValueIsException = true;
        closed = isClose;
        if (coroutine.resume())
            return yieldValue;
        bodyEnded();
        if (isClose && (!yieldValue || yieldValue == context->stopIterationValue))
            return context->undefinedValue;
        throw yieldValue;
    }
    closed = true;
    if (!isClose)
        throw value;
    return context->undefinedValue;
}

void CScriptVarGenerator::bodyEnded()
{
    closed = true;
    coroutine.stop();
    if (hostError)
    {
        std::exception_ptr error = hostError;
        hostError = nullptr;
        std::rethrow_exception(error);
    }
}
