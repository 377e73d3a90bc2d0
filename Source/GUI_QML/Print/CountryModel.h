#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

namespace qml
{
// The countries the order service delivers to ("countriesModel"): the rows
// of the order client's country list, read when asked. The print wrapper
// fills the model once, on the first login or price; it keeps its rows
// afterwards. GUI thread only.
class CountryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles
    {
        CountryCodeRole = Qt::UserRole + 1,
        CountryNameRole,
    };

    CountryModel() = default;

    // Without rows below a row: a list.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The code and the display name of the row's country; invalid outside
    // the rows or the client's list, and for other roles.
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The size of the client's list, 0 without exporter.
    Q_INVOKABLE int count() const;
    // The code or display name at the index of the client's list; invalid
    // outside the list.
    Q_INVOKABLE QVariant getCode(int index) const;
    Q_INVOKABLE QVariant getName(int index) const;

    // Takes as many rows as the client's list holds, announcing each row's
    // insertion on its own.
    void fill();

private:
    int mRowCount = 0;
};
} // namespace qml
