/*
 * Checks how a wall chunk's left and right sides map to the rooms beside it, and what a chunk
 * answers when no room lists it. The first test shares one chunk between two squares and queries
 * it both ways, from room to side and from side to room, so the answers have to agree with each
 * other. The second test draws open lists inside and outside a room and reads the interior and
 * room flags of their chunks. Each chunk is looked up by its two control points and an altitude.
 */
#include "WallFixture.h"

#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

using arch::Room;
using arch::Wall;

namespace
{
using WallRoomSides = arch_test::WallFixture;

TEST_F(WallRoomSides, WallBetweenTwoRooms)
{
    Room* west = roomOn(square(0, 0, 4));
    Room* east = roomOn(square(4, 0, 4));
    Wall* wall = storey.wallBetween(controlPointAt(4, 0), controlPointAt(4, 4), 0);
    ASSERT_NE(nullptr, wall);
    ASSERT_EQ(2u, wall->getRooms().size());
    // Looking from the start to the end, the room on the left is the west
    // one when the chunk runs north.
    const math::Segment2<float> axis = wall->getSegment();
    // The shared chunk lies on x = 4 between y = 0 and y = 4. If it ends at y = 4 it runs north
    // and the west square is on its left; if it ends at y = 0 the rooms swap. The expectations
    // below hold for either direction.
    Room* left = axis.end.y > axis.start.y ? west : east;
    Room* right = left == west ? east : west;

    EXPECT_EQ(arch::eWallSideLeft, wall->getInteriorSide(left));
    EXPECT_EQ(arch::eWallSideRight, wall->getOppositeSide(left));
    EXPECT_EQ(arch::eWallSideRight, wall->getInteriorSide(right));
    EXPECT_EQ(arch::eWallSideLeft, wall->getOppositeSide(right));
    EXPECT_EQ(left, wall->getRoomOnSide(arch::eWallSideLeft));
    EXPECT_EQ(right, wall->getRoomOnSide(arch::eWallSideRight));
    EXPECT_EQ(right, wall->getRoomOnOppositeSide(arch::eWallSideLeft));
    EXPECT_EQ(left, wall->getRoomOnOppositeSide(arch::eWallSideRight));
    EXPECT_TRUE(wall->isInterior(arch::eWallSideLeft));
    EXPECT_TRUE(wall->isInterior(arch::eWallSideRight));
    EXPECT_TRUE(wall->hasRoom());

    // An outer wall of one room: its outside has no room.
    Wall* outside = storey.wallBetween(controlPointAt(0, 0), controlPointAt(0, 4), 0);
    ASSERT_NE(nullptr, outside);
    const arch::EWallSide inward = outside->getInteriorSide(west);
    const arch::EWallSide outward = outside->getOppositeSide(west);
    // The direction of this chunk is not known here, so both sides are asked for relative to the
    // west room. They must differ, or the next two expectations would contradict each other.
    ASSERT_NE(inward, outward);
    EXPECT_EQ(west, outside->getRoomOnSide(inward));
    EXPECT_EQ(nullptr, outside->getRoomOnSide(outward));
    EXPECT_TRUE(outside->hasRoom());
}

TEST_F(WallRoomSides, FreeWalls)
{
    roomOn(square(0, 0, 4));
    draw({{1, 2}, {3, 2}});
    draw({{10, 2}, {12, 2}});
    struct Case
    {
        math::Vector2<float> a;
        math::Vector2<float> b;
        bool interior;
        bool hasRoom;
    };
    // A free wall outside every room counts as interior; one standing in a
    // room does not.
    const Case cases[] = {{{1, 2}, {3, 2}, false, true}, {{10, 2}, {12, 2}, true, false}};
    for (const Case& c : cases)
    {
        const Wall* wall = storey.wallBetween(controlPointAt(c.a.x, c.a.y), controlPointAt(c.b.x, c.b.y), 0);
        ASSERT_NE(nullptr, wall);
        // Neither chunk lists a room, yet the one inside the square must still report hasRoom(),
        // so that flag cannot be read as a non-empty getRooms().
        ASSERT_TRUE(wall->getRooms().empty());
        for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
        {
            EXPECT_EQ(c.interior, wall->isInterior(side)) << c.a.x << " side " << side;
            EXPECT_EQ(nullptr, wall->getRoomOnSide(side));
        }
        EXPECT_EQ(c.hasRoom, wall->hasRoom()) << c.a.x;
    }
}
} // namespace
