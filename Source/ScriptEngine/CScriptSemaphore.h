#pragma once

#include <condition_variable>
#include <mutex>

// A counting semaphore: the hand-over signal between a coroutine and the
// thread that resumes it.
class CScriptSemaphore
{
public:
    void post();
    void wait();

private:
    std::condition_variable condition;
    std::mutex mutex;
    int count = 0;
};
