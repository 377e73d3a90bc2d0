/*
 * Runs the room path search on square grids, where the number of closed walks grows steeply with
 * size, to check what the candidate cap does. One test lowers the cap and drives first the bare
 * hierarchy walk, then the whole search; the other keeps the default cap and expects a complete,
 * silent search.
 */
#include "PathSearchFixture.h"

#include "Core/AutoRoomCreation/GraphNode.h"
#include "Core/AutoRoomCreation/HierarchyNode.h"
#include "LogCapture.h"

#include <memory>

using path_search_test::PathSearchFixture;
using path_search_test::Point;

namespace
{
const char* const kCapMessage = "room path search stopped after";

class RoomPathSearchCap : public PathSearchFixture
{
};

// Without a cap the walk over a 5 x 5 grid records about 180,000 cycles.
TEST_F(RoomPathSearchCap, LoweredCapStopsTheWalkWithOneWarning)
{
    grid(5);
    AutoRoomCreation::candidatePathCap = 500;
    arch::Node* corner = nodeAt({0, 0});
    // The text holds the cap and the start's control point id, so it can only be built once the
    // grid exists.
    const std::string warning = std::string(kCapMessage) + " 500 candidate paths from control point ( " +
                                std::to_string(corner->controlPoint()->getId().value()) + " )";

    {
        testing_support::LogCapture log;
        std::vector<std::unique_ptr<AutoRoomCreation::GraphNode>> owned;
        std::vector<AutoRoomCreation::GraphNode*> graph;
        AutoRoomCreation::generateNodeGraph(corner, owned, graph);
        AutoRoomCreation::HierarchyNode root{AutoRoomCreation::findGraphNodeAtPosition(graph, {0, 0}), nullptr, {}};
        std::vector<std::vector<AutoRoomCreation::GraphNode*>> candidates;
        AutoRoomCreation::parseHierarchy(graph, &root, candidates);
        // Candidates found before the stop are kept: exactly 500, not an emptied list.
        EXPECT_EQ(candidates.size(), 500u);
        EXPECT_EQ(log.count(eLogLevelWarning, warning), 1);
        EXPECT_EQ(log.problems(), 1);
    }

    for (bool strict : {true, false})
    {
        SCOPED_TRACE(strict ? "strict" : "not strict");
        testing_support::LogCapture log;
        std::vector<arch::Node*> output;
        ASSERT_TRUE(AutoRoomCreation::generateNodeGraphAndFindBestPath(corner, output, strict));
        const std::vector<Point> corners = cornersOf(output);
        EXPECT_TRUE(isRing(output, corners));
        // A capped walk may miss the smallest ring, so only the area of one grid cell, 1 x 1, is
        // required as a minimum.
        EXPECT_GE(areaOf(output), 1.0f);
        EXPECT_EQ(log.count(eLogLevelWarning, warning), 1);
        EXPECT_EQ(log.problems(), 1);
    }
}

TEST_F(RoomPathSearchCap, DefaultCapLetsA4x4GridEnd)
{
    grid(4);
    testing_support::LogCapture log;
    std::vector<arch::Node*> output;
    ASSERT_TRUE(AutoRoomCreation::generateNodeGraphAndFindBestPath(nodeAt({0, 0}), output, true));
    // Strict keeps the ring on the start, and the corner touches just one unit cell, so the
    // smallest ring is unique.
    EXPECT_TRUE(isRing(output, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_FLOAT_EQ(areaOf(output), 1.0f);
    EXPECT_EQ(log.problems(), 0);
}
} // namespace
