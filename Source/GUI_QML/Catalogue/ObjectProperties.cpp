/*
 * Copies a catalogue record into the values QML reads, and leaves the link to the live record and
 * its "new" badge to a CatalogueRecordWatch, to which isNew, object and setIsOld pass their calls.
 */
#include "GUI_QML/Catalogue/ObjectProperties.h"

#include "GUI_QML/Catalogue/CatalogueRecordWatch.h"

namespace qml
{
// A null record gives a default one, so the reads below need no check.
ObjectProperties::ObjectProperties(core::ObjectInformation* record)
    : mRecord(record ? *record : core::ObjectInformation())
{
    mId = QString::fromStdString(mRecord.id);
    mTitle = QString::fromStdString(mRecord.name());
    mThumbnail = QString::fromStdString(mRecord.iconPath());
    mConstraintType = mRecord.constraintType;
    mModelPath = QString::fromStdString(mRecord.modelPath());
    mOrder = mRecord.order();
    mCategory = QString::fromStdString(mRecord.categoryId());
    mTagId = QString::fromStdString(mRecord.tags());
    mIcon = QString::fromStdString(mRecord.icon());
    // The watch gets the caller's pointer, not the copy. Its callback may capture this because the
    // view owns the watch.
    mWatch = std::make_unique<CatalogueRecordWatch<core::ObjectInformation>>(record, [this] { emit isNewChanged(); });
}

// Defined here because unique_ptr needs the complete watch type, which the header only declares.
ObjectProperties::~ObjectProperties() = default;

QString ObjectProperties::locatedDimensions() const
{
    return QString::fromStdString(mRecord.locatedDimensions());
}

bool ObjectProperties::isNew() const
{
    return mWatch->cachedIsNew();
}

core::ObjectInformation* ObjectProperties::object() const
{
    return mWatch->object();
}

void ObjectProperties::setIsOld()
{
    mWatch->setIsOld();
}

void ObjectProperties::updateDirtyInstances()
{
    CatalogueRecordWatch<core::ObjectInformation>::updateDirtyInstances();
}

size_t ObjectProperties::queuedInstanceCount()
{
    return CatalogueRecordWatch<core::ObjectInformation>::queuedCount();
}
} // namespace qml
