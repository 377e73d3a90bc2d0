#include "WallFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using arch::ControlPoint;
using arch::Wall;

namespace
{
// Chunks built by hand between control points at plan positions.
class WallNeighbours : public arch_test::WallFixture
{
};

TEST_F(WallNeighbours, AnglesAtTheSharedControlPoint)
{
    Wall* wall = handChunk({-1, 0}, {0, 0});
    struct Case
    {
        math::Vector2<float> from;
        math::Vector2<float> to;
        float altitude;
        float angle;
        float oriented;
        bool sharesBothEnds;
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {{0, 0}, {0, -1}, 0.0f, pi / 2, pi / 2, false},
        {{0, 0}, {0, 1}, 0.0f, -pi / 2, 3 * pi / 2, false},
        // Straight on, whichever way the other chunk runs.
        {{0, 0}, {1, 0}, 0.0f, pi, pi, false},
        {{1, 0}, {0, 0}, 0.0f, pi, pi, false},
        // Folding back onto this chunk, as a chunk stacked on the pair does.
        {{0, 0}, {-1, 0}, 3.0f, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        Wall* other = handChunk(c.from, c.to, c.altitude);
        // Sharing both ends, the start is the one found first.
        EXPECT_EQ(c.sharesBothEnds ? pointAt(-1, 0) : pointAt(0, 0), wall->getSharedControlPoint(other));
        EXPECT_NEAR(c.angle, wall->getAngleTo(other), 1e-6f) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(c.oriented, wall->getOrientedAngleTo(other), 1e-6f) << c.to.x << "," << c.to.y;
        storey.destroyWallWithoutCommand(other);
    }
    Wall* apart = handChunk({5, 5}, {6, 5});
    EXPECT_EQ(nullptr, wall->getSharedControlPoint(apart));
}

TEST_F(WallNeighbours, NextWallsAtATJunction)
{
    // Drawn lists; the walls are read, so the chunks run as regeneration
    // made them, and the test reads their directions.
    draw({{0, -2}, {0, 0}});
    draw({{-2, 0}, {0, 0}, {2, 0}});
    Wall* stem = storey.wallBetween(controlPointAt(0, -2), controlPointAt(0, 0), 0.0f);
    Wall* west = storey.wallBetween(controlPointAt(-2, 0), controlPointAt(0, 0), 0.0f);
    Wall* east = storey.wallBetween(controlPointAt(2, 0), controlPointAt(0, 0), 0.0f);
    ASSERT_TRUE(stem && west && east);
    const arch::EControlPoint junction = stem->getControlPointIndex(controlPointAt(0, 0));
    const math::Segment2<float> axis = stem->getSegment();
    const math::Vector2<float> direction = axis.end - axis.start;
    // West lies on the stem's left when the stem runs north.
    Wall* onLeft = direction.y > 0 ? west : east;
    Wall* onRight = direction.y > 0 ? east : west;

    std::vector<Wall*> next{nullptr};
    stem->getNextWalls(junction, arch::eWallSideLeft, next);
    EXPECT_EQ((std::vector<Wall*>{onLeft, onRight}), next);
    stem->getNextWalls(junction, arch::eWallSideRight, next);
    EXPECT_EQ((std::vector<Wall*>{onRight, onLeft}), next);
    // Only the stem meets the free end.
    const arch::EControlPoint freeEnd =
        junction == arch::eControlPointStart ? arch::eControlPointEnd : arch::eControlPointStart;
    stem->getNextWalls(freeEnd, arch::eWallSideLeft, next);
    EXPECT_TRUE(next.empty());
    std::vector<Wall*> connected;
    stem->getConnectedWalls(controlPointAt(0, 0), connected);
    EXPECT_EQ(2u, connected.size());
}

TEST_F(WallNeighbours, NextVisibleWallsTakeTheStackTowardsTheFirstVisibleNeighbour)
{
    Wall* wall = handChunk({0, -2}, {0, 0}, 0.0f, 5.0f);
    // Nearest on the left (looking north from the start), but hidden.
    Wall* hidden = handChunk({0, 0}, {-2, 1}, 0.0f, 5.0f, arch::eWallTypeNormal);
    ASSERT_FALSE(hidden->isVisible());
    Wall* lower = handChunk({0, 0}, {-2, 0}, 0.0f, 2.5f);
    Wall* upper = handChunk({-2, 0}, {0, 0}, 2.5f, 2.5f);
    Wall* beyond = handChunk({0, 0}, {0, 2}, 0.0f, 5.0f);
    Wall* stacked = handChunk({0, -2}, {0, 0}, 5.0f, 1.0f);

    std::vector<Wall*> connected;
    wall->getConnectedWalls(arch::eControlPointEnd, connected);
    EXPECT_EQ(4u, connected.size());
    EXPECT_EQ(connected.end(), std::find(connected.begin(), connected.end(), stacked));

    std::vector<Wall*> visible = wall->getNextVisibleWalls(arch::eControlPointEnd, arch::eWallSideLeft);
    std::sort(visible.begin(), visible.end());
    std::vector<Wall*> stack{lower, upper};
    std::sort(stack.begin(), stack.end());
    EXPECT_EQ(stack, visible);
    // On the right the straight continuation comes first and is alone.
    EXPECT_EQ(std::vector<Wall*>{beyond}, wall->getNextVisibleWalls(arch::eControlPointEnd, arch::eWallSideRight));
}
} // namespace
