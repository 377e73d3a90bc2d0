// One pointer move of a structure drag: where the moved control points land,
// what hangs on stretched walls, what stands in reshaped rooms, and how a
// lifted structure finds its level and is stopped by other rooms.
#include "TranslateStructureScene.h"

#include "Architecture/ObjectConstraint2.h"

#include <gtest/gtest.h>

#include <string>

namespace structuremovesteptest
{
using translatescene::Pixel;
using translatescene::StructureScene;
using translatescene::V2;
using translatescene::V3;

V2 flat(const V3& p)
{
    return V2(p.x, p.y);
}

// The pointer far outside the plan is brought back to its border (50 m)
// before the translation is taken: the grabbed point lands on the border.
TEST(StructureMoveStep, PointerOutsideThePlanIsClamped)
{
    const struct
    {
        const char* name;
        Pixel to;
        V2 expected;
    } cases[] = {
        {"far right", {100000, 400}, {50.0f, 0.0f}},
        {"far left and down", {-100000, 100000}, {-50.0f, -50.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureScene scene;
        arch::NodeList* wall = scene.draw({{0.0f, 0.0f}, {1.0f, 0.0f}});
        const std::vector<arch::ControlPoint*> points = StructureScene::controlPointsOf(*wall);
        auto tool = scene.tool(points, scene.wallsOf(*wall));
        const Pixel from = scene.pixelOf({0.0f, 0.0f});
        const V3 start = scene.groundPoint(from.x, from.y);
        const Pixel to{c.to.x, c.to.y};
        const V3 pointer = scene.groundPoint(to.x, to.y);
        const V2 expected(c.expected.x != 0.0f ? c.expected.x : pointer.x,
                          c.expected.y != 0.0f ? c.expected.y : pointer.y);

        scene.dragTool(*tool, from, {to});

        // The grabbed control point stood at the start point.
        const V2 grabbed = V2(0.0f, 0.0f) + expected - flat(start);
        EXPECT_NE(scene.at(grabbed.x, grabbed.y), nullptr) << grabbed.x << ", " << grabbed.y;
    }
}

// A wall whose start moves while its end stays: the window 1.2 m from the
// fixed end stays 1.2 m from it, on the line of the wall's new direction.
TEST(StructureMoveStep, WindowKeepsItsDistanceToTheFixedEnd)
{
    const struct
    {
        const char* name;
        V2 to;
    } cases[] = {
        {"turned", {0.0f, 3.0f}},
        {"shortened", {1.0f, 0.0f}},
        {"lengthened and turned", {-2.0f, -2.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureScene scene;
        arch::NodeList* wall = scene.draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
        arch::Object* window = scene.attach(wall->firstNode(), "eNodeAnchorSideLeft_center", V3(-2.8f, 0.0f, 1.0f));
        const V2 fixed(4.0f, 0.0f);
        const V2 before = flat(window->transform().position);
        // The left side faces -y: its frame runs from the start towards -x.
        ASSERT_NEAR((before - fixed).length(), 1.2f, 1e-4f) << before.x << ", " << before.y;
        const float along = (before - fixed).dot(V2(-1.0f, 0.0f));
        auto tool = scene.tool({scene.at(0.0f, 0.0f)}, scene.wallsOf(*wall));

        ASSERT_TRUE(scene.dragTool(*tool, scene.pixelOf({0.0f, 0.0f}), {scene.pixelOf(c.to)}));

        const arch::ControlPoint* start = wall->firstNode()->controlPoint();
        const V2 direction = (V2(start->position().x, start->position().y) - fixed).normalized(1e-7f);
        const V2 now = flat(window->transform().position);
        EXPECT_NEAR((now - fixed).dot(direction), along, 1e-4f);
    }
}

// Reshaping a room by one corner leaves its furniture where it stands in
// the world; moving the whole room carries the furniture along.
TEST(StructureMoveStep, RoomFurnitureFollowsOnlyAWholeRoom)
{
    const struct
    {
        const char* name;
        bool wholeRoom;
    } cases[] = {{"one corner", false}, {"whole room", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StructureScene scene;
        arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
        arch::Object* table = scene.attach(room, "floor", V3(0.5f, -0.5f, 0.0f));
        const V3 before = table->transform().position;
        const std::vector<arch::ControlPoint*> points =
            c.wholeRoom ? StructureScene::controlPointsOf(*room->contour())
                        : std::vector<arch::ControlPoint*>{scene.at(4.0f, 4.0f)};
        auto tool = scene.tool(points, {room});
        const Pixel from = scene.pixelOf({4.0f, 4.0f});
        const Pixel to = scene.pixelOf({6.0f, 5.0f});

        ASSERT_TRUE(scene.dragTool(*tool, from, {to}));

        const V2 moved = c.wholeRoom ? scene.shift(from, to) : V2(0.0f, 0.0f);
        const V3 after = table->transform().position;
        EXPECT_NEAR(after.x, before.x + moved.x, 1e-4f);
        EXPECT_NEAR(after.y, before.y + moved.y, 1e-4f);
    }
}
} // namespace structuremovesteptest
