#include "ScriptEngine/CScriptThread.h"

#include <mutex>
#include <pthread.h>
#include <system_error>
#include <vector>

// One operating-system thread that runs the bodies handed to it, one after
// the other, and waits parked in between.
class CScriptThread::Worker
{
public:
    static Worker* start();
    void run(CScriptThread* body)
    {
        job = body;
        wake.post();
    }
    void park();
    void quit()
    {
        ending = true;
        wake.post();
        pthread_join(thread, nullptr);
    }

private:
    static void* entry(void* self);

    pthread_t thread{};
    CScriptSemaphore wake;
    CScriptThread* job = nullptr;
    bool ending = false;
};

namespace
{
struct IdleWorkers
{
    std::mutex mutex;
    std::vector<CScriptThread::Worker*> parked;
};

// Never destroyed: parked threads may still wait on it while the process ends.
IdleWorkers& idleWorkers()
{
    static IdleWorkers* workers = new IdleWorkers;
    return *workers;
}
}  // namespace

CScriptThread::Worker* CScriptThread::Worker::start()
{
    auto* worker = new Worker;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackSize);
    const int failure = pthread_create(&worker->thread, &attributes, &Worker::entry, worker);
    pthread_attr_destroy(&attributes);
    if (failure)
    {
        delete worker;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return worker;
}

void* CScriptThread::Worker::entry(void* self)
{
    auto* worker = static_cast<Worker*>(self);
    for (;;)
    {
        worker->wake.wait();
        if (worker->ending)
            return nullptr;
        CScriptThread* body = worker->job;
        worker->job = nullptr;
        body->runOnWorker(worker);
    }
}

void CScriptThread::Worker::park()
{
    IdleWorkers& idle = idleWorkers();
    std::lock_guard<std::mutex> lock(idle.mutex);
    idle.parked.push_back(this);
}

CScriptThread::~CScriptThread()
{
    halt(true);
}

void CScriptThread::launch()
{
    if (started.exchange(true))
        return;
    runRequested = true;
    running = true;
    Worker* worker = nullptr;
    {
        IdleWorkers& idle = idleWorkers();
        std::lock_guard<std::mutex> lock(idle.mutex);
        if (!idle.parked.empty())
        {
            worker = idle.parked.back();
            idle.parked.pop_back();
        }
    }
    try
    {
        if (!worker)
            worker = Worker::start();
    }
    catch (...)
    {
        running = false;
        waited = true;
        throw;
    }
    worker->run(this);
}

void CScriptThread::runOnWorker(Worker* worker)
{
    exit = threadBody();
    running = false;
    // Parked before the end is signalled, so that a launch right after the
    // end finds this thread; what is left to do here never waits.
    worker->park();
    onThreadEnd();
    // The last touch of this object on the worker thread.
    finished.post();
}

int CScriptThread::halt(bool wait)
{
    runRequested = false;
    if (wait && started && !waited)
    {
        finished.wait();
        waited = true;
    }
    return exit;
}

void CScriptThread::releaseIdleThreads()
{
    std::vector<Worker*> ending;
    {
        IdleWorkers& idle = idleWorkers();
        std::lock_guard<std::mutex> lock(idle.mutex);
        ending.swap(idle.parked);
    }
    for (Worker* worker : ending)
    {
        worker->quit();
        delete worker;
    }
}
