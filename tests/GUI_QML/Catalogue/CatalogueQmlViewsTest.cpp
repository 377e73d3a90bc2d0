// The views QML binds to: their values, the "new" badges refreshed once per
// frame, records destroyed under living views, views destroyed while queued,
// and the maintainer tools this build lacks.
#include "CatalogueQmlFixture.h"
#include "LogCapture.h"

#include "Core/DatabaseManager/CategoryInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "GUI_QML/Catalogue/CategoryProperties.h"
#include "GUI_QML/Catalogue/MaterialProperties.h"
#include "GUI_QML/Catalogue/ObjectProperties.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace catalogueqmlviews
{
using qml::CategoryProperties;
using qml::ObjectProperties;

// The size text of a record, counted, in place of the models' measurement.
struct CountingMeasurement
{
    CountingMeasurement()
    {
        core::ObjectInformation::setLocatedDimensionsFunction([this](const core::ObjectInformation& record) {
            ++calls;
            return "size of " + record.id;
        });
    }
    ~CountingMeasurement() { core::ObjectInformation::setLocatedDimensionsFunction(nullptr); }
    int calls = 0;
};

std::unique_ptr<ObjectProperties> objectView(catalogueqml::LoadedCatalogue& loaded, const std::string& id)
{
    return std::make_unique<ObjectProperties>(loaded.catalogue->getObjectById(id));
}
} // namespace catalogueqmlviews

// Two views of one new object: marking it seen through one emits nothing at
// once; the next frame tells both, and both read false.
TEST(CatalogueQmlViews, BadgeFollowsOnTheNextFrame)
{
    using namespace catalogueqmlviews;
    catalogueqml::LoadedCatalogue loaded;
    loaded.markObject("a", true);
    auto first = objectView(loaded, "a");
    auto second = objectView(loaded, "a");
    auto other = objectView(loaded, "b");
    ASSERT_TRUE(first->isNew());
    ASSERT_TRUE(second->isNew());
    ASSERT_FALSE(other->isNew());
    QSignalSpy firstSpy(first.get(), &ObjectProperties::isNewChanged);
    QSignalSpy secondSpy(second.get(), &ObjectProperties::isNewChanged);
    QSignalSpy otherSpy(other.get(), &ObjectProperties::isNewChanged);

    first->setIsOld();
    EXPECT_EQ(firstSpy.count() + secondSpy.count(), 0);
    EXPECT_TRUE(first->isNew()) << "reading does not evaluate";
    EXPECT_FALSE(loaded.catalogue->isObjectNew("a"));

    ObjectProperties::updateDirtyInstances();
    EXPECT_EQ(firstSpy.count(), 1);
    EXPECT_EQ(secondSpy.count(), 1);
    EXPECT_EQ(otherSpy.count(), 0) << "queued too, its value did not change";
    EXPECT_FALSE(first->isNew());
    EXPECT_FALSE(second->isNew());
    EXPECT_EQ(ObjectProperties::queuedInstanceCount(), 0u);

    // A frame without changes tells nobody; a mark set new again does.
    ObjectProperties::updateDirtyInstances();
    EXPECT_EQ(firstSpy.count(), 1);
    loaded.markObject("a", true);
    loaded.markObject("a", true);
    ObjectProperties::updateDirtyInstances();
    EXPECT_EQ(firstSpy.count(), 2);
    EXPECT_TRUE(second->isNew());
}

// Categories follow their own marks and their own queue.
TEST(CatalogueQmlViews, CategoryBadgeHasItsOwnQueue)
{
    using namespace catalogueqmlviews;
    catalogueqml::LoadedCatalogue loaded;
    core::NewStatusStore::NewStatusMap categories = loaded.settings.getCategoriesNewStatus();
    categories["Sejour"] = true;
    loaded.settings.setCategoriesNewStatus(categories);
    CategoryProperties view(loaded.catalogue->getCategoryById("Sejour"));
    ASSERT_TRUE(view.isNew());
    QSignalSpy spy(&view, &CategoryProperties::isNewChanged);

    view.setIsOld();
    ObjectProperties::updateDirtyInstances();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(view.isNew());
    CategoryProperties::updateDirtyInstances();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(view.isNew());
    EXPECT_FALSE(loaded.catalogue->isCategoryNew("Sejour"));
}

