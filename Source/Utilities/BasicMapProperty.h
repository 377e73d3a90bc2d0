#pragma once

#include "Utilities/BasicProperty.h"

#include <typeinfo>

namespace utilities
{
// A stored keyed table of its owner. Lookups by key record the read like get.
template <typename Map, typename Owner, auto ChangeSlot>
class BasicMapProperty : public BasicProperty<Map, Owner, ChangeSlot>
{
    using Base = BasicProperty<Map, Owner, ChangeSlot>;

public:
    using key_type = typename Map::key_type;
    using mapped_type = typename Map::mapped_type;

    explicit BasicMapProperty(Owner* owner, Map value = Map()) : Base(owner, std::move(value)) {}

    // The entry of the key, or null when absent.
    const mapped_type* find(const key_type& key) const
    {
        this->recordDependency();
        auto found = this->mValue.find(key);
        return found == this->mValue.end() ? nullptr : &found->second;
    }

    // Adds the entry when the key is absent; every reader is made dirty in
    // either case. True when the entry was added.
    bool insert(const key_type& key, const mapped_type& value)
    {
        this->recordDependency();
        const bool added = this->mValue.emplace(key, value).second;
        this->setDependentsDirty();
        return added;
    }

    // Removes the entry of the key; true when there was one.
    bool erase(const key_type& key)
    {
        this->recordDependency();
        if (this->mValue.erase(key) == 0)
            return false;
        this->setDependentsDirty();
        return true;
    }

    const char* typeName() const override { return typeid(const BasicMapProperty*).name(); }
    const char* name() const override { return typeName(); }
};
} // namespace utilities
