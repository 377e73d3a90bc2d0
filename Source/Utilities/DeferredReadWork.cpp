#include "Utilities/DeferredReadWork.h"

#include <algorithm>

namespace utilities
{
std::vector<DeferredReadWork*> DeferredReadWork::sScheduled;
size_t DeferredReadWork::sScheduledCount = 0;
bool DeferredReadWork::sRunning = false;

DeferredReadWork::~DeferredReadWork()
{
    if (!mScheduled)
        return;
    // A work being run is no longer in the list; one that is waits there.
    const auto found = std::find(sScheduled.begin(), sScheduled.end(), this);
    if (found != sScheduled.end())
        *found = nullptr;
    --sScheduledCount;
}

void DeferredReadWork::schedule()
{
    if (mScheduled)
        return;
    mScheduled = true;
    sScheduled.push_back(this);
    ++sScheduledCount;
}

void DeferredReadWork::runScheduled()
{
    if (sRunning)
        return;
    struct Running
    {
        Running() { sRunning = true; }
        ~Running() { sRunning = false; }
    } running;
    // The works scheduled when the run starts, read in place: one may withdraw
    // another (its entry turns null) or schedule more, which goes after them
    // and waits for the next read.
    const size_t count = sScheduled.size();
    for (size_t i = 0; i < count; ++i)
    {
        DeferredReadWork* work = sScheduled[i];
        if (!work)
            continue;
        sScheduled[i] = nullptr;
        work->mScheduled = false;
        --sScheduledCount;
        work->mWork();
    }
    sScheduled.erase(sScheduled.begin(), sScheduled.begin() + static_cast<std::ptrdiff_t>(count));
}
} // namespace utilities
