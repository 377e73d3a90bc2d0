// The continuous edits of the contextual menu: a slider drag kept as one undo
// step holding only its latest value, a drag that breaks the model undone as
// a whole, the guards of the setters and begins, and the clamping and
// snapping of the values they take.
#include "ContextualMenuEditingFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Room.h"
#include "Architecture/StoreyDesc.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace contextualmenuediststest
{
using contextualmenuediting::V2;
using contextualmenuediting::V3;
using Menu = core::ContextualMenuInterface;

// The menu's scene in the 3D view, where every editor of a wall, a room and
// an object is offered.
class EditScene : public contextualmenuediting::EditingScene
{
public:
    EditScene() { inMode(core::eEditionModeState3D); }
};

// One continuous edit: its begin and end, its setter with a value, and the
// value it reads back from the model.
struct Drag
{
    const char* name;
    void (Menu::*begin)();
    void (Menu::*end)();
    std::function<bool(Menu&, float)> set;
};

const Drag kWallThicknessDrag{"wall thickness", &Menu::beginWallThicknessModification,
                              &Menu::endWallThicknessModification,
                              [](Menu& menu, float value) { return menu.setWallThickness(value); }};
const Drag kWallHeightDrag{"wall height", &Menu::beginWallHeightModification, &Menu::endWallHeightModification,
                           [](Menu& menu, float value) { return menu.setWallHeight(value, false); }};
const Drag kObjectAltitudeDrag{"object altitude", &Menu::beginObjectAltitudeModification,
                               &Menu::endObjectAltitudeModification,
                               [](Menu& menu, float value) { return menu.setObjectAltitude(value); }};
const Drag kOpacityDrag{"opacity", &Menu::beginOpacityModification, &Menu::endOpacityModification,
                        [](Menu& menu, float value) { return menu.setOpacity(value); }};
} // namespace contextualmenuediststest

using namespace contextualmenuediststest;

// Twenty steps of a height drag, a frame after each as the view draws them,
// leave the open group holding what the first step held (only the latest
// step's change); after the end the wall has the last height, the drag is
// one undo step, and one undo gives back the height from before the drag.
TEST(ContextualMenuEdits, HeightDragKeepsOnlyItsLastStep)
{
    EditScene scene;
    Menu& menu = scene.menu();
    const V2 a(0.0f, 0.0f), b(4.0f, 0.0f);
    scene.select({scene.wall(a, b)});
    ASSERT_FLOAT_EQ(scene.topHeight(a, b), 2.5f);
    const int stepsBefore = scene.undoSteps();

    menu.setIsChangingWallHeight(true);
    menu.beginWallHeightModification();
    ASSERT_TRUE(scene.application().hasCommandGroup());
    size_t firstStepCommands = 0;
    for (int step = 1; step <= 20; ++step)
    {
        ASSERT_TRUE(menu.setWallHeight(2.5f + 0.05f * static_cast<float>(step), false)) << step;
        if (step == 1)
            firstStepCommands = scene.commandsInOpenGroup();
        scene.frame();
    }
    EXPECT_GT(firstStepCommands, 0u);
    EXPECT_EQ(scene.commandsInOpenGroup(), firstStepCommands);
    EXPECT_NEAR(scene.topHeight(a, b), 3.5f, 1e-5f);
    menu.endWallHeightModification();
    menu.setIsChangingWallHeight(false);
    scene.frame();

    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_NEAR(scene.topHeight(a, b), 3.5f, 1e-5f);
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);
    scene.application().undo();
    scene.frame();
    EXPECT_FLOAT_EQ(scene.topHeight(a, b), 2.5f);
}

