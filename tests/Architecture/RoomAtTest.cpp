#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

using arch::NodeList;
using arch::Room;

namespace
{
using RoomAt = arch_test::WallFixture;

TEST_F(RoomAt, EmptyStoreyHasNoRoom)
{
    EXPECT_EQ(nullptr, storey.roomAt({0, 0}));
    square(0, 0, 4);
    EXPECT_EQ(nullptr, storey.roomAt({2, 2}));
}

TEST_F(RoomAt, PointInAHoleBelongsToTheRoomFillingIt)
{
    Room* outer = roomOn(square(0, 0, 10));
    Room* inner = roomOn(square(4, 4, 2));
    EXPECT_EQ(outer, storey.roomAt({2, 2}));
    EXPECT_FALSE(Room::shapeContains(outer->getOutdoorGeometry(), {5, 5}));
    EXPECT_EQ(inner, storey.roomAt({5, 5}));
    // On the inner room's wall: outside the hole, so the outer room (first).
    EXPECT_EQ(outer, storey.roomAt({4, 5}));
    EXPECT_EQ(nullptr, storey.roomAt({20, 5}));
}

TEST_F(RoomAt, OverlappingRoomsGiveTheFirstRegistered)
{
    Room* first = roomOn(square(0, 0, 4));
    Room* second = roomOn(square(2, 2, 4));
    ASSERT_TRUE(Room::shapeContains(second->getOutdoorGeometry(), {3, 3}));
    EXPECT_EQ(first, storey.roomAt({3, 3}));
    EXPECT_EQ(second, storey.roomAt({5, 5}));
}

TEST_F(RoomAt, PointsOnTheOutlineFollowTheStrictEvenOddRule)
{
    // Without visible sides the outdoor shape is the contour itself, whose
    // corners are exact.
    NodeList* contour = square(0, 0, 4);
    Room* room = roomOn(contour);
    begin();
    for (arch::Node* node : storey.nodes())
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            node->anchor(anchor)->setVisible(false);
    end();
    ASSERT_EQ(contour->polygon(), room->getOutdoorGeometry().at(0).outer);
    struct Case
    {
        const char* where;
        math::Vector2<float> point;
        bool inside;
    };
    // Crossings are counted to the right of the point and an edge owns its
    // lower end: the left and bottom sides are in, the right and top ones
    // out.
    const Case cases[] = {
        {"left side", {0, 2}, true},   {"bottom side", {2, 0}, true},  {"lower left corner", {0, 0}, true},
        {"right side", {4, 2}, false}, {"top side", {2, 4}, false},    {"upper right corner", {4, 4}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside ? room : nullptr, storey.roomAt(c.point)) << c.where;
}
} // namespace
