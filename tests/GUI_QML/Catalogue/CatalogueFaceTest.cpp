// The application wrapper's face for the catalogue panel, in this process on
// the program's own user interface over the fixture room: the material
// history without picture suffixes, favourite materials found and removed
// in the colour QML gives, the drag state through the view's input item,
// the drag's data notifying every write, the panel's new marks, and the
// panel browsing every category without a QML warning.
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Settings/Settings.h"
#include "Core/core.pb.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "FixtureProject.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "GUI_QML/Catalogue/DragData.h"
#include "GUI_QML/Shell/InputItem.h"
#include "GUI_QML/Catalogue/ObjectsDBWrapper.h"
#include "PackageTestSupport.h"
#include "Platform/PackageManager.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "Application/WrapperFixture.h"

#include <QColor>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace catalogue_face_test
{
// The item of that name in the item tree (a repeated or hidden item too), or null.
QQuickItem* itemNamed(QQuickItem* root, const QString& objectName)
{
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamed(child, objectName))
            return found;
    return nullptr;
}

// Every visible item of that name, in the item tree's order.
void visibleItems(QQuickItem* root, const QString& objectName, std::vector<QQuickItem*>& found)
{
    if (!root->isVisible())
        return;
    if (root->objectName() == objectName)
        found.push_back(root);
    for (QQuickItem* child : root->childItems())
        visibleItems(child, objectName, found);
}

// The program opened on the fixture room, its QML warnings collected.
class CatalogueFace
{
public:
    CatalogueFace()
    {
        ready = started.started && fixtureWritten && testsupport::initCollectingWarnings(wrapper, warnings) &&
                testsupport::runEventsUntil([this] {
                    return wrapper.editionMode() == 0 && storey() && storey()->rooms().size() == 1 &&
                           core::SceneManager::instance() && qml::InputItem::instance();
                });
    }

    QQuickItem* root() const { return wrapper.view()->rootObject(); }
    arch::Storey* storey() const
    {
        const core::ArchitectureSiteManager* sites = core::ArchitectureSiteManager::instance();
        core::ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
        core::StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
        return node ? node->storey() : nullptr;
    }
    std::vector<QQuickItem*> visible(const char* objectName) const
    {
        std::vector<QQuickItem*> found;
        visibleItems(root(), QString::fromLatin1(objectName), found);
        return found;
    }
    // Waits for a frame drawn from now on.
    bool nextFrame()
    {
        QSignalSpy frames(wrapper.view(), &QQuickWindow::frameSwapped);
        wrapper.view()->update();
        return frames.wait(60000);
    }
    // Opens the browser (0 closes) and waits for the panel to show it.
    bool openBrowser(int browser)
    {
        wrapper.setSelectedBrowser(browser);
        return testsupport::runEventsUntil([&] {
            return browser == 0 ? itemNamed(root(), QStringLiteral("cataloguePanel")) == nullptr
                                : !visible("catalogueCategoryTile").empty();
        });
    }

    // Set while the wrapper below is made: declared first.
    bool fixtureWritten = false;
    testsupport::StartedWrapper started{[this] {
        const char* home = std::getenv("HOME");
        fixtureWritten = home && !testsupport::writeFixtureProject(home, "Fixture house").empty();
    }};
    qml::ApplicationWrapper& wrapper = started.wrapper;
    std::string warnings;
    bool ready = false;
};
} // namespace catalogue_face_test

// One program for the whole suite.
class CatalogueFace : public testsupport::SharedProgramSuite<catalogue_face_test::CatalogueFace>
{
};

