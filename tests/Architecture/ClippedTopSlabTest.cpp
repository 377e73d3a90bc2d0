#include "LogCapture.h"
#include "RoofFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <vector>

using arch::Object;
using arch::Room;
using V3 = math::Vector3<float>;

namespace
{
class ClippedTopSlab : public arch_test::RoofFixture
{
protected:
    // The plan area of the face, each triangle's signed area seen from +z.
    static float faceArea(const math::MultiPolygon<math::Polygon3>& face, int* counterClockwise = nullptr)
    {
        float area = 0.0f;
        for (const math::Polygon3& triangle : face)
        {
            EXPECT_EQ(3u, triangle.outer.size());
            EXPECT_TRUE(triangle.inners.empty());
            const V3& a = triangle.outer[0];
            const V3& b = triangle.outer[1];
            const V3& c = triangle.outer[2];
            const float signedArea = ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0f;
            if (counterClockwise && signedArea > 0.0f)
                ++*counterClockwise;
            area -= signedArea;
        }
        return area;
    }
    // A roof over the half x >= 2 of the 4 x 4 room, resting on its top.
    Object* halfRoof(Room* room)
    {
        return place(arch::ConstraintTypeRoof, box(-2, -3, 0, 2, 3, 2), V3(4, 2, room->aabb().maximum.z));
    }
};

TEST_F(ClippedTopSlab, WithoutRoofsTheWholeFloorShapeAtTheTopOfTheSlab)
{
    installFakes();
    testing_support::LogCapture log;
    Room* room = roomOn(square(0, 0, 4, 0.5f, 2.5f));
    const math::MultiPolygon<math::Polygon3>& face = room->getClippedTopSlabTop();
    ASSERT_FALSE(face.empty());
    const float z = 0.5f + room->getHeight() + room->topSlabThickness();
    for (const math::Polygon3& triangle : face)
        for (const V3& point : triangle.outer)
            EXPECT_EQ(z, point.z);
    int counterClockwise = 0;
    EXPECT_NEAR(16.0f, faceArea(face, &counterClockwise), 1e-4f);
    EXPECT_EQ(0, counterClockwise);
    // Nothing to clip, nothing asked.
    EXPECT_EQ(0, clipper.calls);
    EXPECT_EQ(0, log.problems());
}

TEST_F(ClippedTopSlab, RoofsCutTheFaceAway)
{
    installFakes();
    Room* room = roomOn(square(0, 0, 4));
    EXPECT_NEAR(16.0f, faceArea(room->getClippedTopSlabTop()), 1e-4f);
    Object* roof = halfRoof(room);
    // The new roof reaches the face already read.
    EXPECT_NEAR(8.0f, faceArea(room->getClippedTopSlabTop()), 1e-4f);
    ASSERT_EQ(1u, clipper.lastRoofs.size());
    EXPECT_EQ(roof, clipper.lastRoofs[0]);

    // The surface objects are placed on sees the clipped face; its own
    // polygons stay whole.
    const arch::ConstraintSurface surface = room->getTopSlabTopConstraintSurface();
    const float z = room->getTopSlabTopAltitude();
    EXPECT_TRUE(surface.containsClipped(V3(1, 2, z)));
    EXPECT_FALSE(surface.containsClipped(V3(3, 2, z)));
    EXPECT_TRUE(surface.contains(V3(3, 2, z)));
    // The other surfaces of the room are not clipped.
    const arch::ConstraintSurface ceiling = room->getCeilingConstraintSurface();
    EXPECT_TRUE(ceiling.containsClipped(V3(3, 2, ceiling.center.z)));

    // Roofs that are not over the room clip nothing.
    roof->setTransformValue(math::Transform3(V3(30, 0, 0), math::Quaternion::IDENTITY, V3(1, 1, 1)));
    EXPECT_NEAR(16.0f, faceArea(room->getClippedTopSlabTop()), 1e-4f);
}

TEST_F(ClippedTopSlab, WithoutAClipperTheFaceStaysWhole)
{
    testing_support::LogCapture log;
    Room* room = roomOn(square(0, 0, 4));
    halfRoof(room);
    EXPECT_NEAR(16.0f, faceArea(room->getClippedTopSlabTop()), 1e-4f);
    EXPECT_EQ(1, log.count(eLogLevelError, "roof clipper"));
}

TEST_F(ClippedTopSlab, EnclosedRoomsLeaveHoles)
{
    installFakes();
    Room* outer = roomOn(square(0, 0, 6));
    square(1, 1, 2);
    // 36 less the 2 x 2 square cut out of the floor shape.
    EXPECT_NEAR(32.0f, faceArea(outer->getClippedTopSlabTop()), 1e-3f);
    Room orphan(&storey);
    EXPECT_TRUE(orphan.getClippedTopSlabTop().empty());
}
} // namespace
