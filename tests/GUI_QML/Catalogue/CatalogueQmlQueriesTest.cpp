// The catalogue's queries as the user interface makes them: from QML, on an
// "ObjectsDB" instance, over a small hand-written catalogue.
#include "CatalogueQmlFixture.h"
#include "FakeProjectPaths.h"

#include "GUI_QML/Catalogue/CategoryProperties.h"
#include "GUI_QML/Catalogue/MaterialProperties.h"
#include "GUI_QML/Catalogue/ObjectProperties.h"
#include "PlatformTestSupport.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

namespace catalogueqmlqueries
{
// The ids of a list result, joined with ",".
QString ids(const QString& call)
{
    return call + ".map(function(view) { return view.id }).join(\",\")";
}

// A material view's values as one text (an opaque colour reads "#rrggbb").
QString materialValues(const QString& call)
{
    return "(function(m) { return m === null ? \"null\" : m.id + \"|\" + m.category + \"|\" + m.overlayColor + "
           "\"|\" + m.overlayColorIndexes.x + \",\" + m.overlayColorIndexes.y })(" +
           call + ")";
}
} // namespace catalogueqmlqueries

// Each row is evaluated in QML in order (a listing writes the titles that
// later rows read) and its result compared as text.
TEST(CatalogueQmlQueries, QueryTable)
{
    using namespace catalogueqmlqueries;
    catalogueqml::LoadedCatalogue loaded;
    testsupport::TemporaryFolder pictures;
    std::ofstream(pictures / "photo.jpg") << "picture";
    rendertest::FakeProjectPaths paths;
    paths.importedTexturesFolder = pictures.path();
    catalogueqml::QmlQueries qml;

    const struct
    {
        QString expression;
        QString expected;
    } rows[] = {
        // Duplicates repeat, unknown ids are skipped.
        {ids("db.getObjectsByIds([\"a\", \"x\", \"a\"])"), "a,a"},
        {ids("db.getObjectsByIds([])"), ""},
        // A category never listed has no title yet; listing writes it.
        {"db.getCategoryById(\"Chambre\").title + \"|\" + db.getCategoryById(\"Chambre\").id", "|Chambre"},
        {"db.getCategoryById(\"nothing\") === null", "true"},
        {ids("db.getSubCategories(\"\")"), "objects,materials,furnishings"},
        {"db.getSubCategories(\"objects\").map(function(c) { return c.id + \"=\" + c.title }).join(\",\")",
         "Sejour=Living room,Chambre=Bedroom"},
        {"db.getCategoryById(\"Chambre\").title", "Bedroom"},
        {ids("db.getObjectsFromCategory(\"Chambre\")"), "bed_01,lamp_01,shelf_01,desk_01"},
        {ids("db.getObjectsFromFurnishing(\"Canapes\")"), "a,sofa_01"},
        {ids("db.getObjectsBySearch(\"Sofa\", \"Sejour\")"), "sofa_01"},
        {"db.getObjectById(\"bed_01\").title + \"|\" + db.getObjectById(\"x\")", "Bed|null"},
        {ids("db.getMaterials(\"Pierre\")"), "granite,slate,marble,brick,tile"},
        {ids("db.getMaterialsBySearch(\"OA\", \"Bois\")"), "oak"},
        // Unknown: null. An overlay variant: the base material as the
        // catalogue keeps it, without colour.
        {materialValues("db.getMaterialById(\"nothing\")"), "null"},
        {materialValues("db.getMaterialById(\"oak_ovcol_12_34_56_2_3\")"), "oak|Bois|#ffffff|-1,-1"},
        // A catalogue material and an imported picture of the same id.
        {"db.getMaterialsByIds([\"photo\", \"x\"]).map(function(m) { return m.id + \"/\" + m.category }).join(\",\")",
         "photo/Bois,photo/ImportedMaterials"},
        {"JSON.stringify(db.getTagCompletion(\"Chair\"))", "[\"\",\"chairs\"]"},
        {"JSON.stringify(db.getTagCompletion(\"so\"))", "[\"sofa\"]"},
        {"JSON.stringify(db.getTagCompletion(\"zz\"))", "[]"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.expression.toStdString());
        EXPECT_EQ(qml.evaluate(row.expression).toString().toStdString(), row.expected.toStdString());
    }
}

// Every call gives new views without parent that the QML engine owns and
// deletes once it goes; the wrapper keeps none of them.
TEST(CatalogueQmlQueries, ViewsAreFreshAndOwnedByTheEngine)
{
    catalogueqml::LoadedCatalogue loaded;
    auto qml = std::make_unique<catalogueqml::QmlQueries>();
    const QVariantList views =
        qml->evaluate("[db.getObjectById(\"a\"), db.getObjectById(\"a\"), db.getCategoryById(\"Sejour\"), "
                      "db.getMaterialById(\"oak\")].concat(db.getObjectsByIds([\"a\"]), db.getSubCategories(\"\"), "
                      "db.getMaterials(\"Bois\"))")
            .toList();
    ASSERT_EQ(views.size(), 12);
    std::vector<QPointer<QObject>> watched;
    for (const QVariant& value : views)
    {
        QObject* view = value.value<QObject*>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->parent(), nullptr);
        EXPECT_EQ(QQmlEngine::objectOwnership(view), QQmlEngine::JavaScriptOwnership);
        for (const QPointer<QObject>& other : watched)
            EXPECT_NE(other.data(), view);
        watched.emplace_back(view);
    }
    EXPECT_NE(qobject_cast<qml::ObjectProperties*>(watched[0]), nullptr);
    EXPECT_NE(qobject_cast<qml::CategoryProperties*>(watched[2]), nullptr);
    EXPECT_NE(qobject_cast<qml::MaterialProperties*>(watched[3]), nullptr);

    qml.reset();
    for (const QPointer<QObject>& view : watched)
        EXPECT_TRUE(view.isNull());
}

// Without a catalogue the lists are empty and the single results null.
TEST(CatalogueQmlQueries, NoCatalogueGivesNothing)
{
    ASSERT_EQ(core::DatabaseManager::instance(), nullptr);
    catalogueqml::QmlQueries qml;
    EXPECT_EQ(qml.evaluate("[db.getSubCategories(\"\").length, db.getObjectsByIds([\"a\"]).length, "
                           "db.getMaterialsByIds([\"oak\"]).length, db.getImportedMaterials().length, "
                           "db.getTagCompletion(\"a\").length, db.getObjectById(\"a\"), db.getMaterialById(\"oak\"), "
                           "db.getCategoryById(\"objects\")].join(\",\")")
                  .toString()
                  .toStdString(),
              "0,0,0,0,0,,,");
}