// Each entry of the scene manager's texture history loses what follows the
// first picture suffix found, the suffixes tried in a fixed order.
TEST_F(CatalogueFace, MaterialHistoryLosesPictureSuffixes)
{
    struct Case
    {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {{"wood.jpg.png", "wood"},
                          {"brick.png", "brick"},
                          {"plaster_white", "plaster_white"},
                          {"stone.jpeg", "stone"},
                          // ".webp" is tried first: found, it is where the
                          // entry ends, whatever suffix comes before it.
                          {"slate.png.webp", "slate.png"},
                          {"tiles.jpg.jpeg", "tiles"},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(qml::ApplicationWrapper::withoutPictureSuffix(QString::fromLatin1(c.stored)).toStdString(), c.shown)
            << c.stored;

    core::SceneManager* scene = core::SceneManager::instance();
    scene->clearRecentLists();
    scene->addRecentTexture("brick.png");
    scene->addRecentTexture("plaster_white");
    scene->addRecentTexture("wood.jpg.png");
    EXPECT_EQ(sProgram->wrapper.materialHistory(), QStringList({"wood", "plaster_white", "brick"}));
    scene->addRecentObject("sofa_01");
    scene->addRecentJoinery("door_01");
    EXPECT_EQ(sProgram->wrapper.objectHistory(), QStringList({"sofa_01"}));
    EXPECT_EQ(sProgram->wrapper.joineryHistory(), QStringList({"door_01"}));
    scene->clearRecentLists();
}

// A favourite added with a colour as QML gives it (fractions or bytes) is
// found with that colour, and with the colour its favourite view carries,
// and removed with it; a neighbouring colour is another favourite.
TEST_F(CatalogueFace, FavouriteIsFoundAndRemovedInItsColour)
{
    qml::ApplicationWrapper& wrapper = sProgram->wrapper;
    const QColor colours[] = {QColor::fromRgbF(0.3, 0.6, 0.9), QColor::fromRgbF(0.2, 0.4, 0.8),
                              QColor::fromRgbF(0.1, 0.7, 0.35), QColor(76, 153, 229), QColor(255, 255, 255),
                              QColor(0, 0, 0), QColor(1, 254, 128)};
    // The views are QML's to delete: here the test's.
    const auto favourites = [&wrapper] {
        const QList<QObject*> views = wrapper.getFavoritesMaterials();
        const int count = views.size();
        qDeleteAll(views);
        return count;
    };
    QSignalSpy changed(&wrapper, &qml::ApplicationWrapper::favoritesMaterialsChanged);
    for (const QColor& colour : colours)
    {
        const std::string name = colour.name().toStdString();
        const int before = favourites();
        wrapper.addFavoriteMaterial("oak", colour, QPoint(2, 5));
        EXPECT_TRUE(wrapper.isFavoriteMaterial("oak", colour)) << name;
        EXPECT_FALSE(wrapper.isFavoriteMaterial("parquet_022", colour)) << name;
        const QColor neighbour(colour.red() ^ 1, colour.green(), colour.blue());
        EXPECT_FALSE(wrapper.isFavoriteMaterial("oak", neighbour)) << name;

        const QList<QObject*> views = wrapper.getFavoritesMaterials();
        ASSERT_EQ(views.size(), before + 1) << name;
        QObject* view = views.back();
        EXPECT_EQ(view->property("id").toString().toStdString(), "oak");
        const QColor shown = view->property("overlayColor").value<QColor>();
        EXPECT_EQ(shown.rgb(), colour.rgb()) << name << " shown as " << shown.name().toStdString();
        EXPECT_EQ(view->property("overlayColorIndexes").toPoint(), QPoint(2, 5));
        EXPECT_TRUE(wrapper.isFavoriteMaterial("oak", shown)) << name;
        qDeleteAll(views);

        // Added again: still one.
        wrapper.addFavoriteMaterial("oak", colour, QPoint(2, 5));
        EXPECT_EQ(favourites(), before + 1) << name;
        wrapper.removeFavoriteMaterial("oak", shown);
        EXPECT_FALSE(wrapper.isFavoriteMaterial("oak", colour)) << name;
        EXPECT_EQ(favourites(), before) << name;
    }
    EXPECT_EQ(changed.count(), 3 * int(std::size(colours)));
}

// The drag entered through the view's input item carries an object until
// its drop, which keeps the object; an aborted drag keeps nothing.
TEST_F(CatalogueFace, DraggingObjectFollowsTheInputItemsDrag)
{
    catalogue_face_test::CatalogueFace& face = *sProgram;
    qml::ApplicationWrapper& wrapper = face.wrapper;
    qml::InputItem* input = qml::InputItem::instance();
    qml::ObjectsDBWrapper catalogue;
    std::unique_ptr<QObject> armchair(catalogue.getObjectById("armchair_01"));
    ASSERT_NE(armchair, nullptr);
    // A point inside the room, (1.5, 1) m, the plan's origin at the middle.
    const float perMetre = wrapper.pixelsPerUnit();
    ASSERT_GT(perMetre, 0.0f);
    const int x = int(input->width() / 2 + 1.5f * perMetre);
    const int y = int(input->height() / 2 - 1.0f * perMetre);
    const size_t objects = face.storey()->objects().size();

    EXPECT_FALSE(wrapper.isDraggingObject());
    input->enterDrag("Object", armchair.get(), x, y);
    EXPECT_TRUE(wrapper.isDraggingObject());
    EXPECT_FALSE(wrapper.isDraggingMaterial());
    input->moveDrag("Object", armchair.get(), x + 4, y + 4);
    ASSERT_TRUE(face.nextFrame());
    EXPECT_TRUE(wrapper.isDraggingObject());
    input->dropDrag("Object", armchair.get(), x + 4, y + 4);
    EXPECT_FALSE(wrapper.isDraggingObject());
    ASSERT_TRUE(face.nextFrame());
    EXPECT_EQ(face.storey()->objects().size(), objects + 1);

    input->enterDrag("Object", armchair.get(), x, y);
    ASSERT_TRUE(wrapper.isDraggingObject());
    wrapper.abortDrag();
    EXPECT_FALSE(wrapper.isDraggingObject());
    ASSERT_TRUE(face.nextFrame());
    EXPECT_EQ(face.storey()->objects().size(), objects + 1);
    wrapper.undo();
    ASSERT_TRUE(face.nextFrame());
    EXPECT_EQ(face.storey()->objects().size(), objects);
    EXPECT_EQ(face.warnings, "");
}

// Each write of the drag's type or data notifies, the same value again too.
TEST_F(CatalogueFace, DragDataNotifiesEveryWrite)
{
    qml::DragData data;
    QObject item;
    QSignalSpy types(&data, &qml::DragData::typeChanged);
    QSignalSpy datas(&data, &qml::DragData::dataChanged);
    data.setType("object");
    data.setType("object");
    data.setData(&item);
    data.setData(&item);
    EXPECT_EQ(types.count(), 2);
    EXPECT_EQ(datas.count(), 2);
    EXPECT_EQ(data.type(), "object");
    EXPECT_EQ(data.data(), &item);
}

// A category marked new shows its badge; opened, the category is seen: the
// mark leaves the map on the next frame and the settings file keeps it.
TEST_F(CatalogueFace, OpeningANewCategoryClearsItsBadge)
{
    catalogue_face_test::CatalogueFace& face = *sProgram;
    core::Settings& settings = *face.wrapper.application()->settings();
    core::NewStatusStore::NewStatusMap categories = settings.getCategoriesNewStatus();
    categories["Sejour"] = true;
    categories["Vegetations"] = false;
    settings.setCategoriesNewStatus(categories);
    ASSERT_TRUE(face.openBrowser(3));

    const auto tileOf = [&](const char* title) -> QQuickItem* {
        for (QQuickItem* tile : face.visible("catalogueCategoryTile"))
            if (tile->property("title").toString() == QLatin1String(title))
                return tile;
        return nullptr;
    };
    const auto badged = [&](const char* title) {
        QQuickItem* tile = tileOf(title);
        QQuickItem* badge = tile ? catalogue_face_test::itemNamed(tile, QStringLiteral("catalogueNewBadge")) : nullptr;
        return badge && badge->isVisible();
    };
    ASSERT_NE(tileOf("Living room"), nullptr);
    EXPECT_TRUE(badged("Living room"));
    EXPECT_FALSE(badged("Plants"));

    QMetaObject::invokeMethod(tileOf("Living room"), "opened");
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return !face.visible("catalogueObjectTile").empty(); }));
    ASSERT_TRUE(face.nextFrame());
    const bool* stored = settings.getCategoryNewStatus("Sejour");
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(*stored);
    QMetaObject::invokeMethod(face.visible("catalogueBackTile").front(), "opened");
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return tileOf("Living room") != nullptr; }));
    EXPECT_FALSE(badged("Living room"));

    // What the next start reads.
    proto::core::Settings file;
    const std::string path = std::string(std::getenv("HOME")) + "/Documents/Casabloc/settings.proto";
    ASSERT_TRUE(file.ParsePartialFromString(testsupport::readText(path))) << path;
    int seen = 0;
    for (const proto::core::CategoryNewStatus& entry : file.categories_new_status())
        if (entry.id() == "Sejour")
            seen += entry.status() ? 100 : 1;
    EXPECT_EQ(seen, 1) << "Sejour stored once, as seen";
    ASSERT_TRUE(face.openBrowser(0));
    EXPECT_EQ(face.warnings, "");
}

