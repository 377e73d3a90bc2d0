/*
 * Copies a category's texts once and leaves its badge to a watch, whose callback emits
 * isNewChanged when a refresh alters the value.
 */
#include "GUI_QML/Catalogue/CategoryProperties.h"

#include "Core/DatabaseManager/CategoryInformation.h"
#include "GUI_QML/Catalogue/CatalogueRecordWatch.h"

namespace qml
{
CategoryProperties::CategoryProperties(core::CategoryInformation* record)
{
    // A null record leaves the texts empty, but the watch is still made, so the other methods use
    // mWatch unchecked.
    if (record)
    {
        mId = QString::fromStdString(record->id);
        mThumbnail = QString::fromStdString(record->thumbnail());
        mTitle = QString::fromStdString(record->displayName);
    }
    mWatch = std::make_unique<CatalogueRecordWatch<core::CategoryInformation>>(record, [this] { emit isNewChanged(); });
}

// Defaulted here because unique_ptr needs the watch's complete type to delete it.
CategoryProperties::~CategoryProperties() = default;

bool CategoryProperties::isNew() const
{
    return mWatch->cachedIsNew();
}

core::CategoryInformation* CategoryProperties::object() const
{
    return mWatch->object();
}

void CategoryProperties::setIsOld()
{
    mWatch->setIsOld();
}

void CategoryProperties::updateDirtyInstances()
{
    CatalogueRecordWatch<core::CategoryInformation>::updateDirtyInstances();
}

size_t CategoryProperties::queuedInstanceCount()
{
    return CatalogueRecordWatch<core::CategoryInformation>::queuedCount();
}
} // namespace qml