// A height drag that leaves an element invalid is undone when it ends: the
// wall has its height from before and the history has no new step. The
// same drag left valid is kept.
TEST(ContextualMenuEdits, InvalidHeightDragLeavesNothing)
{
    for (const bool breaks : {true, false})
    {
        SCOPED_TRACE(breaks ? "an element made invalid" : "everything valid");
        EditScene scene;
        Menu& menu = scene.menu();
        const V2 a(0.0f, 0.0f), b(4.0f, 0.0f);
        scene.select({scene.wall(a, b)});
        arch::Object* chair = scene.object(V2(8.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
        const int stepsBefore = scene.undoSteps();

        menu.setIsChangingWallHeight(true);
        menu.beginWallHeightModification();
        ASSERT_TRUE(menu.setWallHeight(3.2f, false));
        scene.frame();
        if (breaks)
            chair->setValid(false);
        menu.endWallHeightModification();
        menu.setIsChangingWallHeight(false);
        scene.frame();

        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_FLOAT_EQ(scene.topHeight(a, b), breaks ? 2.5f : 3.2f);
        EXPECT_EQ(scene.undoSteps(), stepsBefore + (breaks ? 0 : 1));
    }
}

// A setter without its begin does nothing and answers false; so does a
// setter whose begin found another tool's group open (that begin did
// nothing); the model and the history stay as they were.
TEST(ContextualMenuEdits, SettersNeedTheirBegin)
{
    EditScene scene;
    Menu& menu = scene.menu();
    const V2 a(0.0f, 0.0f), b(4.0f, 0.0f);
    arch::Wall* wall = scene.wall(a, b);
    arch::Object* chair = scene.object(V2(8.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    arch::Plan* plan = scene.plan(0.5f);
    const float thickness = wall->getThickness();
    const struct
    {
        const Drag& drag;
        const arch::Element* selected;
        float value;
    } cases[] = {
        {kWallThicknessDrag, wall, 0.4f},
        {kWallHeightDrag, wall, 3.0f},
        {kObjectAltitudeDrag, chair, 1.0f},
        {kOpacityDrag, plan, 0.2f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drag.name);
        scene.select({c.selected});
        const int stepsBefore = scene.undoSteps();
        EXPECT_FALSE(c.drag.set(menu, c.value));
        (menu.*c.drag.end)();

        scene.application().beginCommandGroup("another tool", false);
        (menu.*c.drag.begin)();
        EXPECT_FALSE(c.drag.set(menu, c.value));
        (menu.*c.drag.end)();
        EXPECT_TRUE(scene.application().hasCommandGroup());
        EXPECT_TRUE(scene.commandsInOpenGroup() == 0u);
        scene.application().endCommandGroup();
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.undoSteps(), stepsBefore + 1) << "only the other tool's group";
    }
    EXPECT_FLOAT_EQ(scene.wallAt(a, b)->getThickness(), thickness);
    EXPECT_FLOAT_EQ(scene.topHeight(a, b), 2.5f);
    EXPECT_FLOAT_EQ(chair->getWorldBottom(), 0.0f);
    EXPECT_FLOAT_EQ(plan->opacity(), 0.5f);
}

// The thickness and the object altitude are kept within their bounds, and
// the plan opacity within [0, 1].
TEST(ContextualMenuEdits, ValuesAreClamped)
{
    EditScene scene;
    Menu& menu = scene.menu();
    const V2 a(0.0f, 0.0f), b(4.0f, 0.0f);
    scene.wall(a, b);
    arch::Object* chair = scene.object(V2(8.0f, 0.0f), V3(1.0f, 1.0f, 1.2f));
    arch::Plan* plan = scene.plan(0.5f);
    scene.select({chair});
    ASSERT_TRUE(menu.isChangingObjectAltitudeAvailable());
    const float highest = menu.maximumObjectAltitude();
    ASSERT_GT(highest, 1.0f);
    const auto wallNow = [&]() -> const arch::Element* { return scene.wallAt(a, b); };
    const auto chairNow = [&]() -> const arch::Element* { return chair; };
    const auto planNow = [&]() -> const arch::Element* { return plan; };
    // A cup on a box 1 high: its altitude counts from the box's top.
    arch::Object* box = scene.object(V2(12.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    arch::Object* cup = scene.objectOn(box, V3(0.2f, 0.2f, 0.2f));
    ASSERT_NEAR(cup->getWorldBottom(), 1.0f, 1e-4f);
    const auto cupNow = [&]() -> const arch::Element* { return cup; };

    const struct
    {
        const char* name;
        const Drag& drag;
        std::function<const arch::Element*()> selected;
        float asked;
        float expected;
        std::function<float()> read;
    } cases[] = {
        {"thick", kWallThicknessDrag, wallNow, 2.0f, 1.0f, [&] { return scene.wallAt(a, b)->getThickness(); }},
        {"thin", kWallThicknessDrag, wallNow, 0.01f, 0.05f, [&] { return scene.wallAt(a, b)->getThickness(); }},
        {"in between", kWallThicknessDrag, wallNow, 0.3f, 0.3f, [&] { return scene.wallAt(a, b)->getThickness(); }},
        {"below the support", kObjectAltitudeDrag, chairNow, -1.0f, 0.0f, [&] { return chair->getWorldBottom(); }},
        {"into its carrier", kObjectAltitudeDrag, cupNow, -1.0f, 1.0f, [&] { return cup->getWorldBottom(); }},
        {"lifted", kObjectAltitudeDrag, chairNow, 1.0f, 1.0f, [&] { return chair->getWorldBottom(); }},
        {"past the limit", kObjectAltitudeDrag, chairNow, highest + 5.0f, highest,
         [&] { return chair->getWorldBottom(); }},
        {"opaque", kOpacityDrag, planNow, 3.0f, 1.0f, [&] { return plan->opacity(); }},
        {"clear", kOpacityDrag, planNow, -1.0f, 0.0f, [&] { return plan->opacity(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.select({c.selected()});
        (menu.*c.drag.begin)();
        EXPECT_TRUE(c.drag.set(menu, c.asked));
        scene.frame();
        (menu.*c.drag.end)();
        scene.frame();
        EXPECT_NEAR(c.read(), c.expected, 1e-4f);
        scene.application().undo();
        scene.frame();
    }
}

// The wall height is kept within [0.3, the wall's maximum] and, with snap
// on, a top within 0.2 of a snap altitude goes onto the nearest one: a room
// top at 2.9, and a second one at 3.0 that lies within 0.2 of 2.9 but not of
// the requested top. Without snap every height stays as asked.
TEST(ContextualMenuEdits, WallHeightClampAndSnap)
{
    EditScene scene;
    Menu& menu = scene.menu();
    // A free wall 1 high under a room's top at 9, which limits it to 9.
    scene.drawRoom({{20.0f, 0.0f}, {30.0f, 0.0f}, {30.0f, 10.0f}, {20.0f, 10.0f}}, 0.0f, 9.0f);
    const V2 lowFrom(22.0f, 5.0f), lowTo(26.0f, 5.0f);
    scene.draw({lowFrom, lowTo}, false, 0.0f, 1.0f);
    // A free wall beside a room whose top (height and top slab) is at 2.9.
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    const V2 freeFrom(0.0f, 6.0f), freeTo(4.0f, 6.0f);
    scene.wall(freeFrom, freeTo);
    scene.application().beginCommandGroup("room top", false);
    room->setWallHeight(2.9f - room->topSlabThickness());
    scene.application().endCommandGroup();
    scene.frame();
    ASSERT_NEAR(scene.topHeight(lowFrom, lowTo), 1.0f, 1e-5f);
    ASSERT_NEAR(scene.wallAt(lowFrom, lowTo)->getTopMostWallChunk(true)->getMaxHeight(), 9.0f, 1e-4f);

    const struct
    {
        const char* name;
        V2 from;
        V2 to;
        float asked;
        bool snap;
        float expected;
    } cases[] = {
        {"past the maximum", lowFrom, lowTo, 12.0f, false, 9.0f},
        {"below the minimum", lowFrom, lowTo, 0.1f, false, 0.3f},
        {"near the room top", freeFrom, freeTo, 2.75f, true, 2.9f},
        {"too far from the room top", freeFrom, freeTo, 2.65f, true, 2.65f},
        {"near the room top, snap off", freeFrom, freeTo, 2.75f, false, 2.75f},
        {"too far, snap off", freeFrom, freeTo, 2.65f, false, 2.65f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.select({scene.wallAt(c.from, c.to)});
        menu.beginWallHeightModification();
        EXPECT_TRUE(menu.setWallHeight(c.asked, c.snap));
        scene.frame();
        menu.endWallHeightModification();
        scene.frame();
        EXPECT_NEAR(scene.topHeight(c.from, c.to), c.expected, 1e-4f);
        scene.application().undo();
        scene.frame();
    }

    // A second room top at 3.0, collected after 2.9: the nearest one wins,
    // the top is not carried on from 2.9 to 3.0.
    arch::Room* higher = scene.drawRoom({{10.0f, 0.0f}, {14.0f, 0.0f}, {14.0f, 4.0f}, {10.0f, 4.0f}});
    scene.application().beginCommandGroup("higher top", false);
    higher->setWallHeight(3.0f - higher->topSlabThickness());
    scene.application().endCommandGroup();
    scene.frame();
    scene.select({scene.wallAt(freeFrom, freeTo)});
    menu.beginWallHeightModification();
    EXPECT_TRUE(menu.setWallHeight(2.75f, true));
    scene.frame();
    menu.endWallHeightModification();
    scene.frame();
    EXPECT_NEAR(scene.topHeight(freeFrom, freeTo), 2.9f, 1e-4f);
}

// A snapped height still keeps its bounds: a floor at 0.15 beside a wall
// asked for 0.3 would take it below 0.3, and a room top snapping to a
// neighbour's at 10.4 would take a room past 10.
TEST(ContextualMenuEdits, SnappedHeightKeepsItsBounds)
{
    EditScene scene;
    Menu& menu = scene.menu();
    scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, 0.15f);
    const V2 a(0.0f, 6.0f), b(4.0f, 6.0f);
    scene.select({scene.wall(a, b)});
    menu.beginWallHeightModification();
    EXPECT_TRUE(menu.setWallHeight(0.3f, true));
    scene.frame();
    menu.endWallHeightModification();
    scene.frame();
    EXPECT_NEAR(scene.topHeight(a, b), 0.3f, 1e-4f);

    arch::Room* tall = scene.drawRoom({{10.0f, 0.0f}, {14.0f, 0.0f}, {14.0f, 4.0f}, {10.0f, 4.0f}});
    arch::Room* room = scene.drawRoom({{20.0f, 0.0f}, {24.0f, 0.0f}, {24.0f, 4.0f}, {20.0f, 4.0f}});
    scene.application().beginCommandGroup("tall", false);
    tall->setWallHeight(10.4f - tall->topSlabThickness());
    scene.application().endCommandGroup();
    scene.frame();
    scene.select({room});
    menu.beginWallHeightModification();
    EXPECT_TRUE(menu.setWallHeight(10.0f, true));
    menu.endWallHeightModification();
    scene.frame();
    EXPECT_NEAR(room->getHeight(), 10.0f, 1e-4f);
}

// An altitude drag ends once: its end closes the group and drops the
// surfaces shown while dragging; a second end does nothing.
TEST(ContextualMenuEdits, AltitudeDragEndsOnce)
{
    EditScene scene;
    Menu& menu = scene.menu();
    arch::Object* chair = scene.object(V2(8.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    scene.select({chair});
    const int stepsBefore = scene.undoSteps();
    menu.beginObjectAltitudeModification();
    ASSERT_TRUE(menu.setObjectAltitude(0.5f));
    scene.frame();
    EXPECT_NEAR(menu.objectAltitude(), 0.5f, 1e-4f);
    menu.endObjectAltitudeModification();
    EXPECT_FALSE(scene.application().hasCommandGroup());
    EXPECT_TRUE(scene.sceneManager().constraintSurfaces().empty());
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);

    scene.application().beginCommandGroup("another tool", false);
    menu.endObjectAltitudeModification();
    EXPECT_TRUE(scene.application().hasCommandGroup());
    scene.application().endCommandGroup();
    EXPECT_FALSE(menu.setObjectAltitude(1.0f));
    EXPECT_NEAR(chair->getWorldBottom(), 0.5f, 1e-4f);
}

// Slider steps may come faster than frames, and a slider is let go right
// after its last step, while the chunk rebuilt by the step before has no
// entity yet and the selection reads empty: every step still lands, and the
// drag is closed as one undo step, not left open.
TEST(ContextualMenuEdits, StepsBetweenFramesLand)
{
    EditScene scene;
    Menu& menu = scene.menu();
    const V2 a(0.0f, 0.0f), b(4.0f, 0.0f);
    scene.select({scene.wall(a, b)});
    const int stepsBefore = scene.undoSteps();
    menu.setIsChangingWallHeight(true);
    menu.beginWallHeightModification();
    for (const float height : {2.6f, 2.8f, 3.0f})
        ASSERT_TRUE(menu.setWallHeight(height, false)) << height;
    menu.endWallHeightModification();
    EXPECT_FALSE(scene.application().hasCommandGroup());
    scene.frame();
    EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);
    EXPECT_NEAR(scene.topHeight(a, b), 3.0f, 1e-5f);
    // The next drag is a drag of its own.
    menu.beginWallHeightModification();
    ASSERT_TRUE(menu.setWallHeight(3.5f, false));
    scene.frame();
    menu.endWallHeightModification();
    menu.setIsChangingWallHeight(false);
    scene.application().undo();
    scene.frame();
    EXPECT_NEAR(scene.topHeight(a, b), 3.0f, 1e-5f);
}

// A wall of a room is as high as its room: selected in the 3D view, it shows
// the room's height and offers the heights a room may take; a typed height,
// or a drag whose steps come faster than frames, gives every wall of the room
// that height in one undo step, and the room's top level follows. The wall
// is selected as a click selects it, with the slab chunks of its stack.
TEST(ContextualMenuEdits, ARoomWallHeightIsItsRoomsHeight)
{
    const struct
    {
        const char* name;
        std::vector<float> steps;
        bool snap;
        bool framesBetweenSteps;
    } cases[] = {
        {"typed", {3.1f}, false, true},
        {"dragged", {2.9f, 3.3f, 3.1f}, true, true},
        {"dragged faster than frames", {2.9f, 3.3f, 3.1f}, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditScene scene;
        Menu& menu = scene.menu();
        const std::vector<V2> corners{{0.0f, 0.0f}, {5.0f, 0.0f}, {5.0f, 4.0f}, {0.0f, 4.0f}};
        arch::Room* room = scene.drawRoom(corners, 0.0f, 2.7f);
        ASSERT_NE(room, nullptr);
        const float slab = room->topSlabThickness();
        const auto levels = [&scene]() {
            std::vector<float> altitudes;
            for (const arch::Architecture::StoreyDesc* desc : scene.site().architecture()->storeyDescs())
                altitudes.push_back(desc->mAltitude);
            return altitudes;
        };
        const auto expectRoomWalls = [&](float height) {
            EXPECT_NEAR(room->getHeight(), height, 1e-5f);
            for (const arch::Node* node : EditScene::nodesOf(*room->contour()))
                for (const arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                    for (const arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                        EXPECT_NEAR(node->anchorSide(anchor, side)->height(), height, 1e-5f);
            for (size_t i = 0; i < corners.size(); ++i)
            {
                scene.select({scene.wallAt(corners[i], corners[(i + 1) % corners.size()])});
                EXPECT_TRUE(menu.isWallHeightAvailable()) << "wall " << i;
                EXPECT_NEAR(menu.wallHeight(), height, 1e-5f) << "wall " << i;
            }
            const std::vector<float> altitudes = levels();
            ASSERT_EQ(altitudes.size(), 2u);
            EXPECT_NEAR(altitudes[1], height + slab, 1e-5f);
        };
        expectRoomWalls(2.7f);
        EXPECT_EQ(menu.maximumWallHeight(), Menu::kMaximumWallHeight);

        scene.select({scene.wallAt(corners[0], corners[1])});
        const int stepsBefore = scene.undoSteps();
        menu.setIsChangingWallHeight(true);
        menu.beginWallHeightModification();
        for (const float height : c.steps)
        {
            ASSERT_TRUE(menu.setWallHeight(height, c.snap)) << height;
            if (c.framesBetweenSteps)
                scene.frame();
        }
        menu.endWallHeightModification();
        menu.setIsChangingWallHeight(false);
        scene.frame();
        EXPECT_FALSE(scene.application().hasCommandGroup());
        EXPECT_EQ(scene.undoSteps(), stepsBefore + 1);
        expectRoomWalls(3.1f);

        scene.application().undo();
        scene.frame();
        expectRoomWalls(2.7f);
    }
}
