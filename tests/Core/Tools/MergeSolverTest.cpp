/*
 * Drives the merge solver on small drawn storeys and checks where dragged points end up, which
 * elements are marked invalid and what is left behind. The drag tests go through a session: a
 * command group is opened, then the solver, then come the frame and move calls, and the solver is
 * closed before the group ends. The validity tests hand walls, rooms and node lists straight to
 * solve without a session and read the flags off the elements. The last tests feed bare rings to
 * the two contour checks and compare one of them with Boost.Geometry on random input.
 */
#include "LogCapture.h"
#include "MergeSolverPlan.h"

#include "Core/Tools/MergeSolver.h"
#include "Math/BoostGeometryRegistration.h"
#include "Math/Ring2.h"

#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace mergesolvertest
{
using mergeplan::Drag;
using mergeplan::Plan;
using V2 = math::Vector2<float>;

// One drag of the control points and lists named, through a whole solver
// session inside a command group of the client's.
void dragOnce(Plan& plan, const Drag& drag, const V2& offset, bool snap, bool mergeSnap)
{
    core::MergeSolver solver(plan.storey, &plan.scene);
    // The order matters: open refuses to start without a command group, so the group is begun
    // first, and the solver is closed while that group is still current.
    plan.controller.beginCommandGroup("drag", false);
    ASSERT_TRUE(solver.open());
    mergeplan::moveFrame(solver, *plan.storey, drag, offset, snap, mergeSnap);
    solver.close();
    plan.controller.endCommandGroup();
}

TEST(MergeSolver, AMovedControlPointWithinReachSnapsOntoAnotherAndMerges)
{
    struct Case
    {
        float gap;
        bool mergeSnap;
        bool merged;
    };
    // The moved end starts at (3 + gap, 2) and is dragged down by 2, which puts it gap to the
    // right of the fixed end at (3, 0). At 0.15 it is within reach and merges, with or without the
    // merge snap; at 0.25 it is out of reach and both points stay.
    const Case cases[] = {{0.15f, true, true}, {0.15f, false, true}, {0.25f, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("gap " + std::to_string(c.gap) + (c.mergeSnap ? " with merge snap" : " without"));
        Plan plan;
        plan.draw({{3, 0}, {3, -2}});
        arch::NodeList* moved = plan.draw({{3 + c.gap, 2}, {5, 2}});
        const Drag drag = mergeplan::dragOf(*plan.storey, {plan.at(3 + c.gap, 2)->getId()}, {moved->getId()});
        dragOnce(plan, drag, V2(0, -2), false, c.mergeSnap);

        arch::ControlPoint* target = plan.at(3, 0);
        ASSERT_NE(nullptr, target);
        // A merge puts the moved node on the fixed point: two nodes there, and three control
        // points left of the four drawn.
        EXPECT_EQ(c.merged ? 2u : 1u, target->nodeCount());
        EXPECT_EQ(c.merged ? 3u : 4u, plan.storey->controlPoints().size());
        EXPECT_EQ(c.merged, plan.at(3 + c.gap, 0) == nullptr);
    }
}

TEST(MergeSolver, TheSecondMergeSnapIsTakenOnlySquareToTheFirst)
{
    // A wall dragged to 0.05 above a horizontal line of fixed ends: the
    // segment snaps down onto the end at (1, 0) first.
    struct Case
    {
        const char* what;
        mergeplan::Points fixedWall;
        // Where the wall's first node must end up, which tells the snaps apart: 0.1 in x means the
        // second target pulled the whole wall, while -0.08 in y would mean that the target to be
        // ignored was taken.
        V2 start;
    };
    const Case cases[] = {
        // Then its end joins (3.1, 0) along x: the whole wall follows.
        {"a second target square to the first", {{3.1f, 0}, {3.1f, -2}}, {0.1f, 0}},
        // An end 0.08 further down lies along the first snap: ignored.
        {"a second target along the first", {{2, -0.08f}, {2, -2}}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plan plan;
        plan.draw({{1, 0}, {1, -2}});
        plan.draw(c.fixedWall);
        arch::NodeList* moved = plan.draw({{0, 2}, {3, 2}});
        const Drag drag = mergeplan::dragOf(*plan.storey, mergeplan::controlPointIdsOf(*moved), {moved->getId()});
        // From y = 2 the wall comes down to 0.05, and the first snap takes it to 0. In the first
        // case its end at (3, 0) is then 0.1 short of (3.1, 0), a pull along x that leaves the
        // first snap intact. In the second the pull towards (2, -0.08) would run along y and take
        // the wall off the end at (1, 0) again.
        dragOnce(plan, drag, V2(0, -1.95f), false, true);

        ASSERT_NE(nullptr, moved->firstNode());
        EXPECT_NEAR(c.start.x, moved->firstNode()->position().x, 1e-5f);
        EXPECT_NEAR(c.start.y, moved->firstNode()->position().y, 1e-5f);
    }
}

TEST(MergeSolver, AlignmentMovesByTheSmallestOffsetAndShowsOnlyItsOwnLine)
{
    // Two moved control points near the fixed x = 2 and x = 4; each wants
    // its own offset on x.
    struct Case
    {
        const char* what;
        // The move along x, with its sign, that would bring each point onto its fixed line. The
        // points are drawn that far off: for +0.05 and -0.02 they stand at x = 1.95 and x = 4.02.
        float firstOffset;
        float secondOffset;
        bool secondFirst;
        // The reach given to the scene; 0.5 in the last two cases lets the offset of 0.3 compete
        // at all.
        float distance;
        float common;
        bool firstLine;
        bool secondLine;
    };
    // In the first case the smaller offset, -0.02, moves both points, to 1.93 and 4.00. The second
    // is then on its line and the first is 0.07 off, so just the second shows a line. The last two
    // cases differ in the order of the ids alone and must give the same answer.
    const Case cases[] = {
        {"+0.05 and -0.02", 0.05f, -0.02f, false, 0.25f, -0.02f, false, true},
        {"+0.01 and -0.3", 0.01f, -0.3f, false, 0.5f, 0.01f, true, false},
        {"-0.3 and +0.01", 0.01f, -0.3f, true, 0.5f, 0.01f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plan plan;
        plan.scene.distance = c.distance;
        plan.draw({{2, -3}, {4, -3}});
        // The y values, 5 and 6.3, are farther apart than the reach and far from the fixed wall at
        // -3, so nothing aligns in y.
        const V2 first(2 - c.firstOffset, 5);
        const V2 second(4 - c.secondOffset, 6.3f);
        arch::NodeList* moved = plan.draw({first, second});
        arch::ControlPoint* a = plan.at(first.x, first.y);
        arch::ControlPoint* b = plan.at(second.x, second.y);
        std::vector<arch::Id> ids{a->getId(), b->getId()};
        if (c.secondFirst)
            std::swap(ids[0], ids[1]);

        // The frame is stepped through by hand, unlike in dragOnce, because the offset returned by
        // snapControlPoints and the lines shown during the session are checked. No point is moved
        // first: they are drawn where a drag would have left them.
        core::MergeSolver solver(plan.storey, &plan.scene);
        plan.controller.beginCommandGroup("drag", false);
        ASSERT_TRUE(solver.open());
        solver.undoFrame();
        solver.beginFrame();
        solver.beginMove(ids, {moved->getId()});
        const V2 common = solver.snapControlPoints({}, false);
        EXPECT_NEAR(c.common, common.x, 1e-6f);
        EXPECT_NEAR(0.0f, common.y, 1e-6f);
        EXPECT_NEAR(first.x + c.common, a->position().x, 1e-5f);
        EXPECT_NEAR(second.x + c.common, b->position().x, 1e-5f);
        solver.endMove(true);
        solver.updateValidity();
        EXPECT_EQ(c.firstLine, a->snapLineXVisible());
        EXPECT_EQ(c.secondLine, b->snapLineXVisible());
        EXPECT_FALSE(a->snapLineYVisible());
        EXPECT_FALSE(b->snapLineYVisible());
        solver.close();
        plan.controller.endCommandGroup();
        // The lines belong to the running drag; once it is over neither may stay on its point.
        EXPECT_FALSE(a->snapLineXVisible());
        EXPECT_FALSE(b->snapLineXVisible());
    }
}

// With the grid's snap off, the corners of the moved list that stay put are
// what the moved points align with, and only those turning within 5 degrees
// of a right angle, either way. The list runs from a moved point 0.1 above
// the corner's level, through the corner at (4, 0), to a moved end 3 further
// on at the turn given.
TEST(MergeSolver, AlignmentTakesOnlyTheRightAngledCornersOfTheMovedList)
{
    struct Case
    {
        const char* what;
        float turnDegrees;
        bool aligns;
    };
    const Case cases[] = {
        {"a left turn by a right angle", 90.0f, true},
        {"a right turn by a right angle", -90.0f, true},
        {"3 degrees past a right angle", 93.0f, true},
        {"3 degrees short of a right angle", 87.0f, true},
        {"7 degrees past a right angle", 97.0f, false},
        {"7 degrees short of a right angle", 83.0f, false},
        {"nearly straight on", 2.0f, false},
        {"45 degrees", 45.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plan plan;
        // The scene now offers just the candidates the solver hands it, so what aligns here is the
        // solver's own choice of corners.
        plan.scene.gridSnap = false;
        const float turn = c.turnDegrees * 3.14159265f / 180.0f;
        // The first edge is 10 long and falls by 0.1, about 0.57 degrees, so the real turn is that
        // much larger than the figure given: 93 becomes 93.57 and 83 becomes 83.57. The cases keep
        // far enough from the 5 degree limit for this not to matter.
        const V2 first(-6.0f, 0.1f);
        const V2 corner(4.0f, 0.0f);
        const V2 last = corner + V2(3.0f * std::cos(turn), 3.0f * std::sin(turn));
        arch::NodeList* moved = plan.draw({first, corner, last});
        arch::ControlPoint* a = plan.at(first.x, first.y);
        arch::ControlPoint* b = plan.at(last.x, last.y);
        ASSERT_TRUE(a && b);

        core::MergeSolver solver(plan.storey, &plan.scene);
        plan.controller.beginCommandGroup("drag", false);
        ASSERT_TRUE(solver.open());
        solver.undoFrame();
        solver.beginFrame();
        // The corner is left out of the moved ids although its list is named, which makes it a
        // corner that stays put.
        solver.beginMove({a->getId(), b->getId()}, {moved->getId()});
        const V2 common = solver.snapControlPoints({}, false);
        // The first point stands 0.1 above the corner, so aligning means moving down by 0.1. Just
        // y is checked: at 93 degrees the last point is at x = 3.843, near enough to the corner's
        // x = 4 that x may move too.
        EXPECT_NEAR(c.aligns ? -0.1f : 0.0f, common.y, 1e-6f);
        EXPECT_NEAR(c.aligns ? 0.0f : 0.1f, a->position().y, 1e-6f);
        EXPECT_NEAR(last.y + common.y, b->position().y, 1e-6f);
        solver.close();
        plan.controller.endCommandGroup();
    }
}

TEST(MergeSolver, TheStoreyValidityFrameSeesWhatATrialBreaks)
{
    Plan plan;
    plan.draw({{0, 0}, {4, 0}});
    arch::NodeList* moved = plan.draw({{2, 1}, {2, 3}});
    const Drag drag = mergeplan::dragOf(*plan.storey, mergeplan::controlPointIdsOf(*moved), {moved->getId()});
    core::MergeSolver solver(plan.storey, &plan.scene);
    plan.controller.beginCommandGroup("drag", false);
    // Begun before the solver opens and ended after it closes, so that the validity frame spans
    // both trials of the drag.
    plan.storey->beginValidityFrame();
    ASSERT_TRUE(solver.open());
    struct Trial
    {
        V2 offset;
        bool broken;
    };
    // Across the fixed wall, then back where it started.
    for (const Trial& trial : {Trial{V2(0, -2), true}, Trial{V2(0, 0), false}})
    {
        // The offset (0, -2) puts the wall from (2, -1) to (2, 1), across the fixed one at (2, 0).
        // Offsets count from the start positions, so the second trial stands for a drag back home
        // and must leave no mark of the first.
        mergeplan::moveFrame(solver, *plan.storey, drag, trial.offset, false, false);
        EXPECT_EQ(trial.broken, plan.storey->hasNewInvalidElements());
    }
    solver.close();
    EXPECT_EQ(0, plan.storey->endValidityFrame());
    plan.controller.endCommandGroup();
}

TEST(MergeSolver, WithoutAnOpenGroupNothingIsRecordedOrLeftDangling)
{
    testing_support::LogCapture log;
    Plan plan;
    arch::NodeList* list = plan.draw({{0, 0}, {4, 0}});
    // Drawing began and ended a group of its own, so none is current when the solver starts.
    core::MergeSolver solver(plan.storey, &plan.scene);
    EXPECT_FALSE(solver.open());
    EXPECT_EQ(nullptr, solver.frameGroup());
    // Going on after the refused open must not put a frame group on the architecture.
    solver.undoFrame();
    solver.beginFrame();
    EXPECT_EQ(nullptr, plan.architecture.currentCommandGroup());
    core::MergeSolver::mergeSolve(plan.storey, &plan.scene, false, mergeplan::controlPointIdsOf(*list), {}, true);
    // Counted over the whole sequence above, so a call that stops reporting the lack of a group,
    // or starts to report it, is noticed here.
    EXPECT_EQ(3, log.count(eLogLevelError, "no open command group"));
    EXPECT_EQ(2u, list->nodeCount());
}

// Whether every wall of the list is valid (false when it has none).
bool wallsValid(const arch::NodeList& list)
{
    std::vector<arch::Wall*> walls;
    list.collectWalls(walls, false);
    if (walls.empty())
        return false;
    for (const arch::Wall* wall : walls)
        if (!wall->isValid())
            return false;
    return true;
}

// Not the opposite of wallsValid: a list with some walls valid and some not, or with no walls,
// fails both, so a check cannot pass because the walls are gone.
bool wallsInvalid(const arch::NodeList& list)
{
    std::vector<arch::Wall*> walls;
    list.collectWalls(walls, false);
    if (walls.empty())
        return false;
    for (const arch::Wall* wall : walls)
        if (wall->isValid())
            return false;
    return true;
}

TEST(MergeSolver, ValidityRules)
{
    using Check = std::function<void(Plan&, const std::vector<arch::NodeList*>&)>;
    struct Case
    {
        const char* what;
        // Returns the lists in the order in which check indexes them.
        std::function<std::vector<arch::NodeList*>(Plan&)> build;
        // Only the node-list rule, with no wall to look at.
        bool listsOnly;
        Check check;
    };
    // Corners run counter-clockwise from the lower left: square(2, 2, 2) gives (2, 2), (4, 2), (4,
    // 4), (2, 4).
    const auto square = [](float x0, float y0, float side) {
        return mergeplan::Points{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    };
    const auto room = [](const arch::NodeList* list) { return list->room(); };
    const Case cases[] = {
        {"a control point at x = 60 is on the site",
         [](Plan& p) { return std::vector<arch::NodeList*>{p.draw({{0, 0}, {60, 0}})}; }, false,
         [](Plan& p, const std::vector<arch::NodeList*>&) { EXPECT_TRUE(p.at(60, 0)->isValid()); }},
        {"a control point at x = 60.5 is off the site",
         [](Plan& p) { return std::vector<arch::NodeList*>{p.draw({{0, 0}, {60.5f, 0}})}; }, false,
         [](Plan& p, const std::vector<arch::NodeList*>&) {
             EXPECT_FALSE(p.at(60.5f, 0)->isValid());
             EXPECT_TRUE(p.at(0, 0)->isValid());
         }},
        {"two walls leaving a control point the same way",
         [](Plan& p) {
             // Both start at the shared control point (0, 0) and run along x, so the shorter lies
             // on the longer for its whole length of 2; the fault is marked on both.
             return std::vector<arch::NodeList*>{p.draw({{0, 0}, {3, 0}}), p.draw({{0, 0}, {2, 0}})};
         },
         false,
         [](Plan&, const std::vector<arch::NodeList*>& lists) {
             EXPECT_TRUE(wallsInvalid(*lists[0]));
             EXPECT_TRUE(wallsInvalid(*lists[1]));
         }},
        {"two walls joining the same pair at other heights",
         [](Plan& p) {
             // Both are drawn 2.5 high, at altitudes 0 and 1, so they share the heights from 1 to
             // 2.5 and must stand all the same.
             return std::vector<arch::NodeList*>{p.draw({{0, 0}, {3, 0}}), p.draw({{0, 0}, {3, 0}}, false, 1.0f)};
         },
         false,
         [](Plan&, const std::vector<arch::NodeList*>& lists) {
             EXPECT_TRUE(wallsValid(*lists[0]));
             EXPECT_TRUE(wallsValid(*lists[1]));
         }},
        {"a wall crossing a room's wall",
         [square](Plan& p) {
             // The wall passes through the room's lower side at (1.5, 0), away from the corners,
             // so the two share no control point.
             return std::vector<arch::NodeList*>{p.drawRoom(square(0, 0, 3))->contour(),
                                                 p.draw({{1.5f, -1}, {1.5f, 1}})};
         },
         false,
         [room](Plan&, const std::vector<arch::NodeList*>& lists) {
             EXPECT_FALSE(room(lists[0])->isValid());
             EXPECT_TRUE(wallsInvalid(*lists[1]));
         }},
        {"a room inside another at its level",
         [square](Plan& p) {
             return std::vector<arch::NodeList*>{p.drawRoom(square(0, 0, 6))->contour(),
                                                 p.drawRoom(square(2, 2, 2))->contour()};
         },
         false,
         [room](Plan&, const std::vector<arch::NodeList*>& lists) {
             // A precondition rather than the rule itself: the inner contour has to be tied to
             // another list, which sets this case apart from the next.
             ASSERT_NE(nullptr, lists[1]->constraint().nodeList);
             EXPECT_TRUE(room(lists[0])->isValid());
             EXPECT_TRUE(room(lists[1])->isValid());
         }},
        {"a room inside another, raised into it and carried by nothing",
         [square](Plan& p) {
             return std::vector<arch::NodeList*>{p.drawRoom(square(0, 0, 6))->contour(),
                                                 p.drawRoom(square(2, 2, 2), 1.0f)->contour()};
         },
         false,
         [room](Plan&, const std::vector<arch::NodeList*>& lists) {
             // At altitude 1 the inner room starts within the outer one's height of 2.5, and with
             // no constraint tying it the overlap counts against both.
             ASSERT_EQ(nullptr, lists[1]->constraint().nodeList);
             EXPECT_FALSE(room(lists[0])->isValid());
             EXPECT_FALSE(room(lists[1])->isValid());
         }},
        {"two rooms on the same square",
         [square](Plan& p) {
             return std::vector<arch::NodeList*>{p.drawRoom(square(0, 0, 3))->contour(),
                                                 p.drawRoom(square(0, 0, 3))->contour()};
         },
         false,
         [room](Plan&, const std::vector<arch::NodeList*>& lists) {
             EXPECT_FALSE(room(lists[0])->isValid());
             EXPECT_FALSE(room(lists[1])->isValid());
         }},
        {"a closed list of three points on a line",
         [](Plan& p) { return std::vector<arch::NodeList*>{p.draw({{0, 0}, {1, 0}, {2, 0}}, true)}; }, true,
         [](Plan&, const std::vector<arch::NodeList*>& lists) { EXPECT_TRUE(wallsInvalid(*lists[0])); }},
        {"an open list of two distinct points",
         [](Plan& p) { return std::vector<arch::NodeList*>{p.draw({{0, 0}, {1, 0}})}; }, true,
         [](Plan&, const std::vector<arch::NodeList*>& lists) { EXPECT_TRUE(wallsValid(*lists[0])); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plan plan;
        const std::vector<arch::NodeList*> lists = c.build(plan);
        for (const arch::NodeList* list : lists)
            ASSERT_NE(nullptr, list);
        // Left empty for the list cases, so that an invalid wall afterwards can come from the
        // node-list rule alone.
        std::vector<arch::Wall*> walls;
        if (!c.listsOnly)
            walls = plan.storey->walls();
        core::MergeSolver solver(plan.storey, &plan.scene);
        // Needs no session and no command group: solve judges the elements passed in and sets
        // their flags.
        solver.solve(walls, plan.storey->rooms(), plan.storey->nodeLists());
        c.check(plan, lists);
    }
}

// The room rule alone (no wall or list is looked at): rooms overlap when
// their insides meet, so rooms sharing a side, drawn either way round, stand,
// and rooms overlapping by as little as a centimetre do not.
TEST(MergeSolver, RoomsSharingASideStandAndRoomsOverlappingInPartDoNot)
{
    struct Case
    {
        const char* what;
        mergeplan::Points first;
        mergeplan::Points second;
        // At 2.5, the height drawn by default, the second room starts where the first ends, so
        // overlapping outlines do no harm.
        float secondAltitude;
        bool valid;
    };
    const mergeplan::Points square{{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    // The slanted case shares the side from (3, 0) to (4.3, 3.1), whose end has no exact binary
    // form, so rounding must not turn touching into overlapping. The clockwise one shows that the
    // drawing direction plays no part. The centimetre cases, 3.01 and 2.99 against the side at x =
    // 3, hold the rule close from both directions.
    const Case cases[] = {
        {"sharing a side", square, {{3, 0}, {6, 0}, {6, 3}, {3, 3}}, 0.0f, true},
        {"sharing a side, drawn clockwise", square, {{3, 0}, {3, 3}, {6, 3}, {6, 0}}, 0.0f, true},
        {"sharing a slanted side",
         {{0, 0}, {3, 0}, {4.3f, 3.1f}, {0, 3.1f}},
         {{3, 0}, {7, 0}, {7, 3.1f}, {4.3f, 3.1f}},
         0.0f,
         true},
        {"a centimetre apart", square, {{3.01f, 0}, {6, 0}, {6, 3}, {3.01f, 3}}, 0.0f, true},
        {"overlapping by a centimetre", square, {{2.99f, 0}, {6, 0}, {6, 3}, {2.99f, 3}}, 0.0f, false},
        {"overlapping in part", square, {{1.5f, 1.5f}, {4.5f, 1.5f}, {4.5f, 4.5f}, {1.5f, 4.5f}}, 0.0f, false},
        {"overlapping in part, one above the other",
         square,
         {{1.5f, 1.5f}, {4.5f, 1.5f}, {4.5f, 4.5f}, {1.5f, 4.5f}},
         2.5f,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plan plan;
        arch::Room* first = plan.drawRoom(c.first);
        arch::Room* second = plan.drawRoom(c.second, c.secondAltitude);
        ASSERT_TRUE(first && second);
        core::MergeSolver solver(plan.storey, &plan.scene);
        solver.solve({}, plan.storey->rooms(), {});
        EXPECT_EQ(c.valid, first->isValid());
        EXPECT_EQ(c.valid, second->isValid());
    }
}

math::Ring2<float> ringOf(const mergeplan::Points& points)
{
    return math::Ring2<float>(points);
}

TEST(MergeSolver, ContourChecksOnParallelTouchingSharedAndTurningBackEdges)
{
    struct Case
    {
        const char* what;
        mergeplan::Points ring;
        // True also where the ring merely touches itself in one point.
        bool selfIntersecting;
        // True where edges share a stretch and not just a point; in the table such a ring is
        // self-intersecting as well. A ring without points answers true to both.
        bool overlapping;
    };
    // The bow tie's slanted edges cross at (1, 1) and the notch's tip (2, 0) rests on the bottom
    // side: one point each, so no overlap. In the turning-back ring the edge from (2, 0) to (1, 0)
    // covers half of the one before, and in the last ring (3, 0) to (1, 0) lies on the bottom
    // side. The straight point shows that neighbours on one line are fine while they run on.
    const Case cases[] = {
        {"no point", {}, true, true},
        {"a square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, false, false},
        {"parallel sides apart", {{0, 0}, {4, 0}, {4, 1}, {0, 1}}, false, false},
        {"a straight point", {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {0, 2}}, false, false},
        {"a bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true, false},
        {"a notch touching the far side", {{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}, true, false},
        {"an edge turning back on the one before", {{0, 0}, {2, 0}, {1, 0}}, true, true},
        {"an edge run there and back", {{0, 0}, {2, 0}, {2, 2}, {2, 0}, {4, 0}, {4, -2}}, true, true},
        {"an edge lying along another",
         {{0, 0}, {4, 0}, {4, 1}, {3, 1}, {3, 0}, {1, 0}, {1, 1}, {0, 1}},
         true,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const math::Ring2<float> ring = ringOf(c.ring);
        EXPECT_EQ(c.selfIntersecting, core::MergeSolver::isSelfIntersecting(ring, 1.1920929e-7f));
        EXPECT_EQ(c.overlapping, core::MergeSolver::hasOverlappingEdges(ring, 1.1920929e-7f));
    }
}

TEST(MergeSolver, SelfIntersectionAgreesWithTheGeometryLibraryOnRandomRings)
{
    namespace bg = boost::geometry;
    using Point = bg::model::d2::point_xy<double>;
    using OpenRing = bg::model::ring<Point, false, false>;
    std::mt19937 random(146);
    std::uniform_real_distribution<float> coordinate(0.0f, 10.0f);
    // Four is the least that can tell anything: a ring of three random points cannot cross itself.
    std::uniform_int_distribution<int> size(4, 12);
    int crossing = 0;
    for (int i = 0; i < 10000; ++i)
    {
        math::Ring2<float> ring;
        // An open ring in Boost's sense: the edge back to the first point is implied, so the same
        // points go into both rings and the first is not repeated at the end.
        OpenRing reference;
        const int n = size(random);
        for (int k = 0; k < n; ++k)
        {
            const V2 p(coordinate(random), coordinate(random));
            ring.push_back(p);
            reference.push_back(Point(p.x, p.y));
        }
        // The library's own self-intersection test: its is_simple accepts a
        // bow tie as a ring, since for areal kinds it looks only for repeated
        // points and spikes.
        const bool crosses = bg::intersects(reference);
        crossing += crosses ? 1 : 0;
        ASSERT_EQ(crosses, core::MergeSolver::isSelfIntersecting(ring, 1.1920929e-7f)) << "ring " << i;
        // Random coordinates practically never put two edges on one line, so the overlap check has
        // to stay quiet even on rings that cross.
        ASSERT_FALSE(core::MergeSolver::hasOverlappingEdges(ring, 1.1920929e-7f)) << "ring " << i;
    }
    // Both kinds were met.
    EXPECT_GT(crossing, 1000);
    EXPECT_LT(crossing, 10000);
}
} // namespace mergesolvertest
