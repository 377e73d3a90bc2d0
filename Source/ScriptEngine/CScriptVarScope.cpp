/*
 * Resolves names for running scripts through a chain of scope objects that keep their variables as
 * children. A lookup tries the scope itself and then passes outward, along the closure for
 * functions and along the parent for let and with scopes. The links to other scopes are children
 * with no flags, and each is also kept as an entry for direct access. Native functions use the
 * function scope to read arguments and store their result.
 */
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptVar.h"

CScriptVarScope::CScriptVarScope(CTinyJS* ctx) : CScriptVarObject(ctx, ctx->objectProto) {}

CScriptVarEntryRef CScriptVarScope::lookup(const std::string& name)
{
    return CScriptVarEntryRef(findChild(name));
}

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

// A missing name is created with the value undefined, so natives can use the result without a null
// check. Reading an unknown name thus adds it to the scope.
CScriptVarPtr CScriptVarScopeFnc::parameter(const std::string& name)
{
    CScriptVarEntryPtr child = findChild(name);
    if (!child)
        child = addChild(name, context->undefinedValue, SCRIPTVARENTRY_DEFAULT);
    return child->value;
}

// The result is kept as a child named "return", and a second call replaces the first result.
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
    // The typed pointer is empty if "length" holds something other than a number, and the count is
    // then 0.
    CScriptVarPointer<CScriptVarNumber> number(length->value);
    if (!number)
        return 0;
    const CScriptNumber& n = number->getNumber();
    if (n.isInt())
        return n.intValue();
    // Converting a double outside the int range is undefined in C++. The bounds are exclusive
    // because the cast drops the fraction: 2147483647.5 still fits, 2147483648.0 does not.
    if (n.isDouble() && n.doubleValue() > -2147483649.0 && n.doubleValue() < 2147483648.0)
        return static_cast<int>(n.doubleValue());
    return 0;
}

// An index without an argument gives undefined, so callers need not compare with argumentCount
// first.
CScriptVarPtr CScriptVarScopeFnc::argumentAt(int index)
{
    CScriptVarEntryPtr argument = parameter("arguments")->findChild(std::to_string(index));
    return argument ? argument->value : context->undefinedValue;
}

CScriptVarEntryRef CScriptVarScopeFnc::lookup(const std::string& name)
{
    if (CScriptVarEntryPtr own = findChild(name))
        return CScriptVarEntryRef(own);
    if (closureEntry)
    {
        // Once there is a closure its answer is final, even if nothing was found. The root scope
        // below is tried directly only by a function without one.
        CScriptVarScopePtr closure(closureEntry->value);
        if (closure)
            return closure->lookup(name);
    }
    if (context && context->rootScope)
        return CScriptVarEntryRef(context->rootScope->findChild(name));
    return CScriptVarEntryRef();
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

// Passes the request outward, so a var inside a block is declared in the scope around it. A scope
// without a parent answers with itself.
CScriptVarScopePtr CScriptVarScopeLet::varDeclarationScope()
{
    CScriptVarScopePtr parent = parentScope();
    return parent ? parent->varDeclarationScope() : CScriptVarScopePtr(this);
}

CScriptVarEntryRef CScriptVarScopeLet::lookup(const std::string& name)
{
    // In this mode the scope's own names are skipped and the search starts at the parent, so a
    // name also declared here resolves to the outer variable.
    if (!letHeadMode)
        if (CScriptVarEntryPtr own = findChild(name))
            return CScriptVarEntryRef(own);
    CScriptVarScopePtr parent = parentScope();
    return parent ? parent->lookup(name) : CScriptVarEntryRef();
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

// Hands let declarations to the parent, so that they do not land in the with scope.
CScriptVarScopePtr CScriptVarScopeWith::letDeclarationScope()
{
    CScriptVarScopePtr parent = parentScope();
    return parent ? parent->letDeclarationScope() : CScriptVarScopePtr(this);
}

// Search order is the object's own children, its prototype chain, then the parent scope. "this" is
// answered first, with the with object itself.
CScriptVarEntryRef CScriptVarScopeWith::lookup(const std::string& name)
{
    if (name == "this")
        return CScriptVarEntryRef(withEntry);
    CScriptVarPtr with = withEntry ? withEntry->value : CScriptVarPtr();
    if (with)
    {
        if (CScriptVarEntryPtr own = with->findChild(name))
            return CScriptVarEntryRef(own, with);
        // An inherited property comes back as a new entry with the with object as its owner.
        // Storing into that entry does not alter the entry on the prototype.
        if (CScriptVarEntryPtr inherited = with->findInPrototypeChain(name))
            return CScriptVarEntryRef(CScriptVarEntryPtr(inherited->value, inherited->name, SCRIPTVARENTRY_DEFAULT),
                                      with);
    }
    CScriptVarScopePtr parent = parentScope();
    return parent ? parent->lookup(name) : CScriptVarEntryRef();
}
