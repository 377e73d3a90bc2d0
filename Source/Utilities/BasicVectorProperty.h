#pragma once

#include "Utilities/BasicProperty.h"

#include <algorithm>
#include <typeinfo>

namespace utilities
{
// A stored list of its owner. Set compares the whole list element by element;
// the owner edits it in place with the helpers below, each of which records
// the read and makes every reader dirty when the list changed.
template <typename Vector, typename Owner, auto ChangeSlot>
class BasicVectorProperty : public BasicProperty<Vector, Owner, ChangeSlot>
{
    using Base = BasicProperty<Vector, Owner, ChangeSlot>;

public:
    using value_type = typename Vector::value_type;

    explicit BasicVectorProperty(Owner* owner, Vector value = Vector()) : Base(owner, std::move(value)) {}

    // Appends the element unless the list already holds it; true when appended.
    bool appendIfAbsent(const value_type& element)
    {
        this->recordDependency();
        if (std::find(this->mValue.begin(), this->mValue.end(), element) != this->mValue.end())
            return false;
        this->mValue.push_back(element);
        this->setDependentsDirty();
        return true;
    }

    // Inserts the element before the first one that does not order before it.
    template <typename Less>
    void insertSorted(const value_type& element, Less less)
    {
        this->recordDependency();
        this->mValue.insert(std::lower_bound(this->mValue.begin(), this->mValue.end(), element, less), element);
        this->setDependentsDirty();
    }

    // Erases the first occurrence of the element; true when one was found.
    bool erase(const value_type& element)
    {
        this->recordDependency();
        auto found = std::find(this->mValue.begin(), this->mValue.end(), element);
        if (found == this->mValue.end())
            return false;
        this->mValue.erase(found);
        this->setDependentsDirty();
        return true;
    }

    const char* typeName() const override { return typeid(const BasicVectorProperty*).name(); }
    const char* name() const override { return typeName(); }
};
} // namespace utilities
