/*
 * Answers QML's catalogue queries. A query fetches the DatabaseManager anew, passes it the text as
 * UTF-8 and wraps the records it gets in view objects handed to the QML engine. Object and
 * category views are built from record pointers, material views from copies of the records.
 * Imported pictures come from the application or the project's texture folder, and
 * getMaterialsByIds joins them to the catalogue's materials. The reorder, spreadsheet and CSV
 * calls do no work and only report that they are unavailable.
 */
#include "GUI_QML/Catalogue/ObjectsDBWrapper.h"

#include "Core/Application/Application.h"
#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Engine3D/IProjectPaths.h"
#include "GUI_QML/Catalogue/CategoryProperties.h"
#include "GUI_QML/Catalogue/MaterialProperties.h"
#include "GUI_QML/Catalogue/ObjectProperties.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <QFileInfo>
#include <QQmlEngine>
#include <QtQml>

#include <algorithm>
#include <string>
#include <vector>

namespace qml
{
namespace catalogue_queries
{
const char* const kReorderUnavailable =
    "You need a version in developer mode on Windows without obb packaging to use the reorder in browsers";
const char* const kSpreadsheetUnavailable =
    "You need a developer version on Windows and not packaged in OBB to use this function";
const char* const kCSVUnavailable = "You need a developer version not packaged in OBB to use this function";

// The counterpart of QString::fromStdString, which reads UTF-8, so accented text survives the way
// to the catalogue and back.
std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// A new view handed to QML: without parent, collected by the QML engine once
// no script value refers to it.
template <typename View>
View* handedToQml(View* view)
{
    // Set explicitly so that it also holds for views returned inside a list. Nothing here deletes
    // a view, and the engine would not collect one that has a parent.
    QQmlEngine::setObjectOwnership(view, QQmlEngine::JavaScriptOwnership);
    return view;
}

// The caller names View, and Record follows from the argument. The views keep the order of the
// records, one for each pointer.
template <typename View, typename Record>
QList<QObject*> viewsOf(const std::vector<Record*>& records)
{
    QList<QObject*> views;
    views.reserve(int(records.size()));
    for (Record* record : records)
        views.append(handedToQml(new View(record)));
    return views;
}

// MaterialProperties copies its record, so the vector may be a temporary that ends with the call.
QList<QObject*> materialViewsOf(const std::vector<core::MaterialInformation>& records)
{
    QList<QObject*> views;
    views.reserve(int(records.size()));
    for (const core::MaterialInformation& record : records)
        views.append(handedToQml(new MaterialProperties(record)));
    return views;
}

// Turns the catalogue's list of pointers into the list of values materialViewsOf takes. Each
// pointer is dereferenced, so none may be null.
std::vector<core::MaterialInformation> copies(const std::vector<core::MaterialInformation*>& records)
{
    std::vector<core::MaterialInformation> result;
    result.reserve(records.size());
    for (const core::MaterialInformation* record : records)
        result.push_back(*record);
    return result;
}

// Asked for on each call and not stored; it can be null, so the callers test it before use.
core::DatabaseManager* catalogue()
{
    return core::DatabaseManager::instance();
}

// The file and line come from the caller, so that the popup is given the place of the unavailable
// call and not of this helper. Without a platform instance nothing is shown.
void showUnavailable(const char* file, int line, const char* text)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(file, line, "Error", text);
}
} // namespace catalogue_queries

using namespace catalogue_queries;

ObjectsDBWrapper::ObjectsDBWrapper(QObject* parent) : QObject(parent) {}

ObjectsDBWrapper::~ObjectsDBWrapper() = default;

void ObjectsDBWrapper::registerQmlType()
{
    qmlRegisterType<ObjectsDBWrapper>("ObjectsDB", 1, 0, "ObjectsDB");
}

QList<QObject*> ObjectsDBWrapper::getSubCategories(const QString& category)
{
    core::DatabaseManager* db = catalogue();
    return db ? viewsOf<CategoryProperties>(db->getSubCategories(utf8(category))) : QList<QObject*>();
}

QObject* ObjectsDBWrapper::getCategoryById(const QString& categoryId)
{
    core::DatabaseManager* db = catalogue();
    // A missing catalogue and an unknown id both end as a null record, and QML gets null for
    // either.
    core::CategoryInformation* record = db ? db->getCategoryById(utf8(categoryId)) : nullptr;
    return record ? handedToQml(new CategoryProperties(record)) : nullptr;
}

