#pragma once

#include "ScriptEngine/CScriptSemaphore.h"
#include "ScriptEngine/CScriptThread.h"

#include <string>

// A coroutine on a thread of its own: the resuming thread and the coroutine
// thread pass control back and forth through two semaphores, so exactly one
// of them runs at any moment.
class CScriptCoroutine : public CScriptThread
{
public:
    // The stop signal: a suspension that ends because the coroutine is being
    // destroyed throws it, so that the body unwinds.
    struct StopIteration_t
    {
    };

    ~CScriptCoroutine() override;

    // Resuming side: starts or wakes the coroutine and waits until it
    // suspends (true) or has ended (false, also when it had ended before).
    bool resume();
    // Coroutine side: hands control back and waits to be resumed; throws
    // StopIteration_t when the coroutine is to stop.
    void suspend();
    // Stops a suspended coroutine (its suspension throws the stop signal) and
    // joins the thread.
    void stop();

protected:
    virtual int coroutineMain() = 0;
    // Where the failure lines of a body that lets an exception escape go.
    virtual void reportFailure(const std::string& line);

private:
    int threadBody() override;
    void onThreadEnd() override;

    CScriptSemaphore wakeCoroutine;
    CScriptSemaphore wakeCaller;
};
