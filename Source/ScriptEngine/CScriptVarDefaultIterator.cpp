/*
 * Steps through a sorted set of an object's keys and hands each to script as a key, a value or a
 * pair. The constructor fills the set, puts `position` at its start and installs a native "next"
 * bound to this iterator. Each call of it advances `position` until the set is used up, then
 * throws StopIteration.
 */
#include "ScriptEngine/CScriptVarDefaultIterator.h"

#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CTinyJS.h"

CScriptVarDefaultIterator::CScriptVarDefaultIterator(CTinyJS* ctx, const CScriptVarPtr& iterated, int iteratorMode)
    : CScriptVarObject(ctx, ctx->iteratorProto), mode(iteratorMode), object(iterated)
{
    object->keys(keys, true, 0);
    position = keys.begin();
    addChild("next", newNativeMemberVar(ctx, this, &CScriptVarDefaultIterator::nativeNext, nullptr, "next"));
}

CScriptVarDefaultIterator::CScriptVarDefaultIterator(CScriptVarDefaultIterator& source)
    : CScriptVarObject(source), mode(source.mode), object(source.object), keys(source.keys)
{
    // Must point into this object's own set; a copied position would still refer to the source's.
    position = keys.begin();
}

CScriptVarDefaultIterator::~CScriptVarDefaultIterator()
{
    object.clear();
}

CScriptVarPtr CScriptVarDefaultIterator::clone()
{
    return new CScriptVarDefaultIterator(*this);
}

void CScriptVarDefaultIterator::addMarkTargets(std::vector<CScriptVar*>& work)
{
    CScriptVarObject::addMarkTargets(work);
    if (object)
        work.push_back(object.get());
}

void CScriptVarDefaultIterator::nativeNext(const CScriptVarScopeFncPtr& scope, void*)
{
    // The native's scope is not this iterator's: "next" answers for the
    // iterator it was made for.
    CScriptVarPtr keep(this);
    if (position == keys.end() || !object)
        throw context->stopIterationValue;
    const std::string key = *position++;
    CScriptVarPtr k = newStringVar(context, key);
    CScriptVarPtr v = context->undefinedValue;
    // Holds for VALUES and PAIRS. The value is read now, not when the keys were captured, so a key
    // deleted since gives undefined.
    if (mode & VALUES)
        if (CScriptVarEntryRef found = object->findOwnProperty(key))
            v = found->value;
    CScriptVarPtr result;
    if (mode == PAIRS)
    {
        result = newArrayVar(context);
        result->setArrayIndex(0, k);
        result->setArrayIndex(1, v);
    }
    else
        result = mode == KEYS ? k : v;
    scope->setResult(result);
}