// Every category of the three browsers opened in turn, and back: not one
// QML warning. Prints how long the panel takes to show a category of 100
// objects.
TEST_F(CatalogueFace, BrowsesEveryCategoryWithoutWarnings)
{
    catalogue_face_test::CatalogueFace& face = *sProgram;
    qml::ApplicationWrapper& wrapper = face.wrapper;
    wrapper.switchEditionMode();
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return wrapper.editionMode() == 1; }));
    for (int browser : {1, 3, 4})
    {
        ASSERT_TRUE(face.openBrowser(browser)) << browser;
        const int count = int(face.visible("catalogueCategoryTile").size());
        for (int i = 0; i < count; ++i)
        {
            QQuickItem* tile = face.visible("catalogueCategoryTile").at(size_t(i));
            const QString title = tile->property("title").toString();
            QMetaObject::invokeMethod(tile, "opened");
            ASSERT_TRUE(testsupport::runEventsUntil([&] { return !face.visible("catalogueBackTile").empty(); }))
                << title.toStdString();
            ASSERT_TRUE(face.nextFrame());
            QMetaObject::invokeMethod(face.visible("catalogueBackTile").front(), "opened");
            ASSERT_TRUE(testsupport::runEventsUntil([&] { return face.visible("catalogueBackTile").empty(); }));
        }
    }
    ASSERT_TRUE(face.openBrowser(0));
    wrapper.switchEditionMode();
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return wrapper.editionMode() == 0; }));
    EXPECT_EQ(face.warnings, "");
}

