#pragma once

#include "Utilities/PropertyDirty.h"

#include <utility>

namespace utilities
{
// The value-typed half shared by Property and DirtySlotProperty: the cached
// value, the owner, the binding and the change slot, and the lazy update.
// Nothing is evaluated before the first read or update.
template <typename T, typename Owner, auto Binding, auto ChangeSlot>
class ComputedProperty : public PropertyDirty
{
public:
    explicit ComputedProperty(Owner* owner) : mOwner(owner), mValue() {}

    // Brings the value up to date, then records the read. In that order: the
    // property's own change notification, if any, happens before the reader
    // is linked, so a reader is never told setDirty by the read it is making.
    const T& get() const
    {
        ComputedProperty* self = const_cast<ComputedProperty*>(this);
        runDeferredWorkBeforeRead();
        if (state() != ePropertyStateClean)
            self->evaluate();
        recordDependency();
        markReaderOfDeferredWork();
        return mValue;
    }

    void update() override
    {
        runDeferredWorkBeforeRead();
        if (state() != ePropertyStateClean)
            evaluate();
    }

    // Stores a value from outside: the property counts as evaluated and clean,
    // every reader is made dirty and the change slot runs. A caller that wants
    // the binding to refine the value next time then calls setDirty.
    void assign(const T& value)
    {
        mValue = value;
        setStateKeepingFlag(ePropertyStateClean);
        setDependentsDirty();
        (mOwner->*ChangeSlot)();
    }

    // The owner's own access to the cached value, without update or recording
    // (a work-trigger binding counts from it). Meaningless before the first
    // evaluation: check isNeverEvaluated.
    const T& cachedValue() const { return mValue; }
    Owner* owner() const { return mOwner; }

protected:
    void evaluate()
    {
        if (!beginEvaluation())
            return;
        EvaluationScope scope(*this);
        T value = (mOwner->*Binding)();
        if (!isNeverEvaluated() && value == mValue)
        {
            keepValue();
            return;
        }
        beginNotification();
        mValue = std::move(value);
        setDependentsDirty();
        (mOwner->*ChangeSlot)();
    }

    Owner* mOwner;
    T mValue;
};
} // namespace utilities
