/*
 * Checks when chunks are kept, destroyed or built anew as the plan changes, and which altitude
 * slices at the control points they come from. Tests edit the plan between begin() and end(), or
 * through undo and redo, then read the chunks and compare them with a counter of creations and
 * destructions. Where object identity matters the pointers are compared; where only the result
 * matters chunkSet() describes the chunks as text. The last test reads the control points in two
 * opposite orders to show that the order of reading leaves no trace in the result.
 */
#include "PropertyProbe.h"
#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using arch::ControlPoint;
using arch::Wall;

namespace
{
class WallRegeneration : public arch_test::WallFixture
{
};

TEST_F(WallRegeneration, ChunksThatStillFitAreKept)
{
    roomOfSize(4, 3);
    const std::vector<Wall*> first = storey.walls();
    // Four sides with three bands: floor slab, wall and top slab.
    ASSERT_EQ(12u, first.size());
    const std::set<Wall*> chunks(first.begin(), first.end());

    // Set up after the first build, so the twelve creations above are not counted.
    arch_test::WallCounter counter(storey);
    EXPECT_EQ(chunks, std::set<Wall*>(storey.walls().begin(), storey.walls().end()));
    EXPECT_EQ(0, counter.created);
    EXPECT_EQ(0, counter.destroyed);

    // Moving a corner changes no band: every chunk object stays.
    begin();
    controlPointAt(4, 3)->setPosition({5, 4});
    end();
    // Comparing sets of pointers demands the very same objects but leaves the order in which the
    // storey lists them free.
    EXPECT_EQ(chunks, std::set<Wall*>(storey.walls().begin(), storey.walls().end()));
    EXPECT_EQ(0, counter.created);
    EXPECT_EQ(0, counter.destroyed);
}

TEST_F(WallRegeneration, EndMovedOntoTheOtherLeavesNoChunk)
{
    draw({{0, 0}, {4, 0}});
    ASSERT_EQ(1u, storey.walls().size());
    arch_test::WallCounter counter(storey);

    begin();
    // Off by 0.5 mm in x and in y, the end lies within a millimetre of the other one, which leaves
    // no length for a chunk.
    controlPointAt(4, 0)->setPosition({0.0005f, -0.0005f});
    end();
    // The chunks are read before the counts, so that a rebuild put off until reading is counted
    // too.
    EXPECT_TRUE(storey.walls().empty());
    EXPECT_EQ(0, counter.created);
    EXPECT_EQ(1, counter.destroyed);
    // The control points outlive the chunk, so they must have dropped it from their own lists as
    // well.
    for (const auto& entry : storey.controlPoints())
        EXPECT_TRUE(entry.second->walls().empty());
}

TEST_F(WallRegeneration, DestroyedControlPointsTakeTheirChunksAlong)
{
    arch::NodeList* list = draw({{0, 0}, {4, 0}, {4, 3}});
    ASSERT_EQ(2u, storey.walls().size());
    arch_test::WallCounter counter(storey);

    begin();
    storey.destroyNodeList(list);
    end();
    EXPECT_TRUE(storey.walls().empty());
    EXPECT_EQ(2, counter.destroyed);

    // Undoing brings the control points back, queued for new chunks.
    undo();
    EXPECT_EQ(2u, storey.walls().size());
    // Undo does not bring the old chunk objects back: two new ones are built, so pointers kept
    // from before the destruction must not be used.
    EXPECT_EQ(2, counter.created);
    redo();
    EXPECT_TRUE(storey.walls().empty());
}

// A list drawn again where a destroyed one stood gets control points and
// chunks of its own, however the first list went away.
TEST_F(WallRegeneration, RedrawingWhereAListWasDestroyedBuildsItsChunksAgain)
{
    const std::vector<math::Vector2<float>> points = {{0, 0}, {4, 0}, {4, 3}};
    // The three ways end in the same empty plan but leave different undo histories behind.
    for (const char* how : {"destroyed", "destroyed, undone and redone", "drawing undone"})
    {
        arch::NodeList* first = draw(points);
        ASSERT_EQ(2u, storey.walls().size()) << how;
        if (std::string(how) == "drawing undone")
            undo();
        else
        {
            begin();
            storey.destroyNodeList(first);
            end();
            if (std::string(how) != "destroyed")
            {
                undo();
                redo();
            }
        }
        ASSERT_TRUE(storey.walls().empty()) << how;
        // With no control point left, the list drawn next cannot pick up an old one together with
        // its stale state.
        ASSERT_TRUE(storey.controlPoints().empty()) << how;

        arch_test::WallCounter counter(storey);
        arch::NodeList* again = draw(points);
        ASSERT_NE(nullptr, again) << how;
        std::vector<arch::Node*> nodes;
        again->nodes(nodes);
        for (const arch::Node* node : nodes)
            EXPECT_NE(nullptr, node->controlPoint()) << how;
        EXPECT_EQ(3u, storey.controlPoints().size()) << how;
        EXPECT_EQ((std::set<std::string>{"(0,0)-(4,0) 0/0 0..2.5 type 0", "(4,0)-(4,3) 0/0 0..2.5 type 0"}),
                  chunkSet())
            << how;
        EXPECT_EQ(2, counter.created) << how;
        begin();
        // The rounds share one storey, so this list has to go: the next round expects exactly two
        // chunks at its start and no control points once its own list is gone.
        storey.destroyNodeList(again);
        end();
    }
}

TEST_F(WallRegeneration, BandAtOneEndOnlyMakesNoChunk)
{
    arch::NodeList* list = draw({{0, 0}, {4, 0}}, false, 3.0f);
    std::vector<arch::Node*> nodes;
    list->nodes(nodes);
    begin();
    // Lowers the band only where the segment arrives at its second node, so the two ends disagree
    // about 2.5 to 3.
    nodes[1]->anchor(arch::eNodeAnchorPrev)->setHeight(2.5f);
    end();

    EXPECT_EQ("0..3 normal", slicesOf(*controlPointAt(0, 0)));
    EXPECT_EQ("0..2.5 normal", slicesOf(*controlPointAt(4, 0)));
    // The chunk covers the part both ends have, 0 to 2.5. The rest, 2.5 to 3, exists at the first
    // end alone and gets no chunk.
    EXPECT_EQ(std::set<std::string>{"(0,0)-(4,0) 0/0 0..2.5 type 0"}, chunkSet());
}

TEST_F(WallRegeneration, AltitudesWithinAMillimetreKeepTheFirstCollected)
{
    struct Case
    {
        float first;
        float second;
        const char* slices;
    };
    // The altitudes differ by 0.8 mm and merge into one slice. The bottom and the top, 2 higher,
    // both come from the list drawn first, so swapping the two changes the result.
    const Case cases[] = {
        {1.0f, 1.0008f, "1..3 normal"},
        {1.0008f, 1.0f, "1.0008..3.0008 normal"},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        // Two lists meet at (x, 0); the one drawn first lists its node first.
        draw({{x, 0}, {x + 4, 0}}, false, 2.0f, c.first);
        draw({{x, 0}, {x, 4}}, false, 2.0f, c.second);
        EXPECT_EQ(c.slices, slicesOf(*controlPointAt(x, 0))) << c.first << " then " << c.second;
        // Moves the next pair well clear of this one, whose lists reach only to x + 4, so that
        // just two lists meet at the point tested.
        x += 10.0f;
    }
}

TEST_F(WallRegeneration, HidingTheCeilingChangesTheSliceKind)
{
    arch::NodeList* contour = roomOfSize(4, 3);
    // The free wall reaches up to 2.75, the top of the room's slab. It keeps the corner's upper
    // slice in being once the ceiling is hidden.
    draw({{0, 0}, {-3, 0}}, false, 2.75f);
    ControlPoint* corner = controlPointAt(0, 0);
    EXPECT_EQ("-0.25..0 slab, 0..2.5 normal, 2.5..2.75 slab", slicesOf(*corner));
    ASSERT_NE(nullptr, storey.wallBetween(corner, controlPointAt(4, 0), 2.5f));

    arch_test::PropertyProbe probe([corner] { corner->slices(); });
    // The slices are read once before the edit, so the check below concerns only what the edit did
    // to them.
    probe.read();
    begin();
    contour->room()->setIsCeilingVisible(false, true);
    end();

    // No altitude moves; only the kind of the top slice, and that is a change.
    EXPECT_TRUE(probe.isDirty());
    EXPECT_EQ("-0.25..0 slab, 0..2.5 normal, 2.5..2.75 normal", slicesOf(*corner));
    // The room's other corners lost their top slab, so no chunk joins them
    // above the walls any more.
    EXPECT_EQ(nullptr, storey.wallBetween(corner, controlPointAt(4, 0), 2.5f));
    // The free wall does not belong to the room and keeps its chunk from altitude 0.
    EXPECT_NE(nullptr, storey.wallBetween(corner, controlPointAt(-3, 0), 0.0f));
}

TEST_F(WallRegeneration, ChunkSetDoesNotDependOnTheReadingOrder)
{
    // A 2 x 2 grid of rooms whose contours share the inner control points.
    auto drawGrid = [this] {
        arch_test::PlanBuilder grid(storey);
        // Neighbouring rooms then meet in one side: 12 sides on 9 points, where separate contours
        // would bring 4 x 4 = 16.
        grid.shareControlPoints = true;
        for (float x : {0.0f, 2.0f})
            for (float y : {0.0f, 2.0f})
            {
                arch_test::PlanBuilder::Line line;
                line.points = {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}};
                line.closed = true;
                begin();
                arch::NodeList* contour = grid.draw(line);
                end();
                roomOn(contour);
            }
    };

    drawGrid();
    // The results are dropped on purpose; the calls only ask the points for their chunks in
    // ascending id order, as the map is sorted by id.
    for (const auto& entry : storey.controlPoints())
        entry.second->walls();
    const std::set<std::string> inIdOrder = chunkSet();

    // The second grid starts from an empty storey and has new objects, which is why the two runs
    // are compared as text and not by pointer.
    architecture.clearCurrentStorey();
    drawGrid();
    const std::map<arch::Id, ControlPoint*>& points = storey.controlPoints();
    for (auto entry = points.rbegin(); entry != points.rend(); ++entry)
        entry->second->walls();
    const std::set<std::string> inReverse = chunkSet();

    // Twelve sides, each with its floor slab, wall and top slab.
    EXPECT_EQ(36u, inIdOrder.size());
    // A set folds equal descriptions into one, so the storey's own list is counted too; a chunk
    // built twice would show up only here.
    EXPECT_EQ(36u, storey.walls().size());
    EXPECT_EQ(inIdOrder, inReverse);
}
} // namespace
