#include "Utilities/PropertyDirty.h"

#include "Utilities/Log.h"

#include <typeinfo>

namespace utilities
{
PropertyDirty::~PropertyDirty()
{
    setDependentsDirty();
    for (const SourceLink& link : mSources)
        link.source->removeDependentRecord(link.dependentIndex);
    std::vector<SourceLink>().swap(mSources);
}

const char* PropertyDirty::typeName() const
{
    return typeid(const PropertyDirty*).name();
}

void PropertyDirty::setDirty()
{
    const EPropertyState current = state();
    if (current == ePropertyStateDirty)
        return;
    if (current != ePropertyStateNeverEvaluated)
        setStateKeepingFlag(ePropertyStateDirty);
    for (size_t i = 0; i < mDependents.size(); ++i)
        mDependents[i].dependent->setMaybeDirty();
}

void PropertyDirty::setMaybeDirty()
{
    if (state() != ePropertyStateClean)
        return;
    setStateKeepingFlag(ePropertyStateMaybeDirty);
    for (size_t i = 0; i < mDependents.size(); ++i)
        mDependents[i].dependent->setMaybeDirty();
}

void PropertyDirty::markDependsOnDeferredWork()
{
    // Walked with a list of its own: dependency chains can be long.
    std::vector<PropertyDirty*> pending{this};
    while (!pending.empty())
    {
        PropertyDirty* property = pending.back();
        pending.pop_back();
        if ((property->mState & kDeferredReadFlag) != 0)
            continue;
        property->mState |= kDeferredReadFlag;
        for (const DependentLink& link : property->mDependents)
            pending.push_back(link.dependent);
    }
}

void PropertyDirty::markRunningBindingDependsOnDeferredWork()
{
    const std::vector<PropertyEvaluationStack::Entry>& stack = PropertyEvaluationStack::entries();
    // Only a recorded read passes the mark on, as it links the reader.
    if (!stack.empty() && stack.back().notificationDepth == 0)
        stack.back().property->markDependsOnDeferredWork();
}

void PropertyDirty::removeSourceRecord(int32_t index)
{
    const int32_t last = static_cast<int32_t>(mSources.size()) - 1;
    if (index != last)
    {
        const SourceLink moved = mSources[static_cast<size_t>(last)];
        mSources[static_cast<size_t>(index)] = moved;
        moved.source->mDependents[static_cast<size_t>(moved.dependentIndex)].sourceIndex = index;
    }
    mSources.pop_back();
}

void PropertyDirty::unlinkSources()
{
    // Removing one record from a source may move another of our records in
    // that source's list; its index here is repaired before the loop reads it.
    for (const SourceLink& link : mSources)
        link.source->removeDependentRecord(link.dependentIndex);
    mSources.clear();
}

bool PropertyDirty::checkSourcesUnchanged()
{
    for (size_t i = 0; i < mSources.size(); ++i)
    {
        IProperty* source = mSources[i].source;
        if (source->isUpdating())
        {
            setStateKeepingFlag(ePropertyStateDirty);
            break;
        }
        source->update();
        // A source whose value changed has called setDirty on this property.
        if (state() != ePropertyStateMaybeDirty)
            break;
    }
    if (state() == ePropertyStateMaybeDirty)
        setStateKeepingFlag(ePropertyStateClean);
    return state() == ePropertyStateClean;
}

bool PropertyDirty::beginEvaluation()
{
    // Reached again while this property's own binding runs: the bindings read
    // in a cycle. Re-running the binding would recurse without end, so the
    // cached value stands.
    if (isUpdating() && PropertyEvaluationStack::isRunningBinding(this))
    {
        log(eLogLevelError, __FILE__, __LINE__, "binding cycle: %s is read while its binding runs", name());
        return false;
    }
    mState |= kUpdatingFlag;
    if (state() == ePropertyStateMaybeDirty)
        checkSourcesUnchanged();
    if (state() == ePropertyStateClean)
    {
        mState &= static_cast<uint8_t>(~kUpdatingFlag);
        return false;
    }
    unlinkSources();
    PropertyEvaluationStack::entries().push_back({this, 0});
    return true;
}

void PropertyDirty::endEvaluation()
{
    if (isUpdating())
    {
        // The binding did not return (it threw).
        mState &= static_cast<uint8_t>(~kUpdatingFlag);
        if (!isNeverEvaluated())
            setStateKeepingFlag(ePropertyStateDirty);
    }
    std::vector<PropertyEvaluationStack::Entry>& stack = PropertyEvaluationStack::entries();
    if (!stack.empty() && stack.back().property == this)
        stack.pop_back();
}
} // namespace utilities
