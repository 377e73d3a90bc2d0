#pragma once

// The iterator a for-in loop or the Iterator native makes over a value that
// brings none of its own: it walks the value's own enumerable keys, captured
// when it is made, in byte order.

#include "ScriptEngine/ScriptVar.h"

#include <set>
#include <string>

class CScriptVarDefaultIterator : public CScriptVarObject
{
public:
    enum
    {
        KEYS = 1,
        VALUES = 2,
        PAIRS = 3
    };

    CScriptVarDefaultIterator(CTinyJS* context, const CScriptVarPtr& object, int mode);
    ~CScriptVarDefaultIterator() override;
    // Starts again at the first key; its copied "next" still advances the original.
    CScriptVarPtr clone() override;
    bool isIterator() override { return true; }

    // The own property "next": the key, the value or a [key, value] array;
    // StopIteration after the last key.
    void nativeNext(const CScriptVarScopeFncPtr& scope, void* userData);

protected:
    void addMarkTargets(std::vector<CScriptVar*>& work) override;

private:
    explicit CScriptVarDefaultIterator(CScriptVarDefaultIterator& source);

    int mode;
    CScriptVarPtr object;
    std::set<std::string> keys;
    std::set<std::string>::const_iterator position;
};
