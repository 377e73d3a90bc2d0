/*
 * Runs the solver-backed merge service and a recording fake through the same work and expects the
 * same result from both. The work is either loading a project fixture that has to be completed, or
 * closing four walls into a room and then undoing and redoing it. What is left on the storey is
 * copied into an Outcome keyed by ids, which the tests compare. The architecture holds the service
 * through a pointer, so a service is registered before the work and taken out again before it is
 * destroyed.
 */
#include "FakeAutoRoomContext.h"
#include "FakeMergeService.h"
#include "LogCapture.h"
#include "MergeSolverPlan.h"
#include "ObjectLoadFixture.h"
#include "PlatformTestSupport.h"

#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/Tools/MergeSolverService.h"
#include "Utilities/UndoCommandGroup.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mergeservicetest
{
using testing_support::LogCapture;

// What a load or an edit left: control points with their node counts,
// node lists with theirs, rooms with their contours, by id.
struct Outcome
{
    std::map<uint32_t, uint32_t> controlPoints;
    std::map<uint32_t, uint32_t> nodeLists;
    std::map<uint32_t, uint32_t> rooms;
    size_t walls = 0;
    int errors = 0;

    // Ids count as well as numbers: two runs are equal when the elements that remain carry the
    // same ids, so a merge that keeps the other one of two points shows as a difference.
    bool operator==(const Outcome& o) const
    {
        return controlPoints == o.controlPoints && nodeLists == o.nodeLists && rooms == o.rooms &&
               walls == o.walls && errors == o.errors;
    }
};

// Lets googletest print both sides of a failed comparison, in the form "points 3:2 lists 5:2 rooms
// 7@5 walls 1 errors 0", where 7@5 is room 7 on contour 5.
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    out << "points";
    for (const auto& e : o.controlPoints)
        out << " " << e.first << ":" << e.second;
    out << " lists";
    for (const auto& e : o.nodeLists)
        out << " " << e.first << ":" << e.second;
    out << " rooms";
    for (const auto& e : o.rooms)
        out << " " << e.first << "@" << e.second;
    return out << " walls " << o.walls << " errors " << o.errors;
}

// Copies plain numbers out of the storey, so an outcome stays usable after the storey is edited or
// loaded again.
Outcome outcomeOf(arch::Storey& storey, const LogCapture& log)
{
    Outcome outcome;
    for (const auto& entry : storey.controlPoints())
        outcome.controlPoints[entry.first.value()] = entry.second->nodeCount();
    for (const arch::NodeList* list : storey.nodeLists())
        outcome.nodeLists[list->getId().value()] = list->nodeCount();
    for (const arch::Room* room : storey.rooms())
        outcome.rooms[room->getId().value()] = room->contour()->getId().value();
    outcome.walls = storey.walls().size();
    outcome.errors = log.count(eLogLevelError, "");
    return outcome;
}

// Projects converted from the older format, completed on load inside a
// group of the caller's, once through the recording fake and once through
// the solver.
class MergeSolverService : public arch_test::ObjectLoadFixture
{
protected:
    MergeSolverService() { std::setlocale(LC_NUMERIC, "C"); }
    // The services are members here and go before the base class does; the pointer is cleared
    // while they still exist.
    ~MergeSolverService() override { architecture.setMergeService(nullptr); }

    Outcome load(const std::string& name, arch::MergeService& service)
    {
        architecture.setMergeService(&service);
        LogCapture log;
        fixture = arch_test::readArchitectureFixture(name);
        architecture.setCurrentCommandGroup(&outer);
        architecture.load(withObjects(std::string()), architecture.version());
        // The completion's own group never reaches the caller's.
        EXPECT_EQ(&outer, architecture.currentCommandGroup());
        EXPECT_TRUE(outer.commands().empty());
        return outcomeOf(*architecture.currentStorey(), log);
    }

    arch_test::FakeMergeService fake{architecture};
    core::MergeSolverService solver{architecture};
    utilities::UndoCommandGroup outer;
};

