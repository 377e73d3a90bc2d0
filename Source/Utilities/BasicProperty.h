#pragma once

#include "Utilities/IProperty.h"

#include <typeinfo>
#include <utility>

namespace utilities
{
// A stored observable value of its owner. A read records a dependency of the
// binding being evaluated; a set that changes the value (the type's own ==)
// makes every reader dirty and then calls the owner's change slot.
template <typename T, typename Owner, auto ChangeSlot>
class BasicProperty : public IProperty
{
public:
    BasicProperty(Owner* owner, T value = T()) : mOwner(owner), mValue(std::move(value)) {}
    ~BasicProperty() override { setDependentsDirty(); }

    const T& get() const
    {
        recordDependency();
        return mValue;
    }

    const T& set(const T& value)
    {
        if (value == mValue)
            return mValue;
        mValue = value;
        setDependentsDirty();
        (mOwner->*ChangeSlot)();
        return mValue;
    }

    // An in-place edit by the owner: records the read, lets `edit` change the
    // value, then makes every reader dirty. The change slot is not called.
    template <typename Edit>
    void modify(Edit&& edit)
    {
        recordDependency();
        std::forward<Edit>(edit)(mValue);
        setDependentsDirty();
    }

    // The owner's own access to the value, without recording a read.
    const T& value() const { return mValue; }
    Owner* owner() const { return mOwner; }

    void update() override {}
    bool isUpdating() const override { return false; }
    const char* typeName() const override { return typeid(const BasicProperty*).name(); }
    const char* name() const override { return typeName(); }

protected:
    Owner* mOwner;
    T mValue;
};
} // namespace utilities
