// The table of control places that end-to-end tests click, checked against
// the program's own user interface in this process: every row is a visible
// item centred where the table says, in the state the row names, and no
// control covers the plan's drawing area while the settings are closed.
#include "Core/Application/Application.h"
#include "Core/Settings/Settings.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "GUI_QML/Projects/ProjectModel.h"
#include "GUI_QML/Catalogue/TextureImportWrapper.h"
#include "Platform/Logger.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "UiLayout.h"
#include "Application/WrapperFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace ui_layout_test
{
using namespace testsupport::uilayout;

using testsupport::anyItem;
using testsupport::visibleItem;

bool panelState(EUiState state)
{
    return state == eUiStateSettings || state == eUiStateTextureQuestion;
}

// Opens or closes the settings panel; with the texture question, one
// picture is imported first (when none is) and its deletion asked.
bool enterPanel(QQuickItem* root, QQuickItem* editor, EUiState state, const std::string& picture)
{
    editor->setProperty("settingsOpen", panelState(state));
    if (!panelState(state))
        return testsupport::runEventsUntil([&] { return anyItem(root, "settingsPanel") == nullptr; });
    if (!testsupport::runEventsUntil([&] { return anyItem(root, "settingsPanel") != nullptr; }))
        return false;
    QQuickItem* question = anyItem(root, "deleteTextureQuestion");
    if (question)
        question->setVisible(state == eUiStateTextureQuestion);
    if (state != eUiStateTextureQuestion || anyItem(root, "importedMaterialTile"))
        return question != nullptr;
    QImage tiles(64, 64, QImage::Format_RGB32);
    tiles.fill(QColor(40, 120, 200));
    if (!tiles.save(QString::fromStdString(picture)) || !qml::TextureImportWrapper::instance())
        return false;
    qml::TextureImportWrapper::instance()->importTexture(QString::fromStdString(picture), 0.0f);
    return testsupport::runEventsUntil([&] { return anyItem(root, "importedMaterialTile") != nullptr; });
}

bool catalogueState(EUiState state)
{
    return state == eUiStateCatalogue || state == eUiStateCatalogueCategory || state == eUiStateCatalogueSearch ||
           state == eUiStateCatalogueMaterials;
}

// Opens the furniture's (or in 3D the materials') catalogue afresh at its
// root (or closes the catalogue), then its first category or the results of
// a search; true once a frame has laid the panel out.
bool enterCatalogue(qml::ApplicationWrapper& wrapper, QQuickItem* root, EUiState state)
{
    wrapper.setSelectedBrowser(0);
    if (!testsupport::runEventsUntil([&] { return anyItem(root, "cataloguePanel") == nullptr; }))
        return false;
    if (!catalogueState(state))
        return true;
    wrapper.setSelectedBrowser(state == eUiStateCatalogueMaterials ? 4 : 3);
    if (!testsupport::runEventsUntil([&] { return visibleItem(root, "catalogueCategoryTile") != nullptr; }))
        return false;
    if (state == eUiStateCatalogueSearch)
        anyItem(root, "catalogueSearchField")->setProperty("text", QStringLiteral("Armc"));
    if (state == eUiStateCatalogueCategory || state == eUiStateCatalogueMaterials)
        QMetaObject::invokeMethod(visibleItem(root, "catalogueCategoryTile"), "opened");
    const char* item = state == eUiStateCatalogueMaterials ? "catalogueMaterialTile" : "catalogueObjectTile";
    if (state != eUiStateCatalogue &&
        !testsupport::runEventsUntil([&] { return visibleItem(root, item) != nullptr; }))
        return false;
    QSignalSpy frames(wrapper.view(), &QQuickWindow::frameSwapped);
    wrapper.view()->update();
    return frames.wait(60000);
}

// Brings the user interface into the state: the view, the tool, the
// questions, the settings panel, the catalogue.
bool enter(qml::ApplicationWrapper& wrapper, QQuickItem* root, QQuickItem* editor, EUiState state,
           const std::string& picture)
{
    QQuickItem* question = root->findChild<QQuickItem*>(QStringLiteral("deleteStoreyQuestion"));
    if (question)
        question->setVisible(state == eUiStateQuestion);
    const bool walk = state == eUiStateWalk || state == eUiStateWalkSticks;
    const int mode = state == eUiState3D || state == eUiStateCatalogueMaterials || walk ? 1 : 0;
    if (wrapper.editionMode() != mode)
    {
        wrapper.switchEditionMode();
        if (!testsupport::runEventsUntil([&] { return wrapper.editionMode() == mode; }))
            return false;
    }
    // The walk shows the controls the navigation setting chooses.
    if (walk)
        core::Settings::instance()->setCameraControl(state == eUiStateWalkSticks ? "Stick" : "Arrow");
    wrapper.setIsInVisitorMode(walk);
    if (!testsupport::runEventsUntil([&] { return wrapper.isInVisitorMode() == walk; }))
        return false;
    const int tool = state == eUiStateWallTool ? 4 : state == eUiStateWireTool ? 5 : 1;
    wrapper.setSelectedTool(tool);
    return testsupport::runEventsUntil([&] { return wrapper.selectedTool() == tool; }) &&
           enterPanel(root, editor, state, picture) && enterCatalogue(wrapper, root, state);
}

// The window's content: the user interface and, beside it, the layer the
// open menus and lists stand on.
QQuickItem* popups(QQuickItem* root)
{
    return root->window() ? root->window()->contentItem() : root;
}

// Brings the projects screen into the state: the selection (the first
// project of the list), the open folder (one made for it), the dialog, the
// question or the about panel.
bool enterProjects(QQuickItem* root, EUiState state)
{
    qml::ProjectManagerWrapper& projects = *qml::ProjectManagerWrapper::getInstance();
    qml::ProjectModel& model = *projects.model();
    const bool folder = state == eUiStateProjectsFolder;
    if (folder && projects.projectsCurrentPath().isEmpty())
    {
        projects.createNewDirectory(QStringLiteral("Layout"));
        projects.setProjectsCurrentPath(QStringLiteral("Layout"));
    }
    else if (!folder && !projects.projectsCurrentPath().isEmpty())
    {
        // Writing the open folder's key closes it.
        projects.setProjectsCurrentPath(projects.projectsCurrentPath());
    }
    projects.resetSelection();
    if (state == eUiStateProjectsSelection)
    {
        const int selected = model.roleNames().key("selected");
        const int isDirectory = model.roleNames().key("isDirectory");
        const int key = model.roleNames().key("key");
        for (int row = 0; row < model.rowCount(); ++row)
        {
            const QModelIndex index = model.index(row);
            if (!model.data(index, isDirectory).toBool() && !model.data(index, key).toString().isEmpty())
            {
                model.setData(index, true, selected);
                break;
            }
        }
    }
    const std::pair<const char*, EUiState> panels[] = {{"nameDialog", eUiStateProjectsName},
                                                       {"deleteQuestion", eUiStateProjectsQuestion},
                                                       {"aboutPanel", eUiStateProjectsAbout}};
    for (const auto& [name, shownIn] : panels)
    {
        QQuickItem* panel = anyItem(root, name);
        if (!panel)
            return false;
        panel->setVisible(state == shownIn);
    }
    // A card's menu left open closes.
    if (QObject* menu = root->findChild<QObject*>(QStringLiteral("projectCardMenu")))
        QMetaObject::invokeMethod(menu, "close");
    // The orders' list, opened by its selector.
    if (state == eUiStateProjectsSortList)
    {
        QQuickItem* selector = visibleItem(root, "sortSelector");
        QObject* list = selector ? selector->property("popup").value<QObject*>() : nullptr;
        if (!list || !QMetaObject::invokeMethod(list, "open"))
            return false;
        return testsupport::runEventsUntil([&] { return visibleItem(popups(root), "sortChoice2") != nullptr; });
    }
    // The first card's menu, opened by its button, selects the card.
    if (state == eUiStateProjectsCardMenu)
    {
        QQuickItem* button = visibleItem(root, "cardMenuButton");
        if (!button || !QMetaObject::invokeMethod(button, "clicked"))
            return false;
        return testsupport::runEventsUntil([&] { return visibleItem(popups(root), "cardMenuRename") != nullptr; }) &&
               projects.hasSelection();
    }
    return testsupport::runEventsUntil([&] {
        return projects.hasSelection() == (state == eUiStateProjectsSelection) &&
               (anyItem(root, "folderPathLabel") && anyItem(root, "folderPathLabel")->isVisible()) == folder;
    });
}

const char* stateName(EUiState state)
{
    switch (state)
    {
    case eUiStatePlan:
        return "plan";
    case eUiStateWallTool:
        return "wall tool";
    case eUiStateWireTool:
        return "wire tool";
    case eUiState3D:
        return "3D";
    case eUiStateQuestion:
        return "question";
    case eUiStateSettings:
        return "settings";
    case eUiStateTextureQuestion:
        return "texture question";
    case eUiStateWall:
        return "wall selected";
    case eUiStateRoom:
        return "room selected";
    case eUiStateObject:
        return "object selected";
    case eUiStateObject3D:
        return "object selected in 3D";
    case eUiStateCatalogue:
        return "catalogue";
    case eUiStateCatalogueCategory:
        return "catalogue category";
    case eUiStateCatalogueSearch:
        return "catalogue search";
    case eUiStateCatalogueMaterials:
        return "catalogue materials";
    case eUiStateProjects:
        return "projects";
    case eUiStateProjectsSelection:
        return "projects, one selected";
    case eUiStateProjectsFolder:
        return "projects, a folder open";
    case eUiStateProjectsName:
        return "projects, a name asked";
    case eUiStateProjectsQuestion:
        return "projects, the deletion asked";
    case eUiStateProjectsAbout:
        return "projects, about";
    case eUiStateGallery:
        return "gallery";
    case eUiStateGalleryDownloaded:
        return "gallery, a downloaded project open";
    case eUiStatePrintPreview:
        return "print preview";
    case eUiStatePrintAccount:
        return "print account";
    case eUiStatePrintRecap:
        return "print recap";
    case eUiStatePrintPopup:
        return "print popup";
    case eUiStateShare:
        return "share";
    case eUiStateShareScreenshots:
        return "share, screenshots taken";
    case eUiStateWalk:
        return "walk, arrows";
    case eUiStateWalkSticks:
        return "walk, sticks";
    case eUiStateProjectsCardMenu:
        return "projects, a card's menu open";
    case eUiStateProjectsSortList:
        return "projects, the orders' list open";
    }
    return "";
}

// Every row of the state is a visible item centred where the table says.
void expectRowsPlaced(QQuickItem* root, EUiState state)
{
    testsupport::expectRowsPlaced(root, state, stateName(state));
}
} // namespace ui_layout_test