// The catalogue is reloaded while views live: they let go of their records
// at once, keep their texts and size, do nothing on setIsOld, and their
// badges turn false on the next frame.
TEST(CatalogueQmlViews, RecordDestroyedUnderItsView)
{
    using namespace catalogueqmlviews;
    CountingMeasurement measurement;
    catalogueqml::LoadedCatalogue loaded;
    loaded.markObject("a", true);
    core::NewStatusStore::NewStatusMap categories = loaded.settings.getCategoriesNewStatus();
    categories["Sejour"] = true;
    loaded.settings.setCategoriesNewStatus(categories);
    auto object = objectView(loaded, "a");
    CategoryProperties category(loaded.catalogue->getCategoryById("Sejour"));
    ASSERT_NE(object->object(), nullptr);
    ASSERT_TRUE(object->isNew());
    ASSERT_TRUE(category.isNew());
    QSignalSpy objectSpy(object.get(), &ObjectProperties::isNewChanged);
    QSignalSpy categorySpy(&category, &CategoryProperties::isNewChanged);

    loaded.catalogue.reset();
    EXPECT_EQ(object->object(), nullptr);
    EXPECT_EQ(category.object(), nullptr);
    loaded.reload();
    loaded.markObject("a", true);
    EXPECT_EQ(object->object(), nullptr) << "never back to a record";

    EXPECT_EQ(object->title().toStdString(), "Armchair");
    EXPECT_EQ(object->tagId().toStdString(), "chair");
    EXPECT_EQ(category.id().toStdString(), "Sejour");
    EXPECT_EQ(object->locatedDimensions().toStdString(), "size of a");
    EXPECT_EQ(measurement.calls, 1);

    object->setIsOld();
    category.setIsOld();
    EXPECT_TRUE(loaded.catalogue->isObjectNew("a"));
    EXPECT_TRUE(loaded.catalogue->isCategoryNew("Sejour"));
    EXPECT_EQ(objectSpy.count() + categorySpy.count(), 0);

    ObjectProperties::updateDirtyInstances();
    CategoryProperties::updateDirtyInstances();
    EXPECT_FALSE(object->isNew());
    EXPECT_FALSE(category.isNew());
    EXPECT_EQ(objectSpy.count(), 1);
    EXPECT_EQ(categorySpy.count(), 1);
}

// A view destroyed while queued leaves the queue, every occurrence of it,
// and the next frame does not touch it; so does one destroyed by another
// view's badge change during the frame. Run under AddressSanitizer.
TEST(CatalogueQmlViews, ViewDestroyedWhileQueued)
{
    using namespace catalogueqmlviews;
    catalogueqml::LoadedCatalogue loaded;
    auto kept = objectView(loaded, "b");
    auto dropped = objectView(loaded, "b");
    loaded.markObject("b", true);
    loaded.markObject("b", false);
    loaded.markObject("b", true);
    ASSERT_GE(ObjectProperties::queuedInstanceCount(), 4u);
    const size_t queued = ObjectProperties::queuedInstanceCount();
    dropped.reset();
    EXPECT_EQ(ObjectProperties::queuedInstanceCount(), queued / 2);
    QSignalSpy spy(kept.get(), &ObjectProperties::isNewChanged);
    ObjectProperties::updateDirtyInstances();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(kept->isNew());

    // During a frame, one view's change signal destroys a view already
    // refreshed and one still waiting: the walk skips neither the rest nor
    // reaches the destroyed one. Queued in the order made.
    kept.reset();
    auto before = objectView(loaded, "b");
    auto killer = objectView(loaded, "b");
    auto after = objectView(loaded, "b");
    auto last = objectView(loaded, "b");
    QObject::connect(killer.get(), &ObjectProperties::isNewChanged, [&before, &after] {
        before.reset();
        after.reset();
    });
    QSignalSpy lastSpy(last.get(), &ObjectProperties::isNewChanged);
    loaded.markObject("b", false);
    ObjectProperties::updateDirtyInstances();
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(after, nullptr);
    EXPECT_EQ(lastSpy.count(), 1);
    EXPECT_FALSE(last->isNew());
    EXPECT_EQ(ObjectProperties::queuedInstanceCount(), 0u);
}

