#include "WallFixture.h"

#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

using arch::NodeList;
using arch::Room;

namespace
{
using RoomAreas = arch_test::WallFixture;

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
    // The enclosed square is cut from the fill, and its own fill (inside
    // its walls) from the outdoor shape.
    EXPECT_NEAR(5.8f * 5.8f - 4.0f, outer->getIndoorAreaSize(), 1e-3f);
    EXPECT_NEAR(6.2f * 6.2f - 1.8f * 1.8f, outer->getOutdoorAreaSize(), 1e-3f);
    EXPECT_NEAR(2.2f * 2.2f, inner->getOutdoorAreaSize(), 1e-3f);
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
