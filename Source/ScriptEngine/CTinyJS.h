#pragma once

// The script engine object: one complete, independent script world.

#include "ScriptEngine/ScriptVar.h"

#include <cstdint>
#include <string>
#include <vector>

class CScriptTokenParser;
class CScriptVarGenerator;

class CTinyJS
{
public:
    CTinyJS();
    ~CTinyJS();
    CTinyJS(const CTinyJS&) = delete;
    CTinyJS& operator=(const CTinyJS&) = delete;

    // Breaks unreachable cycles: every value not reachable from the engine's
    // roots or from `keep` loses its children (and is destroyed when nothing
    // else holds it).
    void collectCycles(const CScriptVarPtr& keep = CScriptVarPtr());

    // The file-reading hook of require: fills `text`, returns an error number.
    using FileReader = int (*)(const std::string& fileName, std::string& text);

    CScriptTokenParser* tokenReader = nullptr;
    bool tryActive = false;
    std::vector<CScriptVarScopePtr> scopeStack;
    CScriptVarScopePtr rootScope;
    CScriptVarPtr objectProto;
    CScriptVarPtr objectValueOf;
    CScriptVarPtr objectToString;
    CScriptVarPtr arrayProto;
    CScriptVarPtr stringProto;
    CScriptVarPtr numberProto;
    CScriptVarPtr booleanProto;
    CScriptVarPtr iteratorProto;
    CScriptVarPtr generatorProto;
    CScriptVarPtr functionProto;
    CScriptVarPtr errorProtos[6];
    CScriptVarPtr undefinedValue;
    CScriptVarPtr nullValue;
    CScriptVarPtr nanValue;
    CScriptVarPtr positiveInfinityValue;
    CScriptVarPtr negativeInfinityValue;
    CScriptVarPtr negativeZeroValue;
    CScriptVarPtr trueValue;
    CScriptVarPtr falseValue;
    CScriptVarPtr stopIterationValue;
    std::vector<CScriptVarPtr*> heldValues;
    std::vector<CScriptVarGenerator*> runningGenerators;
    FileReader fileReader = nullptr;
    int markCounter = 0;
    int markLevel = -1;
    uintptr_t stackLimit = 0;
    CScriptVar* valueListHead = nullptr;
};
