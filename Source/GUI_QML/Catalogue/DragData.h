#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace qml
{
// What a QML drag carries from the catalogue panel to the view: the kind of
// item ("object", "material") and the item's view. QML sees it as the type
// "DragData" of the module "DragData" 1.0. Every write notifies, also one
// that leaves the value as it was, so that a drag that starts again with the
// same item still reaches every binding. The data is not owned; a view QML
// deletes reads as null.
class DragData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QObject* data READ data WRITE setData NOTIFY dataChanged)

public:
    explicit DragData(QObject* parent = nullptr);
    ~DragData() override;

    static void registerQmlType();

    QString type() const { return mType; }
    void setType(const QString& type);
    QObject* data() const { return mData; }
    void setData(QObject* data);

signals:
    void typeChanged();
    void dataChanged();

private:
    QString mType;
    QPointer<QObject> mData;
};
} // namespace qml
