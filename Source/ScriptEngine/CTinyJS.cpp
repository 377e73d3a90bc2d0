#include "ScriptEngine/CTinyJS.h"

#include "ScriptEngine/CScriptException.h"

CTinyJS::CTinyJS()
{
    // The first object heads every prototype chain: its own "__proto__" leads
    // back to itself.
    objectProto = newObjectVar(this);
    objectProto->addChild("__proto__", objectProto, 0);
    functionProto = newObjectVar(this);
    rootScope = new CScriptVarScope(this);
    scopeStack.push_back(rootScope);

    // The prototypes of the built-in kinds and the shared constants, in the
    // order the engine registers them as roots.
    arrayProto = newObjectVar(this);
    stringProto = newObjectVar(this);
    numberProto = newObjectVar(this);
    nanValue = newNumberVarUnshared(this, CScriptNumber::notANumber());
    positiveInfinityValue = newNumberVarUnshared(this, CScriptNumber::infinity(1));
    negativeInfinityValue = newNumberVarUnshared(this, CScriptNumber::infinity(-1));
    booleanProto = newObjectVar(this);
    iteratorProto = newObjectVar(this);
    generatorProto = newObjectVar(this);
    for (int type = 0; type < ERROR_COUNT; ++type)
    {
        errorProtos[type] = newObjectVar(this);
        if (type != Error)
            errorProtos[type]->addChildOrReplace("__proto__", errorProtos[Error]);
        errorProtos[type]->addChild("name", newStringVar(this, ERROR_NAME[type]));
    }
    undefinedValue = newUndefinedVar(this);
    nullValue = newNullVar(this);
    negativeZeroValue = newNumberVarUnshared(this, CScriptNumber::negativeZero());
    falseValue = newBoolVar(this, false);
    trueValue = newBoolVar(this, true);

    heldValues = {&objectProto,    &objectValueOf, &objectToString, &arrayProto,
                  &stringProto,    &numberProto,   &nanValue,       &positiveInfinityValue,
                  &negativeInfinityValue, &booleanProto, &iteratorProto, &generatorProto,
                  &functionProto,  &undefinedValue, &nullValue,     &stopIterationValue,
                  &negativeZeroValue, &falseValue, &trueValue};
}

CTinyJS::~CTinyJS()
{
    for (CScriptVarPtr* held : heldValues)
        held->clear();
    for (CScriptVarPtr& proto : errorProtos)
        proto.clear();
    if (rootScope)
        rootScope->removeAllChildren();
    scopeStack.clear();
    collectCycles();
    rootScope.clear();

    // Values the host still holds survive the engine with their children
    // removed. They must not reach back into this object when they go, so they
    // leave the value list and forget their engine.
    CScriptVar* value = valueListHead;
    while (value)
    {
        CScriptVar* next = value->nextValue;
        value->prevValue = value->nextValue = nullptr;
        value->context = nullptr;
        value = next;
    }
    valueListHead = nullptr;
}

void CTinyJS::collectCycles(const CScriptVarPtr& keep)
{
    const int markId = ++markCounter;
    ++markLevel;
    for (CScriptVarPtr* held : heldValues)
        if (*held)
            (*held)->setTemporaryMark(markId);
    for (CScriptVarPtr& proto : errorProtos)
        if (proto)
            proto->setTemporaryMark(markId);
    if (rootScope)
        rootScope->setTemporaryMark(markId);
    if (keep)
        keep->setTemporaryMark(markId);

    // Every unmarked value is held first, then cleared, then released. Holding
    // them all keeps the walk safe: clearing one value, or releasing it, can
    // destroy others that hold values outside their children (bound functions,
    // scope links), and a destroyed value's list neighbour may be among them.
    std::vector<CScriptVarPtr> unreachable;
    for (CScriptVar* value = valueListHead; value; value = value->nextValue)
        if (value->temporaryMarks[markLevel] != markId)
            unreachable.emplace_back(value);
    for (CScriptVarPtr& value : unreachable)
        value->removeAllChildren();
    unreachable.clear();
    --markLevel;
}
