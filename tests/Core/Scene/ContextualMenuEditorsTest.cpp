// The editors of the contextual menu: their flags against an empty
// selection, one editor open at a time, the text editors' command group, the
// scale grips and the wall dimension editor.
#include "ContextualMenuFixture.h"

#include "Architecture/Room.h"
#include "Core/Entities/ObjectEntity.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace contextualmenueditorstest
{
using contextualmenutest::MenuScene;
using contextualmenutest::V2;
using contextualmenutest::V3;
using Menu = core::ContextualMenuInterface;

// An editor of the menu: how it is opened or closed, how it is read, and
// what its listeners hear.
struct Editor
{
    const char* name;
    void (Menu::*set)(bool);
    bool (Menu::*read)() const;
    const char* heard;
};

const Editor kEditors[] = {
    {"wall thickness", &Menu::setIsChangingWallThickness, &Menu::isChangingWallThickness,
     "isChangingWallThicknessChanged"},
    {"wall height", &Menu::setIsChangingWallHeight, &Menu::isChangingWallHeight, "isChangingWallHeightChanged"},
    {"object altitude", &Menu::setIsChangingObjectAltitude, &Menu::isChangingObjectAltitude,
     "isChangingObjectAltitudeChanged"},
    {"opacity", &Menu::setIsChangingOpacity, &Menu::isChangingOpacity, "isChangingOpacityChanged"},
    {"comment colour", &Menu::setIsChangingCommentColor, &Menu::isChangingCommentColor,
     "isChangingCommentColorChanged"},
    {"name", &Menu::setChangingName, &Menu::isChangingName, "isChangingNameChanged"},
    {"comment text", &Menu::setChangingCommentText, &Menu::isChangingCommentText, "isChangingCommentTextChanged"},
};
} // namespace contextualmenueditorstest

using namespace contextualmenueditorstest;

