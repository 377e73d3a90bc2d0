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
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/AutoRoomCreation/RoomPathSearch.h"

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

    testing_support::LogCapture log;
    // Reset by a test that runs without a platform object.
    std::unique_ptr<testsupport::TestPlatform> platform = std::make_unique<testsupport::TestPlatform>();
    arch_test::FakeMergeService merge{architecture};
    core_test::FakeAutoRoomContext context{&storey};
    arch_test::PlanBuilder builder{storey};
};
} // namespace room_creation_test
