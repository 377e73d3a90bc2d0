// The switches of the contextual menu (wall visibility, mirror, room
// ceiling) and the comment text and colour editors: each a complete undo
// step of its own, nothing while another tool records an edit.
#include "ContextualMenuEditingFixture.h"

#include "Architecture/Room.h"
#include "Core/Entities/WallEntity.h"

#include <gtest/gtest.h>

#include <functional>

using contextualmenuediting::EditingScene;
using contextualmenuediting::nearlyEqual;
using contextualmenuediting::V2;
using contextualmenuediting::V3;

// The chunks of one wall are toggled once. Two lists on the wall's control
// points, the lower from 0 to 2.5 and the upper from 1 to 3, make chunks
// 0-1, 1-2.5 and 2.5-3; the two lower ones are selected. The first is
// hidden with the lower list's sides; the second, on the same control
// points, is passed over, so the upper list keeps its sides and the top
// chunk stays shown. The switch is one undo step.
TEST(ContextualMenuSwitches, VisibleTogglesEachWallOnce)
{
    EditingScene scene;
    core::ContextualMenuInterface& menu = scene.menu();
    scene.inMode(core::eEditionModeState3D);
    const V2 a(0.0f, 0.0f), b(4.0f, 0.0f);
    scene.stackedLists(a, b, 1.0f);
    ASSERT_NE(scene.wallAt(a, b, 1.0f), nullptr);
    ASSERT_NE(scene.wallAt(a, b, 2.5f), nullptr);
    scene.select({scene.wallAt(a, b, 0.0f)});
    ASSERT_EQ(menu.hasSelection(), 2);
    ASSERT_TRUE(menu.isVisible2());
    const int stepsBefore = scene.undoSteps();

    EXPECT_TRUE(menu.switchVisible());
    scene.frame();
    EXPECT_FALSE(scene.wallAt(a, b, 0.0f)->isVisible());
    EXPECT_TRUE(scene.wallAt(a, b, 2.5f)->isVisible());
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);

    scene.application().undo();
    scene.frame();
    EXPECT_TRUE(scene.wallAt(a, b, 0.0f)->isVisible());
}

// Mirroring twice gives the scale back, each press one undo step, each
// mirrored object told to the listeners and reported by its catalogue kind.
TEST(ContextualMenuSwitches, MirrorTwiceRestoresTheScale)
{
    EditingScene scene;
    core::ContextualMenuInterface& menu = scene.menu();
    arch::Object* door = scene.catalogueObject("door_01", V3(0.0f, 0.0f, 0.0f), V3(1.0f, 2.0f, 1.0f));
    arch::Object* sofa = scene.catalogueObject("sofa_01", V3(4.0f, 0.0f, 0.0f), V3(-1.5f, 1.0f, 1.0f));
    scene.select({door, sofa});
    const int stepsBefore = scene.undoSteps();
    scene.listener.heard.clear();

    EXPECT_TRUE(menu.switchMirror());
    scene.frame();
    EXPECT_TRUE(nearlyEqual(door->transform().scale, V3(-1.0f, 2.0f, 1.0f)));
    EXPECT_TRUE(nearlyEqual(sofa->transform().scale, V3(1.5f, 1.0f, 1.0f)));
    EXPECT_TRUE(menu.isMirrored());
    EXPECT_TRUE(menu.switchMirror());
    scene.frame();
    EXPECT_TRUE(nearlyEqual(door->transform().scale, V3(1.0f, 2.0f, 1.0f)));
    EXPECT_TRUE(nearlyEqual(sofa->transform().scale, V3(-1.5f, 1.0f, 1.0f)));
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 2);
    EXPECT_GE(scene.listener.count("isMirroredChanged"), 4);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Architecture_Mirorred\""), 2);
    EXPECT_EQ(scene.linesWith(eLogLevelInfo, "\"Object_Mirrored\""), 2);

    scene.application().undo();
    scene.frame();
    EXPECT_TRUE(nearlyEqual(door->transform().scale, V3(-1.0f, 2.0f, 1.0f)));
}

// The ceiling switch toggles the selected room's ceiling and refuses
// anything that is not a room.
TEST(ContextualMenuSwitches, CeilingVisibleTogglesTheRoomCeiling)
{
    EditingScene scene;
    core::ContextualMenuInterface& menu = scene.menu();
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    arch::Object* chair = scene.object(V2(10.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    scene.select({room});
    ASSERT_TRUE(room->isCeilingVisible());
    const int stepsBefore = scene.undoSteps();

    EXPECT_TRUE(menu.switchCeilingVisible());
    scene.frame();
    EXPECT_FALSE(room->isCeilingVisible());
    EXPECT_FALSE(menu.isCeilingVisible2());
    EXPECT_TRUE(menu.switchCeilingVisible());
    scene.frame();
    EXPECT_TRUE(room->isCeilingVisible());
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 2);

    scene.select({chair});
    EXPECT_FALSE(menu.switchCeilingVisible());
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 2);
}

