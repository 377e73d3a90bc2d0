/*
 * Tests of heights between rooms stacked in one storey: the horizontal surfaces a room offers, the
 * altitude at which a node list finds support, and the lists carried along when a room's walls
 * change height. The arithmetic underneath is slab top = altitude + wall height + top slab, so 0 +
 * 2.5 + 0.25 = 2.75 for the default room. Scenes are drawn in plan coordinates, and a list gets a
 * slab top only once a room is put on it. The wall height changes run between begin() and end(),
 * which makes them one step for undo().
 */
#include "WallFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/NodeList.h"
#include "Architecture/architecture.pb.h"
#include "Math/Polygon3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::NodeList;
using arch::Room;

namespace
{
// Squares and rooms at chosen altitudes; a room's walls are 2.5 high unless
// told, its top slab 0.25.
class RoomLevelsFixture : public arch_test::WallFixture
{
protected:
    // Corners run counter-clockwise from (x0, y0). The result is a bare closed list; it has no
    // room until roomOn() is given it.
    NodeList* square(float x0, float y0, float size, float altitude = 0.0f, float height = 2.5f)
    {
        return draw({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}, true, height, altitude);
    }
    Room* roomAt(float x0, float y0, float size, float altitude = 0.0f, float height = 2.5f)
    {
        return roomOn(square(x0, y0, size, altitude, height));
    }
    static bool contains(const std::vector<NodeList*>& lists, const NodeList* list)
    {
        return std::find(lists.begin(), lists.end(), list) != lists.end();
    }
};

class RoomSurfaces : public RoomLevelsFixture
{
};

TEST_F(RoomSurfaces, ThreeHorizontalSurfacesOnTheFloorShape)
{
    Room* room = roomAt(0, 0, 4);
    // A carried list at the floor makes a hole in the floor shape.
    square(1, 1, 1);
    const math::MultiPolygon2& floor = room->getGeometry();
    ASSERT_EQ(1u, floor.size());
    ASSERT_EQ(1u, floor[0].inners.size());

    std::vector<ConstraintSurface> surfaces;
    room->getConstraintSurfaces(surfaces);
    struct Expected
    {
        const char* id;
        float z;
    };
    // In the order the surfaces are returned, from the bottom up: 0, then 0 + 2.5 = 2.5, then 2.5
    // + 0.25 = 2.75.
    const Expected expected[] = {{"floor", 0.0f}, {"ceiling", 2.5f}, {"topSlabTop", 2.75f}};
    ASSERT_EQ(3u, surfaces.size());
    for (size_t i = 0; i < 3; ++i)
    {
        const ConstraintSurface& surface = surfaces[i];
        const float z = expected[i].z;
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(expected[i].id, surface.id);
        EXPECT_EQ(room, surface.element);
        EXPECT_EQ(math::Vector3<float>(0, 0, 1), surface.plane.normal);
        // Points of the plane satisfy normal * p + d = 0, so an upward normal at height z gives d
        // = -z, for instance -2.75 for the slab top.
        EXPECT_FLOAT_EQ(-z, surface.plane.d);
        const math::Vector2<float> centroid = room->getContourCentroid();
        EXPECT_EQ(math::Vector3<float>(centroid.x, centroid.y, z), surface.center);
        ASSERT_EQ(1u, surface.polygons.size());
        math::Polygon3 lifted;
        // The ceiling and the slab top carry the floor's outline, hole included; just the height
        // differs.
        math::toPolygon3(floor[0], lifted, z);
        EXPECT_EQ(lifted.outer, surface.polygons[0].outer);
        EXPECT_EQ(lifted.inners, surface.polygons[0].inners);
    }
    // The centre comes from the contour, not from the shape with its hole: cutting out the 1 x 1
    // square would shift x to (16 * 2 - 1 * 1.5) / 15, about 2.03.
    EXPECT_FLOAT_EQ(2.0f, surfaces[0].center.x);
}

TEST_F(RoomSurfaces, TheFloorFollowsTheAltitudeAndNamesMatchExactly)
{
    Room* room = roomAt(0, 0, 4, 3.0f);
    struct Case
    {
        std::string name;
        float z; // < 0: nothing
    };
    // From altitude 3 the walls end at 5.5 and the slab at 5.75. Names that differ by case, a
    // missing letter or a trailing space must find nothing.
    const Case cases[] = {{"floor", 3.0f},  {"ceiling", 5.5f}, {"topSlabTop", 5.75f},
                          {"Floor", -1.0f}, {"floo", -1.0f},   {"floor ", -1.0f},
                          {"", -1.0f}};
    for (const Case& c : cases)
    {
        std::vector<ConstraintSurface> out;
        room->getConstraintSurfacesNamed(c.name, out);
        // A negative height can serve as the marker because the room stands at 3, so its real
        // surfaces lie well above zero.
        if (c.z < 0.0f)
        {
            EXPECT_TRUE(out.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(1u, out.size()) << c.name;
        EXPECT_EQ(c.name, out[0].id);
        EXPECT_FLOAT_EQ(c.z, out[0].center.z) << c.name;
        EXPECT_FLOAT_EQ(-c.z, out[0].plane.d) << c.name;
    }
}

TEST_F(RoomSurfaces, ARoomWithoutNodesOffersNothing)
{
    begin();
    NodeList* empty = storey.createNodeList();
    end();
    // A list with no nodes still accepts a room, so the surface queries must cope with a contour
    // that has no shape.
    Room* room = roomOn(empty);
    ASSERT_NE(nullptr, room);
    std::vector<ConstraintSurface> out;
    room->getConstraintSurfaces(out);
    room->getConstraintSurfacesNamed("floor", out);
    EXPECT_TRUE(out.empty());
    // This getter returns a surface even when there is none to offer; the empty id is how a caller
    // tells.
    EXPECT_TRUE(room->getCeilingConstraintSurface().id.empty());
}

class SupportAltitude : public RoomLevelsFixture
{
};

// supportAltitude() looks down from the list's altitude by at most the depth. The highest slab top
// found under the list within that reach is the answer; with none it is altitude - depth.
TEST_F(SupportAltitude, RestsOnTheHighestSlabTopWithinTheDepth)
{
    // Each case over its own room below (walls 2.5, slab top at 2.75), 20 m
    // apart; the list stands at `altitude`.
    struct Case
    {
        const char* what;
        bool roomBelow;
        bool excludeBelow;
        std::vector<math::Vector2<float>> points; // relative to the room below
        bool closed;
        float altitude;
        float depth;
        float expected;
    };
    // With depth 0.5 a list at 3.05 reaches down to 2.55, so the slab top at 2.75 counts. At 3.35
    // the reach ends at 2.85, above that slab top, and 2.85 is returned. Sharing an edge is no
    // overlap, whereas an open list needs just part of its line over the room, even with both ends
    // outside.
    const std::vector<Case> cases = {
        {"nothing below, depth 0", false, false, {{0, 0}, {4, 0}}, false, 3.05f, 0.0f, 3.05f},
        {"overlapping room, slab top 0.3 below",
         true,
         false,
         {{2, 2}, {6, 2}, {6, 6}, {2, 6}},
         true,
         3.05f,
         0.5f,
         2.75f},
        {"overlapping room, slab top 0.6 below",
         true,
         false,
         {{2, 2}, {6, 2}, {6, 6}, {2, 6}},
         true,
         3.35f,
         0.5f,
         2.85f},
        {"room wholly inside the room below", true, false, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, true, 3.05f, 0.5f, 2.75f},
        {"room below excluded", true, true, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, true, 3.05f, 0.5f, 2.55f},
        {"room touching along an edge only", true, false, {{4, 0}, {8, 0}, {8, 4}, {4, 4}}, true, 3.05f, 0.5f, 2.55f},
        {"open list with one end inside", true, false, {{2, 2}, {6, 2}}, false, 3.05f, 0.5f, 2.75f},
        {"open list crossing the contour", true, false, {{-1, 2}, {5, 2}}, false, 3.05f, 0.5f, 2.75f},
        {"open list outside", true, false, {{5, 2}, {7, 2}}, false, 3.05f, 0.5f, 2.55f},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        std::vector<NodeList*> excluded;
        if (c.roomBelow)
        {
            NodeList* below = square(x, 0, 4);
            roomOn(below);
            // Exclusion goes by node list, not by room, so the contour is what gets passed.
            if (c.excludeBelow)
                excluded.push_back(below);
        }
        // The table is const and its points are relative, so a copy is shifted to this case's
        // place. The plans span x from -1 to 8, which the 20 m spacing keeps apart.
        std::vector<math::Vector2<float>> points = c.points;
        for (math::Vector2<float>& p : points)
            p.x += x;
        NodeList* list = draw(points, c.closed, 2.5f, c.altitude);
        if (c.closed)
            roomOn(list);
        // The tolerance absorbs float rounding in differences such as 3.05 - 0.5.
        EXPECT_NEAR(c.expected, list->supportAltitude(c.depth, excluded), 1e-5f) << c.what;
        x += 20.0f;
    }
}

class LevelsAbove : public RoomLevelsFixture
{
};

// getInnerNodeLists() collects the lists that overlap the contour in plan and stand between the
// slab top and the slab top plus the given window.
TEST_F(LevelsAbove, InnerListsStandOnTheSlabTopOverTheContour)
{
    Room* room = roomAt(0, 0, 4); // slab top 2.75
    struct Case
    {
        const char* what;
        std::vector<math::Vector2<float>> points;
        bool withRoom;
        float altitude;
        bool window0;
        bool window1;
    };
    // With the slab top at 2.75, window 0 takes lists standing at 2.75 and window 1 reaches up to
    // 3.75. The list at 3.25 therefore appears in the second alone, and the one at 2.7 in neither,
    // although it overlaps.
    const std::vector<Case> cases = {
        {"room overlapping", {{3, 1}, {6, 1}, {6, 2}, {3, 2}}, true, 2.75f, true, true},
        {"room sharing an edge", {{4, 2}, {8, 2}, {8, 3}, {4, 3}}, true, 2.75f, false, false},
        {"open list across", {{-1, 3}, {5, 3}}, false, 2.75f, true, true},
        {"open list outside", {{5, 5}, {7, 5}}, false, 2.75f, false, false},
        {"room half a metre higher", {{1, 2.5f}, {2, 2.5f}, {2, 3.5f}, {1, 3.5f}}, true, 3.25f, false, true},
        {"room below the slab top", {{1, 0.5f}, {2, 0.5f}, {2, 1.5f}, {1, 1.5f}}, true, 2.7f, false, false},
    };
    // lists[i] belongs to cases[i]; the final loop relies on the two staying in step.
    std::vector<NodeList*> lists;
    for (const Case& c : cases)
    {
        lists.push_back(draw(c.points, c.withRoom, 2.5f, c.altitude));
        if (c.withRoom)
            roomOn(lists.back());
    }
    std::vector<NodeList*> window0;
    std::vector<NodeList*> window1;
    room->getInnerNodeLists(window0, 0.0f);
    room->getInnerNodeLists(window1, 1.0f);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(cases[i].window0, contains(window0, lists[i])) << cases[i].what;
        EXPECT_EQ(cases[i].window1, contains(window1, lists[i])) << cases[i].what;
    }
    // The room's own contour covers the same area but stands at 0, below the slab top, so it must
    // not be reported as resting on the room.
    EXPECT_FALSE(contains(window1, room->contour()));
}

TEST_F(LevelsAbove, RaisingTheWallsLiftsWhatStandsOnTheRoomInOneStep)
{
    Room* ground = roomAt(0, 0, 4);
    // The beam runs at y = 0.5, outside the upper room that starts at y = 1, so it rests on the
    // ground room alone.
    NodeList* beam = draw({{1, 0.5f}, {3, 0.5f}}, false, 2.5f, 2.75f);
    Room* upper = roomAt(0.5f, 1, 2.5f, 2.75f);
    // 5.5 is the upper room's slab top, 2.75 + 2.5 + 0.25, so the roof has to follow when the
    // ground room lifts the upper one.
    NodeList* roof = draw({{1, 2}, {3, 2}}, false, 1.0f, 5.5f);

    begin();
    // The slab top goes from 2.75 to 3.25, and that difference of 0.5 is what the carried lists
    // gain. The upper room keeps its own wall height.
    ground->setWallHeightWithLevelsAbove(3.0f);
    end();
    EXPECT_FLOAT_EQ(3.0f, ground->getHeight());
    EXPECT_FLOAT_EQ(0.0f, ground->contour()->altitude());
    EXPECT_FLOAT_EQ(3.25f, beam->altitude());
    EXPECT_FLOAT_EQ(3.25f, upper->contour()->altitude());
    EXPECT_FLOAT_EQ(2.5f, upper->getHeight());
    EXPECT_FLOAT_EQ(6.0f, roof->altitude());

    undo();
    EXPECT_FLOAT_EQ(2.5f, ground->getHeight());
    EXPECT_FLOAT_EQ(2.75f, beam->altitude());
    EXPECT_FLOAT_EQ(2.75f, upper->contour()->altitude());
    EXPECT_FLOAT_EQ(5.5f, roof->altitude());
}

TEST_F(LevelsAbove, LoweringStopsOnAnotherRoomsSlabTop)
{
    // A long ground room (slab top 3.25) with a neighbour beside it every
    // 10 m and a beam from the ground room into each neighbour.
    Room* ground = roomOn(draw({{0, 0}, {4, 0}, {4, 40}, {0, 40}}, true, 3.0f));
    struct Case
    {
        float neighbourHeight; // its slab top: height + 0.25
        float expected;
    };
    // The neighbour's slab top inside (2.749, 3.251) stops the beam; outside
    // it the beam comes down with the walls to 2.75.
    const Case cases[] = {{2.6f, 2.85f}, {2.9f, 3.15f}, {2.4f, 2.75f}, {3.1f, 2.75f}};
    std::vector<NodeList*> beams;
    float y = 0.0f;
    for (const Case& c : cases)
    {
        roomAt(6, y, 4, 0.0f, c.neighbourHeight);
        // At 3.25 the beam starts on the ground room's slab top; running from x = 2 to x = 8 it
        // also lies over the neighbour, which begins at x = 6.
        beams.push_back(draw({{2, y + 2}, {8, y + 2}}, false, 1.0f, 3.25f));
        y += 10.0f;
    }
    begin();
    // The ground room's slab top drops from 3.25 to 2.75. Neighbour tops at 2.6 + 0.25 = 2.85 and
    // 2.9 + 0.25 = 3.15 lie on the way down and catch the beam. The top at 2.65 is lower than the
    // new support and the one at 3.35 is above the beam's start, so neither matters.
    ground->setWallHeightWithLevelsAbove(2.5f);
    end();
    EXPECT_FLOAT_EQ(2.5f, ground->getHeight());
    for (size_t i = 0; i < beams.size(); ++i)
        EXPECT_NEAR(cases[i].expected, beams[i]->altitude(), 1e-5f) << cases[i].neighbourHeight;
}

TEST_F(LevelsAbove, AListOnTwoMovedRoomsFollowsThemBoth)
{
    // Two rooms on the ground room carry one beam. Lowered, the first room
    // leaves the beam on the second's slab top; the second then takes it
    // down. Raised, the beam is found by both and ends on their new top.
    Room* ground = roomOn(draw({{0, 0}, {8, 0}, {8, 4}, {0, 4}}, true, 3.0f)); // slab top 3.25
    Room* left = roomAt(0.5f, 0.5f, 3, 3.25f);                                 // slab top 6.0
    Room* right = roomAt(4.5f, 0.5f, 3, 3.25f);
    NodeList* beam = draw({{2, 2}, {6, 2}}, false, 1.0f, 6.0f);

    begin();
    ground->setWallHeightWithLevelsAbove(2.5f);
    end();
    EXPECT_FLOAT_EQ(2.75f, left->contour()->altitude());
    EXPECT_FLOAT_EQ(2.75f, right->contour()->altitude());
    // The tops of both rooms are now at 2.75 + 2.5 + 0.25 = 5.5.
    EXPECT_FLOAT_EQ(5.5f, beam->altitude());

    begin();
    ground->setWallHeightWithLevelsAbove(3.5f);
    end();
    // The ground room's top rises by 1.0, from 2.75 to 3.75. The beam gains that once, 5.5 + 1.0 =
    // 6.5, although both rooms carry it; moving it once per room would give 7.5.
    EXPECT_FLOAT_EQ(6.5f, beam->altitude());
    EXPECT_FLOAT_EQ(3.75f, left->contour()->altitude());
    EXPECT_FLOAT_EQ(3.75f, right->contour()->altitude());
    // This takes back the raising alone, so the beam returns to its lowered altitude and not to
    // the 6.0 it was drawn at.
    undo();
    EXPECT_FLOAT_EQ(5.5f, beam->altitude());
}

TEST_F(LevelsAbove, RoomsStandingOnEachOtherInACycleEnd)
{
    // Rooms of almost no rise (walls 0.0005 high, no top slab) at the same
    // altitude each find the other on top of themselves.
    Room* a = roomAt(0, 0, 4, 0.0f, 0.0005f);
    Room* b = roomAt(1, 1, 4, 0.0f, 0.0005f);
    for (Room* room : {a, b})
    {
        proto::arch::Room message;
        room->save(message);
        // With the usual 0.25 slab the tops would be at 0.2505, away from the other room's
        // altitude of 0. Without it they are at 0.0005, near enough for a window of 0 to match.
        message.set_top_slab_thickness(0.0f);
        ASSERT_TRUE(room->load(message));
    }
    std::vector<NodeList*> nested;
    a->getNestedRooms(nested, 0.0f);
    EXPECT_TRUE(contains(nested, b->contour()));

    begin();
    // Moving one room carries the other, which in turn finds the first on top of itself. Both
    // calls have to return despite that, and the room must end at the altitude asked for, not be
    // pushed further by its partner.
    a->setWallHeightWithLevelsAbove(0.001f);
    a->setAltitudeWithLevelsAbove(1.0f, {});
    end();
    EXPECT_FLOAT_EQ(1.0f, a->contour()->altitude());
}
} // namespace
