/*
 * Keeps the one stack of running evaluations and lets a guard object pause dependency recording by
 * raising the depth count of the entry on top when it is built.
 */
#include "Utilities/PropertyEvaluationStack.h"

namespace utilities
{
std::vector<PropertyEvaluationStack::Entry> PropertyEvaluationStack::sEntries;

bool PropertyEvaluationStack::isRunningBinding(const PropertyDirty* property)
{
    for (const Entry& entry : sEntries)
        if (entry.property == property)
            return true;
    return false;
}

ScopedDependencySuspension::ScopedDependencySuspension()
    : mEntryIndex(static_cast<std::ptrdiff_t>(PropertyEvaluationStack::entries().size()) - 1)
{
    if (mEntryIndex >= 0)
        PropertyEvaluationStack::entries()[static_cast<size_t>(mEntryIndex)].notificationDepth++;
}

ScopedDependencySuspension::~ScopedDependencySuspension()
{
    std::vector<PropertyEvaluationStack::Entry>& stack = PropertyEvaluationStack::entries();
    // The entry may have been popped meanwhile, so the index is checked again before the count
    // goes down.
    if (mEntryIndex >= 0 && static_cast<size_t>(mEntryIndex) < stack.size())
        stack[static_cast<size_t>(mEntryIndex)].notificationDepth--;
}
} // namespace utilities
