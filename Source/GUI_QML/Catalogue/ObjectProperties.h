#pragma once

#include "Core/DatabaseManager/ObjectInformation.h"

#include <QObject>
#include <QString>

#include <memory>

namespace qml
{
template <typename Record>
class CatalogueRecordWatch;

// An object of the catalogue as QML shows it. The view keeps a full copy of
// the record, taken first (a tile dragged into the plan carries it), and the
// texts QML reads, copied when the view is made; its "new" badge follows
// the user's marks once per frame (updateDirtyInstances). The view follows
// the record while it lives and forgets it when the catalogue is reloaded;
// its texts and size stay readable from the copy. Made without parent by the
// catalogue queries; QML owns it.
class ObjectProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString thumbnail READ thumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(int constraintType READ constraintType NOTIFY constraintTypeChanged)
    Q_PROPERTY(QString modelPath READ modelPath NOTIFY modelPathChanged)
    Q_PROPERTY(QString locatedDimensions READ locatedDimensions NOTIFY locatedDimensionsChanged)
    Q_PROPERTY(int order READ order NOTIFY orderChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(QString tagId READ tagId NOTIFY tagIdChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY isNewChanged)
    Q_PROPERTY(bool hasVRMapping READ hasVRMapping NOTIFY hasVRMappingChanged)

public:
    explicit ObjectProperties(core::ObjectInformation* record);
    ~ObjectProperties() override;

    QString id() const { return mId; }
    QString title() const { return mTitle; }
    QString thumbnail() const { return mThumbnail; }
    int constraintType() const { return mConstraintType; }
    QString modelPath() const { return mModelPath; }
    // The size of the object's model, measured on each read from the copy.
    QString locatedDimensions() const;
    int order() const { return mOrder; }
    QString category() const { return mCategory; }
    QString tagId() const { return mTagId; }
    QString icon() const { return mIcon; }
    // The badge as last refreshed; reading it evaluates nothing.
    bool isNew() const;
    bool hasVRMapping() const { return mRecord.hasVRMapping; }

    // The copy taken when the view was made.
    const core::ObjectInformation& record() const { return mRecord; }
    // The catalogue's record, or null once it has been destroyed.
    core::ObjectInformation* object() const;

    // Marks the object as seen; the badge follows on the next frame.
    Q_INVOKABLE void setIsOld();

    // Once per frame: refreshes the badges of the views whose record or
    // marks changed since the last frame.
    static void updateDirtyInstances();
    static size_t queuedInstanceCount();

signals:
    void idChanged();
    void titleChanged();
    void thumbnailChanged();
    void constraintTypeChanged();
    void modelPathChanged();
    void locatedDimensionsChanged();
    void orderChanged();
    void categoryChanged();
    void tagIdChanged();
    void iconChanged();
    void isNewChanged();
    void hasVRMappingChanged();

private:
    core::ObjectInformation mRecord;
    QString mId;
    QString mTitle;
    QString mThumbnail;
    int mConstraintType = 0;
    QString mModelPath;
    int mOrder = 0;
    QString mCategory;
    QString mTagId;
    QString mIcon;
    std::unique_ptr<CatalogueRecordWatch<core::ObjectInformation>> mWatch;
};
} // namespace qml
