#pragma once

#include "Utilities/ComputedProperty.h"

#include <typeinfo>

namespace utilities
{
// A computed value whose owner also learns at once, through the dirty slot,
// that the value may have changed, without evaluating it. The slot runs on
// every setDirty and setMaybeDirty, after the state has been passed on, also
// when the state did not change: it must tolerate repeated calls.
template <typename T, typename Owner, auto Binding, auto ChangeSlot, auto DirtySlot>
class DirtySlotProperty final : public ComputedProperty<T, Owner, Binding, ChangeSlot>
{
    using Base = ComputedProperty<T, Owner, Binding, ChangeSlot>;

public:
    explicit DirtySlotProperty(Owner* owner) : Base(owner) {}

    void setDirty() override
    {
        PropertyDirty::setDirty();
        (this->mOwner->*DirtySlot)();
    }

    void setMaybeDirty() override
    {
        PropertyDirty::setMaybeDirty();
        (this->mOwner->*DirtySlot)();
    }

    const char* typeName() const override { return typeid(const DirtySlotProperty*).name(); }
    const char* name() const override { return typeName(); }
};
} // namespace utilities