// The living room grown to a hundred objects (the rest appended to the
// catalogue from a package of their own, the way the catalogue reads its
// tables): the panel shows all of them; the time from the tile's opening to
// the frame that shows them is printed.
TEST_F(CatalogueFace, ShowsACategoryOfAHundredObjects)
{
    catalogue_face_test::CatalogueFace& face = *sProgram;
    core::DatabaseManager* catalogue = core::DatabaseManager::instance();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_NE(platform::PackageManager::instance(), nullptr);
    std::string table = "bddOrder;id;constraintType;alderCategoryId;dogwoodCategoryId;birchCategoryId;"
                        "nookwellCategoryId;cedarCategoryId;elmCategoryId;furnishingId;alderOrder;dogwoodOrder;"
                        "birchOrder;nookwellOrder;cedarOrder;elmOrder;furnishingOrder;tag_id;icon;forceNew;"
                        "hasVRMapping;VRMapping;en;fr;de;it;ja;pt;ru;es;ko;nl;zh-Hans;sv;nb;fi;tr;zh-Hant\n";
    const int extras = 100 - int(catalogue->getObjectsFromCategory("Sejour").size());
    ASSERT_GT(extras, 0);
    for (int i = 0; i < extras; ++i)
    {
        const std::string n = std::to_string(100 + i);
        table += n + ";extra_" + n + ";0;Sejour;;;;;;;" + std::to_string(10 + i) +
                 ";0;0;0;0;0;0;;;0;0;;Extra chair " + n + ";Chaise " + n + ";;;;;;;;;;;;;;\n";
    }
    packagetest::TemporaryFolder folder;
    const std::string package = folder.file("extra.obb");
    ASSERT_TRUE(packagetest::writeFile(package, packagetest::packageBytes({packagetest::directoryRecord("Database"),
                                                                            packagetest::fileRecord(
                                                                                "Database/objects.csv", table)})));
    const std::string mounted = platform::PackageManager::instance()->mount(package, false);
    ASSERT_EQ(mounted, "/extra.obb");
    catalogue->loadObjects(mounted + "/Database");
    ASSERT_EQ(catalogue->getObjectsFromCategory("Sejour").size(), 100u);

    ASSERT_TRUE(face.openBrowser(3));
    QQuickItem* livingRoom = nullptr;
    for (QQuickItem* tile : face.visible("catalogueCategoryTile"))
        if (tile->property("title").toString() == QLatin1String("Living room"))
            livingRoom = tile;
    ASSERT_NE(livingRoom, nullptr);
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(livingRoom, "opened");
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return face.visible("catalogueObjectTile").size() == 100; }));
    ASSERT_TRUE(face.nextFrame());
    const qint64 shown = timer.elapsed();
    std::cout << "[ figure   ] a category of 100 objects shown in " << shown << " ms" << std::endl;
    ASSERT_TRUE(face.openBrowser(0));
    EXPECT_EQ(face.warnings, "");
}
