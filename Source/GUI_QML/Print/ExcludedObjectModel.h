#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVariant>

namespace qml
{
// The objects left out of the printed model ("excludedObjectsModel"): the
// exporter's list of (catalogue id, reason key), read when asked. The print
// wrapper sets the row count. GUI thread only.
class ExcludedObjectModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int excludedObjectsCount READ excludedObjectsCount NOTIFY excludedObjectsCountChanged)

public:
    enum Roles
    {
        ThumbnailRole = Qt::UserRole + 1,
        ReasonRole,
    };

    ExcludedObjectModel() = default;

    // Without rows below a row: a list.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The catalogue thumbnail path (empty for an id the catalogue lacks)
    // and the reason key; invalid outside the rows and for other roles.
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int excludedObjectsCount() const { return mRowCount; }
    // A new count resets the model, so that views reading rows learn that
    // rows came or went; the same count changes nothing.
    void setExcludedObjectsCount(int count);

    // The thumbnail and the reason at the index of the exporter's list; an
    // empty text outside it.
    Q_INVOKABLE QString getThumbnail(int index) const;
    Q_INVOKABLE QString getReason(int index) const;

signals:
    void excludedObjectsCountChanged();

private:
    int mRowCount = 0;
};
} // namespace qml
