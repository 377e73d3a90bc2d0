#include "WallFacesFloor.h"
#include "WallFixture.h"

#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using arch::NodeList;
using arch::Room;

namespace
{
class RoomAreas : public arch_test::WallFixture
{
protected:
    // Plans drawn in metres and turned about the origin by the angle; the
    // lists share the control points where their corners coincide, as a
    // project file holds them.
    math::Vector2<float> turned(math::Vector2<float> point) const
    {
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        return {static_cast<float>(point.x * c - point.y * s), static_cast<float>(point.x * s + point.y * c)};
    }
    NodeList* turnedList(std::vector<math::Vector2<float>> points, bool closed, float thickness)
    {
        for (math::Vector2<float>& point : points)
            point = turned(point);
        return draw(points, closed, 2.5f, 0.0f, thickness);
    }
    Room* turnedRoom(const std::vector<math::Vector2<float>>& corners, float thickness)
    {
        return roomOn(turnedList(corners, true, thickness));
    }
    Room* turnedRectangle(float x0, float y0, float x1, float y1, float thickness)
    {
        return turnedRoom({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, thickness);
    }
    // The area inside the faces of walls of that thickness centred on the
    // corners' edges, from the independent reference.
    static double insideFaces(const std::vector<math::Vector2<float>>& corners, double thickness)
    {
        std::vector<arch_test::PlanPoint> points;
        for (const math::Vector2<float>& corner : corners)
            points.push_back({corner.x, corner.y});
        double area = 0.0;
        EXPECT_TRUE(arch_test::floorInsideCentredWalls(points, std::vector<double>(points.size(), thickness), area));
        return area;
    }

    double angle = 0.0;
};

TEST_F(RoomAreas, SquareRoomWithMitredWalls)
{
    // 4 x 4 at 0 with sides 0.1 thick, 2.7 high, default slabs.
    Room* room = roomOn(square(0, 0, 4, 0.0f, 2.7f));
    EXPECT_NEAR(16.0f, areaOf(room->getGeometry()), 1e-3f);
    EXPECT_NEAR(3.8f * 3.8f, room->getIndoorAreaSize(), 1e-3f);
    // Square corners instead of mitred ones would leave 17.60.
    EXPECT_NEAR(4.2f * 4.2f, room->getOutdoorAreaSize(), 1e-3f);
    // The band reaches the top of the top slab, not below the floor.
    const math::AABB3& box = room->aabb();
    EXPECT_NEAR(-0.1f, box.minimum.x, 1e-5f);
    EXPECT_NEAR(-0.1f, box.minimum.y, 1e-5f);
    EXPECT_NEAR(0.0f, box.minimum.z, 1e-5f);
    EXPECT_NEAR(4.1f, box.maximum.x, 1e-5f);
    EXPECT_NEAR(4.1f, box.maximum.y, 1e-5f);
    EXPECT_NEAR(2.95f, box.maximum.z, 1e-5f);
}

TEST_F(RoomAreas, EnclosedRoomsComeOffBothAreas)
{
    // Read once before the enclosed room is drawn: its list must reach the
    // shapes already evaluated.
    Room* outer = roomOn(square(0, 0, 6));
    EXPECT_NEAR(5.8f * 5.8f, outer->getIndoorAreaSize(), 1e-3f);
    EXPECT_NEAR(6.2f * 6.2f, outer->getOutdoorAreaSize(), 1e-3f);
    Room* inner = roomOn(square(2, 2, 2));
    // The enclosed square is cut from the fill at its walls' outer faces (a
    // cut along its axis would leave the outer half of its walls as floor),
    // and its own fill (inside its walls) from the outdoor shape.
    EXPECT_NEAR(5.8f * 5.8f - 2.2f * 2.2f, outer->getIndoorAreaSize(), 1e-3f);
    EXPECT_NEAR(6.2f * 6.2f - 1.8f * 1.8f, outer->getOutdoorAreaSize(), 1e-3f);
    EXPECT_NEAR(2.2f * 2.2f, inner->getOutdoorAreaSize(), 1e-3f);
}

// A room's floor stops at the faces of every wall: its own, those round the
// rooms and closets it encloses, and those that meet its walls from inside.
// The header adds the rooms' areas as their labels read them. The same
// rooms, floors and header at every angle of the plan.
TEST_F(RoomAreas, FloorsStopAtTheFacesOfTheWallsInThem)
{
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        // The rooms' areas in the order they were drawn, the first one
        // enclosing the others when carried is set.
        std::vector<double> rooms;
        bool carried;
    };
    // 10 x 7.5 with walls 0.2 thick: 9.8 x 7.3 inside the faces.
    const std::vector<math::Vector2<float>> house{{0, 0}, {10, 0}, {10, 7.5f}, {0, 7.5f}};
    const double houseFloor = insideFaces(house, 0.2);
    const double lFloor = insideFaces({{0, 0}, {10, 0}, {10, 4}, {5, 4}, {5, 7.5f}, {0, 7.5f}}, 0.2);
    const Case cases[] = {
        // A closet of four walls 0.2 thick, 2.5 x 2.5 on their axes: its
        // floor 2.3 x 2.3, its outer faces 2.7 x 2.7 taken off the room's.
        {"closet inside the room",
         [&] {
             turnedRoom(house, 0.2f);
             turnedRectangle(1.25f, 1.25f, 3.75f, 3.75f, 0.2f);
         },
         {houseFloor - 2.7 * 2.7, 2.3 * 2.3},
         true},
        // A wall from the bottom wall into the room stands on the floor: a
        // T junction takes nothing off.
        {"wall from a wall into the room",
         [&] {
             turnedRoom({{0, 0}, {5, 0}, {10, 0}, {10, 7.5f}, {0, 7.5f}}, 0.2f);
             turnedList({{5, 0}, {5, 3.75f}}, false, 0.2f);
         },
         {houseFloor},
         false},
        // The same with the room's contour wound the other way: the side
        // the wall stands on is then on the contour's right.
        {"wall from a wall into a room wound clockwise",
         [&] {
             turnedRoom({{0, 0}, {0, 7.5f}, {10, 7.5f}, {10, 0}, {5, 0}}, 0.2f);
             turnedList({{5, 0}, {5, 3.75f}}, false, 0.2f);
         },
         {houseFloor},
         false},
        {"wall from a corner into the room",
         [&] {
             turnedRoom(house, 0.2f);
             turnedList({{0, 0}, {3, 2}}, false, 0.2f);
         },
         {houseFloor},
         false},
        {"wall from the inner corner of an L into the room",
         [&] {
             turnedRoom({{0, 0}, {10, 0}, {10, 4}, {5, 4}, {5, 7.5f}, {0, 7.5f}}, 0.2f);
             turnedList({{5, 4}, {3, 2}}, false, 0.2f);
         },
         {lFloor},
         false},
        // 7.2 x 8.1 with walls 0.4 thick holding 3 x 3, 2 x 3 and 3 x 4.1,
        // the last against the top wall, its corners on it.
        {"three rooms, one against the top wall",
         [&] {
             turnedRectangle(0, 0, 7.2f, 8.1f, 0.4f);
             turnedRectangle(0.7f, 0.5f, 3.7f, 3.5f, 0.4f);
             turnedRectangle(4.5f, 0.5f, 6.5f, 3.5f, 0.4f);
             turnedRectangle(2.1f, 4.0f, 5.1f, 8.1f, 0.4f);
         },
         // The last one's faces run from 3.8 up into the top wall, whose
         // face stands at 7.9.
         {6.8 * 7.7 - 3.4 * 3.4 - 2.4 * 3.4 - 3.4 * 4.1, 2.6 * 2.6, 1.6 * 2.6, 2.6 * 3.7},
         true},
        // 12 x 9 filled by twelve 3 x 3 rooms sharing their walls: nothing
        // is left of the outer floor.
        {"a room filled by twelve rooms",
         [&] {
             turnedRectangle(0, 0, 12, 9, 0.2f);
             for (int i = 0; i < 4; ++i)
                 for (int j = 0; j < 3; ++j)
                     turnedRectangle(3.0f * i, 3.0f * j, 3.0f * (i + 1), 3.0f * (j + 1), 0.2f);
         },
         {0.0, 7.84, 7.84, 7.84, 7.84, 7.84, 7.84, 7.84, 7.84, 7.84, 7.84, 7.84, 7.84},
         true},
    };
    for (double turn : {0.0, 0.1, 0.3, 0.785, 2.0})
    {
        angle = turn;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at " << turn << " rad");
            c.draw();
            const std::vector<Room*>& rooms = storey.rooms();
            ASSERT_EQ(c.rooms.size(), rooms.size());
            double header = 0.0;
            for (size_t i = 0; i < rooms.size(); ++i)
            {
                EXPECT_NEAR(c.rooms[i], rooms[i]->getIndoorAreaSize(), 2e-3) << "room " << i;
                header += c.rooms[i];
                if (i > 0)
                {
                    EXPECT_EQ(c.carried ? rooms[0]->contour() : nullptr,
                              rooms[i]->contour()->constraint().nodeList)
                        << "room " << i;
                }
            }
            EXPECT_NEAR(header, storey.indoorAreaSize(), 5e-3);
            storey.clear();
        }
    }
}

TEST_F(RoomAreas, GravityCenter)
{
    // A square with a square hole in one corner: the centre moves away
    // from the hole, (16 * 2 - 1 * 1) / 15 on both axes.
    Room* room = roomOn(square(0, 0, 4));
    square(0.5f, 0.5f, 1);
    const math::Vector2<float> centre = room->getGravityCenter();
    EXPECT_NEAR(31.0f / 15.0f, centre.x, 1e-4f);
    EXPECT_NEAR(31.0f / 15.0f, centre.y, 1e-4f);

    // A room without contour: empty shapes.
    Room orphan(&storey);
    EXPECT_EQ(math::Vector2<float>(0, 0), orphan.getGravityCenter());
    EXPECT_TRUE(orphan.computeWorldAABB().isEmpty());
    EXPECT_EQ(0.0f, orphan.getIndoorAreaSize());
    EXPECT_EQ(0.0f, orphan.getOutdoorAreaSize());
}
} // namespace
