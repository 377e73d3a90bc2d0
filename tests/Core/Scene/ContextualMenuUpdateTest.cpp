// The contextual menu's frame: what its listeners hear on the first update,
// on a selection that changes or does not, through a tap in the view, and
// when the menu goes while a listener still holds it.
#include "ContextualMenuFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace contextualmenuupdatetest
{
using contextualmenutest::MenuScene;
using contextualmenutest::RecordingMenuListener;
using contextualmenutest::V2;
using contextualmenutest::V3;

// The operations of one frame, in the order the update reads the properties.
const std::vector<std::string> kUpdateOrder = {
    "selectionDebugTextChanged",
    "isScalingAvailableChanged",
    "isWallDimensionAvailableChanged",
    "isMirroringAvailableChanged",
    "isMirroredChanged",
    "isVisibleAvailableChanged",
    "isVisibleChanged",
    "isChangingWallThicknessAvailableChanged",
    "wallThicknessChanged",
    "isChangingWallHeightAvailableChanged",
    "wallHeightChanged",
    "maximumWallHeightChanged",
    "isResetDimensionsAvailableChanged",
    "isResetMaterialsAvailableChanged",
    "isRenameAvailableChanged",
    "nameChanged",
    "isChangingCommentTextAvailableChanged",
    "commentTextChanged",
    "commentScreenPositionChanged",
    "gripScreenPointsChanged",
    "isChangingCommentColorAvailableChanged",
    "commentColorChanged",
    "isCeilingVisibleAvailableChanged",
    "isCeilingVisibleChanged",
    "isAddControlPointAvailableChanged",
    "isAddControlPointEnabledChanged",
    "isChangingObjectAltitudeAvailableChanged",
    "objectAltitudeChanged",
    "maximumObjectAltitudeChanged",
    "isChangingOpacityAvailableChanged",
    "opacityChanged",
    "isCopyObjectAvailableChanged",
};
} // namespace contextualmenuupdatetest

using namespace contextualmenuupdatetest;

// A menu that has never been updated tells each listener every property once,
// in the update order, with itself as the sender; a second frame tells
// nothing. The engine's own menu shows the same on its first selection.
TEST(ContextualMenuUpdate, FirstUpdateTellsEveryPropertyOnceInOrder)
{
    MenuScene scene;
    core::ContextualMenuInterface menu;
    RecordingMenuListener listener(&menu);
    menu.update();
    EXPECT_EQ(listener.heard, kUpdateOrder);
    for (const core::ContextualMenuInterface* sender : listener.senders)
        EXPECT_EQ(sender, &menu);
    listener.heard.clear();
    menu.update();
    EXPECT_TRUE(listener.heard.empty());
}

// Selecting the same entities again tells nothing. In the other order, or
// moved to an entity whose values are all the same, only the selection change
// itself is told: the dimension editor closed (told whenever the new
// selection is not empty), the grips' places and, for other entities, the
// selection.
TEST(ContextualMenuUpdate, UnchangedValuesTellNothing)
{
    MenuScene scene;
    arch::Wall* a = scene.wall(V2(0.0f, 0.0f), V2(4.0f, 0.0f));
    arch::Wall* b = scene.wall(V2(0.0f, 5.0f), V2(4.0f, 5.0f));
    arch::Wall* c = scene.wall(V2(0.0f, 10.0f), V2(4.0f, 10.0f));
    ASSERT_TRUE(a && b && c);
    scene.select({a, b});
    EXPECT_EQ(scene.listener.count("hasSelectionChanged"), 1);
    EXPECT_EQ(scene.listener.count("isVisibleAvailableChanged"), 1);
    ASSERT_TRUE(scene.menu().isVisibleAvailable());

    struct
    {
        const char* name;
        std::vector<const arch::Element*> selection;
        std::vector<std::string> heard;
    } const cases[] = {
        {"the same entities", {a, b}, {}},
        // The debug text and the grips' screen points list the walls in
        // selection order, so they change; another wall's grips stand
        // elsewhere.
        {"the other order",
         {b, a},
         {"isChangingWallDimensionChanged", "selectionDebugTextChanged", "gripScreenPointsChanged"}},
        {"an entity alike",
         {c},
         {"isChangingWallDimensionChanged", "hasSelectionChanged", "selectionDebugTextChanged",
          "gripScreenPointsChanged"}},
    };
    for (const auto& step : cases)
    {
        SCOPED_TRACE(step.name);
        scene.listener.heard.clear();
        scene.select(step.selection);
        scene.frame();
        EXPECT_EQ(scene.listener.heard, step.heard);
    }
}

// A tap on an object selects it and the menu hears of it at once; a tap on
// nothing clears the selection and tells the listeners again.
TEST(ContextualMenuUpdate, TapRunsTheSelectionChange)
{
    MenuScene scene;
    arch::Object* chair = scene.object(V2(0.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    scene.picks.hits = {{scene.partOf(chair), V3()}};
    scene.listener.heard.clear();
    scene.tap(500, 400);
    EXPECT_EQ(scene.listener.count("hasSelectionChanged"), 1);
    EXPECT_EQ(scene.menu().hasSelection(), 1);
    EXPECT_TRUE(scene.menu().isCopyObjectAvailable());

    scene.picks.hits.clear();
    scene.listener.heard.clear();
    scene.tap(300, 200);
    EXPECT_EQ(scene.listener.count("hasSelectionChanged"), 1);
    EXPECT_EQ(scene.menu().hasSelection(), 0);
    EXPECT_FALSE(scene.menu().isCopyObjectAvailable());
}

// A listener added twice hears everything twice; removing one that was
// never added changes nothing; removal takes the first entry only.
TEST(ContextualMenuUpdate, ListenerRegistration)
{
    core::ContextualMenuInterface menu;
    RecordingMenuListener twice(nullptr);
    RecordingMenuListener never(nullptr);
    menu.addListener(&twice);
    menu.addListener(&twice);
    menu.removeListener(&never);
    EXPECT_FALSE(menu.hasListener(&never));
    menu.update();
    EXPECT_EQ(twice.count("opacityChanged"), 2);
    menu.removeListener(&twice);
    EXPECT_TRUE(menu.hasListener(&twice));
    menu.removeListener(&twice);
    EXPECT_FALSE(menu.hasListener(&twice));
}

// A listener that outlives the menu is told it goes, and so never calls it
// again: its own removal in its destructor finds no menu to call.
TEST(ContextualMenuUpdate, ListenerOutlivingTheMenuIsTold)
{
    auto menu = std::make_unique<core::ContextualMenuInterface>();
    EXPECT_EQ(core::ContextualMenuInterface::instance(), menu.get());
    RecordingMenuListener listener(menu.get());
    menu.reset();
    EXPECT_EQ(core::ContextualMenuInterface::instance(), nullptr);
    EXPECT_EQ(listener.destroyedNotices, 1);
    EXPECT_EQ(listener.menu, nullptr);
}
