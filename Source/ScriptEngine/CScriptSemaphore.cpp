/*
 * Counts posts under a mutex, so a post made before its wait is kept.
 */
#include "ScriptEngine/CScriptSemaphore.h"

void CScriptSemaphore::post()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    condition.notify_one();
}

void CScriptSemaphore::wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    condition.wait(lock, [this]() { return count > 0; });
    --count;
}
