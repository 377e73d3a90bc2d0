// The structure translation tool driven as the selection tool drives it:
// what a drag keeps, what it undoes, the room it closes, which drags lift
// whole structures, and what abandoning a drag touches.
#include "TranslateStructureScene.h"

#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Core/Settings/Settings.h"
#include "Utilities/UndoCommandGroup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace translatestructuretooltest
{
using translatescene::Pixel;
using translatescene::StructureScene;
using translatescene::V2;
using translatescene::V3;

// A free wall dragged beside another is kept where it was dropped; dragged
// across it, the drag ends false and the storey is element for element as
// before, with one undo step less than a kept drag.
TEST(TranslateStructureTool, CrossingDragIsUndoneWhole)
{
    const struct
    {
        const char* name;
        V2 to;
        bool kept;
    } cases[] = {
        {"beside the other wall", {2.0f, 1.5f}, true},
        {"across the other wall", {2.0f, -1.0f}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureScene scene;
        scene.draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
        arch::NodeList* moved = scene.draw({{2.0f, 1.0f}, {2.0f, 3.0f}});
        const std::multiset<std::string> before = mergeplan::describe(scene.storey());
        const int depth = scene.undoStack().count();
        auto tool = scene.tool(StructureScene::controlPointsOf(*moved), scene.wallsOf(*moved));

        const Pixel from = scene.pixelOf({2.0f, 2.0f});
        const Pixel to = scene.pixelOf({c.to.x, c.to.y + 1.0f});
        EXPECT_EQ(scene.dragTool(*tool, from, {scene.pixelOf({2.0f, 1.8f}), to}), c.kept);

        EXPECT_FALSE(scene.application().hasCommandGroup());
        if (c.kept)
        {
            EXPECT_EQ(scene.undoStack().count(), depth + 1);
            const V2 shift = scene.shift(from, to);
            EXPECT_NE(scene.at(2.0f + shift.x, 1.0f + shift.y), nullptr);
            EXPECT_NE(scene.at(2.0f + shift.x, 3.0f + shift.y), nullptr);
            for (const arch::Wall* wall : scene.storey().walls())
                EXPECT_TRUE(wall->isValid());
            continue;
        }
        EXPECT_EQ(mergeplan::describe(scene.storey()), before);
    }
}

// Free walls that the drag closes into a loop become a room (a terrain when
// the last wall side looked at is for terrain) in the undo step of the
// move; a drag of a room's wall leaves the room count alone.
TEST(TranslateStructureTool, ClosingFreeWallsCreatesARoomInTheSameStep)
{
    const struct
    {
        const char* name;
        bool terrainSides;
    } cases[] = {{"room", false}, {"terrain", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureScene scene;
        arch::NodeList* open = scene.draw({{0.0f, 4.0f}, {0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}});
        arch::NodeList* lid = scene.draw({{0.0f, 5.0f}, {4.0f, 5.0f}});
        if (c.terrainSides)
        {
            std::vector<arch::Node*> nodes;
            lid->nodes(nodes);
            open->nodes(nodes);
            for (arch::Node* node : nodes)
                for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                    for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                        node->anchorSide(anchor, side)->setForTerrainWithoutCommand(true);
        }
        const std::multiset<std::string> before = mergeplan::describe(scene.storey());
        const int depth = scene.undoStack().count();
        auto tool = scene.tool(StructureScene::controlPointsOf(*lid), scene.wallsOf(*lid));

        ASSERT_TRUE(scene.dragTool(*tool, scene.pixelOf({2.0f, 5.0f}), {scene.pixelOf({2.0f, 4.0f})}));

        ASSERT_EQ(scene.storey().rooms().size(), 1u);
        EXPECT_EQ(scene.storey().rooms().front()->isTerrain(), c.terrainSides);
        EXPECT_EQ(scene.undoStack().count(), depth + 1);
        scene.groups().undo();
        scene.frame();
        EXPECT_TRUE(scene.storey().rooms().empty());
        EXPECT_EQ(mergeplan::describe(scene.storey()), before);
    }

    StructureScene scene;
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    std::vector<arch::ControlPoint*> side{scene.at(4.0f, 0.0f), scene.at(4.0f, 4.0f)};
    auto tool = scene.tool(side, {room});
    EXPECT_TRUE(scene.dragTool(*tool, scene.pixelOf({4.0f, 2.0f}), {scene.pixelOf({5.0f, 2.0f})}));
    EXPECT_EQ(scene.storey().rooms().size(), 1u);
}

// The user's grid snap off while it lives.
class GridSnapOff
{
public:
    explicit GridSnapOff(core::Settings& settings) : mSettings(settings), mBefore(settings.getSnap())
    {
        mSettings.setSnap(false);
    }
    ~GridSnapOff() { mSettings.setSnap(mBefore); }
    GridSnapOff(const GridSnapOff&) = delete;
    GridSnapOff& operator=(const GridSnapOff&) = delete;

private:
    core::Settings& mSettings;
    bool mBefore;
};

// A free wall dragged whole so that its start stops within reach (0.2) of
// another wall's end merge-snaps: the whole wall moves by the start's offset
// to that end, keeping its shape, and the two ends are one. Out of reach it
// stays where it was dropped. The grid's snap is off, so no alignment brings
// the start there first.
TEST(TranslateStructureTool, AWallDroppedNearAPointMergeSnapsWhole)
{
    const struct
    {
        const char* name;
        V2 offCorner;
        bool snaps;
    } cases[] = {
        {"within reach", {0.1f, 0.08f}, true},
        {"within reach from the other side", {-0.12f, 0.06f}, true},
        {"out of reach", {0.3f, 0.25f}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureScene scene;
        GridSnapOff snapOff(*scene.application().settings());
        scene.draw({{3.0f, 0.0f}, {3.0f, -2.0f}});
        arch::NodeList* moved = scene.draw({{3.0f, 2.0f}, {5.0f, 2.0f}});
        auto tool = scene.tool(StructureScene::controlPointsOf(*moved), scene.wallsOf(*moved));
        const Pixel from = scene.pixelOf({4.0f, 2.0f});
        const Pixel to = scene.pixelOf({4.0f + c.offCorner.x, c.offCorner.y});
        const V2 shift = scene.shift(from, to);
        ASSERT_TRUE(scene.dragTool(*tool, from, {scene.pixelOf({4.0f, 1.0f}), to}));

        const V2 dropped(3.0f + shift.x, 2.0f + shift.y);
        const V2 start = c.snaps ? V2(3.0f, 0.0f) : dropped;
        arch::ControlPoint* startPoint = scene.at(start.x, start.y);
        ASSERT_NE(startPoint, nullptr);
        EXPECT_EQ(startPoint->nodeCount(), c.snaps ? 2u : 1u);
        EXPECT_NE(scene.at(start.x + 2.0f, start.y), nullptr);
        EXPECT_EQ(scene.storey().controlPoints().size(), c.snaps ? 3u : 4u);
    }
}

// Which drags lift whole structures: never in 2D; from the move grip in
// 3D; from a wall tab in 3D only when every control point of the moved
// node lists moves.
TEST(TranslateStructureTool, WholeStructureMoveTable)
{
    StructureScene scene;
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    const std::vector<arch::ControlPoint*> oneSide{scene.at(4.0f, 0.0f), scene.at(4.0f, 4.0f)};
    const std::vector<arch::ControlPoint*> all = StructureScene::controlPointsOf(*room->contour());
    const struct
    {
        const char* name;
        core::EEditionModeState mode;
        uint32_t pressed;
        bool wholeRoom;
        bool whole;
    } cases[] = {
        {"2D, move grip", core::eEditionModeState2D, core::Entity::eKindMoveGrip, true, false},
        {"2D, wall tab, whole room", core::eEditionModeState2D, core::Entity::eKindTranslateGrip, true, false},
        {"3D, move grip", core::eEditionModeState3D, core::Entity::eKindMoveGrip, false, true},
        {"3D, wall tab, whole room", core::eEditionModeState3D, core::Entity::eKindTranslateGrip, true, true},
        {"3D, wall tab, one wall of the room", core::eEditionModeState3D, core::Entity::eKindTranslateGrip, false,
         false},
        {"3D, nothing pressed", core::eEditionModeState3D, 0, true, false},
        {"3D, a control point grip", core::eEditionModeState3D, core::Entity::eKindControlPoint, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.setMode(c.mode);
        scene.press(c.pressed);
        auto tool = scene.tool(c.wholeRoom ? all : oneSide, {room});
        EXPECT_EQ(tool->isWhole3DMove(), c.whole);
    }
    scene.press(0);
}

// A wall tab on one wall of a closed room in 3D keeps the drag in the plan:
// the room's altitude never changes, whatever surface the pointer is over.
TEST(TranslateStructureTool, OneWallOfARoomMovesHorizontallyIn3D)
{
    StructureScene scene;
    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    const Pixel from = scene.pixelOf({4.0f, 2.0f});
    const Pixel to = scene.pixelOf({5.0f, 2.0f});
    scene.setMode(core::eEditionModeState3D);
    scene.press(core::Entity::eKindTranslateGrip);
    auto tool = scene.tool({scene.at(4.0f, 0.0f), scene.at(4.0f, 4.0f)}, {room});
    scene.application().beginCommandGroup("SelectionTool::drag", false);
    tool->begin(V3(4.0f, 2.0f, 1.0f), from);
    tool->move(V3(0.0f, 0.0f, 0.0f), to);
    EXPECT_FLOAT_EQ(room->contour()->altitude(), 0.0f);
    EXPECT_TRUE(tool->end(V3(0.0f, 0.0f, 0.0f)));
    scene.application().endCommandGroup();
    EXPECT_FLOAT_EQ(room->contour()->altitude(), 0.0f);
    scene.press(0);
}

// Abandoning a drag undoes only the tool's own group: before begin, after
// end, and with another operation's group open inside the drag, the open
// group stays open and the undo depth stays.
TEST(TranslateStructureTool, FinishCancelsOnlyItsOwnGroup)
{
    enum Moment
    {
        BeforeBegin,
        AfterEnd,
        OtherGroupOpenInside,
        MidDrag,
    };
    const struct
    {
        const char* name;
        Moment moment;
    } cases[] = {
        {"before begin", BeforeBegin},
        {"after end", AfterEnd},
        {"another group open inside the drag", OtherGroupOpenInside},
        {"in the middle of the drag", MidDrag},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureScene scene;
        arch::NodeList* wall = scene.draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
        const std::multiset<std::string> before = mergeplan::describe(scene.storey());
        auto tool = scene.tool(StructureScene::controlPointsOf(*wall), scene.wallsOf(*wall));
        const Pixel from = scene.pixelOf({2.0f, 0.0f});
        const Pixel to = scene.pixelOf({2.0f, 2.0f});

        utilities::UndoCommandGroup* selectionGroup =
            scene.application().beginCommandGroup("SelectionTool::drag", false);
        const int depth = scene.undoStack().count();
        utilities::UndoCommandGroup* open = selectionGroup;
        if (c.moment != BeforeBegin)
        {
            tool->begin(scene.groundPoint(from.x, from.y), from);
            tool->move(V3(), to);
        }
        if (c.moment == AfterEnd)
            tool->end(V3());
        if (c.moment == OtherGroupOpenInside)
            open = scene.application().beginCommandGroup("other", true);

        tool->finish();

        EXPECT_EQ(scene.groups().currentCommandGroup(), c.moment == MidDrag ? selectionGroup : open);
        EXPECT_EQ(scene.undoStack().count(), depth);
        if (c.moment == MidDrag)
        {
            EXPECT_EQ(mergeplan::describe(scene.storey()), before);
        }
        while (scene.application().hasCommandGroup())
            scene.application().cancelCommandGroup();
    }
}
} // namespace translatestructuretooltest
