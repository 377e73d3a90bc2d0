/*
 * Implements the primitive script values and the factory functions that make them. Each class
 * passes its prototype to CScriptVarPrimitive, which marks the value as not extensible. Strings
 * also take part in the engine's memory accounting, and newNumberVar returns shared objects for
 * the special numbers instead of making new ones.
 */
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptVar.h"

CScriptVarPrimitive::CScriptVarPrimitive(CTinyJS* ctx, const CScriptVarPtr& prototype) : CScriptVar(ctx, prototype)
{
    // With this flag off, defineProperty refuses to add a new property to a primitive.
    extensible = false;
}

CScriptVarUndefined::CScriptVarUndefined(CTinyJS* ctx) : CScriptVarPrimitive(ctx, ctx->objectProto) {}

CScriptVarPtr CScriptVarUndefined::clone()
{
    return new CScriptVarUndefined(*this);
}

CScriptVarNull::CScriptVarNull(CTinyJS* ctx) : CScriptVarPrimitive(ctx, ctx->objectProto) {}

CScriptVarPtr CScriptVarNull::clone()
{
    return new CScriptVarNull(*this);
}

namespace
{
// Checked before the copy is made, so that a text past the memory limit is
// never held twice.
std::string checkedText(CTinyJS* context, const std::string& text)
{
    context->checkMemory(text.size());
    return text;
}
} // namespace

// The memory check runs inside the initializer of data, so a text over the limit throws before
// this object holds a copy.
CScriptVarString::CScriptVarString(CTinyJS* ctx, const std::string& text)
    : CScriptVarPrimitive(ctx, ctx->stringProto), data(checkedText(ctx, text))
{
    // checkMemory only tests the limit and records nothing, so the text is accounted for here,
    // once it exists.
    accountMemory(textBytes(data));
    addChild("length", newNumberVarUnshared(ctx, CScriptNumber::fromSize(data.size())), 0);
}

CScriptVarPtr CScriptVarString::clone()
{
    return new CScriptVarString(*this);
}

CScriptVarNumber::CScriptVarNumber(CTinyJS* ctx, const CScriptNumber& n)
    : CScriptVarPrimitive(ctx, ctx->numberProto), number(n)
{
}

CScriptVarPtr CScriptVarNumber::clone()
{
    return new CScriptVarNumber(*this);
}

CScriptVarBool::CScriptVarBool(CTinyJS* ctx, bool v) : CScriptVarPrimitive(ctx, ctx->booleanProto), value(v) {}

CScriptVarPtr CScriptVarBool::clone()
{
    return new CScriptVarBool(*this);
}

CScriptVarPtr newUndefinedVar(CTinyJS* context)
{
    return new CScriptVarUndefined(context);
}

CScriptVarPtr newNullVar(CTinyJS* context)
{
    return new CScriptVarNull(context);
}

CScriptVarPtr newBoolVar(CTinyJS* context, bool value)
{
    return new CScriptVarBool(context, value);
}

// NaN, negative zero and the two infinities come back as the engine's shared objects, while any
// other number gets an object of its own. Callers must therefore not treat the result as theirs
// alone to change.
CScriptVarPtr newNumberVar(CTinyJS* context, const CScriptNumber& number)
{
    const CScriptVarPtr* shared = nullptr;
    switch (number.getKind())
    {
    case CScriptNumber::NEGATIVE_ZERO:
        shared = &context->negativeZeroValue;
        break;
    case CScriptNumber::NOT_A_NUMBER:
        shared = &context->nanValue;
        break;
    case CScriptNumber::INFINITE:
        shared = number.isInfinity() < 0 ? &context->negativeInfinityValue : &context->positiveInfinityValue;
        break;
    default:
        break;
    }
    // While the engine is starting, the shared value may not exist yet.
    if (shared && *shared)
        return *shared;
    return new CScriptVarNumber(context, number);
}

// Gives a fresh object for every kind of number. The CTinyJS constructor needs this to create the
// very values that newNumberVar later shares.
CScriptVarPtr newNumberVarUnshared(CTinyJS* context, const CScriptNumber& number)
{
    return new CScriptVarNumber(context, number);
}

CScriptVarPtr newStringVar(CTinyJS* context, const std::string& text)
{
    return new CScriptVarString(context, text);
}

CScriptVarPtr newStringVar(CTinyJS* context, const char* text)
{
    // A null pointer becomes an empty text, because std::string must not be constructed from null.
    return new CScriptVarString(context, std::string(text ? text : ""));
}
