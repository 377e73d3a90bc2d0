#include "ModelDump.h"
#include "WallFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using arch::ControlPoint;
using arch::Node;
using arch::NodeList;
using math::Vector2;

namespace
{
class NodeListLoops : public arch_test::WallFixture
{
};

// A list that passes through a control point several times loses the
// shorter way between its visits, and gets it back in the same order.
TEST_F(NodeListLoops, CollapsingAndRestoringGivesBackTheSameLists)
{
    struct Case
    {
        const char* what;
        std::vector<Vector2<float>> points;
        bool closed;
        size_t taken;      // nodes taken out
        size_t opened;     // rings left with fewer than three nodes
        size_t runs;       // walks of more than one node
    };
    // Every list passes through (0, 0) more than once; each case stands
    // at its own place, so earlier ones never share its control point.
    const std::vector<Case> cases{
        {"figure of eight", {{0, 0}, {2, 0}, {2, 2}, {0, 0}, {-2, 0}, {-2, -2}}, true, 3, 0, 1},
        {"ring left with two nodes", {{0, 0}, {2, 0}, {0, 0}, {0, 2}}, true, 2, 1, 1},
        {"open list starting and ending here", {{0, 0}, {2, 0}, {2, 2}, {0, 0}}, false, 3, 0, 1},
        // The way back from the first visit runs off the list's start after
        // one node: it is no loop, and its nodes could not be put back.
        {"tail before the loop", {{-2, 0}, {0, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 0}}, false, 4, 0, 1},
        {"three visits", {{0, 0}, {2, 0}, {0, 0}, {0, 2}, {0, 0}, {-2, 0}, {-2, -2}}, true, 4, 0, 2},
    };
    float shift = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        shift += 10.0f;
        std::vector<Vector2<float>> points = c.points;
        for (Vector2<float>& point : points)
            point.x += shift;
        NodeList* list = draw(points, c.closed);
        ControlPoint* point = controlPointAt(shift, 0.0f);
        ASSERT_NE(nullptr, point);
        const std::string before = arch_test::dumpModel(storey);

        std::vector<std::pair<Node*, Node*>> removed;
        std::vector<NodeList*> opened;
        std::vector<std::vector<Node*>> runs;
        begin();
        point->collapseNodeListLoops(removed, opened, runs);
        EXPECT_EQ(c.taken, removed.size());
        EXPECT_EQ(c.opened, opened.size());
        EXPECT_EQ(c.runs, runs.size());
        // One visit is left.
        std::vector<Node*> here;
        point->nodesOfNodeList(list, here);
        EXPECT_EQ(1u, here.size());
        point->restoreNodeListLoops(removed, opened);
        end();
        EXPECT_TRUE(removed.empty());
        EXPECT_EQ(before, arch_test::dumpModel(storey));
        undo();
        EXPECT_EQ(before, arch_test::dumpModel(storey));
    }
}
} // namespace
