#pragma once

#include "Utilities/ComputedProperty.h"

#include <typeinfo>

namespace utilities
{
// A computed value of its owner: the binding's result, re-evaluated lazily
// when read after one of the properties it read last time has changed. An
// evaluation whose result differs from the cached value makes every reader
// dirty and calls the owner's change slot; the first one always does.
template <typename T, typename Owner, auto Binding, auto ChangeSlot>
class Property final : public ComputedProperty<T, Owner, Binding, ChangeSlot>
{
public:
    explicit Property(Owner* owner) : ComputedProperty<T, Owner, Binding, ChangeSlot>(owner) {}

    const char* typeName() const override { return typeid(const Property*).name(); }
    const char* name() const override { return typeName(); }
};
} // namespace utilities
