/*
 * Presents the objects left out of the print to QML views, with a thumbnail and a reason for each.
 * The entries stay in the exporter and only the row count is kept here, so the count has to be set
 * again when the exporter's list changes length. A thumbnail takes a second lookup, from the
 * entry's catalogue id to the application's catalogue.
 */
#include "GUI_QML/Print/ExcludedObjectModel.h"

#include "Core/Application/Application.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"

#include <utility>
#include <vector>

namespace qml
{
namespace
{
// The exporter's entry (catalogue id, reason key) at the index; null
// outside the list and without exporter.
const std::pair<QString, QString>* excludedObjectAt(int index)
{
    const engine3D::PrintableObjExporter* exporter = PrintableObjExporterWrapper::exporter();
    // The tests run from left to right: the exporter must exist before its list is measured, and a
    // negative index must be caught before the cast makes it huge.
    if (!exporter || index < 0 || size_t(index) >= exporter->excludedObjects().size())
        return nullptr;
    return &exporter->excludedObjects()[size_t(index)];
}
} // namespace

int ExcludedObjectModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mRowCount;
}

QVariant ExcludedObjectModel::data(const QModelIndex& index, int role) const
{
    // The row count may be ahead of the exporter's list. The getters then find no entry and return
    // an empty text instead of reading past the end.
    if (!index.isValid() || index.row() >= mRowCount)
        return QVariant();
    if (role == ThumbnailRole)
        return getThumbnail(index.row());
    if (role == ReasonRole)
        return getReason(index.row());
    return QVariant();
}

QHash<int, QByteArray> ExcludedObjectModel::roleNames() const
{
    return {{ThumbnailRole, "thumbnail"}, {ReasonRole, "reason"}};
}

Qt::ItemFlags ExcludedObjectModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ExcludedObjectModel::setExcludedObjectsCount(int count)
{
    if (count == mRowCount)
        return;
    // A bare new count would leave views reading rows that they were never
    // told about, or rows that are gone.
    beginResetModel();
    // Changed between the begin and end calls, as Qt requires of a reset; the signal follows once
    // the views can read the new rows.
    mRowCount = count;
    endResetModel();
    emit excludedObjectsCountChanged();
}

QString ExcludedObjectModel::getThumbnail(int index) const
{
    const std::pair<QString, QString>* entry = excludedObjectAt(index);
    const core::Application* application = core::Application::instance();
    const core::DatabaseManager* catalogue = application ? application->databaseManager() : nullptr;
    // Both are needed: the entry gives the id and the catalogue resolves it.
    if (!entry || !catalogue)
        return QString();
    const core::ObjectInformation* object = catalogue->getObjectById(entry->first.toStdString());
    return object ? QString::fromStdString(object->iconPath()) : QString();
}

QString ExcludedObjectModel::getReason(int index) const
{
    const std::pair<QString, QString>* entry = excludedObjectAt(index);
    return entry ? entry->second : QString();
}
} // namespace qml
