#include "LogCapture.h"
#include "WallFixture.h"

#include "Architecture/NodeList.h"
#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <vector>

using arch::NodeList;
using arch::Room;

namespace
{
class RoomFloorShape : public arch_test::WallFixture
{
};

TEST_F(RoomFloorShape, WithNothingEnclosedTheFloorIsTheContour)
{
    NodeList* contour = draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true);
    Room* room = roomOn(contour);
    const math::MultiPolygon2& floor = room->getGeometry();
    ASSERT_EQ(1u, floor.size());
    EXPECT_EQ(contour->polygon(), floor[0].outer);
    EXPECT_TRUE(floor[0].inners.empty());
    math::Ring2<float> ring;
    room->getContour(ring);
    EXPECT_EQ(contour->polygon(), ring);
}

TEST_F(RoomFloorShape, EnclosedClosedListsAtTheFloorAreCutOut)
{
    struct Case
    {
        float altitude;
        float area;
    };
    // Each case its own room, side by side.
    const Case cases[] = {{0.0f, 15.0f}, {0.0009f, 15.0f}, {-0.0009f, 15.0f}, {0.0011f, 16.0f}, {-0.0011f, 16.0f}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        Room* room = roomOn(square(x, 0, 4));
        square(x + 1, 1, 1, c.altitude);
        EXPECT_NEAR(c.area, areaOf(room->getGeometry()), 1e-4f) << c.altitude;
        x += 10.0f;
    }
}

TEST_F(RoomFloorShape, CollinearAndOpenEnclosedListsCutNothing)
{
    NodeList* contour = square(0, 0, 4);
    Room* room = roomOn(contour);
    draw({{1, 1}, {2, 1}, {3, 1}}, true);
    draw({{1, 2}, {3, 3}});

    testing_support::LogCapture log;
    EXPECT_NEAR(16.0f, areaOf(room->getGeometry()), 1e-4f);
    EXPECT_EQ(1, log.count(eLogLevelWarning, "constrainedNodeListContour isAligned Polygon["));
    // Read again without a change: no new evaluation, no new line.
    room->getGeometry();
    EXPECT_EQ(1, log.count(eLogLevelWarning, "constrainedNodeListContour isAligned"));
    // Each evaluation logs once.
    begin();
    controlPointAt(4, 4)->setPosition({5, 5});
    end();
    EXPECT_GT(areaOf(room->getGeometry()), 16.0f);
    EXPECT_EQ(2, log.count(eLogLevelWarning, "constrainedNodeListContour isAligned"));
    EXPECT_EQ(2, log.problems());
}

TEST_F(RoomFloorShape, PointsInTheHoleOfAnEnclosedRoomAreOutside)
{
    Room* outer = roomOn(square(0, 0, 4));
    Room* inner = roomOn(square(1, 1, 1));
    struct Case
    {
        math::Vector2<float> point;
        bool inOuter;
        bool inInner;
    };
    const Case cases[] = {
        {{1.5f, 1.5f}, false, true},
        {{3.0f, 3.0f}, true, false},
        {{0.5f, 1.5f}, true, false},
        {{5.0f, 1.0f}, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.inOuter, outer->containsPoint(c.point)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.inInner, inner->containsPoint(c.point)) << c.point.x << "," << c.point.y;
    }
}

TEST_F(RoomFloorShape, ContourCentroid)
{
    EXPECT_EQ(math::Vector2<float>(1, 1), roomOn(square(0, 0, 2))->getContourCentroid());
    // A room built for loading has no contour yet.
    Room empty(&storey);
    EXPECT_EQ(math::Vector2<float>(0, 0), empty.getContourCentroid());
    EXPECT_TRUE(empty.getGeometry().empty());

    struct Case
    {
        math::Ring2<float> ring;
        math::Vector2<float> centroid;
    };
    const Case cases[] = {
        {math::Ring2<float>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {1, 1}},
        // Clockwise, and with the first point repeated at the end.
        {math::Ring2<float>{{0, 0}, {0, 2}, {4, 2}, {4, 0}, {0, 0}}, {2, 1}},
        // On a line: the mean of the points.
        {math::Ring2<float>{{0, 0}, {1, 0}, {5, 0}}, {2, 0}},
        {math::Ring2<float>{{3, 4}}, {3, 4}},
        {math::Ring2<float>{}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        const math::Vector2<float> centroid = Room::computeContourCentroid(c.ring);
        EXPECT_NEAR(c.centroid.x, centroid.x, 1e-6f) << c.ring.size();
        EXPECT_NEAR(c.centroid.y, centroid.y, 1e-6f) << c.ring.size();
    }
}
} // namespace
