#pragma once

#include "Utilities/BasicProperty.h"
#include "Utilities/DirtySlotProperty.h"

#include <functional>
#include <vector>

namespace qml
{
// What a category view and an object view of the catalogue share: the record
// they show while it lives, and its "new" badge.
//
// The record is followed through its destroyed flag: when the catalogue is
// reloaded the record's destructor sets the flag, and `object` turns null
// right then, inside that destructor, so the record is never reached again.
// The badge is a computed value over the record and the user's new-status
// map; a change of either only marks it dirty and queues the watch, and the
// per-frame refresh (updateDirtyInstances) evaluates the queued badges, so a
// view learns of a change once per frame however often the map changes.
//
// Record is core::CategoryInformation or core::ObjectInformation; one queue
// per record type. Main thread only.
template <typename Record>
class CatalogueRecordWatch
{
public:
    // changed runs each time an evaluation gives the badge another value.
    CatalogueRecordWatch(Record* record, std::function<void()> changed);
    // Leaves the queue (every occurrence) before the members go.
    ~CatalogueRecordWatch();
    CatalogueRecordWatch(const CatalogueRecordWatch&) = delete;
    CatalogueRecordWatch& operator=(const CatalogueRecordWatch&) = delete;

    // The record as last seen: null from the moment it was destroyed.
    Record* object() const { return mObject.value(); }
    // The record while it lives, else null; read with dependency recording.
    Record* liveObject() { return mObjectBinding.get(); }
    // The badge as last evaluated; false when it never was. Evaluates nothing.
    bool cachedIsNew() const { return !mIsNew.isNeverEvaluated() && mIsNew.cachedValue(); }
    // Marks the living record as seen; the badge follows on the next frame.
    void setIsOld();

    // Evaluates the badge of every queued watch, including those queued
    // while the walk runs, then empties the queue.
    static void updateDirtyInstances();
    // Queued entries (a watch may be queued more than once), for the tests.
    static size_t queuedCount();

    void emptySlot() {}

private:
    Record* objectBinding();
    void onObjectDirtyChanged();
    bool isNewBinding();
    void onIsNewChanged();
    void onIsNewDirtyChanged();

    std::function<void()> mChanged;
    // Declared sources first: each is destroyed after the values that read it.
    utilities::BasicProperty<Record*, CatalogueRecordWatch, &CatalogueRecordWatch::emptySlot> mObject{this, nullptr};
    utilities::DirtySlotProperty<Record*, CatalogueRecordWatch, &CatalogueRecordWatch::objectBinding,
                                 &CatalogueRecordWatch::emptySlot, &CatalogueRecordWatch::onObjectDirtyChanged>
        mObjectBinding{this};
    utilities::DirtySlotProperty<bool, CatalogueRecordWatch, &CatalogueRecordWatch::isNewBinding,
                                 &CatalogueRecordWatch::onIsNewChanged, &CatalogueRecordWatch::onIsNewDirtyChanged>
        mIsNew{this};
};
} // namespace qml
