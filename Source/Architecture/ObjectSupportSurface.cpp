#include "Architecture/Object.h"

#include "Architecture/ConstraintSurface.h"

#include <algorithm>

namespace arch
{
namespace
{
// Set while a support computation runs on this thread. Dropping records can
// reach other objects (and back) through the model's notifications; those
// nested computations must not detach anything a second time, nor record a
// command inside the one being applied.
thread_local bool supportComputationRunning = false;

class SupportComputationScope
{
public:
    SupportComputationScope() { supportComputationRunning = true; }
    ~SupportComputationScope() { supportComputationRunning = false; }
    SupportComputationScope(const SupportComputationScope&) = delete;
    SupportComputationScope& operator=(const SupportComputationScope&) = delete;
};
} // namespace

ConstraintSurface Object::computeSupportSurface(const std::vector<Element*>& ignored)
{
    return dropRecordsOn(ignored, true);
}

ConstraintSurface Object::computeSupportSurface(Element* ignored)
{
    // One list per thread, filled anew on each call: the list form has read
    // it before anything it calls could fill it again.
    thread_local std::vector<Element*> single;
    single.assign(1, ignored);
    return computeSupportSurface(single);
}

ConstraintSurface Object::dropRecordsOn(const std::vector<Element*>& ignored, bool withCommand)
{
    const std::vector<ObjectConstraint2>& records = constraints2();
    if (records.empty())
        return ConstraintSurface();
    // Where the object stands before anything changes.
    ConstraintSurface support = records.front().getSurface(mLocalBox);
    if (supportComputationRunning)
        return support;

    const SupportComputationScope scope;
    std::vector<ObjectConstraint2> kept;
    for (const ObjectConstraint2& record : records)
        if (std::find(ignored.begin(), ignored.end(), record.element) == ignored.end())
            kept.push_back(record);
    // The setter by command pushes nothing for an equal list.
    if (withCommand)
        setConstraints2(kept);
    else
        setConstraints2WithoutCommand(kept);
    return support;
}
} // namespace arch
