/*
 * Presents the exporter's rooms to QML as a flat, checkable list. The model stores nothing but a
 * row count, and a row number is passed straight to the exporter as its room number. The count is
 * therefore a snapshot while the contents are live: retrieve must run again whenever the
 * exporter's numbering changes, for example after a scale change. Edits take the other way round,
 * from setData through the wrapper to the exporter, and the view then reads the roles again.
 */
#include "GUI_QML/Print/RoomModel.h"

#include "Core/Entities/RoomEntity.h"
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"

#include <string>

namespace qml
{
int RoomModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mRowCount;
}

QVariant RoomModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= mRowCount)
        return QVariant();
    const int row = index.row();
    const engine3D::PrintableObjExporter* exporter = PrintableObjExporterWrapper::exporter();
    // The exclusion roles keep a boolean answer here, as they do with an exporter.
    if (!exporter)
        return role == IsExcludedRole || role == IsRoomSetExcludedRole ? QVariant(false) : QVariant();
    switch (role)
    {
    case IsExcludedRole:
        return exporter->isRoomExcluded(row);
    case RoomNameRole:
    {
        const std::string name = exporter->getRoomName(row);
        return name.empty() ? QStringLiteral("Unnamed Room") : QString::fromStdString(name);
    }
    case RoomSurfaceRole:
    {
        const core::RoomEntity* room = exporter->getRoom(row);
        return room ? QString::fromStdString(room->areaText()) : QString();
    }
    case RoomIsTogglableRole:
        return exporter->isRoomTogglable(row);
    case IsFirstInSetRole:
        // The mark needs a second set to separate from: with one set at this scale no row carries
        // it.
        return exporter->isFirstInSet(row) && exporter->countRoomSetsAtScale() > 1;
    case IsLastInSetRole:
        return exporter->isLastRoomOfSet(row);
    case RoomSetIndexRole:
        // Sent as text, whereas RoomSetModel answers its role of the same name with an integer.
        return QString::number(exporter->getRoomSetNumber(row));
    case IsRoomSetExcludedRole:
        return exporter->isRoomSetExcluded(row);
    default:
        return QVariant();
    }
}

// True means that the request was passed on, not that the exporter accepted it.
bool RoomModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    PrintableObjExporterWrapper* wrapper = PrintableObjExporterWrapper::getInstance();
    if ((role != IsExcludedRole && role != IsRoomSetExcludedRole) || !wrapper ||
        !PrintableObjExporterWrapper::exporter())
        return false;
    const int row = index.row();
    const bool exclude = value.toBool();
    if (role == IsExcludedRole)
        exclude ? wrapper->excludeRoom(row) : wrapper->includeRoom(row);
    else
        exclude ? wrapper->excludeRoomSet(row) : wrapper->includeRoomSet(row);
    // Also after a refusal, which the wrapper reports through oneRoomRequired:
    // the view's check box goes back to what the exporter holds.
    emit dataChanged(index, index);
    return true;
}

QHash<int, QByteArray> RoomModel::roleNames() const
{
    return {{IsExcludedRole, "isExcluded"},       {RoomNameRole, "roomName"},
            {RoomSurfaceRole, "roomSurface"},     {RoomIsTogglableRole, "roomIsTogglable"},
            {IsFirstInSetRole, "isFirstInSet"},   {IsLastInSetRole, "isLastInSet"},
            {RoomSetIndexRole, "roomSetIndex"},   {IsRoomSetExcludedRole, "isRoomSetExcluded"}};
}

Qt::ItemFlags RoomModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

// Without an exporter the old rows stay.
void RoomModel::retrieve()
{
    const engine3D::PrintableObjExporter* exporter = PrintableObjExporterWrapper::exporter();
    if (!exporter)
        return;
    // The guard avoids announcing a removal that ends at row -1. The count changes between the
    // begin and end calls, as Qt requires, so views never see a count that contradicts the
    // announced rows.
    if (mRowCount > 0)
    {
        beginRemoveRows(QModelIndex(), 0, mRowCount - 1);
        mRowCount = 0;
        endRemoveRows();
    }
    const int rooms = exporter->countRoomsAtScale();
    if (rooms > 0)
    {
        // Both bounds are inclusive: five rooms insert rows 0 to 4.
        beginInsertRows(QModelIndex(), 0, rooms - 1);
        mRowCount = rooms;
        endInsertRows();
    }
}
} // namespace qml
