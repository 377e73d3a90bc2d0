/*
 * Tests of which room a wall reports on its left and on its right. A side can be filled in two
 * ways: by a room whose contour runs along the wall, or, for a wall standing free inside a room,
 * by that containing room on both sides. The query without containing gives the first kind alone,
 * so comparing the two tells them apart. Plans are drawn first, and their wall pieces are looked
 * up afterwards by end points and altitude.
 */
#include "WallFixture.h"

#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <vector>

using arch::NodeList;
using arch::Room;
using arch::Wall;

namespace
{
class RoomsBySide : public arch_test::WallFixture
{
protected:
    // Looks a wall up instead of drawing one, so the plan has to exist already. The altitude picks
    // between pieces stacked on the same line, such as a wall at 0 and the slab under it at -0.25.
    Wall* chunk(float x0, float y0, float x1, float y1, float altitude = 0.0f)
    {
        return storey.wallBetween(controlPointAt(x0, y0), controlPointAt(x1, y1), altitude);
    }
    // Left comes first, then right; the expected pairs rely on that order.
    static std::vector<Room*> sides(const Wall& wall)
    {
        return {wall.getRoomByWallSide(arch::eWallSideLeft), wall.getRoomByWallSide(arch::eWallSideRight)};
    }
    static std::vector<Room*> sidesWithoutContaining(const Wall& wall)
    {
        return {wall.getRoomByWallSideWithoutContaining(arch::eWallSideLeft),
                wall.getRoomByWallSideWithoutContaining(arch::eWallSideRight)};
    }
};

TEST_F(RoomsBySide, WallBetweenTwoRooms)
{
    Room* west = roomOn(draw({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true));
    Room* east = roomOn(draw({{2, 0}, {4, 0}, {4, 2}, {2, 2}}, true));
    Wall* wall = chunk(2, 0, 2, 2);
    ASSERT_NE(nullptr, wall);
    // Looking from start to end, west is on the left when the chunk runs north.
    const bool north = wall->getControlPoint(arch::eControlPointStart) == controlPointAt(2, 0);
    // The expected order depends on which end the wall holds as its start, so it is read from the
    // wall rather than assumed.
    const std::vector<Room*> expected = north ? std::vector<Room*>{west, east} : std::vector<Room*>{east, west};

    EXPECT_EQ(expected, sides(*wall));
    EXPECT_EQ(expected, sidesWithoutContaining(*wall));
    EXPECT_TRUE(wall->hasTwoRooms());
    EXPECT_TRUE(wall->isWallOfRoom(west));
    EXPECT_TRUE(wall->isWallOfRoom(east));
    EXPECT_FALSE(wall->isFree());
    EXPECT_EQ(nullptr, wall->getContainingRoom());

    // An outer wall has its room on one side only.
    Wall* outer = chunk(0, 0, 0, 2);
    ASSERT_NE(nullptr, outer);
    EXPECT_EQ(std::vector<Room*>{west}, outer->getRooms());
    EXPECT_FALSE(outer->hasTwoRooms());
    const std::vector<Room*> outerSides = sides(*outer);
    // Which side faces the room depends on the wall's direction, so the check counts instead: one
    // side holds west and the other holds null.
    EXPECT_EQ(1, (outerSides[0] == west) + (outerSides[1] == west));
    EXPECT_EQ(1, (outerSides[0] == nullptr) + (outerSides[1] == nullptr));
}

TEST_F(RoomsBySide, FreeWallInsideARoom)
{
    Room* room = roomOn(draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true));
    // Left open, this line carries no room of its own; the one room it can report is the one
    // around it.
    draw({{1, 1}, {3, 1}});
    Wall* wall = chunk(1, 1, 3, 1);
    ASSERT_NE(nullptr, wall);

    EXPECT_TRUE(wall->getRooms().empty());
    EXPECT_EQ(room, wall->getContainingRoom());
    EXPECT_EQ((std::vector<Room*>{room, room}), sides(*wall));
    EXPECT_EQ((std::vector<Room*>{nullptr, nullptr}), sidesWithoutContaining(*wall));
    EXPECT_TRUE(wall->isFree());
    EXPECT_FALSE(wall->isWallOfRoom(room));

    // A containing room whose ceiling is hidden fills no side.
    begin();
    room->setIsCeilingVisible(false, true);
    end();
    EXPECT_EQ((std::vector<Room*>{nullptr, nullptr}), sides(*wall));

    // The room's own slab chunks are never free.
    Wall* slab = chunk(0, 0, 4, 0, -0.25f);
    ASSERT_NE(nullptr, slab);
    // The chunk was looked up 0.25 below the room's altitude of 0, which is where the bottom slab
    // begins.
    EXPECT_TRUE(slab->isSlab());
    EXPECT_FALSE(slab->isFree());
}

TEST_F(RoomsBySide, AWallMeetingARoomFromOutsideHasNoRoomOnEitherSide)
{
    // A 4 x 3 room with nodes at (2, 0) and (2, 3) between its corners.
    Room* room = roomOn(draw({{0, 0}, {2, 0}, {4, 0}, {4, 3}, {2, 3}, {0, 3}}, true));
    struct Case
    {
        const char* what;
        math::Vector2<float> from;
        math::Vector2<float> to;
        bool inside;
    };
    // Touching the contour at a node does not count as being inside. The line from (2, -2) to (2,
    // 0) ends on the outline and stays outside, while the one from (2, 3) to (2, 1.5) starts on it
    // but runs into the room, whose y goes from 0 to 3.
    const Case cases[] = {
        {"from outside up to the node between corners", {2, -2}, {2, 0}, false},
        {"from a corner outwards", {4, 3}, {6, 5}, false},
        {"from outside up to a corner", {-2, -2}, {0, 0}, false},
        {"a partition from the node between corners", {2, 3}, {2, 1.5f}, true},
    };
    for (const Case& c : cases)
    {
        // Walls drawn by earlier cases stay in the plan, so later cases are judged with them
        // present.
        draw({c.from, c.to});
        Wall* wall = chunk(c.from.x, c.from.y, c.to.x, c.to.y);
        ASSERT_NE(nullptr, wall) << c.what;
        Room* const containing = c.inside ? room : nullptr;
        EXPECT_EQ(containing, wall->getContainingRoom()) << c.what;
        EXPECT_EQ((std::vector<Room*>{containing, containing}), sides(*wall)) << c.what;
        EXPECT_EQ((std::vector<Room*>{nullptr, nullptr}), sidesWithoutContaining(*wall)) << c.what;
        EXPECT_TRUE(wall->isFree()) << c.what;
    }
}

TEST_F(RoomsBySide, SlabAlignedWithTheRoomAboveIt)
{
    // A room standing at 2.75: its floor slab [2.5, 2.75] lies under it.
    Room* room = roomOn(draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true, 2.5f, 2.75f));
    Wall* slab = chunk(0, 0, 4, 0, 2.5f);
    Wall* above = chunk(0, 0, 4, 0, 2.75f);
    ASSERT_TRUE(slab && above);
    ASSERT_TRUE(slab->isSlab());
    // The slab ends at 2.5 + 0.25 = 2.75, where the room's wall begins, so that wall is the first
    // one above it.
    ASSERT_EQ(above, slab->getFirstAboveWall(false));
    // The wall's direction decides which side looks into the room, so it is found out here. The
    // asserts that follow make sure the other side is empty; otherwise the negative check would
    // prove nothing.
    const arch::EWallSide inside =
        above->getRoomByWallSide(arch::eWallSideLeft) == room ? arch::eWallSideLeft : arch::eWallSideRight;
    const arch::EWallSide outside = inside == arch::eWallSideLeft ? arch::eWallSideRight : arch::eWallSideLeft;
    ASSERT_EQ(room, above->getRoomByWallSide(inside));
    ASSERT_EQ(nullptr, above->getRoomByWallSide(outside));

    EXPECT_TRUE(slab->isSlabAlignedWithRoom(inside));
    EXPECT_FALSE(slab->isSlabAlignedWithRoom(outside));
    // Only slabs align.
    EXPECT_FALSE(above->isSlabAlignedWithRoom(inside));
}
} // namespace
