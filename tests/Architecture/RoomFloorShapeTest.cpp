#include "LogCapture.h"
#include "WallFacesFloor.h"
#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using arch::NodeList;
using arch::Room;

namespace
{
class RoomFloorShape : public arch_test::WallFixture
{
protected:
    // A closed list through the corners with a room, the wall from corner i
    // to corner i + 1 thickness[i] thick, in one undoable group.
    Room* roomWithWalls(const std::vector<math::Vector2<float>>& corners, const std::vector<float>& thickness)
    {
        arch_test::PlanBuilder::Line line;
        line.points = corners;
        line.closed = true;
        begin();
        NodeList* contour = builder.draw(line);
        std::vector<arch::Node*> nodes;
        contour->nodes(nodes);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            nodes[i]->anchor(arch::eNodeAnchorNext)->setThickness(thickness[i]);
            nodes[(i + 1) % nodes.size()]->anchor(arch::eNodeAnchorPrev)->setThickness(thickness[i]);
        }
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        Room* room = storey.createRoom(snapshot);
        end();
        return room;
    }
    // The floor's area as the outline, the room's fill and its indoor area
    // read it; "" when they agree with the expected area, else what they read.
    static std::string floorMismatch(Room& room, double expected, double tolerance)
    {
        const double outline = math::signedAreaInDouble(room.contour()->floorPolygon());
        const double fill = areaOf(room.getFillGeometry());
        const double indoor = room.getIndoorAreaSize();
        if (std::fabs(outline - expected) <= tolerance && std::fabs(fill - expected) <= tolerance &&
            std::fabs(indoor - expected) <= tolerance)
            return "";
        return "outline " + std::to_string(outline) + ", fill " + std::to_string(fill) + ", indoor " +
               std::to_string(indoor) + " for " + std::to_string(expected);
    }
    static std::string describe(const std::vector<math::Vector2<float>>& corners, const std::vector<float>& thickness)
    {
        std::string text;
        for (size_t i = 0; i < corners.size(); ++i)
            text += "(" + std::to_string(corners[i].x) + ", " + std::to_string(corners[i].y) + ") " +
                    std::to_string(thickness[i]) + " ";
        return text;
    }
    static bool reference(const std::vector<math::Vector2<float>>& corners, const std::vector<float>& thickness,
                          double& area)
    {
        std::vector<arch_test::PlanPoint> points;
        for (const math::Vector2<float>& corner : corners)
            points.push_back({corner.x, corner.y});
        return arch_test::floorInsideCentredWalls(points, std::vector<double>(thickness.begin(), thickness.end()),
                                                  area);
    }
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

// The floor is the contour with each edge moved inwards by half its wall
// (the walls are mitred), whatever the angle of the walls.
TEST_F(RoomFloorShape, RoomsAtAnAngleKeepTheFloorInsideTheirWallsFaces)
{
    using Corners = std::vector<math::Vector2<float>>;
    struct Case
    {
        const char* name;
        Corners corners;
        std::vector<float> thickness;
        double floor;
    };
    const Case cases[] = {
        {"triangle", {{1, 5}, {3, 0}, {6, 4}}, {0.2f, 0.2f, 0.2f}, 10.0037033},
        {"triangle of another order", {{5, 1}, {3, 4}, {0, 3}}, {0.2f, 0.2f, 0.2f}, 4.3518348},
        {"triangle of three thicknesses", {{1, 1}, {7, 4}, {6, 0}}, {0.19f, 0.39f, 0.11f}, 8.8488489},
        {"four corners, one of them sharp", {{1, 5}, {7, 1}, {0, 2}, {3, 2}}, {0.46f, 0.45f, 0.2f, 0.29f}, 3.1747628},
        // Walls a fraction of a micrometre thick, as older files hold them:
        // too thin to be mitred, they take next to nothing off.
        {"four corners, walls 0.4 um thick", {{1, 6}, {7, 1}, {7, 3}, {6, 5}}, {4e-7f, 4e-7f, 4e-7f, 4e-7f}, 10.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double expected = 0.0;
        if (reference(c.corners, c.thickness, expected))
        {
            ASSERT_NEAR(c.floor, expected, 1e-6);
        }
        Room* room = roomWithWalls(c.corners, c.thickness);
        EXPECT_EQ("", floorMismatch(*room, c.floor, 1e-3));
        undo();
    }
}

// The walls are read in the order of the list's nodes: drawn from each
// corner, either way round, the triangle keeps one floor.
TEST_F(RoomFloorShape, EveryOrderOfTheWallsGivesOneFloor)
{
    std::vector<math::Vector2<float>> corners{{5, 1}, {3, 4}, {0, 3}};
    const std::vector<float> thickness(3, 0.2f);
    for (int direction = 0; direction < 2; ++direction)
    {
        for (int first = 0; first < 3; ++first)
        {
            Room* room = roomWithWalls(corners, thickness);
            EXPECT_EQ("", floorMismatch(*room, 4.3518348, 1e-3)) << describe(corners, thickness);
            undo();
            std::rotate(corners.begin(), corners.begin() + 1, corners.end());
        }
        std::reverse(corners.begin(), corners.end());
    }
}

// Random rooms of 3 to 5 corners on a 1 m grid, each wall 0.05 to 0.5 thick:
// the floor is the contour with each edge moved inwards by half its wall,
// for every shape where that is the floor the mitred walls leave.
TEST_F(RoomFloorShape, RandomRoomsKeepTheFloorInsideTheirWallsFaces)
{
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> grid(0, 7);
    std::uniform_int_distribution<int> cornerCount(3, 5);
    std::uniform_real_distribution<float> wall(0.05f, 0.5f);
    const int kRooms = 2000;
    int measured = 0;
    int skipped = 0;
    std::string wrong;
    int wrongCount = 0;
    while (measured < kRooms)
    {
        std::vector<math::Vector2<float>> corners(static_cast<size_t>(cornerCount(rng)));
        for (math::Vector2<float>& corner : corners)
            corner = {static_cast<float>(grid(rng)), static_cast<float>(grid(rng))};
        std::vector<float> thickness(corners.size());
        for (float& t : thickness)
            t = std::round(wall(rng) * 100.0f) / 100.0f;
        // Contours that cross themselves or are too flat for a room are
        // drawn again.
        const math::Ring2<float> ring(corners.begin(), corners.end());
        if (std::fabs(math::signedAreaInDouble(ring)) < 1.0 || ring.isSelfIntersecting(0.001f))
            continue;
        double expected = 0.0;
        if (!reference(corners, thickness, expected))
        {
            ++skipped;
            continue;
        }
        ++measured;
        Room* room = roomWithWalls(corners, thickness);
        const std::string mismatch = floorMismatch(*room, expected, 1e-3);
        if (!mismatch.empty() && ++wrongCount <= 20)
            wrong += "\n  " + describe(corners, thickness) + ": " + mismatch;
        undo();
    }
    EXPECT_EQ(0, wrongCount) << "of " << kRooms << " rooms:" << wrong;
    // The shapes the oracle leaves out: sharp corners, narrow rooms.
    EXPECT_LT(skipped, 2 * kRooms) << skipped;
}
} // namespace
