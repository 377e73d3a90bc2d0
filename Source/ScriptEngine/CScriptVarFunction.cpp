/*
 * Builds function values around shared token data, from script source, for natives and for bound
 * calls. Each constructor passes its data through setFunctionData, which counts its memory where
 * needed and sets "length". Bound and native functions start from fresh, empty data and then fill
 * in only the name, so the data of other functions stays untouched.
 */
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptVar.h"

// --- CScriptVarFunction

CScriptVarFunction::CScriptVarFunction(CTinyJS* ctx, CScriptTokenDataFnc* data)
    : CScriptVarObject(ctx, ctx->functionProto)
{
    setFunctionData(data);
}

CScriptVarFunction::~CScriptVarFunction() = default;

CScriptVarPtr CScriptVarFunction::clone()
{
    return new CScriptVarFunction(*this);
}

void CScriptVarFunction::setFunctionData(CScriptTokenDataFnc* data)
{
    // Text compiled while scripts run (eval, the Function constructor) gives
    // its functions new token data each time; the first function value that
    // holds the data counts it, at about the size tokens take per source byte.
    if (data && data->sourceBytes && !data->memoryCounted)
    {
        accountMemory(kTokenBytesPerSourceByte * data->sourceBytes);
        data->memoryCounted = true;
    }
    functionData = CScriptTokenDataPtr<CScriptTokenDataFnc>(data);
    // With null data an existing "length" is left as it is. Flags of 0 keep the property from
    // being enumerable.
    if (data)
        addChildOrReplace("length", newNumberVar(context, CScriptNumber::fromSize(data->parameters.size())), 0);
}

// --- CScriptVarFunctionBounded

CScriptVarFunctionBounded::CScriptVarFunctionBounded(const CScriptVarFunctionPtr& target,
                                                     const CScriptVarPtr& thisValue,
                                                     const std::vector<CScriptVarPtr>& arguments)
    : CScriptVarFunction(target->getContext(), new CScriptTokenDataFnc()),
      boundTarget(target),
      boundThis(thisValue),
      boundArguments(arguments)
{
    // Takes over the name only. A target without token data leaves the bound function unnamed.
    if (CScriptTokenDataFnc* targetData = target->getFunctionData())
        functionData->name = targetData->name;
}

// Copies the handles, so both functions share the same target, this value and arguments.
CScriptVarFunctionBounded::CScriptVarFunctionBounded(CScriptVarFunctionBounded& source)
    : CScriptVarFunction(source),
      boundTarget(source.boundTarget),
      boundThis(source.boundThis),
      boundArguments(source.boundArguments)
{
}

CScriptVarFunctionBounded::~CScriptVarFunctionBounded()
{
    boundArguments.clear();
    boundThis.clear();
    boundTarget.clear();
}

CScriptVarPtr CScriptVarFunctionBounded::clone()
{
    return new CScriptVarFunctionBounded(*this);
}

// Reports the references held outside the child list, which the base class does not know. A new
// handle member has to be added here as well, or marking would not follow it.
void CScriptVarFunctionBounded::addMarkTargets(std::vector<CScriptVar*>& work)
{
    CScriptVarFunction::addMarkTargets(work);
    if (boundTarget)
        work.push_back(boundTarget.get());
    if (boundThis)
        work.push_back(boundThis.get());
    for (const CScriptVarPtr& argument : boundArguments)
        if (argument)
            work.push_back(argument.get());
}

// --- natives

CScriptVarFunctionNative::CScriptVarFunctionNative(CTinyJS* ctx, void* data, const char* name)
    : CScriptVarFunction(ctx, new CScriptTokenDataFnc()), userData(data)
{
    // A null name leaves the function unnamed; assigning null to the string would be undefined.
    if (name)
        functionData->name = name;
}

CScriptVarPtr newNativeCallbackVar(CTinyJS* context, CScriptNativeCallback callback, void* userData, const char* name)
{
    return new CScriptVarFunctionNativeCallback(context, callback, userData, name);
}
