#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace utilities
{
// Work that a lazy structure keeps for later and that must be done before a
// value depending on it is read: a spatial index whose moved entries wait for
// their new boxes. The structure schedules the work when it queues something;
// reading a computed property marked as depending on deferred work
// (PropertyDirty::markDependsOnDeferredWork) runs every scheduled work first,
// so that the read sees the entries' changes as dirty flags rather than as
// stale values. Main thread only, like the properties.
class DeferredReadWork
{
public:
    explicit DeferredReadWork(std::function<void()> work) : mWork(std::move(work)) {}
    // Withdraws the work if it is still scheduled.
    ~DeferredReadWork();
    DeferredReadWork(const DeferredReadWork&) = delete;
    DeferredReadWork& operator=(const DeferredReadWork&) = delete;

    // Runs the work before the next read of a marked property; once however
    // often it is asked before that.
    void schedule();
    bool isScheduled() const { return mScheduled; }

    static bool anyScheduled() { return sScheduledCount != 0; }
    // Runs and unschedules every scheduled work, in the order scheduled. A
    // read made by the work itself does not start the run again: what the
    // work schedules meanwhile waits for the next read.
    static void runScheduled();

private:
    std::function<void()> mWork;
    bool mScheduled = false;

    static std::vector<DeferredReadWork*> sScheduled;
    static size_t sScheduledCount;
    static bool sRunning;
};
} // namespace utilities