// While another tool records an edit no switch acts, and nothing is left in
// that tool's group.
TEST(ContextualMenuSwitches, SwitchesWaitForOtherTools)
{
    EditingScene scene;
    core::ContextualMenuInterface& menu = scene.menu();
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    arch::Object* chair = scene.object(V2(10.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    const V2 a(20.0f, 0.0f), b(24.0f, 0.0f);
    scene.wall(a, b);
    const struct
    {
        const char* name;
        std::function<const arch::Element*()> selected;
        bool (core::ContextualMenuInterface::*press)();
    } cases[] = {
        {"ceiling", [&] { return room; }, &core::ContextualMenuInterface::switchCeilingVisible},
        {"mirror", [&] { return chair; }, &core::ContextualMenuInterface::switchMirror},
        {"visible", [&] { return scene.wallAt(a, b); }, &core::ContextualMenuInterface::switchVisible},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.select({c.selected()});
        scene.application().beginCommandGroup("another tool", false);
        EXPECT_FALSE((menu.*c.press)());
        EXPECT_EQ(scene.commandsInOpenGroup(), 0u);
        scene.application().endCommandGroup();
        scene.frame();
    }
    EXPECT_TRUE(room->isCeilingVisible());
    EXPECT_TRUE(nearlyEqual(chair->transform().scale, V3(1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(scene.wallAt(a, b)->isVisible());
}

// A comment's text typed in several calls is one undo step; written while
// its editor is closed it is ignored.
TEST(ContextualMenuSwitches, CommentTextEditIsOneStep)
{
    EditingScene scene;
    core::ContextualMenuInterface& menu = scene.menu();
    arch::Comment* note = scene.comment(V3(1.0f, 1.0f, 0.0f), "old");
    scene.select({note});

    menu.setCommentText("ignored");
    EXPECT_EQ(note->getText(), "old");

    const int stepsBefore = scene.undoSteps();
    menu.beginCommentTextModification();
    for (const char* typed : {"n", "ne", "new", "new text"})
        menu.setCommentText(typed);
    menu.endCommentTextModification();
    scene.frame();
    EXPECT_EQ(note->getText(), "new text");
    EXPECT_EQ(menu.commentText(), "new text");
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);
    scene.application().undo();
    scene.frame();
    EXPECT_EQ(note->getText(), "old");
}

// A colour is taken only while the colour editor is open, each pick its own
// undo step.
TEST(ContextualMenuSwitches, CommentColourNeedsItsEditor)
{
    EditingScene scene;
    core::ContextualMenuInterface& menu = scene.menu();
    arch::Comment* note = scene.comment(V3(1.0f, 1.0f, 0.0f));
    scene.select({note});
    const math::Vector4<float> before = note->getColor();
    const int stepsBefore = scene.undoSteps();

    menu.setCommentColor(math::Vector4<float>(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(note->getColor(), before);
    EXPECT_EQ(scene.undoSteps(), stepsBefore);

    menu.setIsChangingCommentColor(true);
    menu.setCommentColor(math::Vector4<float>(1.0f, 0.0f, 0.0f, 1.0f));
    menu.setCommentColor(math::Vector4<float>(0.0f, 1.0f, 0.0f, 0.5f));
    menu.setIsChangingCommentColor(false);
    scene.frame();
    EXPECT_EQ(note->getColor(), math::Vector4<float>(0.0f, 1.0f, 0.0f, 0.5f));
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 2);
    EXPECT_FALSE(scene.application().hasCommandGroup());
    scene.application().undo();
    scene.frame();
    EXPECT_EQ(note->getColor(), math::Vector4<float>(1.0f, 0.0f, 0.0f, 1.0f));
}

// A wall of a room stands in three chunks on the same control points: the
// slab under the floor, the wall and the slab over it. Whichever of them is
// selected, the switch hides the whole wall: the wall chunk turns invisible
// and the slab chunks, which stay visible, lose their width. Clicked again it
// shows the wall; each click is one undo step.
TEST(ContextualMenuSwitches, VisibleHidesARoomWallFromAnyOfItsChunks)
{
    const V2 a(0.0f, 0.0f), b(5.0f, 0.0f);
    const float altitudes[] = {-0.25f, 0.0f, 2.5f};
    for (const float selected : altitudes)
    {
        SCOPED_TRACE(selected);
        EditingScene scene;
        core::ContextualMenuInterface& menu = scene.menu();
        ASSERT_NE(scene.drawRoom({a, b, {5.0f, 4.0f}, {0.0f, 4.0f}}), nullptr);
        // How many chunks along the wall the plan and the 3D view draw: the
        // visible ones with a width.
        const auto drawn = [&] {
            int count = 0;
            for (const float altitude : altitudes)
            {
                const arch::Wall* chunk = scene.wallAt(a, b, altitude);
                count += chunk && chunk->isVisible() && chunk->getThickness() > 0.0f ? 1 : 0;
            }
            return count;
        };
        ASSERT_TRUE(scene.wallAt(a, b, -0.25f) && scene.wallAt(a, b, -0.25f)->isSlab());
        ASSERT_TRUE(scene.wallAt(a, b, 2.5f) && scene.wallAt(a, b, 2.5f)->isSlab());
        ASSERT_EQ(drawn(), 3);
        scene.select({scene.wallAt(a, b, selected)});
        const int stepsBefore = scene.undoSteps();

        EXPECT_TRUE(menu.switchVisible());
        scene.frame();
        EXPECT_FALSE(scene.wallAt(a, b)->isVisible());
        EXPECT_EQ(drawn(), 0);
        EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);
        EXPECT_TRUE(menu.switchVisible());
        scene.frame();
        EXPECT_EQ(drawn(), 3);
        EXPECT_EQ(scene.undoSteps(), stepsBefore + 2);

        scene.application().undo();
        scene.frame();
        EXPECT_EQ(drawn(), 0);
        scene.application().undo();
        scene.frame();
        EXPECT_EQ(drawn(), 3);
    }
}
