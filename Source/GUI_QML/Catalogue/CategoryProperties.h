#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace core
{
class CategoryInformation;
}

namespace qml
{
template <typename Record>
class CatalogueRecordWatch;

// A category of the catalogue as QML shows it: its texts, copied when the
// view is made, and its "new" badge, which follows the user's marks once per
// frame (updateDirtyInstances). The view follows the record while it lives
// and forgets it when the catalogue is reloaded; its texts stay readable.
// Made without parent by the catalogue queries; QML owns it.
class CategoryProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged)
    Q_PROPERTY(QString thumbnail READ thumbnail NOTIFY thumbnailChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY isNewChanged)

public:
    explicit CategoryProperties(core::CategoryInformation* record);
    ~CategoryProperties() override;

    QString id() const { return mId; }
    QString thumbnail() const { return mThumbnail; }
    // The name in the catalogue language as the last listing wrote it; empty
    // for a category never listed as a sub-category.
    QString title() const { return mTitle; }
    // The badge as last refreshed; reading it evaluates nothing.
    bool isNew() const;
    // The record, or null once it has been destroyed.
    core::CategoryInformation* object() const;

    // Marks the category as seen; the badge follows on the next frame.
    Q_INVOKABLE void setIsOld();

    // Once per frame: refreshes the badges of the views whose record or
    // marks changed since the last frame.
    static void updateDirtyInstances();
    static size_t queuedInstanceCount();

signals:
    void idChanged();
    void thumbnailChanged();
    void titleChanged();
    void isNewChanged();

private:
    QString mId;
    QString mThumbnail;
    QString mTitle;
    std::unique_ptr<CatalogueRecordWatch<core::CategoryInformation>> mWatch;
};
} // namespace qml
