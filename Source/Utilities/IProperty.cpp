#include "Utilities/IProperty.h"

#include "Utilities/PropertyDirty.h"

namespace utilities
{
IProperty::~IProperty()
{
    // Each reader drops its record of this property. A reader may hold several
    // links to it; removing one of them can move another of ours, whose index
    // in this list is then repaired before the loop reaches it.
    for (const DependentLink& link : mDependents)
        link.dependent->removeSourceRecord(link.sourceIndex);
    std::vector<DependentLink>().swap(mDependents);
}

void IProperty::setDependentsDirty()
{
    // Indexes, not iterators: a dirty slot runs owner code that may add or
    // remove links of this property while the walk is in progress.
    for (size_t i = 0; i < mDependents.size(); ++i)
        mDependents[i].dependent->setDirty();
}

void IProperty::addDependent(PropertyDirty* reader) const
{
    mDependents.push_back({reader, static_cast<int32_t>(reader->mSources.size())});
    reader->mSources.push_back({const_cast<IProperty*>(this), static_cast<int32_t>(mDependents.size() - 1)});
}

void IProperty::removeDependentRecord(int32_t index)
{
    const int32_t last = static_cast<int32_t>(mDependents.size()) - 1;
    if (index != last)
    {
        const DependentLink moved = mDependents[static_cast<size_t>(last)];
        mDependents[static_cast<size_t>(index)] = moved;
        moved.dependent->mSources[static_cast<size_t>(moved.sourceIndex)].dependentIndex = index;
    }
    mDependents.pop_back();
}
} // namespace utilities
