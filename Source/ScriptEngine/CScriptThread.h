#pragma once

#include "ScriptEngine/CScriptSemaphore.h"

#include <atomic>
#include <cstddef>

// A body (`threadBody`) run once on an operating-system thread of its own.
// The threads are started with an explicit stack size, since the engine's
// recursion limit is taken from the stack of the thread that runs a script.
// A thread whose body has ended is parked and runs the body of a later
// launch instead of a new thread being made; parked threads end when
// releaseIdleThreads is called (after every top-level script run).
class CScriptThread
{
public:
    static constexpr std::size_t kStackSize = 4 * 1024 * 1024;

    CScriptThread() = default;
    // A derived class stops its body before its own parts go; this then waits
    // until the body has finished.
    virtual ~CScriptThread();
    CScriptThread(const CScriptThread&) = delete;
    CScriptThread& operator=(const CScriptThread&) = delete;

    // Starts the body; a body is started at most once. Raises
    // std::system_error when no thread can be made.
    void launch();
    // Clears shouldRun; with `wait`, waits until a started body has finished.
    // Returns the exit code (-1 before the body returned).
    int halt(bool wait);
    bool shouldRun() const { return runRequested.load(); }
    bool isRunning() const { return running.load(); }
    bool hasStarted() const { return started.load(); }
    int exitCode() const { return exit.load(); }

    // Ends the parked threads.
    static void releaseIdleThreads();

    // An operating-system thread that runs bodies one after the other.
    class Worker;

protected:
    virtual int threadBody() = 0;
    // Called on the thread right after threadBody returned.
    virtual void onThreadEnd() {}

private:
    // Runs on the worker thread: the body, then the end signals.
    void runOnWorker(Worker* worker);

    CScriptSemaphore finished;
    bool waited = false;
    std::atomic<int> exit{-1};
    std::atomic<bool> runRequested{false};
    std::atomic<bool> running{false};
    std::atomic<bool> started{false};
};