TEST(UiLayout, EveryRowIsAVisibleItemCentredWhereTheTableSays)
{
    using namespace ui_layout_test;
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    testsupport::StartedWrapper started;
    qml::ApplicationWrapper& wrapper = started.wrapper;
    ASSERT_TRUE(started.started);
    ASSERT_TRUE(wrapper.init()) << testsupport::readText(Logger::instance()->logFilePath());
    QQuickItem* root = wrapper.view()->rootObject();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(testsupport::runEventsUntil(
        [&] { return root->findChild<QQuickItem*>(QStringLiteral("storeyLabel")) != nullptr; }))
        << testsupport::readText(Logger::instance()->logFilePath());
    ASSERT_EQ(int(root->width()), kWindowWidth);
    ASSERT_EQ(int(root->height()), kWindowHeight);
    // A first launch opens the sample house.
    qml::ProjectManagerWrapper& projects = *qml::ProjectManagerWrapper::getInstance();
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return projects.hasCurrentProject(); }))
        << testsupport::readText(Logger::instance()->logFilePath());
    QQuickItem* editor = root->findChild<QQuickItem*>(QStringLiteral("planEditorLoader"))->childItems().value(0);
    ASSERT_NE(editor, nullptr);

    testsupport::TemporaryFolder pictures;
    const std::string picture = pictures.path() + "/tiles.png";
    for (const EUiState state : {eUiStatePlan, eUiStateWallTool, eUiStateWireTool, eUiStateQuestion, eUiStateSettings,
                                 eUiStateTextureQuestion, eUiStateCatalogue, eUiStateCatalogueCategory,
                                 eUiStateCatalogueSearch, eUiState3D, eUiStateWalk, eUiStateWalkSticks,
                                 eUiStateCatalogueMaterials})
    {
        ASSERT_TRUE(enter(wrapper, root, editor, state, picture)) << stateName(state);
        expectRowsPlaced(root, state);
        // Nothing the editor shows in this state covers the drawing area;
        // the settings panel stands over it while open.
        if (panelState(state))
            continue;
        const QRectF free(kFreeLeft, kFreeTop, kFreeRight - kFreeLeft, kFreeBottom - kFreeTop);
        for (QQuickItem* child : editor->childItems())
        {
            if (!child->isVisible() || child->width() <= 0 || child->height() <= 0)
                continue;
            EXPECT_FALSE(child->mapRectToScene(QRectF(0, 0, child->width(), child->height())).intersects(free))
                << child->objectName().toStdString() << " " << child->metaObject()->className() << " in "
                << stateName(state);
        }
    }

    // The projects screen, once the project is closed.
    projects.closeCurrentProject();
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return visibleItem(root, "projectsScreen") != nullptr; }));
    for (const EUiState state : {eUiStateProjects, eUiStateProjectsSelection, eUiStateProjectsFolder,
                                 eUiStateProjectsName, eUiStateProjectsQuestion, eUiStateProjectsAbout,
                                 eUiStateProjectsCardMenu, eUiStateProjectsSortList})
    {
        ASSERT_TRUE(enterProjects(root, state)) << stateName(state);
        expectRowsPlaced(popups(root), state);
    }
}
