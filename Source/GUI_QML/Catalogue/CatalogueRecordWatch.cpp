#include "GUI_QML/Catalogue/CatalogueRecordWatch.h"

#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"

#include <algorithm>

namespace qml
{
namespace record_watch
{
// The watches waiting for the next frame's refresh, one queue per record type.
template <typename Record>
struct Queue
{
    std::vector<CatalogueRecordWatch<Record>*> entries;
    // While the refresh walks the queue, a watch that goes leaves holes
    // rather than moving the entries the walk has not reached.
    bool walking = false;
};

template <typename Record>
Queue<Record>& queue()
{
    static Queue<Record> instance;
    return instance;
}

bool isNew(const core::DatabaseManager& catalogue, const core::CategoryInformation& record)
{
    return catalogue.isCategoryNew(record.id);
}

bool isNew(const core::DatabaseManager& catalogue, const core::ObjectInformation& record)
{
    return catalogue.isObjectNew(record.id);
}

void setAsOld(core::DatabaseManager& catalogue, const core::CategoryInformation& record)
{
    catalogue.setCategoryAsOld(record.id);
}

void setAsOld(core::DatabaseManager& catalogue, const core::ObjectInformation& record)
{
    catalogue.setObjectAsOld(record.id);
}
} // namespace record_watch

template <typename Record>
CatalogueRecordWatch<Record>::CatalogueRecordWatch(Record* record, std::function<void()> changed)
{
    mObject.set(record);
    // Both evaluations link the values to what they read, which is what
    // later makes them dirty. Nobody listens yet: the first value is not told.
    mObjectBinding.update();
    mIsNew.update();
    mChanged = std::move(changed);
}

template <typename Record>
CatalogueRecordWatch<Record>::~CatalogueRecordWatch()
{
    record_watch::Queue<Record>& pending = record_watch::queue<Record>();
    if (pending.walking)
        std::replace(pending.entries.begin(), pending.entries.end(), this,
                     static_cast<CatalogueRecordWatch*>(nullptr));
    else
        pending.entries.erase(std::remove(pending.entries.begin(), pending.entries.end(), this),
                              pending.entries.end());
}

template <typename Record>
void CatalogueRecordWatch<Record>::setIsOld()
{
    Record* record = mObjectBinding.get();
    core::DatabaseManager* catalogue = core::DatabaseManager::instance();
    if (record && catalogue)
        record_watch::setAsOld(*catalogue, *record);
}

template <typename Record>
void CatalogueRecordWatch<Record>::updateDirtyInstances()
{
    record_watch::Queue<Record>& pending = record_watch::queue<Record>();
    // A refresh started by a change notification of this one is covered by it.
    if (pending.walking)
        return;
    pending.walking = true;
    // By index, the length read at each step: an evaluation can queue more.
    for (size_t i = 0; i < pending.entries.size(); ++i)
        if (CatalogueRecordWatch* watch = pending.entries[i])
            watch->mIsNew.get();
    pending.entries.clear();
    pending.walking = false;
}

template <typename Record>
size_t CatalogueRecordWatch<Record>::queuedCount()
{
    return record_watch::queue<Record>().entries.size();
}

template <typename Record>
Record* CatalogueRecordWatch<Record>::objectBinding()
{
    Record* record = mObject.get();
    if (!record)
        return nullptr;
    return record->destroyed.get() ? nullptr : record;
}

template <typename Record>
void CatalogueRecordWatch<Record>::onObjectDirtyChanged()
{
    // Runs inside the record's destructor when its flag is set: the record
    // is forgotten before it is freed.
    Record* record = mObject.value();
    if (record && record->destroyed.value())
        mObject.set(nullptr);
}

template <typename Record>
bool CatalogueRecordWatch<Record>::isNewBinding()
{
    const Record* record = mObjectBinding.get();
    const core::DatabaseManager* catalogue = core::DatabaseManager::instance();
    return record && catalogue && record_watch::isNew(*catalogue, *record);
}

template <typename Record>
void CatalogueRecordWatch<Record>::onIsNewChanged()
{
    if (mChanged)
        mChanged();
}

template <typename Record>
void CatalogueRecordWatch<Record>::onIsNewDirtyChanged()
{
    record_watch::queue<Record>().entries.push_back(this);
}

template class CatalogueRecordWatch<core::CategoryInformation>;
template class CatalogueRecordWatch<core::ObjectInformation>;
} // namespace qml
