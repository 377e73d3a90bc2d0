#pragma once
// Pushes let and with scopes for one block of a script and pops them again on
// every way out of the block, an exception included.

#include "ScriptEngine/ScriptVar.h"

class CTinyJS;

class CScriptScopeGuard
{
public:
    explicit CScriptScopeGuard(CTinyJS* engine) : engine(engine) {}
    ~CScriptScopeGuard();
    CScriptScopeGuard(const CScriptScopeGuard&) = delete;
    CScriptScopeGuard& operator=(const CScriptScopeGuard&) = delete;

    // A new let scope over the current scope becomes the current scope.
    CScriptVarScopePtr pushLetScope();
    // A new with scope over the current scope, holding `with`, becomes current.
    CScriptVarScopePtr pushWithScope(const CScriptVarPtr& with);

private:
    // The last scope of the stack, or the root scope while the stack is empty.
    CScriptVarScopePtr currentScope() const;
    // Let and with scopes replace the current scope instead of lengthening the
    // stack; the replaced scope is their parent.
    void makeCurrent(const CScriptVarScopePtr& scope);

    CTinyJS* engine;
    int pushed = 0;
};
