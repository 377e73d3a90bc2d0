#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptVar.h"

CScriptVarScope::CScriptVarScope(CTinyJS* ctx) : CScriptVarObject(ctx, ctx->objectProto) {}

// --- function scopes

CScriptVarScopeFnc::CScriptVarScopeFnc(CTinyJS* ctx, const CScriptVarScopePtr& closure)
    : CScriptVarScope(ctx, ctx->objectProto)
{
    if (closure)
        closureEntry = addChild("__function_closure__", closure, 0);
}

CScriptVarScopeFnc::~CScriptVarScopeFnc()
{
    closureEntry.clear();
}

CScriptVarPtr CScriptVarScopeFnc::parameter(const std::string& name)
{
    CScriptVarEntryPtr child = findChild(name);
    if (!child)
        child = addChild(name, context->undefinedValue, SCRIPTVARENTRY_DEFAULT);
    return child->value;
}

void CScriptVarScopeFnc::setResult(const CScriptVarPtr& result)
{
    addChildOrReplace("return", result, SCRIPTVARENTRY_DEFAULT);
}

int CScriptVarScopeFnc::argumentCount()
{
    CScriptVarEntryPtr arguments = findChild("arguments");
    if (!arguments)
        return 0;
    CScriptVarEntryPtr length = arguments->value->findChild("length");
    if (!length)
        return 0;
    CScriptVarPointer<CScriptVarNumber> number(length->value);
    if (!number)
        return 0;
    const CScriptNumber& n = number->getNumber();
    if (n.isInt())
        return n.intValue();
    if (n.isDouble() && n.doubleValue() > -2147483649.0 && n.doubleValue() < 2147483648.0)
        return static_cast<int>(n.doubleValue());
    return 0;
}

CScriptVarPtr CScriptVarScopeFnc::argumentAt(int index)
{
    CScriptVarEntryPtr argument = parameter("arguments")->findChild(std::to_string(index));
    return argument ? argument->value : context->undefinedValue;
}

// --- let and with scopes

CScriptVarScopeLet::CScriptVarScopeLet(const CScriptVarScopePtr& parent)
    : CScriptVarScope(parent->getContext(), parent->getContext()->objectProto)
{
    parentEntry = addChild("__scope_parent__", parent, 0);
}

CScriptVarScopeLet::~CScriptVarScopeLet()
{
    parentEntry.clear();
}

CScriptVarScopePtr CScriptVarScopeLet::parentScope()
{
    return parentEntry ? CScriptVarScopePtr(parentEntry->value) : CScriptVarScopePtr();
}

CScriptVarScopePtr CScriptVarScopeLet::varDeclarationScope()
{
    CScriptVarScopePtr parent = parentScope();
    return parent ? parent->varDeclarationScope() : CScriptVarScopePtr(this);
}

CScriptVarScopeWith::CScriptVarScopeWith(const CScriptVarScopePtr& parent, const CScriptVarPtr& with)
    : CScriptVarScopeLet(parent)
{
    withEntry = addChild("__scope_with__", with, 0);
}

CScriptVarScopeWith::~CScriptVarScopeWith()
{
    withEntry.clear();
}

CScriptVarScopePtr CScriptVarScopeWith::letDeclarationScope()
{
    CScriptVarScopePtr parent = parentScope();
    return parent ? parent->letDeclarationScope() : CScriptVarScopePtr(this);
}
