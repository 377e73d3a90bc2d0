/*
 * Presents the order client's countries to QML views as a flat list. The model holds only a row
 * count, which fill raises, while codes and names are looked up in the client's list at each read.
 * Rows and list can therefore differ in length, and each read is checked against both.
 */
#include "GUI_QML/Print/CountryModel.h"

#include "Core/Print/FabZatWrapper.h"
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"

#include <vector>

namespace qml
{
namespace
{
// The client's country list; null without exporter.
std::vector<FabZatWrapper::Country>* countries()
{
    engine3D::PrintableObjExporter* exporter = PrintableObjExporterWrapper::exporter();
    FabZatWrapper* client = exporter ? exporter->fabZatWrapper() : nullptr;
    return client ? &client->getCountries() : nullptr;
}

const FabZatWrapper::Country* countryAt(int index)
{
    const std::vector<FabZatWrapper::Country>* list = countries();
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    return list && index >= 0 && size_t(index) < list->size() ? &(*list)[size_t(index)] : nullptr;
}
} // namespace

int CountryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mRowCount;
}

QVariant CountryModel::data(const QModelIndex& index, int role) const
{
    // This checks the rows announced to the views; countryAt then checks the list itself, so a row
    // beyond a shorter list gives an invalid value.
    if (!index.isValid() || index.row() >= mRowCount)
        return QVariant();
    if (role == CountryCodeRole)
        return getCode(index.row());
    if (role == CountryNameRole)
        return getName(index.row());
    return QVariant();
}

QHash<int, QByteArray> CountryModel::roleNames() const
{
    return {{CountryCodeRole, "countryCode"}, {CountryNameRole, "countryName"}};
}

Qt::ItemFlags CountryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

int CountryModel::count() const
{
    const std::vector<FabZatWrapper::Country>* list = countries();
    return list ? int(list->size()) : 0;
}

QVariant CountryModel::getCode(int index) const
{
    const FabZatWrapper::Country* country = countryAt(index);
    return country ? QVariant(country->code) : QVariant();
}

QVariant CountryModel::getName(int index) const
{
    const FabZatWrapper::Country* country = countryAt(index);
    return country ? QVariant(country->label) : QVariant();
}

void CountryModel::fill()
{
    // From 0 rows and 3 countries the loop adds rows 0, 1 and 2. A second call with the same or a
    // shorter list adds nothing, as rows are not removed here.
    const int countries = count();
    while (mRowCount < countries)
    {
        // Qt wants the announcement before rowCount changes, so the increment stays between the
        // begin and end calls.
        beginInsertRows(QModelIndex(), mRowCount, mRowCount);
        ++mRowCount;
        endInsertRows();
    }
}
} // namespace qml
