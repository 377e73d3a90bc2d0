#include "WallFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::Wall;
using Lines = math::MultiLineString2<float>;

namespace
{
// Room A on the 4 x 3 rectangle from the origin at altitude 0, ceiling shown:
// along each side a bottom slab [-0.25, 0], walls [0, 2.5] and the top slab
// [2.5, 2.75], the topmost chunk of its stack. A second room B drawn at
// another altitude lies over A's slab; the lists do not meet.
class WallCutGeometry : public arch_test::WallFixture
{
protected:
    WallCutGeometry()
    {
        roomOfSize(4, 3);
        a = controlPointAt(0, 0);
        b = controlPointAt(4, 0);
    }
    void roomB(std::vector<math::Vector2<float>> points, float altitude)
    {
        roomOn(draw(std::move(points), true, 2.5f, altitude));
    }
    Wall* chunk(float altitude) { return storey.wallBetween(a, b, altitude); }

    // Entries other than the long sides are the outline edges themselves.
    static void expectCapsUncut(const Wall& wall)
    {
        const math::Ring2<float>& outline = wall.getGeometry().outer;
        const std::vector<Lines>& cut = wall.getCutGeometry();
        ASSERT_EQ(6u, outline.size());
        ASSERT_EQ(6u, cut.size());
        for (int side : {0, 2, 3, 5})
        {
            const Lines edge{math::LineString2<float>{outline[side], outline[(side + 1) % 6]}};
            EXPECT_EQ(edge, cut[side]) << "side " << side;
        }
    }
    static bool isUncut(const Wall& wall)
    {
        const math::Ring2<float>& outline = wall.getGeometry().outer;
        const std::vector<Lines>& cut = wall.getCutGeometry();
        if (outline.size() != 6 || cut.size() != 6)
            return false;
        for (int side = 0; side < 6; ++side)
            if (cut[side] != Lines{math::LineString2<float>{outline[side], outline[(side + 1) % 6]}})
                return false;
        return true;
    }
    // The long side of A's edge along y = 0 that lies inside the room (y > 0)
    // or outside it, whichever way the chunk runs.
    static arch::EWallSide longSideIndex(const Wall& wall, bool inside)
    {
        const bool leftInside = wall.getGeometry().outer[4].y > 0.0f;
        return leftInside == inside ? arch::eWallSideLeft : arch::eWallSideRight;
    }
    static const Lines& longSide(const Wall& wall, bool inside)
    {
        return wall.getCutGeometry()[longSideIndex(wall, inside)];
    }

    arch::ControlPoint* a = nullptr;
    arch::ControlPoint* b = nullptr;
};

TEST_F(WallCutGeometry, ChunksOfAPlainStackGiveTheirOutlineEdges)
{
    std::vector<Wall*> walls = storey.walls();
    ASSERT_EQ(12u, walls.size());
    for (const Wall* wall : walls)
        EXPECT_TRUE(isUncut(*wall)) << describe(*wall);
}

// B's wall x = 2 crosses A's edge along y = 0 with its bottom slab [2.5, 2.75].
TEST_F(WallCutGeometry, BottomSlabOverTheMiddleSplitsBothLongSides)
{
    roomB({{2, -2}, {6, -2}, {6, 1}, {2, 1}}, 2.75f);
    Wall* slab = chunk(2.5f);
    ASSERT_TRUE(slab && slab->isTopSlabChunk());
    expectCapsUncut(*slab);
    for (bool inside : {true, false})
    {
        const Lines& pieces = longSide(*slab, inside);
        ASSERT_EQ(2u, pieces.size()) << inside;
        // The pieces stop at B's outline, 0.1 either side of x = 2.
        float minX = 100.0f;
        float maxX = -100.0f;
        for (const math::LineString2<float>& piece : pieces)
            for (const math::Vector2<float>& p : piece)
                if (p.x > 1.0f && p.x < 3.0f)
                {
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                }
        EXPECT_NEAR(1.9f, minX, 1e-4f) << inside;
        EXPECT_NEAR(2.1f, maxX, 1e-4f) << inside;
    }
    // The wall face of a split side stands in two bands.
    std::vector<std::vector<math::Vector3<float>>> contours;
    slab->computeWallFaceContour(longSideIndex(*slab, false), false, contours);
    ASSERT_EQ(2u, contours.size());
    for (const std::vector<math::Vector3<float>>& band : contours)
    {
        ASSERT_EQ(4u, band.size());
        EXPECT_EQ(2.5f, band[0].z);
        EXPECT_EQ(2.75f, band[3].z);
    }
    // Whole sides still give one band.
    slab->computeWallFaceContour(longSideIndex(*slab, false), true, contours);
    EXPECT_EQ(1u, contours.size());
    // Nothing but the topmost slab is cut.
    EXPECT_TRUE(isUncut(*chunk(0.0f)));
    EXPECT_TRUE(isUncut(*chunk(-0.25f)));
}

TEST_F(WallCutGeometry, SlabsThatDoNotOverlapOrAreNotTopmostStayUncut)
{
    struct Case
    {
        const char* name;
        float altitudeOfB;
        // An open list along A's edge up to 4 puts a gable over the slab.
        bool gableAbove;
        bool topmost;
    };
    const Case cases[] = {
        {"cut", 2.75f, false, true},
        {"B's slab [2.75, 3] only touches A's", 3.0f, false, true},
        {"slab under a taller chunk of its stack", 2.75f, true, false},
    };
    // Each case on its own copy of room A, 20 further along x.
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (x > 0.0f)
            roomOn(draw({{x, 0}, {x + 4, 0}, {x + 4, 3}, {x, 3}}, true));
        roomB({{x + 2, -2}, {x + 6, -2}, {x + 6, 1}, {x + 2, 1}}, c.altitudeOfB);
        if (c.gableAbove)
            draw({{x, 0}, {x + 4, 0}}, false, 4.0f);
        Wall* slab = storey.wallBetween(controlPointAt(x, 0), controlPointAt(x + 4, 0), 2.5f);
        ASSERT_TRUE(slab);
        EXPECT_EQ(c.topmost, slab->isTopSlabChunk());
        EXPECT_EQ(x == 0.0f, !isUncut(*slab));
        expectCapsUncut(*slab);
        x += 20.0f;
    }
}

// B's wall along y = 0.2, 0.2 thick, has its outer edge on the line of the
// inner edge of A's slab, its ends 5 mm further along x: the inner side goes
// whole as flush with it (B's outline alone would leave 5 mm of it), the
// outer side stays whole.
TEST_F(WallCutGeometry, SideFlushWithATouchingSlabEdgeIsDropped)
{
    roomB({{0.205f, 0.2f}, {3.805f, 0.2f}, {3.805f, 2}, {0.205f, 2}}, 2.75f);
    Wall* slab = chunk(2.5f);
    ASSERT_TRUE(slab && slab->isTopSlabChunk());
    expectCapsUncut(*slab);
    EXPECT_TRUE(longSide(*slab, true).empty());
    const math::Ring2<float>& outline = slab->getGeometry().outer;
    const arch::EWallSide outer = longSideIndex(*slab, false);
    EXPECT_EQ((Lines{math::LineString2<float>{outline[outer], outline[(outer + 1) % 6]}}), longSide(*slab, false));
    std::vector<std::vector<math::Vector3<float>>> contours;
    slab->computeWallFaceContour(longSideIndex(*slab, true), false, contours);
    EXPECT_TRUE(contours.empty());
}
} // namespace
