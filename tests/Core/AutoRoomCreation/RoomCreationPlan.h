#pragma once

#include "FakeAutoRoomContext.h"
#include "FakeMergeService.h"
#include "LogCapture.h"
#include "ModelFixture.h"
#include "PlanBuilder.h"
#include "PlatformTestSupport.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/AutoRoomCreation/RoomPathSearch.h"
#include "Core/Tools/MergeSolver.h"

#include <memory>
#include <string>
#include <vector>

namespace room_creation_test
{
using Point = math::Vector2<float>;

// A storey edited the way the editing tools edit it, with the application's
// parts the room creation calls: the context, the merge service and the
// platform object; the log is captured. Lists drawn here share the control
// points where they meet; every side is 0.1 thick and 2.7 high unless told.
// The model fixture's set-up serves a plain TEST, whose suite name is the
// room creation's namespace: the plan is built inside the test and is no
// test of its own.
struct RoomCreationPlan : arch_test::ModelFixture
{
    RoomCreationPlan()
    {
        architecture.setMergeService(&merge);
        builder.shareControlPoints = true;
        AutoRoomCreation::requestedControlPointIds.clear();
        AutoRoomCreation::nodeIdsToRemove.clear();
    }
    ~RoomCreationPlan() override
    {
        architecture.setMergeService(nullptr);
        AutoRoomCreation::requestedControlPointIds.clear();
        AutoRoomCreation::nodeIdsToRemove.clear();
    }
    void TestBody() override {}

    using ModelFixture::architecture;
    using ModelFixture::begin;
    using ModelFixture::end;
    using ModelFixture::group;
    using ModelFixture::stack;
    using ModelFixture::storey;

    arch::NodeList* draw(std::vector<Point> points, float height = 2.7f, bool closed = false)
    {
        arch_test::PlanBuilder::Line line;
        line.points = std::move(points);
        line.closed = closed;
        line.height = height;
        line.thickness = 0.2f;
        begin();
        arch::NodeList* list = builder.draw(line);
        end();
        return list;
    }
    arch::NodeList* wall(Point from, Point to, float height = 2.7f) { return draw({from, to}, height); }
    // Free walls between consecutive corners, the last back to the first.
    std::vector<arch::NodeList*> ringOfWalls(const std::vector<Point>& corners)
    {
        std::vector<arch::NodeList*> walls;
        for (size_t i = 0; i < corners.size(); ++i)
            walls.push_back(wall(corners[i], corners[(i + 1) % corners.size()]));
        return walls;
    }

    // A free wall drawn as the Wall tool draws it, in one group: a list of
    // two new nodes on control points of their own, whose ends the merge
    // solver then merges one by one (the first end first, the last end not
    // attracting it) onto what stands there, then the room creation on the
    // drawn list's control points. The list as it stands afterwards; null
    // when a merge took it.
    arch::NodeList* trace(Point from, Point to)
    {
        begin();
        core::MergeSolver solver(&storey, nullptr);
        solver.open();
        solver.beginFrame();
        arch_test::PlanBuilder::Line line;
        line.points = {from, to};
        line.height = 2.7f;
        line.thickness = 0.2f;
        const arch::Id listId = arch_test::PlanBuilder(storey).draw(line)->getId();
        mergeTracedEnd(solver, listId, true);
        mergeTracedEnd(solver, listId, false);
        solver.updateValidity();
        if (const arch::NodeList* drawn = storey.nodeList(listId))
            AutoRoomCreation::createRoomsFromControlPoints(controlPointIdsOf(*drawn), true, "", "", false, true);
        solver.close();
        end();
        return storey.nodeList(listId);
    }
    void traceRing(const std::vector<Point>& corners)
    {
        for (size_t i = 0; i < corners.size(); ++i)
            trace(corners[i], corners[(i + 1) % corners.size()]);
    }

    // The tracer's call, in a group of its own.
    void closeRing(const std::vector<arch::Id>& ids, bool isTerrain = false, bool strict = true,
                   bool isCeilingVisible = true, const std::string& floorMaterial = "",
                   const std::string& ceilingMaterial = "")
    {
        begin();
        AutoRoomCreation::createRoomsFromControlPoints(ids, strict, floorMaterial, ceilingMaterial, isTerrain,
                                                       isCeilingVisible);
        end();
    }
    // The control points of the list's nodes, in node order.
    static std::vector<arch::Id> controlPointIdsOf(const arch::NodeList& list)
    {
        std::vector<arch::Id> ids;
        std::vector<arch::Node*> nodes;
        list.nodes(nodes);
        for (const arch::Node* node : nodes)
            ids.push_back(node->controlPoint()->getId());
        return ids;
    }
    arch::ControlPoint* controlPointAt(Point position) const
    {
        for (const auto& entry : storey.controlPoints())
            if (entry.second->position().xy() == position)
                return entry.second;
        return nullptr;
    }
    arch::Room* onlyRoom() const { return storey.rooms().size() == 1 ? storey.rooms().front() : nullptr; }
    // The node of the room's contour at the position; null without one.
    arch::Node* contourNodeAt(Point position) const
    {
        const arch::Room* room = onlyRoom();
        return room && room->contour() ? room->contour()->nodeAt(position, 0.001f) : nullptr;
    }
    int analyticsLines() const
    {
        return log.count(eLogLevelInfo, "analyticsLogEvent eventId=\"Create_new_room_from_free_walls\" parameters=[]");
    }

    // One merge pass over one end of the list.
    void mergeTracedEnd(core::MergeSolver& solver, arch::Id listId, bool first)
    {
        const arch::NodeList* list = storey.nodeList(listId);
        const arch::Node* end = list ? (first ? list->firstNode() : list->lastNode()) : nullptr;
        if (!end || !end->controlPoint())
            return;
        std::vector<arch::ControlPoint*> ignored;
        if (first && list->lastNode()->controlPoint())
            ignored.push_back(list->lastNode()->controlPoint());
        solver.beginMove({end->controlPoint()->getId()}, {listId});
        solver.snapControlPoints(ignored, true);
        solver.endMove(false);
    }

    testing_support::LogCapture log;
    // Reset by a test that runs without a platform object.
    std::unique_ptr<testsupport::TestPlatform> platform = std::make_unique<testsupport::TestPlatform>();
    arch_test::FakeMergeService merge{architecture};
    core_test::FakeAutoRoomContext context{&storey};
    arch_test::PlanBuilder builder{storey};
};
// Whether any element of the storey is marked invalid (drawn red; the Wall
// tool drops a wall that leaves one).
inline bool hasInvalidElements(arch::Storey& storey)
{
    for (const arch::Wall* wall : storey.walls())
        if (!wall->isValid())
            return true;
    for (const arch::Room* room : storey.rooms())
        if (!room->isValid())
            return true;
    return false;
}
} // namespace room_creation_test
