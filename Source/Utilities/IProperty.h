#pragma once

#include "Utilities/PropertyEvaluationStack.h"

#include <cstdint>
#include <vector>

namespace utilities
{
class PropertyDirty;

// Base of every observable property: the list of computed properties whose
// last evaluation read this one. Each dependency is a pair of records, one
// here and one in the reader's source list, holding each other's index, so a
// link is removed in constant time without searching. The order of the list
// is not kept across removals.
class IProperty
{
public:
    struct DependentLink
    {
        PropertyDirty* dependent;
        int32_t sourceIndex;
    };

    IProperty() = default;
    IProperty(const IProperty&) = delete;
    IProperty& operator=(const IProperty&) = delete;
    virtual ~IProperty();

    // Brings the value up to date; nothing to do for stored properties.
    virtual void update() = 0;
    // True while an update of this property is running.
    virtual bool isUpdating() const = 0;
    // The run-time type name of a pointer to the concrete property class.
    virtual const char* typeName() const = 0;
    virtual const char* name() const = 0;

    // Records a read of this property as a dependency of the binding that is
    // running, if any. Every read path calls it; owners call it directly on a
    // vector property before iterating its elements.
    void recordDependency() const
    {
        const std::vector<PropertyEvaluationStack::Entry>& stack = PropertyEvaluationStack::entries();
        if (stack.empty())
            return;
        const PropertyEvaluationStack::Entry& top = stack.back();
        if (top.notificationDepth != 0)
            return;
        // A repeated read in a row by the same binding adds nothing.
        if (!mDependents.empty() && mDependents.back().dependent == top.property)
            return;
        addDependent(top.property);
    }

    // Calls setDirty on every dependent, in list order: what a stored value
    // does after it changed, and what an owner does after editing a value in place.
    void setDependentsDirty();

    const std::vector<DependentLink>& dependents() const { return mDependents; }

protected:
    // Removes record `index` of this property's dependents list, moving the
    // last record into its place and repairing that record's back index.
    void removeDependentRecord(int32_t index);

    // Links are bookkeeping, not value: a read through a const path still records.
    mutable std::vector<DependentLink> mDependents;

private:
    friend class PropertyDirty;

    void addDependent(PropertyDirty* reader) const;
};
} // namespace utilities
