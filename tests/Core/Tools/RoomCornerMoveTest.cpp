// A room corner dragged through the structure tool as the selection tool
// drags a pressed control point: a move that folds the room's contour to no
// area is refused whatever was selected, and the room keeps its shape.
#include "TranslateStructureScene.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace roomcornermovetest
{
using translatescene::StructureScene;
using translatescene::V2;

// The corner goes onto the opposite corner, or onto the line of the
// opposite side: the contour runs there and back. A corner pulled inwards
// is the control row. The room is drawn as a closed list, or laid by the
// tool on free walls that a drag closed; the drag carries nothing selected,
// a free wall standing on the corner, or the room.
TEST(TranslateStructureTool, CornerMoveThatFoldsARoomIsRefused)
{
    enum Selected
    {
        eNothing,
        eFreeWallAtTheCorner,
        eTheRoom
    };
    const std::vector<V2> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::vector<V2> triangle{{0, 0}, {4, 0}, {0, 4}};
    const struct
    {
        const char* name;
        std::vector<V2> contour;
        bool automatic;
        V2 corner;
        V2 to;
        Selected selected;
        bool kept;
    } cases[] = {
        {"onto the opposite corner", square, false, {0, 0}, {4, 4}, eNothing, false},
        {"onto the opposite corner, free wall selected", square, false, {0, 0}, {4, 4}, eFreeWallAtTheCorner, false},
        {"onto the opposite corner, room selected", square, false, {0, 0}, {4, 4}, eTheRoom, false},
        {"onto the opposite side", triangle, false, {0, 4}, {2, 0}, eNothing, false},
        {"onto the opposite side's line", triangle, false, {4, 0}, {0, 2}, eFreeWallAtTheCorner, false},
        {"automatic room, onto the opposite corner", square, true, {4, 4}, {0, 0}, eNothing, false},
        {"pulled inwards", square, false, {0, 0}, {1, 1}, eNothing, true},
        {"automatic room, pulled inwards", square, true, {4, 4}, {3, 3}, eFreeWallAtTheCorner, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureScene scene;
        arch::Room* room = nullptr;
        if (c.automatic)
        {
            // The last side drawn apart, then dragged into place: the tool
            // lays the room on the ring in the drag's undo step.
            std::vector<V2> open(c.contour.begin(), c.contour.end() - 1);
            open.insert(open.begin(), c.contour.back());
            scene.draw(open);
            arch::NodeList* lid = scene.draw({c.contour.back() + V2(0, 1), c.contour[c.contour.size() - 2] + V2(0, 1)});
            auto closing = scene.tool(StructureScene::controlPointsOf(*lid), scene.wallsOf(*lid));
            ASSERT_TRUE(scene.dragTool(*closing, scene.pixelOf(c.contour.back() + V2(0.5f, 1)),
                                       {scene.pixelOf(c.contour.back() + V2(0.5f, 0))}));
            ASSERT_EQ(scene.storey().rooms().size(), 1u);
            room = scene.storey().rooms().front();
        }
        else
        {
            room = scene.drawRoom(c.contour);
        }
        ASSERT_NE(room, nullptr);
        arch::NodeList* freeWall = scene.draw({c.corner, c.corner + V2(-3, 0)});
        std::vector<arch::Structure*> selected;
        if (c.selected == eFreeWallAtTheCorner)
            selected = scene.wallsOf(*freeWall);
        else if (c.selected == eTheRoom)
            selected = {room};
        arch::ControlPoint* corner = scene.at(c.corner.x, c.corner.y);
        ASSERT_NE(corner, nullptr);
        const std::multiset<std::string> before = mergeplan::describe(scene.storey());

        auto tool = scene.tool({corner}, selected);
        EXPECT_EQ(scene.dragTool(*tool, scene.pixelOf(c.corner), {scene.pixelOf(c.to)}), c.kept);

        for (const arch::Room* each : scene.storey().rooms())
        {
            ASSERT_NE(each->contour(), nullptr);
            EXPECT_GE(each->contour()->polygon().size(), 3u) << "room " << each->getId().value();
        }
        // Refused, the drag left nothing; kept, one undo takes it back.
        if (c.kept)
        {
            EXPECT_NE(mergeplan::describe(scene.storey()), before);
            scene.groups().undo();
            scene.frame();
        }
        EXPECT_EQ(mergeplan::describe(scene.storey()), before);
    }
}
} // namespace roomcornermovetest
