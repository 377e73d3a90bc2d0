#pragma once

#include "Core/DatabaseManager/MaterialInformation.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

namespace qml
{
// A material of the catalogue, or a picture the user imported, as QML shows
// it. The view keeps a full copy of the record (a material dragged onto a
// wall carries it) and the values QML reads, all fixed when it is made.
// Made without parent by the catalogue queries; QML owns it.
class MaterialProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(int order READ order NOTIFY orderChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(QColor overlayColor READ overlayColor NOTIFY overlayColorChanged)
    Q_PROPERTY(QPoint overlayColorIndexes READ overlayColorIndexes NOTIFY overlayColorIndexesChanged)
    Q_PROPERTY(bool hasVRMapping READ hasVRMapping NOTIFY hasVRMappingChanged)

public:
    explicit MaterialProperties(const core::MaterialInformation& record);
    ~MaterialProperties() override;

    QString id() const { return mId; }
    // The imported picture's path, or the catalogue thumbnail of the material
    // without its overlay suffix.
    QString fileName() const { return mFileName; }
    int order() const { return mRecord.order(); }
    QString category() const { return mCategory; }
    // The record's colour; white when it has none (a negative red).
    QColor overlayColor() const { return mOverlayColor; }
    QPoint overlayColorIndexes() const { return mOverlayColorIndexes; }
    bool hasVRMapping() const { return mRecord.hasVRMapping; }

    // The copy taken when the view was made.
    const core::MaterialInformation& record() const { return mRecord; }

signals:
    void idChanged();
    void fileNameChanged();
    void orderChanged();
    void categoryChanged();
    void overlayColorChanged();
    void overlayColorIndexesChanged();
    void hasVRMappingChanged();

private:
    core::MaterialInformation mRecord;
    QString mId;
    QString mFileName;
    QString mCategory;
    QColor mOverlayColor;
    QPoint mOverlayColorIndexes;
};
} // namespace qml
