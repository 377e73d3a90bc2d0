/*
 * Replaces the engine's current scope for one block and restores it afterwards. pushed counts the
 * replacements, and the destructor goes back through as many parents.
 */
#include "ScriptEngine/CScriptScopeGuard.h"

#include "ScriptEngine/CTinyJS.h"

CScriptScopeGuard::~CScriptScopeGuard()
{
    std::vector<CScriptVarScopePtr>& stack = engine->scopeStack;
    for (; pushed > 0 && !stack.empty(); --pushed)
    {
        CScriptVarScopePtr parent = stack.back()->parentScope();
        if (parent)
            stack.back() = parent;
        else
            stack.pop_back();
    }
}

CScriptVarScopePtr CScriptScopeGuard::currentScope() const
{
    return engine->scopeStack.empty() ? engine->rootScope : engine->scopeStack.back();
}

CScriptVarScopePtr CScriptScopeGuard::pushLetScope()
{
    // The parent must be read before makeCurrent() overwrites the last stack entry, since the
    // parent link is the destructor's only way back.
    CScriptVarScopePtr scope(new CScriptVarScopeLet(currentScope()));
    makeCurrent(scope);
    return scope;
}

CScriptVarScopePtr CScriptScopeGuard::pushWithScope(const CScriptVarPtr& with)
{
    CScriptVarScopePtr scope(new CScriptVarScopeWith(currentScope(), with));
    makeCurrent(scope);
    return scope;
}

void CScriptScopeGuard::makeCurrent(const CScriptVarScopePtr& scope)
{
    if (engine->scopeStack.empty())
        engine->scopeStack.push_back(scope);
    else
        engine->scopeStack.back() = scope;
    ++pushed;
}
