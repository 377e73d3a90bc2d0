#pragma once

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Utilities/DirtySlotProperty.h"

#include <memory>
#include <vector>

namespace arch_test
{
// Reads an object's records and, as soon as they change, lets another
// object compute its support surface: a nested computation on this thread.
class NestedSupportProbe
{
public:
    NestedSupportProbe(arch::Object& watched, arch::Object& other, arch::Element* ignored)
        : mWatched(watched), mOther(other), mIgnored(ignored), mValue(this)
    {
        mValue.get();
    }
    size_t binding()
    {
        return mWatched.constraints2().size();
    }
    void emptySlot() {}
    void dirtySlot()
    {
        if (nestedSurface)
            return;
        nestedSurface.reset(new arch::ConstraintSurface(mOther.computeSupportSurface(mIgnored)));
        otherRecordsThen = mOther.constraints2();
    }

    std::unique_ptr<arch::ConstraintSurface> nestedSurface;
    std::vector<arch::ObjectConstraint2> otherRecordsThen;

private:
    arch::Object& mWatched;
    arch::Object& mOther;
    arch::Element* mIgnored;
    utilities::DirtySlotProperty<size_t, NestedSupportProbe, &NestedSupportProbe::binding,
                                 &NestedSupportProbe::emptySlot, &NestedSupportProbe::dirtySlot>
        mValue;
};
} // namespace arch_test
