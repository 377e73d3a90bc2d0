#pragma once

// An engine for tests that run script texts: the value of a run as text, or
// the text of the error that ended it, with the leak report captured.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

class ScriptTestEngine
{
public:
    ScriptTestEngine() { engine.setOutput(&report); }

    // The text of the last expression statement's value, or "Type: message"
    // of the exception that ended the run.
    std::string run(const std::string& code, const std::string& fileName = "")
    {
        try
        {
            return engine.evaluateComplex(code, fileName)->value->toText();
        }
        catch (CScriptException* e)
        {
            std::unique_ptr<CScriptException> owned(e);
            return std::string(ERROR_NAME[e->errorType]) + ": " + e->message;
        }
    }

    // The value of the last expression statement; a failing run fails the test.
    CScriptVarPtr value(const std::string& code)
    {
        try
        {
            return engine.evaluateComplex(code)->value;
        }
        catch (CScriptException* e)
        {
            std::unique_ptr<CScriptException> owned(e);
            ADD_FAILURE() << code << ": " << e->toString();
            return engine.undefinedValue;
        }
    }

    // The full text of the exception a run ends with; empty when it completes.
    std::string failure(const std::string& code, const std::string& fileName = "")
    {
        try
        {
            engine.execute(code, fileName);
        }
        catch (CScriptException* e)
        {
            std::unique_ptr<CScriptException> owned(e);
            return e->toString();
        }
        return std::string();
    }

    size_t liveValues() const
    {
        size_t n = 0;
        for (CScriptVar* value = engine.valueListHead; value; value = value->getNextValue())
            ++n;
        return n;
    }

    CTinyJS engine;
    std::ostringstream report;
};
