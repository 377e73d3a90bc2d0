/*
 * Checks the wall chunks a storey holds between pairs of control points, whether generated from
 * drawn node lists or built by hand. The drawing tests lay out contours through the fixture, then
 * read the storey's walls and compare them, as text or by pointer, with the expected slices,
 * stacks and node lists. The hand-built tests create a chunk directly, query it and destroy it
 * before the walls are read, because reading them regenerates the chunks and could claim or remove
 * one that no drawing accounts for.
 */
#include "WallFixture.h"

#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/WallSnapshot.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using arch::ControlPoint;
using arch::Wall;

namespace
{
class WallChunks : public arch_test::WallFixture
{
protected:
    // Only the id is set on the snapshot, so the point suits tests of identity and slice indexes,
    // not of geometry. Going through a snapshot lets the test choose the id, which the expected
    // debug names depend on.
    ControlPoint* controlPointWithId(uint32_t id)
    {
        arch::ControlPointSnapshot snapshot;
        snapshot.id = arch::Id(id);
        return storey.createControlPointWithoutCommand(snapshot);
    }
};

TEST_F(WallChunks, StraightWallHasOneNormalChunkAnnouncedBeforeItIsListed)
{
    // The counter has to exist before anything is drawn or read, or it would miss the creation it
    // is meant to count.
    arch_test::WallCounter counter(storey);
    draw({{0, 0}, {4, 0}});

    const std::vector<Wall*> walls = storey.walls();
    // Fatal on purpose: walls[0] is dereferenced from here on.
    ASSERT_EQ(1u, walls.size());
    EXPECT_EQ("(0,0)-(4,0) 0/0 0..2.5 type 0", describe(*walls[0]));
    EXPECT_EQ(1, counter.created);
    EXPECT_EQ(0, counter.listedWhenCreated);
    EXPECT_EQ(0, counter.destroyed);
    for (const math::Vector2<float>& at : {math::Vector2<float>(0, 0), math::Vector2<float>(4, 0)})
    {
        ControlPoint* point = controlPointAt(at.x, at.y);
        ASSERT_NE(nullptr, point);
        EXPECT_EQ("0..2.5 normal", slicesOf(*point));
        EXPECT_EQ(walls, point->walls());
    }
    // A generated chunk keeps the invalid id and stays out of the registry.
    EXPECT_EQ(arch::Id::INVALID, walls[0]->getId());
    EXPECT_EQ(13u, walls[0]->typeMask());
    EXPECT_EQ(walls[0], walls[0]->asStructure()->asWall());
}

TEST_F(WallChunks, RoomCornersHaveSlabSlicesAndThreeChunksPerSide)
{
    roomOfSize(4, 3);

    for (const math::Vector2<float>& at : {math::Vector2<float>(0, 0), math::Vector2<float>(4, 0),
                                           math::Vector2<float>(4, 3), math::Vector2<float>(0, 3)})
        EXPECT_EQ("-0.25..0 slab, 0..2.5 normal, 2.5..2.75 slab", slicesOf(*controlPointAt(at.x, at.y)));

    // Four sides times three slices give twelve entries. The number pair is the slice index at
    // each end, matching the bottom-to-top order of the slices above: 0 for -0.25..0, 1 for 0..2.5
    // and 2 for 2.5..2.75. A set makes the order of generation irrelevant.
    const std::set<std::string> expected = {
        "(0,0)-(4,0) 0/0 -0.25..0 type 1", "(0,0)-(4,0) 1/1 0..2.5 type 0", "(0,0)-(4,0) 2/2 2.5..2.75 type 1",
        "(4,0)-(4,3) 0/0 -0.25..0 type 1", "(4,0)-(4,3) 1/1 0..2.5 type 0", "(4,0)-(4,3) 2/2 2.5..2.75 type 1",
        "(0,3)-(4,3) 0/0 -0.25..0 type 1", "(0,3)-(4,3) 1/1 0..2.5 type 0", "(0,3)-(4,3) 2/2 2.5..2.75 type 1",
        "(0,0)-(0,3) 0/0 -0.25..0 type 1", "(0,0)-(0,3) 1/1 0..2.5 type 0", "(0,0)-(0,3) 2/2 2.5..2.75 type 1",
    };
    EXPECT_EQ(expected, chunkSet());
    // A set hides duplicates, so the plain count is needed to show that no chunk was generated
    // twice.
    EXPECT_EQ(12u, storey.walls().size());

    // Each chunk stacks with the two others on its pair of control points,
    // whichever way they run, itself included, by altitude.
    for (Wall* wall : storey.walls())
    {
        const std::vector<Wall*>& stack = wall->getAllWallChunks();
        ASSERT_EQ(3u, stack.size()) << describe(*wall);
        EXPECT_NE(stack.end(), std::find(stack.begin(), stack.end(), wall));
        EXPECT_LT(stack[0]->getAltitude(), stack[1]->getAltitude());
        EXPECT_LT(stack[1]->getAltitude(), stack[2]->getAltitude());
    }
}

TEST_F(WallChunks, IdentityAndEnds)
{
    ControlPoint* seven = controlPointWithId(7);
    ControlPoint* nine = controlPointWithId(9);
    ControlPoint* other = controlPointWithId(11);
    struct Case
    {
        ControlPoint* start;
        ControlPoint* end;
        float altitude;
        const char* name;
    };
    // The altitude part of the name is in thousandths, cut rather than rounded, and padded to four
    // characters: 2.9996 gives 2999.6 and so 2999, -0.5 gives -500, and 0 gives 0000. A missing
    // end is written as -1.
    const Case cases[] = {
        {seven, nine, 2.9996f, "CP7CP9Alt2999"},
        {seven, nine, -0.5f, "CP7CP9Alt-500"},
        {seven, nine, 0.0f, "CP7CP9Alt0000"},
        {seven, nullptr, 2.5f, "CP7CP-1Alt2500"},
        {nullptr, nine, 0.0f, "CP-1CP9Alt0000"},
    };
    // The chunks are built by hand and the walls are never read, so no
    // regeneration claims or removes them.
    for (const Case& c : cases)
    {
        Wall* wall = storey.createWall(c.start, 0, c.end, 0, c.altitude, 1.0f, arch::eWallTypeNormal);
        EXPECT_EQ(c.name, wall->getDebugName());
        EXPECT_EQ(c.name, wall->getDebugNameUnrecorded());
        std::vector<ControlPoint*> ends;
        wall->getControlPoints(ends);
        // A null end is left out of the result instead of being added as a null entry, so the
        // one-ended cases yield a single point.
        EXPECT_EQ((c.start ? 1u : 0u) + (c.end ? 1u : 0u), ends.size()) << c.name;
        // A chunk left alive here would stay attached to seven and break the count of one attached
        // wall checked at the end.
        storey.destroyWallWithoutCommand(wall);
    }

    // The two slice indexes differ so that the checks below can tell swapped ends from swapped
    // slices. Naming the ends in reverse still matches as long as each point keeps its own slice:
    // nine with 2 and seven with 1 pass, seven with 2 and nine with 1 do not.
    Wall* wall = storey.createWall(seven, 1, nine, 2, 0.0f, 2.5f, arch::eWallTypeSlab);
    EXPECT_TRUE(wall->hasControlPointsAndSlices(nine, 2, seven, 1));
    EXPECT_TRUE(wall->hasControlPointsAndSlices(seven, 1, nine, 2));
    EXPECT_FALSE(wall->hasControlPointsAndSlices(seven, 2, nine, 1));
    EXPECT_FALSE(wall->hasControlPointsAndSlices(seven, 1, other, 2));
    EXPECT_EQ(arch::eControlPointStart, wall->getControlPointIndex(seven));
    EXPECT_EQ(arch::eControlPointEnd, wall->getControlPointIndex(nine));
    // A point that is not an end of the wall also yields the end index, so this result says
    // nothing about membership; hasControlPoint answers that.
    EXPECT_EQ(arch::eControlPointEnd, wall->getControlPointIndex(other));
    EXPECT_TRUE(wall->hasControlPoint(nine, seven));
    EXPECT_FALSE(wall->hasControlPoint(seven, other));
    EXPECT_TRUE(wall->isSlab());
    EXPECT_FALSE(wall->isGable());

    const arch::WallSnapshot snapshot(*wall);
    EXPECT_EQ(arch::Id(7), snapshot.controlPointIds[0]);
    EXPECT_EQ(arch::Id(9), snapshot.controlPointIds[1]);
    EXPECT_EQ(1, snapshot.sliceIndexes[0]);
    EXPECT_EQ(2, snapshot.sliceIndexes[1]);
    EXPECT_EQ(arch::eWallTypeSlab, snapshot.wallType);

    // Destroying a chunk takes it out of both ends' lists.
    ASSERT_EQ(1u, seven->attachedWalls().size());
    storey.destroyWallWithoutCommand(wall);
    EXPECT_TRUE(seven->attachedWalls().empty());
    EXPECT_TRUE(nine->attachedWalls().empty());
}

TEST_F(WallChunks, SegmentAndStreamFollowTheEnds)
{
    draw({{1, 2}, {3, 4}});
    ASSERT_EQ(1u, storey.walls().size());
    ControlPoint* a = controlPointAt(1, 2);
    ControlPoint* b = controlPointAt(3, 4);
    struct Case
    {
        ControlPoint* start;
        ControlPoint* end;
        const char* text;
    };
    // The text is the start position, then the end position. A single missing end takes the
    // position of the other one, giving a zero-length segment, and with both missing the segment
    // collapses to the origin.
    for (const Case& c : {Case{a, b, "[1,2;3,4]"}, Case{b, a, "[3,4;1,2]"}, Case{a, nullptr, "[1,2;1,2]"},
                          Case{nullptr, b, "[3,4;3,4]"}, Case{nullptr, nullptr, "[0,0;0,0]"}})
    {
        // Built by hand, and gone before the walls are read again.
        Wall* wall = storey.createWall(c.start, 0, c.end, 0, 0.0f, 1.0f, arch::eWallTypeNormal);
        std::ostringstream stream;
        stream << *wall;
        EXPECT_EQ(c.text, stream.str());
        storey.destroyWallWithoutCommand(wall);
    }
}

TEST_F(WallChunks, StructureNodesAndNodeLists)
{
    arch::NodeList* contour = roomOfSize(4, 3);
    // A free wall inside the room is carried by the room's contour.
    arch::NodeList* inner = draw({{1, 1}, {3, 1}});
    // A list drawn along the contour's bottom side shares its chunks' band.
    arch::NodeList* along = draw({{0, 0}, {4, 0}});

    ControlPoint* origin = controlPointAt(0, 0);
    ControlPoint* corner = controlPointAt(4, 0);
    Wall* bottomSide = storey.wallBetween(origin, corner, 0.0f);
    ASSERT_NE(nullptr, bottomSide);
    std::vector<arch::NodeList*> lists;
    bottomSide->getNodeLists(lists);
    // Comparing whole vectors pins the order of the lists and rules out extra or repeated entries.
    EXPECT_EQ((std::vector<arch::NodeList*>{contour, along}), lists);
    EXPECT_TRUE(bottomSide->hasNodeList(contour));
    EXPECT_TRUE(bottomSide->hasNodeList(along));
    EXPECT_FALSE(bottomSide->hasNodeList(inner));

    std::vector<arch::Node*> nodes;
    bottomSide->getStructureNodes(nodes);
    EXPECT_EQ(2u, nodes.size());
    // The vector is reused, so it is emptied to make the next count cover the second call alone.
    nodes.clear();
    bottomSide->getStructurePrevNodes(nodes);
    EXPECT_EQ(2u, nodes.size());

    Wall* free = storey.wallBetween(controlPointAt(1, 1), controlPointAt(3, 1), 0.0f);
    ASSERT_NE(nullptr, free);
    EXPECT_FALSE(free->hasNodeList(contour));
    // Attachment is wider than hasNodeList: it takes in the wall's own list and also the contour
    // around it, though the contour does not run along this wall.
    EXPECT_TRUE(free->hasAttachedNodeList(contour));
    EXPECT_TRUE(free->hasAttachedNodeList(inner));
    EXPECT_FALSE(free->hasAttachedNodeList(along));

    // The slab on top of the room is carried by the contour alone: the list
    // along it ends under the slab.
    Wall* slab = storey.wallBetween(origin, corner, 2.5f);
    ASSERT_NE(nullptr, slab);
    lists.clear();
    slab->getNodeLists(lists);
    EXPECT_EQ(std::vector<arch::NodeList*>{contour}, lists);
}
} // namespace
