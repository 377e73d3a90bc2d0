/*
 * Builds two stacked rooms over one contour and checks the chunks that pile up between the same
 * two control points. The fixture draws the lower and then the upper room, and each test picks its
 * chunks along the side from (0, 0) to (4, 0) by altitude. The tests cover walking up and down the
 * stack, slabs taking their node lists from a neighbouring normal chunk, and the effect of hidden
 * anchors on slabs and normal chunks.
 */
#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::ControlPoint;
using arch::Wall;

namespace
{
// Two rooms stacked on one 4 x 3 contour: the lower one at 0 (walls 2.5,
// default slabs 0.25), the upper one at 2.75 with its ceiling hidden. Along
// each side: slab [-0.25, 0], normal [0, 2.5], slab [2.5, 2.75], normal
// [2.75, 5.25].
class WallStacks : public arch_test::WallFixture
{
protected:
    // The upper contour starts at 2.75, the top of the lower room's ceiling slab (2.5 + 0.25), so
    // the two rooms touch without a gap. Hiding the upper ceiling keeps a fifth chunk from
    // appearing above 5.25, which the tests rely on when they treat the upper normal chunk as the
    // top.
    WallStacks()
    {
        lower = draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true);
        roomOn(lower);
        upper = draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true, 2.5f, 2.75f);
        arch::Room* room = roomOn(upper);
        begin();
        room->setIsCeilingVisible(false, true);
        end();
        a = controlPointAt(0, 0);
        b = controlPointAt(4, 0);
    }
    // Finds the chunk of the tested side that starts at the given altitude, so at(2.5f) is the
    // slab between the rooms.
    Wall* at(float altitude) { return storey.wallBetween(a, b, altitude); }

    arch::NodeList* lower = nullptr;
    arch::NodeList* upper = nullptr;
    ControlPoint* a = nullptr;
    ControlPoint* b = nullptr;
};

TEST_F(WallStacks, NeighboursAndEndsOfTheStack)
{
    Wall* bottomSlab = at(-0.25f);
    Wall* normal = at(0.0f);
    Wall* slab = at(2.5f);
    Wall* upperNormal = at(2.75f);
    // The table below dereferences all four chunks, so a missing one has to stop the test here.
    ASSERT_TRUE(bottomSlab && normal && slab && upperNormal);
    ASSERT_EQ(4u, normal->getAllWallChunks().size());
    EXPECT_TRUE(bottomSlab->isSlab() && slab->isSlab());
    EXPECT_EQ(arch::eWallTypeNormal, upperNormal->getWallType());

    struct Case
    {
        const char* name;
        Wall* wall;
        Wall* aboveChunk;
        Wall* aboveSlab;
        Wall* belowChunk;
        Wall* belowSlab;
        bool top;
        bool topSlab;
        bool bottom;
        bool bottomSlab;
        bool slabLevel;
    };
    // The argument of getFirstAboveWall and getFirstBelowWall says whether slabs count. From the
    // normal chunk at 0, going up with slabs gives the one at 2.5, and without them the chunk at
    // 2.75. Going down without slabs gives null, because only the floor slab lies below. No row
    // sets topSlab, as the stack ends in a normal chunk.
    const Case cases[] = {
        {"bottom slab", bottomSlab, normal, normal, nullptr, nullptr, false, false, false, true, true},
        {"normal", normal, upperNormal, slab, nullptr, bottomSlab, false, false, true, false, false},
        {"slab", slab, upperNormal, upperNormal, normal, normal, false, false, false, false, true},
        {"upper normal", upperNormal, nullptr, nullptr, normal, slab, true, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.aboveChunk, c.wall->getFirstAboveWall(false)) << c.name;
        EXPECT_EQ(c.aboveSlab, c.wall->getFirstAboveWall(true)) << c.name;
        EXPECT_EQ(c.belowChunk, c.wall->getFirstBelowWall(false)) << c.name;
        EXPECT_EQ(c.belowSlab, c.wall->getFirstBelowWall(true)) << c.name;
        EXPECT_EQ(c.top, c.wall->isTopChunk()) << c.name;
        EXPECT_EQ(c.topSlab, c.wall->isTopSlabChunk()) << c.name;
        EXPECT_EQ(c.bottom, c.wall->isBottomChunk()) << c.name;
        EXPECT_EQ(c.bottomSlab, c.wall->isBottomSlabChunk()) << c.name;
        EXPECT_EQ(c.slabLevel, c.wall->hasSlabLevel()) << c.name;
        // The ends of the stack are the same from whichever chunk they are asked. With no slab on
        // top both calls give the upper normal chunk, while at the bottom the flag decides between
        // the chunk at 0 and the slab at -0.25.
        EXPECT_EQ(upperNormal, c.wall->getTopMostWallChunk(false)) << c.name;
        EXPECT_EQ(upperNormal, c.wall->getTopMostWallChunk(true)) << c.name;
        EXPECT_EQ(normal, c.wall->getBottomMostWallChunk(false)) << c.name;
        EXPECT_EQ(bottomSlab, c.wall->getBottomMostWallChunk(true)) << c.name;
    }

    // The vector starts with a stray null entry, so the comparison holds only if the call replaces
    // the content instead of appending to it.
    std::vector<Wall*> copy{nullptr};
    slab->getAllWallChunks(copy);
    EXPECT_EQ(slab->getAllWallChunks(), copy);
}