// With nothing selected the selection-bound readers answer false whatever
// their flag holds; the flag shows again as soon as something is selected.
// An empty selection that follows an empty one tells nobody.
TEST(ContextualMenuEditors, EmptySelectionHidesTheFlags)
{
    MenuScene scene;
    Menu& menu = scene.menu();
    arch::Object* chair = scene.object(V2(0.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    arch::Wall* wall = scene.wall(V2(5.0f, 0.0f), V2(9.0f, 0.0f));

    // The scale grips, then the dimension editor, are on for a selection;
    // the selection is then emptied behind the menu's back.
    scene.select({chair});
    ASSERT_TRUE(menu.setIsScaling(true));
    ASSERT_TRUE(menu.isScaling());
    scene.selectWithoutFrame({});
    EXPECT_EQ(menu.hasSelection(), 0);
    EXPECT_FALSE(menu.isScaling());
    scene.select({wall});
    ASSERT_TRUE(menu.setIsChangingWallDimension(true));
    ASSERT_TRUE(menu.isChangingWallDimension());
    scene.selectWithoutFrame({});
    EXPECT_FALSE(menu.isChangingWallDimension());
    scene.frame();

    // These two editors open (their listeners hear it) but read closed.
    for (const Editor& editor : {kEditors[0], kEditors[3]})
    {
        SCOPED_TRACE(editor.name);
        scene.select({});
        scene.listener.heard.clear();
        (menu.*editor.set)(true);
        EXPECT_EQ(scene.listener.count(editor.heard), 1);
        EXPECT_FALSE((menu.*editor.read)());
        (menu.*editor.set)(false);
        EXPECT_EQ(scene.listener.count(editor.heard), 2);
    }

    scene.select({});
    scene.listener.heard.clear();
    menu.onSelectionsChanged();
    scene.frame();
    EXPECT_EQ(scene.listener.count("hasSelectionChanged"), 0);
    scene.select({wall});
    EXPECT_EQ(scene.listener.count("hasSelectionChanged"), 1);
    scene.select({});
    EXPECT_EQ(scene.listener.count("hasSelectionChanged"), 2);
}

// Opening an editor closes whichever other one is open, and each listener
// hears both; opening the open one again tells nothing.
TEST(ContextualMenuEditors, OneEditorAtATime)
{
    MenuScene scene;
    Menu& menu = scene.menu();
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    scene.select({room});
    const Editor* previous = nullptr;
    for (const Editor& editor : kEditors)
    {
        SCOPED_TRACE(editor.name);
        scene.listener.heard.clear();
        (menu.*editor.set)(true);
        EXPECT_TRUE((menu.*editor.read)());
        EXPECT_EQ(scene.listener.count(editor.heard), 1);
        if (previous)
        {
            EXPECT_FALSE((menu.*previous->read)()) << previous->name;
            EXPECT_EQ(scene.listener.count(previous->heard), 1) << previous->name;
        }
        scene.listener.heard.clear();
        (menu.*editor.set)(true);
        EXPECT_EQ(scene.listener.count(editor.heard), 0);
        previous = &editor;
    }
    // The last (the comment text) holds the menu's group open until it closes.
    EXPECT_TRUE(scene.application().hasCommandGroup());
    menu.setChangingCommentText(false);
    EXPECT_FALSE(scene.application().hasCommandGroup());
}

// The name editor holds a command group of the menu while it is open; a
// selection change closes the editor and its group. While another tool has a
// group open the editor does not open, and nobody hears anything.
TEST(ContextualMenuEditors, NameEditorAndItsCommandGroup)
{
    MenuScene scene;
    Menu& menu = scene.menu();
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    arch::Wall* wall = scene.wall(V2(10.0f, 0.0f), V2(14.0f, 0.0f));
    scene.select({room});

    menu.setChangingName(true);
    EXPECT_TRUE(menu.isChangingName());
    EXPECT_TRUE(scene.application().hasCommandGroup());
    scene.listener.heard.clear();
    scene.select({wall});
    EXPECT_FALSE(menu.isChangingName());
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_EQ(scene.listener.count("isChangingNameChanged"), 1);

    scene.select({room});
    menu.setIsChangingCommentColor(true);
    scene.application().beginCommandGroup("another tool", false);
    scene.listener.heard.clear();
    menu.setChangingName(true);
    EXPECT_FALSE(menu.isChangingName());
    EXPECT_TRUE(menu.isChangingCommentColor());
    EXPECT_TRUE(scene.listener.heard.empty());
    scene.application().endCommandGroup();
    EXPECT_FALSE(scene.application().hasCommandGroup());

    // The menu's group, closed behind its back and followed by another
    // tool's: closing the editor leaves the other tool's group open.
    menu.setChangingName(true);
    ASSERT_TRUE(menu.isChangingName());
    scene.application().endCommandGroup();
    scene.application().beginCommandGroup("another tool", false);
    menu.setChangingName(false);
    EXPECT_FALSE(menu.isChangingName());
    EXPECT_TRUE(scene.application().hasCommandGroup());
    scene.application().endCommandGroup();
}

// The scale grips follow the selected objects; a second request for the
// same state is refused.
TEST(ContextualMenuEditors, ScaleGrips)
{
    MenuScene scene;
    Menu& menu = scene.menu();
    arch::Object* chair = scene.object(V2(0.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    arch::Object* table = scene.object(V2(3.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    scene.select({chair, table});
    scene.listener.heard.clear();
    EXPECT_TRUE(menu.setIsScaling(true));
    EXPECT_FALSE(menu.setIsScaling(true));
    EXPECT_TRUE(menu.isScaling());
    EXPECT_TRUE(MenuScene::entityOf(table)->asObjectEntity()->isScaling());
    EXPECT_EQ(scene.listener.count("isScalingChanged"), 1);

    // A selection change turns them off on the objects it selects.
    scene.select({table});
    EXPECT_FALSE(menu.isScaling());
    EXPECT_FALSE(MenuScene::entityOf(table)->asObjectEntity()->isScaling());
    EXPECT_EQ(scene.listener.count("isScalingChanged"), 2);

    scene.select({});
    EXPECT_FALSE(menu.setIsScaling(true));
}

// A wall's thickness and height, and a room's walls' thickness and its
// name, are edited with its dimensions shown: their editors leave the dimension editor on as they open
// and close; any other editor still closes it.
TEST(ContextualMenuEditors, TheEditorsOfAWallOrARoomLeaveItsDimensionsShown)
{
    MenuScene scene;
    Menu& menu = scene.menu();
    arch::Wall* wall = scene.wall(V2(10.0f, 0.0f), V2(14.0f, 0.0f));
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    const struct
    {
        const char* what;
        arch::Element* selected;
        std::vector<Editor> editors;
    } cases[] = {{"wall", wall, {kEditors[0], kEditors[1]}}, {"room", room, {kEditors[0], kEditors[5]}}};
    for (const auto& c : cases)
    {
        scene.select({c.selected});
        for (const Editor& editor : c.editors)
        {
            SCOPED_TRACE(editor.name);
            ASSERT_TRUE(menu.setIsChangingWallDimension(true));
            (menu.*editor.set)(true);
            EXPECT_TRUE((menu.*editor.read)());
            EXPECT_TRUE(menu.isChangingWallDimension());
            (menu.*editor.set)(false);
            EXPECT_FALSE((menu.*editor.read)());
            EXPECT_TRUE(menu.isChangingWallDimension());
        }
        (menu.*kEditors[3].set)(true);
        EXPECT_FALSE(menu.isChangingWallDimension()) << c.what;
        (menu.*kEditors[3].set)(false);
    }
}

// The wall dimension editor answers true and tells its listeners whenever
// something is selected, even when nothing changes; with nothing selected it
// refuses.
TEST(ContextualMenuEditors, WallDimensionEditor)
{
    MenuScene scene;
    Menu& menu = scene.menu();
    arch::Wall* wall = scene.wall(V2(0.0f, 0.0f), V2(4.0f, 0.0f));
    scene.select({wall});
    const struct
    {
        bool on;
        bool expected;
    } steps[] = {{false, false}, {true, true}, {true, true}, {false, false}};
    for (const auto& step : steps)
    {
        scene.listener.heard.clear();
        EXPECT_TRUE(menu.setIsChangingWallDimension(step.on));
        EXPECT_EQ(menu.isChangingWallDimension(), step.expected);
        EXPECT_GE(scene.listener.count("isChangingWallDimensionChanged"), 1);
    }
    scene.select({});
    scene.listener.heard.clear();
    EXPECT_FALSE(menu.setIsChangingWallDimension(true));
    EXPECT_TRUE(scene.listener.heard.empty());
}
