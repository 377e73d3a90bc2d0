#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qml
{
// The QML type "ObjectsDB" through which the user interface browses the
// catalogue: the category tree, the objects of a category or a furnishing
// category, search and tag completion, materials, the pictures the user
// imported as materials, and items named by id (favourites, recent items,
// a project's materials). It keeps nothing: each call asks the catalogue and
// wraps every record in a new view without parent that QML owns, so two
// calls give two independent sets. Without a catalogue the lists are empty
// and the single results null.
//
// Besides the queries it carries the catalogue maintainers' tools, which
// this build does not have: each only tells the user so.
class ObjectsDBWrapper : public QObject
{
    Q_OBJECT
    // Always true: QML bindings that read one of them run again when its
    // signal is emitted (updateImportedMaterialsList emits materialsChangedChanged).
    Q_PROPERTY(bool categoriesChanged READ categoriesChanged NOTIFY categoriesChangedChanged)
    Q_PROPERTY(bool objectsChanged READ objectsChanged NOTIFY objectsChangedChanged)
    Q_PROPERTY(bool materialsChanged READ materialsChanged NOTIFY materialsChangedChanged)

public:
    explicit ObjectsDBWrapper(QObject* parent = nullptr);
    ~ObjectsDBWrapper() override;

    // "ObjectsDB" 1.0 in the module "ObjectsDB".
    static void registerQmlType();

    bool categoriesChanged() const { return true; }
    bool objectsChanged() const { return true; }
    bool materialsChanged() const { return true; }

    Q_INVOKABLE QList<QObject*> getSubCategories(const QString& category);
    Q_INVOKABLE QObject* getCategoryById(const QString& categoryId);
    Q_INVOKABLE QList<QObject*> getObjectsFromCategory(const QString& category);
    Q_INVOKABLE QList<QObject*> getObjectsFromFurnishing(const QString& category);
    Q_INVOKABLE QList<QObject*> getObjectsBySearch(const QString& search, const QString& category);
    Q_INVOKABLE QObject* getObjectById(const QString& id);
    Q_INVOKABLE void setObjectOrder(const QString& id, int order);
    // One view per id the catalogue holds, in list order; duplicates repeat.
    Q_INVOKABLE QList<QObject*> getObjectsByIds(const QStringList& ids);
    Q_INVOKABLE void forceAllForceNewObjectsAsNew();
    Q_INVOKABLE void forceAllObjectsAsOld();
    Q_INVOKABLE void forceAllObjectsAsNew();
    Q_INVOKABLE void testCompatibilityInstallBeforeNewStatus();
    Q_INVOKABLE void testNewInstall();
    Q_INVOKABLE QList<QObject*> getMaterials(const QString& category);
    Q_INVOKABLE QList<QObject*> getMaterialsBySearch(const QString& search, const QString& category);
    // An overlay variant's id ("_ovcol") gives its base material as the
    // catalogue answers it; null for an unknown id.
    Q_INVOKABLE QObject* getMaterialById(const QString& id);
    Q_INVOKABLE void setMaterialOrder(const QString& id, int order);
    // The catalogue materials of the ids, then the imported pictures of the
    // same ids: an id naming both gives two views.
    Q_INVOKABLE QList<QObject*> getMaterialsByIds(const QStringList& ids);
    // Every picture of the imported-textures folder, in its listing order.
    Q_INVOKABLE QList<QObject*> getImportedMaterials();
    // The pictures whose base name (up to the first dot, compared exactly)
    // is among the ids, in the folder's order (by name, any case); each
    // one's order is its position in the result.
    Q_INVOKABLE QList<QObject*> getImportedMaterialsByIds(const QStringList& ids);
    Q_INVOKABLE void updateImportedMaterialsList();
    // The catalogue's tags that complete the text; an empty entry stands for
    // a tag the text already spells in full.
    Q_INVOKABLE QStringList getTagCompletion(const QString& search);

    Q_INVOKABLE void exportCategoriesToXLSX(const QUrl& url);
    Q_INVOKABLE void exportCategoriesLocToXLSX(const QUrl& url);
    Q_INVOKABLE void exportObjectsToXLSX(const QUrl& url);
    Q_INVOKABLE void exportObjectsLocToXLSX(const QUrl& url);
    Q_INVOKABLE void exportMaterialsToXLSX(const QUrl& url);
    Q_INVOKABLE void importCategoriesFromXLSX(const QUrl& url);
    Q_INVOKABLE void importCategoriesLocFromXLSX(const QUrl& url);
    Q_INVOKABLE void importObjectsFromXLSX(const QUrl& url);
    Q_INVOKABLE void importObjectsLocFromXLSX(const QUrl& url);
    Q_INVOKABLE void importMaterialsFromXLSX(const QUrl& url);
    Q_INVOKABLE void exportObjectsToCSV();

signals:
    void categoriesChangedChanged();
    void objectsChangedChanged();
    void materialsChangedChanged();
};
} // namespace qml
