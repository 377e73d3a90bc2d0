/*
 * Each side posts the other's semaphore before it waits on its own, so control changes hands in
 * strict pairs. The ending thread posts wakeCaller one last time, which lets a waiting resume() or
 * stop() return.
 */
#include "ScriptEngine/CScriptCoroutine.h"

#include <exception>
#include <iostream>

CScriptCoroutine::~CScriptCoroutine()
{
    stop();
}

bool CScriptCoroutine::resume()
{
    if (!hasStarted())
        launch();
    else if (!isRunning())
        return false;
    else
        wakeCoroutine.post();
    wakeCaller.wait();
    return isRunning();
}

void CScriptCoroutine::suspend()
{
    wakeCaller.post();
    wakeCoroutine.wait();
    if (!shouldRun())
        throw StopIteration_t();
}

void CScriptCoroutine::stop()
{
    if (hasStarted() && isRunning())
    {
        // The stop request must precede the post, so that the woken suspend() finds shouldRun()
        // false and throws instead of carrying on with the body.
        halt(false);
        wakeCoroutine.post();
        wakeCaller.wait();
    }
    halt(true);
}

int CScriptCoroutine::threadBody()
{
    try
    {
        return coroutineMain();
    }
    catch (const StopIteration_t&)
    {
        return 0;
    }
    catch (const std::exception& e)
    {
        reportFailure(std::string("CScriptCoroutine has received an uncaught exception: ") + e.what() + "\n");
    }
    catch (...)
    {
        reportFailure("CScriptCoroutine has received an uncaught and unknown exception\n");
    }
    return -1;
}

void CScriptCoroutine::onThreadEnd()
{
    wakeCaller.post();
}

void CScriptCoroutine::reportFailure(const std::string& line)
{
    std::cout << line;
}
