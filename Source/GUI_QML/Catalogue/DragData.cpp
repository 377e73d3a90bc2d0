/*
 * Holds a drag's kind and item for QML; they are written separately, so a binding can see a new
 * type with old data.
 */
#include "GUI_QML/Catalogue/DragData.h"

#include <QtQml>

namespace qml
{
DragData::DragData(QObject* parent) : QObject(parent) {}

DragData::~DragData() = default;

void DragData::registerQmlType()
{
    qmlRegisterType<DragData>("DragData", 1, 0, "DragData");
}

void DragData::setType(const QString& type)
{
    mType = type;
    emit typeChanged();
}

void DragData::setData(QObject* data)
{
    mData = data;
    emit dataChanged();
}
} // namespace qml
