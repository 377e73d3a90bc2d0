#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

namespace qml
{
// The rooms the user can leave out of the print ("roomsListModel"): the
// rooms of the room sets printable at the current scale, set after set, as
// the exporter numbers them; every role is read from the exporter when
// asked. GUI thread only.
class RoomModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles
    {
        IsExcludedRole = Qt::UserRole + 1,
        RoomNameRole,
        RoomSurfaceRole,
        RoomIsTogglableRole,
        IsFirstInSetRole,
        IsLastInSetRole,
        RoomSetIndexRole,
        IsRoomSetExcludedRole,
    };

    RoomModel() = default;

    // Without rows below a row: a list.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Invalid outside the rows and for other roles; without exporter the two
    // exclusion roles answer false and the others nothing.
    QVariant data(const QModelIndex& index, int role) const override;
    // The two exclusion roles exclude or include the row's room or room set
    // through the print wrapper; the row then reports a change, also when
    // the exporter refused. False for other roles and without exporter.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Removes every row, then inserts the exporter's rooms at its current
    // scale.
    void retrieve();

private:
    int mRowCount = 0;
};
} // namespace qml