QList<QObject*> ObjectsDBWrapper::getObjectsFromCategory(const QString& category)
{
    core::DatabaseManager* db = catalogue();
    return db ? viewsOf<ObjectProperties>(db->getObjectsFromCategory(utf8(category))) : QList<QObject*>();
}

QList<QObject*> ObjectsDBWrapper::getObjectsFromFurnishing(const QString& category)
{
    core::DatabaseManager* db = catalogue();
    return db ? viewsOf<ObjectProperties>(db->getObjectsFromFurnishing(utf8(category))) : QList<QObject*>();
}

QList<QObject*> ObjectsDBWrapper::getObjectsBySearch(const QString& search, const QString& category)
{
    core::DatabaseManager* db = catalogue();
    return db ? viewsOf<ObjectProperties>(db->getObjectsBySearch(utf8(search), utf8(category)))
              : QList<QObject*>();
}

QObject* ObjectsDBWrapper::getObjectById(const QString& id)
{
    core::DatabaseManager* db = catalogue();
    core::ObjectInformation* record = db ? db->getObjectById(utf8(id)) : nullptr;
    // The test is needed: ObjectProperties accepts a null record and would give QML an object with
    // default values where it expects null.
    return record ? handedToQml(new ObjectProperties(record)) : nullptr;
}

void ObjectsDBWrapper::setObjectOrder(const QString&, int)
{
    // Written to the log only, while setMaterialOrder shows the same text in a popup.
    utilities::log(eLogLevelWarning, __FILE__, __LINE__, "%s", kReorderUnavailable);
}

QList<QObject*> ObjectsDBWrapper::getObjectsByIds(const QStringList& ids)
{
    // Unknown ids are skipped. For the ids a, x, a with x unknown, the result is two separate
    // views of a. Without a catalogue the vector stays empty and so does the list.
    std::vector<core::ObjectInformation*> records;
    if (core::DatabaseManager* db = catalogue())
        for (const QString& id : ids)
            if (core::ObjectInformation* record = db->getObjectById(utf8(id)))
                records.push_back(record);
    return viewsOf<ObjectProperties>(records);
}

// This method and the four after it hand the call to the catalogue and do nothing without one.
// They emit no signal of this class, so bindings on objectsChanged do not run again because of
// them.
void ObjectsDBWrapper::forceAllForceNewObjectsAsNew()
{
    if (core::DatabaseManager* db = catalogue())
        db->forceAllForceNewObjectsAsNew();
}

void ObjectsDBWrapper::forceAllObjectsAsOld()
{
    if (core::DatabaseManager* db = catalogue())
        db->forceAllObjectsAsOld();
}

void ObjectsDBWrapper::forceAllObjectsAsNew()
{
    if (core::DatabaseManager* db = catalogue())
        db->forceAllObjectsAsNew();
}

void ObjectsDBWrapper::testCompatibilityInstallBeforeNewStatus()
{
    if (core::DatabaseManager* db = catalogue())
        db->testCompatibilityInstallBeforeNewStatus();
}

void ObjectsDBWrapper::testNewInstall()
{
    if (core::DatabaseManager* db = catalogue())
        db->testNewInstall();
}

QList<QObject*> ObjectsDBWrapper::getMaterials(const QString& category)
{
    core::DatabaseManager* db = catalogue();
    // The catalogue answers with pointers here, unlike getMaterialById, which gives a record by
    // value.
    return db ? materialViewsOf(copies(db->getMaterials(utf8(category)))) : QList<QObject*>();
}

QList<QObject*> ObjectsDBWrapper::getMaterialsBySearch(const QString& search, const QString& category)
{
    core::DatabaseManager* db = catalogue();
    return db ? materialViewsOf(copies(db->getMaterialsBySearch(utf8(search), utf8(category))))
              : QList<QObject*>();
}

QObject* ObjectsDBWrapper::getMaterialById(const QString& id)
{
    core::DatabaseManager* db = catalogue();
    if (!db)
        return nullptr;
    // An empty id marks a material that was not found. The record may also be an imported picture,
    // which this method passes on, while getMaterialsByIds filters it out.
    const core::MaterialInformation record = db->getMaterialById(utf8(id));
    return record.id.empty() ? nullptr : handedToQml(new MaterialProperties(record));
}

void ObjectsDBWrapper::setMaterialOrder(const QString&, int)
{
    showUnavailable(__FILE__, __LINE__, kReorderUnavailable);
}