// What the views show of their records.
TEST(CatalogueQmlViews, ViewValues)
{
    using namespace catalogueqmlviews;
    CountingMeasurement measurement;
    catalogueqml::LoadedCatalogue loaded;
    auto bed = objectView(loaded, "bed_01");
    EXPECT_EQ(bed->id().toStdString(), "bed_01");
    EXPECT_EQ(bed->title().toStdString(), "Bed");
    EXPECT_EQ(bed->constraintType(), 3);
    EXPECT_EQ(bed->modelPath().toStdString(), "Database/Models/bed_01.mod");
    EXPECT_EQ(bed->order(), 1);
    EXPECT_EQ(bed->category().toStdString(), "Chambre");
    EXPECT_TRUE(bed->hasVRMapping());
    EXPECT_EQ(bed->icon().toStdString(), "");
    EXPECT_EQ(bed->thumbnail().toStdString(), loaded.catalogue->getObjectById("bed_01")->iconPath());
    EXPECT_EQ(bed->record().id, "bed_01");
    EXPECT_EQ(measurement.calls, 0) << "measured on read only";
    bed->locatedDimensions();
    bed->locatedDimensions();
    EXPECT_EQ(measurement.calls, 2);

    CategoryProperties category(loaded.catalogue->getCategoryById("Chambre"));
    EXPECT_EQ(category.thumbnail().toStdString(), "browser_chambreButton.svg");

    const struct
    {
        const char* name;
        float color[3];
        float indexes[2];
        QColor expectedColor;
        QPoint expectedIndexes;
    } materials[] = {
        {"no colour", {-1.0f, -1.0f, -1.0f}, {-1.0f, -1.0f}, QColor(255, 255, 255, 255), QPoint(-1, -1)},
        {"indexes truncated", {-1.0f, 5.0f, 5.0f}, {2.9f, -1.0f}, QColor(255, 255, 255, 255), QPoint(2, -1)},
        {"colour truncated", {12.9f, 0.0f, 254.99f}, {0.0f, 1.5f}, QColor(12, 0, 254, 255), QPoint(0, 1)},
        {"out of range", {300.0f, NAN, 7.0f}, {NAN, -1e30f}, QColor(255, 0, 7, 255), QPoint(0, -(1 << 24))},
    };
    for (const auto& c : materials)
    {
        SCOPED_TRACE(c.name);
        core::MaterialInformation record = loaded.catalogue->getMaterialById("oak");
        std::copy(std::begin(c.color), std::end(c.color), record.overlayColor);
        std::copy(std::begin(c.indexes), std::end(c.indexes), record.overlayColorIndexes);
        const qml::MaterialProperties view(record);
        EXPECT_EQ(view.overlayColor(), c.expectedColor);
        EXPECT_EQ(view.overlayColor().alpha(), 255);
        EXPECT_EQ(view.overlayColorIndexes(), c.expectedIndexes);
        EXPECT_EQ(view.id().toStdString(), "oak");
        EXPECT_EQ(view.category().toStdString(), "Bois");
        EXPECT_EQ(view.order(), 1);
    }
}

// The maintainer tools this build lacks say so, exactly; the three change
// properties read true, also right after their signals.
TEST(CatalogueQmlViews, MaintainerToolsAndChangeProperties)
{
    testing_support::LogCapture log;
    catalogueqml::LoadedCatalogue loaded;
    catalogueqml::QmlQueries qml;
    const std::string reorder =
        "You need a version in developer mode on Windows without obb packaging to use the reorder in browsers";
    const std::string spreadsheet =
        "You need a developer version on Windows and not packaged in OBB to use this function";
    qml.evaluate("(function() { db.setObjectOrder(\"a\", 3); db.setMaterialOrder(\"oak\", 2); "
                 "var url = \"file:///tmp/table.xlsx\"; db.exportCategoriesToXLSX(url); "
                 "db.exportCategoriesLocToXLSX(url); db.exportObjectsToXLSX(url); db.exportObjectsLocToXLSX(url); "
                 "db.exportMaterialsToXLSX(url); db.importCategoriesFromXLSX(url); "
                 "db.importCategoriesLocFromXLSX(url); db.importObjectsFromXLSX(url); "
                 "db.importObjectsLocFromXLSX(url); db.importMaterialsFromXLSX(url); db.exportObjectsToCSV(); "
                 "return 0 })()");
    std::vector<std::string> expected = {"Error|" + reorder};
    expected.insert(expected.end(), 10, "Error|" + spreadsheet);
    expected.push_back("Error|You need a developer version not packaged in OBB to use this function");
    EXPECT_EQ(loaded.platform.popups, expected);
    EXPECT_EQ(log.count(eLogLevelWarning, reorder), 1);
    EXPECT_EQ(loaded.catalogue->getObjectById("a")->order(), 1);

    const QVariant read = qml.evaluate("[db.categoriesChanged, db.objectsChanged, db.materialsChanged]");
    qml::ObjectsDBWrapper* db = qml.db();
    ASSERT_NE(db, nullptr);
    QSignalSpy materials(db, &qml::ObjectsDBWrapper::materialsChangedChanged);
    db->updateImportedMaterialsList();
    EXPECT_EQ(materials.count(), 1);
    EXPECT_EQ(read.toList(), (QVariantList{true, true, true}));
    EXPECT_TRUE(db->categoriesChanged() && db->objectsChanged() && db->materialsChanged());
}