TEST_F(MergeSolverService, OldFormatProjectsCompleteAsWithTheRecordingFake)
{
    struct Case
    {
        const char* name;
        // What the solver's clean-up removes beyond the fake's merge: list
        // 11, a 1 cm wall whose two ends merge, goes with its last control
        // point instead of staying as two nodes on one point.
        std::vector<uint32_t> goneLists;
        std::vector<uint32_t> goneControlPoints;
    };
    const Case cases[] = {{"v2-room-and-free-wall.txtpb", {}, {}}, {"v2-duplicate-nodes.txtpb", {11}, {34}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Outcome expected = load(c.name, fake);
        // With no call recorded, the load would not have asked for a merge and the comparison
        // below would show nothing about it.
        ASSERT_FALSE(fake.calls.empty());
        // Erasing must remove exactly one entry, which proves that the fake did keep the element
        // and the listed difference is real.
        for (uint32_t id : c.goneLists)
            EXPECT_EQ(1u, expected.nodeLists.erase(id));
        for (uint32_t id : c.goneControlPoints)
            EXPECT_EQ(1u, expected.controlPoints.erase(id));
        const Outcome actual = load(c.name, solver);
        EXPECT_EQ(expected, actual);
        EXPECT_EQ(0, actual.errors);
    }
}

TEST_F(MergeSolverService, FourFreeWallsMakeOneRoomAsWithTheRecordingFake)
{
    testsupport::TestPlatform platform;
    // Hands its results back through references because ASSERT_EQ needs a function returning void.
    // Each run builds its own plan, so the two runs can be compared by id.
    const auto run = [](bool real, Outcome& drawn, Outcome& closed, Outcome& undone, Outcome& redone) {
        LogCapture log;
        mergeplan::Plan plan;
        arch_test::FakeMergeService fake(plan.architecture);
        core::MergeSolverService solver(plan.architecture);
        plan.architecture.setMergeService(real ? static_cast<arch::MergeService*>(&solver) : &fake);
        core_test::FakeAutoRoomContext context(plan.storey);
        arch::NodeList* last = nullptr;
        const mergeplan::Points corners{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
        // The index wraps round, so the fourth wall runs from (0, 4) back to (0, 0). Sharing makes
        // that four control points for the four walls, not eight.
        for (size_t i = 0; i < corners.size(); ++i)
            last = plan.draw({corners[i], corners[(i + 1) % corners.size()]}, false, 0.0f, 2.7f);
        drawn = outcomeOf(*plan.storey, log);
        plan.controller.beginCommandGroup("close", false);
        AutoRoomCreation::createRoomsFromControlPoints(mergeplan::controlPointIdsOf(*last), true, "", "", false, true);
        // Checked while the group is still open: the merge must leave the caller's group current
        // again.
        EXPECT_EQ(plan.controller.currentCommandGroup(), plan.architecture.currentCommandGroup());
        plan.controller.endCommandGroup();
        closed = outcomeOf(*plan.storey, log);
        ASSERT_EQ(1u, plan.storey->rooms().size());
        EXPECT_EQ("Room 01", plan.storey->rooms()[0]->name());
        plan.controller.undo();
        undone = outcomeOf(*plan.storey, log);
        plan.controller.redo();
        redone = outcomeOf(*plan.storey, log);
        EXPECT_EQ(0, log.count(eLogLevelError, ""));
        // The plan is declared before both services and outlives them, so the pointer is cleared
        // here.
        plan.architecture.setMergeService(nullptr);
    };
    Outcome drawn[2];
    Outcome closed[2];
    Outcome undone[2];
    Outcome redone[2];
    run(false, drawn[0], closed[0], undone[0], redone[0]);
    run(true, drawn[1], closed[1], undone[1], redone[1]);
    // Index 0 is the fake's run, index 1 the solver's. Fixed counts come first, so two runs that
    // are wrong in the same way do not pass; undo must then lead back to the four loose walls and
    // redo to the closed room.
    EXPECT_EQ(1u, closed[1].rooms.size());
    EXPECT_EQ(4u, closed[1].controlPoints.size());
    EXPECT_EQ(1u, closed[1].nodeLists.size());
    EXPECT_EQ(12u, closed[1].walls);
    EXPECT_EQ(closed[0], closed[1]);
    EXPECT_EQ(drawn[1], undone[1]);
    EXPECT_EQ(undone[0], undone[1]);
    EXPECT_EQ(closed[1], redone[1]);
}
} // namespace mergeservicetest