QList<QObject*> ObjectsDBWrapper::getMaterialsByIds(const QStringList& ids)
{
    std::vector<core::MaterialInformation> records;
    if (core::DatabaseManager* db = catalogue())
        for (const QString& id : ids)
        {
            core::MaterialInformation record = db->getMaterialById(utf8(id));
            // The catalogue answers an imported picture for an id it does not
            // hold; the pictures come once, from the imported part below.
            if (!record.id.empty() && !record.imported)
                records.push_back(std::move(record));
        }
    // Catalogue materials keep the order of the ids, while the pictures follow in folder order.
    // With oak in the catalogue and two imported pictures, the ids photo2, oak, photo1 give oak,
    // photo1, photo2.
    QList<QObject*> views = materialViewsOf(records);
    views.append(getImportedMaterialsByIds(ids));
    return views;
}

QList<QObject*> ObjectsDBWrapper::getImportedMaterials()
{
    // The list comes from the application and not from the catalogue, so it does not depend on a
    // DatabaseManager.
    const core::Application* application = core::Application::instance();
    return application ? materialViewsOf(application->importedMaterials()) : QList<QObject*>();
}

QList<QObject*> ObjectsDBWrapper::getImportedMaterialsByIds(const QStringList& ids)
{
    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::installed();
    const std::string folder = paths ? paths->getImportedTexturesFolder() : std::string();
    std::vector<core::MaterialInformation> records;
    // The loop runs over the pictures, not the ids, so an id given twice still yields one view,
    // unlike in getObjectsByIds. The reference is not const because a kept picture is changed and
    // then moved out.
    for (core::MaterialInformation& picture : core::MaterialInformation::importedPictures(folder))
    {
        if (!ids.contains(QString::fromStdString(picture.id), Qt::CaseSensitive))
            continue;
        // The size before the push is the picture's position in the result. If the folder holds a,
        // b and c and the ids are c and a, then a gets 0 and c gets 1. Both order fields take the
        // same value.
        picture.alderOrder = int32_t(records.size());
        picture.birchOrder = picture.alderOrder;
        // A relative path is completed from the current directory; an absolute one stays absolute.
        picture.picturePath = QFileInfo(QString::fromStdString(picture.picturePath)).absoluteFilePath().toStdString();
        records.push_back(std::move(picture));
    }
    return materialViewsOf(records);
}

void ObjectsDBWrapper::updateImportedMaterialsList()
{
    // Nothing is read here: the pictures are listed again when the QML bindings that depend on
    // materialsChanged repeat their queries.
    emit materialsChangedChanged();
}

QStringList ObjectsDBWrapper::getTagCompletion(const QString& search)
{
    QStringList completions;
    const core::DatabaseManager* db = catalogue();
    if (!db)
        return completions;
    // The text and each tag are compared by their search keys, so a tag counts as fully typed when
    // the keys match, even if the spelling differs.
    const std::string key = utilities::searchKey(utf8(search));
    for (const std::string& tag : db->getTagCompletion(key))
        completions.append(utilities::searchKey(tag) == key ? QString() : QString::fromStdString(tag));
    return completions;
}

// This call and the nine spreadsheet calls after it ignore their url: no file is opened or
// written. Each passes its own file and line, which is why the popup call is repeated in every
// body.
void ObjectsDBWrapper::exportCategoriesToXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

void ObjectsDBWrapper::exportCategoriesLocToXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

void ObjectsDBWrapper::exportObjectsToXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

void ObjectsDBWrapper::exportObjectsLocToXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

void ObjectsDBWrapper::exportMaterialsToXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

// The imports leave the catalogue as it is and emit no change signal, so QML has nothing to reload
// after them.
void ObjectsDBWrapper::importCategoriesFromXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

void ObjectsDBWrapper::importCategoriesLocFromXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

void ObjectsDBWrapper::importObjectsFromXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

void ObjectsDBWrapper::importObjectsLocFromXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

void ObjectsDBWrapper::importMaterialsFromXLSX(const QUrl&)
{
    showUnavailable(__FILE__, __LINE__, kSpreadsheetUnavailable);
}

// Takes no url and has its own text, which, unlike the spreadsheet one, does not ask for Windows.
void ObjectsDBWrapper::exportObjectsToCSV()
{
    showUnavailable(__FILE__, __LINE__, kCSVUnavailable);
}
} // namespace qml
