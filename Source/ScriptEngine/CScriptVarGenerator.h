#pragma once

// A generator: the value a call of a generator function returns. Its body
// runs as a coroutine on a thread of its own, resumed by next, send, close
// and throw; at every hand-over the engine's per-run state is exchanged.

#include "ScriptEngine/CScriptCoroutine.h"
#include "ScriptEngine/ScriptVar.h"

#include <cstdint>
#include <exception>
#include <vector>

class CScriptTokenParser;


class CScriptVarGenerator : public CScriptVarObject
{
public:
    // The coroutine that runs the body of its generator.
    class CCooroutine : public CScriptCoroutine
    {
    public:
        explicit CCooroutine(CScriptVarGenerator* generator) : generator(generator) {}
        ~CCooroutine() override { stop(); }

    protected:
        int coroutineMain() override;
        void reportFailure(const std::string& line) override;

    private:
        CScriptVarGenerator* generator;  // not owned: the coroutine is a member of it
    };

    CScriptVarGenerator(CTinyJS* context, const CScriptVarPtr& functionScope, const CScriptVarFunctionPtr& function);
    ~CScriptVarGenerator() override;
    // A newborn generator over the same function scope and function.
    CScriptVarPtr clone() override;
    bool isIterator() override { return true; }
    bool isGenerator() override { return true; }
    std::string getVarType() override { return "generator"; }
    std::string getClassName() override { return "Generator"; }
    // Also stops a suspended body and lets go of the scopes it holds, so that
    // cycles through a generator are broken.
    void removeAllChildren() override;

    // What a started body's thread is counted as against the memory limit.
    static constexpr std::size_t kStartedBodyBytes = std::size_t(256) << 10;

    // next (no value) and send: the next yielded value; a script value the
    // body raises, or StopIteration at its end, is thrown as CScriptVarPtr; a
    // host error inside the body is raised again here.
    CScriptVarPtr resumeWithValue(bool isSend, const CScriptVarPtr& value);
    // close and throw.
    CScriptVarPtr resumeWithException(bool isClose, const CScriptVarPtr& value);
    // Stops a suspended body without running any more of it and joins its thread.
    void stopBody();
    // Body side: hands control back to the resuming side until resumed.
    void suspend() { coroutine.suspend(); }

    CScriptVarPtr functionScope;
    CScriptVarFunctionPtr generatorFunction;
    bool closed = false;
    CScriptVarPtr yieldValue;
    bool yieldValueIsException = false;
    // The resuming side's state, set aside while the body runs.
    uintptr_t callerStackLimit = 0;
    std::size_t callerScopeDepth = 0;
    CScriptTokenParser* callerTokenReader = nullptr;
    bool callerTryActive = false;
    // The body's own scopes while it is suspended.
    std::vector<CScriptVarScopePtr> suspendedScopes;
    // A host error that ended the body, raised again in the resuming caller.
    std::exception_ptr hostError;

protected:
    void addMarkTargets(std::vector<CScriptVar*>& work) override;

private:
    // The resumption after which the body has ended: the generator is closed,
    // its thread joined, and a host error from the body raised again.
    void bodyEnded();

    CCooroutine coroutine{this};
};