TEST_F(WallStacks, SlabsBorrowTheListsOfTheNearestNormalChunk)
{
    Wall* bottomSlab = at(-0.25f);
    Wall* normal = at(0.0f);
    Wall* slab = at(2.5f);
    ASSERT_TRUE(bottomSlab && normal && slab);
    // Chunks of one pair generated together run the same way.
    ASSERT_EQ(normal->getControlPoint(0), slab->getControlPoint(0));
    for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
        for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
        {
            const std::vector<Wall::NodeAnchorSideResult>& own = normal->getNodeAnchorSides(end, side);
            // Two empty lists would compare equal and prove nothing, so the normal chunk must have
            // entries of its own.
            ASSERT_FALSE(own.empty());
            // The slab above the lower room looks below first.
            EXPECT_EQ(own, slab->getNodeAnchorSides(end, side));
            // The floor slab has only the normal chunk above it.
            EXPECT_EQ(own, bottomSlab->getNodeAnchorSides(end, side));
        }

    // A floor slab built by hand the other way round takes the normal
    // chunk's other end and other side. The walls are not read again while
    // it exists, so no regeneration removes it.
    ControlPoint* start = normal->getControlPoint(1);
    ControlPoint* finish = normal->getControlPoint(0);
    Wall* reversed = storey.createWall(start, 0, finish, 0, -0.25f, 0.25f, arch::eWallTypeSlab);
    EXPECT_EQ(normal, reversed->getFirstAboveWall(false));
    // The reversed slab starts where the normal chunk ends, and turning the direction round swaps
    // left and right. Its start and left therefore match the normal chunk's end and right, and its
    // end and right match the start and left.
    EXPECT_EQ(normal->getNodeAnchorSides(arch::eControlPointEnd, arch::eWallSideRight),
              reversed->getNodeAnchorSides(arch::eControlPointStart, arch::eWallSideLeft));
    EXPECT_EQ(normal->getNodeAnchorSides(arch::eControlPointStart, arch::eWallSideLeft),
              reversed->getNodeAnchorSides(arch::eControlPointEnd, arch::eWallSideRight));
    storey.destroyWallWithoutCommand(reversed);
}

TEST_F(WallStacks, SlabWithHiddenAnchorsStaysVisibleWithoutThickness)
{
    Wall* slab = at(2.5f);
    Wall* normal = at(0.0f);
    ASSERT_TRUE(slab && normal);
    EXPECT_FLOAT_EQ(0.2f, slab->getThickness());

    begin();
    // Hides both anchors of every node in both contours, so that neither the normal chunk below
    // the slab nor the one above it has a visible list to lend.
    for (arch::Node* node : storey.nodes())
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            node->anchor(anchor)->setVisible(false);
    end();
    EXPECT_FALSE(slab->isAnchorsVisible());
    EXPECT_TRUE(slab->isVisible());
    EXPECT_FLOAT_EQ(0.0f, slab->getThickness(arch::eWallSideLeft));
    EXPECT_FLOAT_EQ(0.0f, slab->getThickness(arch::eWallSideRight));
    EXPECT_FLOAT_EQ(0.0f, slab->getThickness());
    // A normal chunk with hidden anchors is hidden but keeps its width.
    EXPECT_FALSE(normal->isVisible());
    EXPECT_FLOAT_EQ(0.2f, normal->getThickness());
}
} // namespace
