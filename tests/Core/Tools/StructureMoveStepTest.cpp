// One pointer move of a structure drag: where the moved control points land,
// what hangs on stretched walls, what stands in reshaped rooms, and how a
// lifted structure finds its level and is stopped by other rooms.
#include "TranslateStructureScene.h"

#include "Architecture/ObjectConstraint2.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/SceneNode.h"
#include "Math/Plane.h"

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
namespace structuremovesteptest
{
// Rooms on the plan and the view from above in 3D, at the highest level, so
// that the rooms' top slabs are shown.
class LiftScene : public StructureScene
{
public:
    void showFromAbove(const V3& over)
    {
        for (int index = 0; index < 8; ++index)
        {
            site().setCurrentStoreyIndex(index);
            if (site().currentStoreyAltitude() > highest)
            {
                highest = site().currentStoreyAltitude();
                level = index;
            }
        }
        site().setCurrentStoreyIndex(level);
        setMode(core::eEditionModeState3D);
        frame();
        engine3D::Camera* camera = cameraManager().currentCamera();
        camera->setFrustum(engine3D::Frustum(1.0f, static_cast<float>(kWidth) / static_cast<float>(kHeight), 0.1f,
                                             200.0f));
        camera->sceneNode.get()->lookAt(over + V3(0.0f, 0.0f, 40.0f), over, V3(0.0f, 1.0f, 0.0f));
    }
    float highest = -1.0f;
    int level = 0;
};

// A structure lifted with the move grip in 3D lands on the nearest surface
// under the pointer that carries it: the top of the top slab of a room it
// overlaps, else the ground. A nearer surface at another room's level is
// refused. A room lying wholly inside the one below is carried too.
TEST(StructureMoveStep, LiftLandsOnlyWhereItIsCarried)
{
    const struct
    {
        const char* name;
        bool movedRoom;
        V2 to;
        float altitude;
    } cases[] = {
        {"wall over the low room, under the high room's level", false, {1.0f, 2.0f}, 2.25f},
        {"wall over the high room", false, {11.0f, 2.0f}, 2.75f},
        {"wall between the rooms", false, {6.5f, 2.0f}, 0.0f},
        {"small room wholly inside the high room", true, {11.0f, 1.0f}, 2.75f},
        {"small room wholly inside the low room", true, {1.0f, 1.0f}, 2.25f},
        {"small room beside the rooms", true, {6.5f, -3.0f}, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LiftScene scene;
        scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, 0.0f, 2.0f);
        scene.drawRoom({{10.0f, 0.0f}, {14.0f, 0.0f}, {14.0f, 4.0f}, {10.0f, 4.0f}}, 0.0f, 2.5f);
        std::vector<arch::ControlPoint*> points;
        std::vector<arch::Structure*> structures;
        arch::NodeList* moved = nullptr;
        if (c.movedRoom)
        {
            arch::Room* room = scene.drawRoom({{20.0f, 0.0f}, {21.0f, 0.0f}, {21.0f, 1.0f}, {20.0f, 1.0f}});
            moved = room->contour();
            structures.push_back(room);
        }
        else
        {
            moved = scene.draw({{20.0f, 0.0f}, {21.0f, 0.0f}});
            structures = scene.wallsOf(*moved);
        }
        points = StructureScene::controlPointsOf(*moved);
        scene.showFromAbove(V3(7.0f, 2.0f, 0.0f));
        ASSERT_NEAR(scene.highest, 2.75f, 1e-4f);
        scene.press(core::Entity::eKindMoveGrip);
        auto tool = scene.tool(points, structures);
        ASSERT_TRUE(tool->isWhole3DMove());

        scene.application().beginCommandGroup("SelectionTool::drag", false);
        tool->begin(V3(20.0f, 0.0f, 0.0f), Pixel(0, 0));
        tool->move(V3(), scene.pixelOn(c.to, c.altitude));
        EXPECT_NEAR(moved->altitude(), c.altitude, 1e-3f);
        tool->finish();
        scene.application().cancelCommandGroup();
        scene.press(0);
    }
}

// A room pushed into another room at an overlapping height goes back to
// where it first touches (within the search's 0.04 along the drag), then
// slides along the obstacle's edge with what is left of the drag. Clear
// paths and other heights are left alone; a room wholly inside the
// obstacle is inside it.
TEST(StructureMoveStep, CollisionStopsThenSlidesAlongTheEdge)
{
    LiftScene scene;
    scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    scene.showFromAbove(V3(2.0f, 2.0f, 0.0f));
    auto tool = scene.tool({}, {});
    const core::TranslateStructureTool::ObstacleFilter everything = [](const arch::NodeList*) { return true; };
    auto square = [](const V2& corner, float size, float altitude) {
        core::TranslateStructureTool::MovedGeometry geometry;
        math::Ring2<float> ring;
        ring.push_back(corner);
        ring.push_back(corner + V2(size, 0.0f));
        ring.push_back(corner + V2(size, size));
        ring.push_back(corner + V2(0.0f, size));
        geometry.polygons.push_back({ring, altitude, 2.5f});
        return geometry;
    };

    // From (5..7, 0..2) by (-2, 1): it touches at half the drag, then
    // slides up the edge x = 4 by the other half of the drag's y.
    const V2 d(-2.0f, 1.0f);
    const core::TranslateStructureTool::MovedGeometry pushed = square(V2(3.0f, 1.0f), 2.0f, 0.0f);
    const V2 correction = tool->resolveCollisions(pushed, d, everything);
    const V2 travelled = d + correction;
    EXPECT_GE(5.0f + travelled.x, 4.0f);
    EXPECT_LE(5.0f + travelled.x, 4.0f + 0.04f);
    EXPECT_GT(travelled.y, 0.5f + 0.4f);
    EXPECT_LE(travelled.y, 1.0f + 1e-3f);
    EXPECT_FALSE(tool->collides(pushed, correction, everything, nullptr));

    const struct
    {
        const char* name;
        core::TranslateStructureTool::MovedGeometry geometry;
        bool hits;
    } probes[] = {
        {"clear of the room", square(V2(5.0f, 0.0f), 2.0f, 0.0f), false},
        {"overlapping an edge", square(V2(3.0f, 1.0f), 2.0f, 0.0f), true},
        {"wholly inside", square(V2(1.0f, 1.0f), 1.0f, 0.0f), true},
        {"above the room's walls", square(V2(1.0f, 1.0f), 1.0f, 2.75f), false},
    };
    for (const auto& probe : probes)
    {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(tool->collides(probe.geometry, V2(0.0f, 0.0f), everything, nullptr), probe.hits);
        if (!probe.hits)
        {
            EXPECT_EQ(tool->resolveCollisions(probe.geometry, V2(1.0f, 0.0f), everything), V2(0.0f, 0.0f));
        }
    }
}
} // namespace structuremovesteptest
