#pragma once

// A small hand-written catalogue under the user settings' new-item marks, and
// a QML engine in which "ObjectsDB" queries run as the user interface makes
// them.
#include "CatalogueFixture.h"
#include "PopupRecordingPlatform.h"

#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Settings/Settings.h"
#include "Core/Settings/SettingsServices.h"
#include "GUI_QML/Catalogue/ObjectsDBWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace catalogueqml
{
// About ten rows per table. The object a is new, b and chair_01 are not;
// photo is a catalogue material and the name of an imported picture.
inline cataloguetest::Tables smallTables()
{
    using namespace cataloguetest;
    const CSVTable categories = {categoryHeader(),
                                 category("objects", "", 1, "Objects"),
                                 category("materials", "", 2, "Materials"),
                                 category("furnishings", "", 3, "Furnishings"),
                                 category("Sejour", "objects", 1, "Living room"),
                                 category("Chambre", "objects", 2, "Bedroom"),
                                 category("Canapes", "furnishings", 1, "Sofas"),
                                 category("Bois", "materials", 1, "Wood"),
                                 category("Pierre", "materials", 2, "Stone"),
                                 category("ImportedMaterials", "materials", 9, "My textures"),
                                 category("FavoritesMaterials", "materials", 10, "Favourites")};
    const CSVTable materials = {materialHeader(),        material("oak", "Bois", 1),
                                material("parquet", "Bois", 2), material("ash", "Bois", 3),
                                material("photo", "Bois", 4),   material("granite", "Pierre", 1),
                                material("slate", "Pierre", 2), material("marble", "Pierre", 3),
                                material("brick", "Pierre", 4), material("tile", "Pierre", 5)};
    const CSVTable objects = {
        objectHeader(),
        object("a", "Sejour", 1, {{"en", "Armchair"}, {"tag_id", "chair"}, {"furnishingId", "Canapes"}}),
        object("b", "Sejour", 2, {{"en", "Bench"}}),
        object("chair_01", "Sejour", 3, {{"en", "Chair"}, {"tag_id", "chair"}}),
        object("bed_01", "Chambre", 1, {{"en", "Bed"}, {"constraintType", "3"}, {"hasVRMapping", "1"}}),
        object("lamp_01", "Chambre", 2, {{"en", "Lamp"}}),
        object("sofa_01", "Sejour", 4, {{"en", "Sofa"}, {"furnishingId", "Canapes"}}),
        object("table_01", "Sejour", 5, {{"en", "Table"}}),
        object("shelf_01", "Chambre", 3, {{"en", "Shelf"}}),
        object("desk_01", "Chambre", 4, {{"en", "Desk"}}),
        object("stool_01", "Sejour", 6, {{"en", "Stool"}, {"tag_id", "chair"}})};
    const CSVTable tags = {tagHeader(),
                           row(tagHeader(), {{"number", "1"}, {"key", "chair"}, {"en", "chair"}}),
                           row(tagHeader(), {{"number", "2"}, {"key", "chairs"}, {"en", "chairs"}}),
                           row(tagHeader(), {{"number", "3"}, {"key", "sofa"}, {"en", "sofa"}}),
                           row(tagHeader(), {{"number", "4"}, {"key", "wood"}, {"en", "wood"}})};
    return tables(categories, materials, objects, tags);
}

// The QML engine needs a Qt application; one is made for the program.
inline void ensureQtApplication()
{
    static int argc = 1;
    static char name[] = "CatalogueQmlTest";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The catalogue of the tables, loaded in English over real user settings
// (whose marks are observable, as the badges need), with every object and
// category old except those marked new. reload() replaces the catalogue
// as a language change does, destroying every record.
class LoadedCatalogue
{
public:
    explicit LoadedCatalogue(const cataloguetest::Tables& t = smallTables()) : mPackage(cataloguetest::records(t))
    {
        load();
    }

    void reload()
    {
        catalogue.reset();
        load();
    }
    // Marks an object new or old in the user's settings.
    void markObject(const std::string& id, bool isNew)
    {
        core::NewStatusStore::NewStatusMap map = settings.getObjectsNewStatus();
        map[id] = isNew;
        settings.setObjectsNewStatus(map);
    }

    // Records the popups; the resources are the mounted package.
    class Platform : public testsupport::PopupRecordingPlatform
    {
    protected:
        void computeResourcePath(bool) override { mResourcePath = "/resources.obb"; }
    };
    Platform platform;

private:
    packagetest::MountedPackage mPackage;

public:
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    // Never saved: the marks live in memory for the test.
    core::Settings settings{core::SettingsServices{[] { return false; }, {}, {}, {}, {}, {}}};
    cataloguetest::FakeUserLists lists;
    std::unique_ptr<core::DatabaseManager> catalogue;

private:
    void load()
    {
        catalogue = std::make_unique<core::DatabaseManager>(settings, &lists);
        catalogue->init("/resources.obb/Database", "en");
        catalogue->forceAllObjectsAsOld();
    }
};

// A QML engine with the "ObjectsDB" type. evaluate() runs a script
// expression over an "ObjectsDB" instance named db and keeps the object
// holding its result (and so the views it refers to) until the next call or
// the end of the engine.
class QmlQueries
{
public:
    QmlQueries() { qml::ObjectsDBWrapper::registerQmlType(); }

    QVariant evaluate(const QString& expression)
    {
        mHolder.reset();
        QQmlComponent component(&engine);
        component.setData(("import QtQml 2.15\nimport ObjectsDB 1.0\nQtObject {\n"
                           "    property ObjectsDB db: ObjectsDB {}\n"
                           "    property var result: " +
                           expression + "\n}\n")
                              .toUtf8(),
                          QUrl::fromLocalFile(QDir::temp().filePath("CatalogueQuery.qml")));
        while (component.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        mHolder.reset(component.create());
        EXPECT_NE(mHolder, nullptr) << component.errorString().toStdString();
        return mHolder ? mHolder->property("result") : QVariant();
    }
    // The views of a list result, in order.
    template <typename View>
    std::vector<View*> views(const QString& expression)
    {
        std::vector<View*> result;
        for (const QVariant& value : evaluate(expression).toList())
            result.push_back(qobject_cast<View*>(value.value<QObject*>()));
        return result;
    }
    // The "ObjectsDB" instance of the last evaluation.
    qml::ObjectsDBWrapper* db() const
    {
        return mHolder ? qobject_cast<qml::ObjectsDBWrapper*>(mHolder->property("db").value<QObject*>()) : nullptr;
    }

private:
    // The engine needs the application first.
    bool mApplicationMade = (ensureQtApplication(), true);

public:
    QQmlEngine engine;

private:
    std::unique_ptr<QObject> mHolder;
};
} // namespace catalogueqml
