#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

#include <vector>

namespace qml
{
// The room sets to choose from ("roomSetsModel"): a first row for every
// printable room set together, then one row per room set printable at the
// current scale. With fewer than two such sets it has no rows, so that the
// user interface offers no choice. GUI thread only.
class RoomSetModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles
    {
        RoomSetIndexRole = Qt::UserRole + 1,
        IsSelectedRole,
    };

    RoomSetModel() = default;

    // Without rows below a row: a list.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The exporter's index of the row's set (-1 for the first row) and
    // whether the row is the current choice; invalid outside the rows and
    // for other roles.
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Removes every row, then takes the room sets printable at the
    // exporter's current scale.
    void retrieve();

private:
    int mRowCount = 0;
    std::vector<int> mRoomSetIndices;
};
} // namespace qml
