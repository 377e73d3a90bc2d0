#include "Architecture/Object.h"

#include "Architecture/ConstraintSurface.h"

#include <algorithm>

namespace arch
{
namespace
{
// How far a record may place the object from where it stands and still
// hold it there.
constexpr float RECORD_AGREEMENT = 0.001f;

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
    const bool firstDropped = mConstraintType == ConstraintTypeWall &&
                              std::find(ignored.begin(), ignored.end(), records.front().element) != ignored.end();
    const math::Vector3<float> standing = firstDropped ? transform().position : math::Vector3<float>();
    std::vector<ObjectConstraint2> kept;
    for (const ObjectConstraint2& record : records)
    {
        if (std::find(ignored.begin(), ignored.end(), record.element) != ignored.end())
            continue;
        // Without its first record a door or window would stand where the
        // next one puts it: one on a wall that has moved since would carry
        // it off. Only records that hold it where it stands stay.
        if (firstDropped && record.computeWorldTransform(mLocalBox).position.distance(standing) > RECORD_AGREEMENT)
            continue;
        kept.push_back(record);
    }
    // The setter by command pushes nothing for an equal list.
    if (withCommand)
        setConstraints2(kept);
    else
        setConstraints2WithoutCommand(kept);
    return support;
}
} // namespace arch
