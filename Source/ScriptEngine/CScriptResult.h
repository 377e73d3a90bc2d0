#pragma once

// The execution state passed through every statement, expression and
// conversion: how the code ended and with which value.

#include "ScriptEngine/ScriptVar.h"

#include <string>

class CScriptResult
{
public:
    enum TYPE
    {
        Normal = 0,
        Break,
        Continue,
        Return,
        Throw
    };

    bool isNormal() const { return type == Normal; }
    bool isAbrupt() const { return type != Normal; }
    bool isThrow() const { return type == Throw; }

    void set(int newType, const CScriptVarPtr& newValue)
    {
        type = newType;
        value = newValue;
    }
    void setThrow(const CScriptVarPtr& thrown, const std::string& file, int line, int column)
    {
        type = Throw;
        value = thrown;
        throwFileName = file;
        throwLine = line;
        throwColumn = column;
    }

    int type = Normal;
    CScriptVarPtr value;
    std::string targetLabel;
    std::string throwFileName;
    int throwLine = -1;
    int throwColumn = -1;
};
