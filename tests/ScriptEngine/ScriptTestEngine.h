#pragma once

// An engine for tests that run script texts: the value of a run as text, or
// the text of the error that ended it, with the leak report captured.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

    // Runs `work` on a thread of its own (an engine must be made there, since
    // its recursion limit is that of the thread it runs on); a run that does
    // not end within the guard time fails the test program instead of
    // hanging it. The guard only catches a run that never ends: the deep
    // recursion rows take over a minute on a loaded machine under the
    // sanitizers, and the guard must not fail them.
    static void runGuarded(const std::function<void()>& work)
    {
        const std::chrono::seconds guard(600);
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread worker([&]() {
            work();
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_one();
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!finished.wait_for(lock, guard, [&]() { return done; }))
            {
                std::fprintf(stderr, "a script run did not end within %lld s\n",
                             static_cast<long long>(guard.count()));
                std::_Exit(EXIT_FAILURE);
            }
        }
        worker.join();
    }

    struct Row
    {
        const char* code;
        const char* text;
    };
    // Runs each row's code in a fresh engine (names must not leak from one
    // row to the next) on a guarded thread, compares the run's text, and
    // checks that the engine runs the next text afterwards.
    static void checkRows(const std::vector<Row>& rows)
    {
        for (const Row& row : rows)
        {
            runGuarded([&row]() {
                ScriptTestEngine script;
                EXPECT_EQ(script.run(row.code), row.text) << row.code;
                EXPECT_EQ(script.run("'again'"), "again") << row.code;
            });
        }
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
