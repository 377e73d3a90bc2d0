/*
 * Lists the selectable room sets for QML, with the first row standing for all of them. The set
 * indices are copied by retrieve, while the selection is read from the exporter on each request. A
 * scale change therefore calls for a new retrieve.
 */
#include "GUI_QML/Print/RoomSetModel.h"

#include "GUI_QML/Print/PrintableObjExporterWrapper.h"

namespace qml
{
int RoomSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mRowCount;
}

QVariant RoomSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= mRowCount)
        return QVariant();
    const int row = index.row();
    // Rows are shifted by one against the stored indices: with sets 0 and 2, rows 0, 1 and 2
    // answer -1, 0 and 2.
    if (role == RoomSetIndexRole)
        return row == 0 ? -1 : mRoomSetIndices[size_t(row - 1)];
    if (role != IsSelectedRole)
        return QVariant();
    const engine3D::PrintableObjExporter* exporter = PrintableObjExporterWrapper::exporter();
    if (!exporter)
        return false;
    if (row == 0)
        return exporter->allRoomSets();
    // The exporter's current set counts only while all sets are not chosen, so the first row and a
    // set's row are never selected together.
    return !exporter->allRoomSets() && exporter->currentRoomSet() == mRoomSetIndices[size_t(row - 1)];
}

QHash<int, QByteArray> RoomSetModel::roleNames() const
{
    return {{RoomSetIndexRole, "roomSetIndex"}, {IsSelectedRole, "isSelected"}};
}

Qt::ItemFlags RoomSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

void RoomSetModel::retrieve()
{
    const engine3D::PrintableObjExporter* exporter = PrintableObjExporterWrapper::exporter();
    if (!exporter)
        return;
    if (mRowCount > 0)
    {
        beginRemoveRows(QModelIndex(), 0, mRowCount - 1);
        mRoomSetIndices.clear();
        mRowCount = 0;
        endRemoveRows();
    }
    std::vector<int> indices = exporter->getRoomSetIndicesAtScale();
    // One set alone leaves nothing to choose.
    if (indices.size() < 2)
        return;
    // The inclusive last row equals the number of sets because of the extra first row: three sets
    // insert rows 0 to 3, four in all.
    beginInsertRows(QModelIndex(), 0, int(indices.size()));
    mRoomSetIndices = std::move(indices);
    mRowCount = int(mRoomSetIndices.size()) + 1;
    endInsertRows();
}
} // namespace qml
