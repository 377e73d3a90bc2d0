#include "MergeSolverPlan.h"

#include "Architecture/architecture.pb.h"
#include "Core/Tools/MergeSolver.h"
#include "Utilities/UndoCommandGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace mergepropertytest
{
using mergeplan::Drag;
using mergeplan::Plan;
using V2 = math::Vector2<float>;

using mergeplan::describe;

std::string difference(const std::multiset<std::string>& expected, const std::multiset<std::string>& actual)
{
    std::string text;
    for (const std::string& line : expected)
        if (actual.count(line) < expected.count(line))
            text += "\n  missing " + line;
    for (const std::string& line : actual)
        if (expected.count(line) < actual.count(line))
            text += "\n  extra " + line;
    return text;
}

// A room with a bent wall leaving one of its corners, a wall leaving
// another, and a free wall apart; no two distinct
// coordinates within a snap distance of each other, so a drag back to the
// start finds nothing new to align with or merge.
class MergeSolverProperty : public testing::Test
{
protected:
    MergeSolverProperty()
    {
        Plan drawn;
        drawn.drawRoom({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
        drawn.draw({{4, 0}, {7, 0}, {7, -2}});
        drawn.draw({{0, 3}, {-2, 5}});
        drawn.draw({{-3, -2}, {-3, 1.5f}});
        // The serialised storey is the fixture: the model under test starts
        // with no history.
        drawn.architecture.save(message);
        plan.architecture.clearCurrentStorey();
        plan.architecture.load(message, 9);
        plan.storey = plan.architecture.currentStorey();
    }

    // What moves in one random drag: the room (its corners and contour), a
    // free wall with its points, or a single control point on its own.
    Drag pickDrag(std::mt19937& random)
    {
        arch::Storey& storey = *plan.storey;
        std::vector<arch::NodeList*> lists = storey.nodeLists();
        std::uniform_int_distribution<size_t> listIndex(0, lists.size() - 1);
        arch::NodeList* list = lists[listIndex(random)];
        std::vector<arch::Id> points = mergeplan::controlPointIdsOf(*list);
        if (std::uniform_int_distribution<int>(0, 2)(random) == 0)
        {
            std::uniform_int_distribution<size_t> pointIndex(0, points.size() - 1);
            const arch::Id one = points[pointIndex(random)];
            // A lone point drags every list standing on it; a list end may
            // also move alone with its list, as a tracer drags it.
            if (std::uniform_int_distribution<int>(0, 1)(random) == 0)
                return mergeplan::dragOf(storey, {one}, {});
            return mergeplan::dragOf(storey, {one}, {list->getId()});
        }
        return mergeplan::dragOf(storey, points, {list->getId()});
    }

    proto::arch::Architecture message;
    Plan plan;
};

TEST_F(MergeSolverProperty, DragsBackToTheStartLeaveTheStoreyAsItWas)
{
    arch::Storey& storey = *plan.storey;
    const std::multiset<std::string> before = describe(storey);
    std::mt19937 random(1146);
    std::uniform_real_distribution<float> step(-1.5f, 1.5f);
    std::uniform_int_distribution<int> moves(1, 5);
    std::uniform_int_distribution<int> coin(0, 1);
    core::MergeSolver solver(plan.storey, &plan.scene);
    int moved = 0;
    for (int sequence = 0; sequence < 200; ++sequence)
    {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        const Drag drag = pickDrag(random);
        utilities::UndoCommandGroup* group = plan.controller.beginCommandGroup("drag", false);
        ASSERT_TRUE(solver.open());
        const int count = moves(random);
        for (int move = 0; move < count; ++move)
        {
            const V2 offset(step(random), step(random));
            mergeplan::moveFrame(solver, storey, drag, offset, coin(random) == 1, coin(random) == 1);
            ASSERT_EQ(group, plan.architecture.currentCommandGroup());
            if (move == 0 && describe(storey) != before)
                ++moved;
        }
        mergeplan::moveFrame(solver, storey, drag, V2(0, 0), coin(random) == 1, true);
        solver.close();

        EXPECT_EQ(group, plan.architecture.currentCommandGroup());
        EXPECT_EQ(plan.controller.currentCommandGroup(), plan.architecture.currentCommandGroup());
        const std::multiset<std::string> after = describe(storey);
        EXPECT_TRUE(after == before) << difference(before, after);

        plan.controller.endCommandGroup();
        plan.controller.undo();
        const std::multiset<std::string> undone = describe(storey);
        ASSERT_TRUE(undone == before) << difference(before, undone);
    }
    // The trials really moved the plan away from where it started.
    EXPECT_GT(moved, 150);
}

TEST_F(MergeSolverProperty, AOneShotMergeLeavesNoFrameOpen)
{
    arch::Storey& storey = *plan.storey;
    utilities::UndoCommandGroup* group = plan.controller.beginCommandGroup("menu", false);
    arch::ControlPoint* corner = plan.at(7, -2);
    ASSERT_NE(nullptr, corner);
    // The point is put 0.1 off the room's corner before the one-shot merge
    // joins it there.
    corner->setPosition(V2(4.1f, 3));
    const size_t recorded = group->commands().size();
    core::MergeSolver::mergeSolve(plan.storey, &plan.scene, true, {corner->getId()}, {}, true);
    EXPECT_EQ(group, plan.architecture.currentCommandGroup());
    EXPECT_EQ(recorded + 1, group->commands().size());
    for (const auto& entry : storey.controlPoints())
    {
        EXPECT_FALSE(entry.second->snapLineXVisible());
        EXPECT_FALSE(entry.second->snapLineYVisible());
    }
    ASSERT_NE(nullptr, plan.at(4, 3));
    EXPECT_EQ(nullptr, plan.at(4.1f, 3));
    EXPECT_EQ(2u, plan.at(4, 3)->nodeCount());
    plan.controller.endCommandGroup();
}
} // namespace mergepropertytest
