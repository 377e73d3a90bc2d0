#pragma once

#include "ArchitectureHost.h"
#include "PlanBuilder.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/ISceneManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Tools/MergeSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace mergeplan
{
// The alignment answers of the scene manager: every candidate, and with the
// grid's snap on every control point of the storey, attracts x and y
// separately within the distance, the ignored ones never; altitudes are not
// looked at.
class AlignmentScene : public core::ISceneManager
{
public:
    float snapDistance(const math::Vector3<float>&) override { return distance; }
    AlignmentSnap snapToControlPoints(arch::Storey* storey, const std::vector<arch::ControlPoint*>& candidates,
                                      const std::vector<arch::ControlPoint*>& ignored, float within,
                                      const math::Vector2<float>& point, float) override
    {
        AlignmentSnap snap;
        snap.x = point.x;
        snap.y = point.y;
        std::vector<arch::ControlPoint*> points = candidates;
        if (storey && gridSnap)
            for (const auto& entry : storey->controlPoints())
                points.push_back(entry.second);
        float gapX = within;
        float gapY = within;
        for (const arch::ControlPoint* controlPoint : points)
        {
            if (std::find(ignored.begin(), ignored.end(), controlPoint) != ignored.end())
                continue;
            const math::Vector3<float>& p = controlPoint->position();
            if (std::fabs(p.x - point.x) < gapX)
            {
                gapX = std::fabs(p.x - point.x);
                snap.x = p.x;
                snap.snappedX = true;
            }
            if (std::fabs(p.y - point.y) < gapY)
            {
                gapY = std::fabs(p.y - point.y);
                snap.y = p.y;
                snap.snappedY = true;
            }
        }
        return snap;
    }

    float distance = 0.25f;
    bool gridSnap = true;
};

using Points = std::vector<math::Vector2<float>>;

// A storey edited the way the tools edit it: every drawing in a command
// group of its own, control points drawn at the same place shared.
struct Plan
{
    Plan()
    {
        architecture.createDefaultEnvironment();
        builder.shareControlPoints = true;
    }
    ~Plan() { architecture.clearCurrentStorey(); }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;

    arch::NodeList* draw(const Points& points, bool closed = false, float altitude = 0.0f, float height = 2.5f)
    {
        controller.beginCommandGroup("draw", false);
        arch_test::PlanBuilder::Line line;
        line.points = points;
        line.closed = closed;
        line.altitude = altitude;
        line.height = height;
        arch::NodeList* list = builder.draw(line);
        controller.endCommandGroup();
        return list;
    }
    arch::Room* drawRoom(const Points& points, float altitude = 0.0f)
    {
        arch::NodeList* contour = draw(points, true, altitude);
        controller.beginCommandGroup("room", false);
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        arch::Room* room = storey->createRoom(snapshot);
        controller.endCommandGroup();
        return room;
    }

    // The control point standing at the point, or null.
    arch::ControlPoint* at(float x, float y) const
    {
        for (const auto& entry : storey->controlPoints())
        {
            const math::Vector3<float>& p = entry.second->position();
            if (std::fabs(p.x - x) < 1e-4f && std::fabs(p.y - y) < 1e-4f)
                return entry.second;
        }
        return nullptr;
    }

    arch::Architecture architecture{9};
    core_test::ArchitectureHost host{architecture};
    core::CommandGroupController controller{&host};
    arch::Storey* storey = architecture.createStorey();
    arch_test::PlanBuilder builder{*storey};
    AlignmentScene scene;
};

inline std::string point(float x, float y)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.4f,%.4f)", static_cast<double>(x) + 0.0, static_cast<double>(y) + 0.0);
    return text;
}

// The positions along the list; a ring from its smallest point, so that the
// place where its walk starts does not count.
inline std::string walk(const arch::NodeList& list)
{
    std::vector<arch::Node*> nodes;
    list.nodes(nodes);
    std::vector<std::string> points;
    for (const arch::Node* node : nodes)
        points.push_back(point(node->position().x, node->position().y));
    if (list.closed() && !points.empty())
        std::rotate(points.begin(), std::min_element(points.begin(), points.end()), points.end());
    std::string text = list.closed() ? "ring" : "line";
    char altitude[32];
    std::snprintf(altitude, sizeof(altitude), " z%.4f", static_cast<double>(list.altitude()));
    text += altitude;
    for (const std::string& p : points)
        text += p;
    return text;
}

// The storey element by element without ids: control points with their
// node counts, node lists with their node order, walls by their ends and
// band, rooms by their contour; and every flag the solver raises.
inline std::multiset<std::string> describe(arch::Storey& storey)
{
    std::multiset<std::string> lines;
    for (const auto& entry : storey.controlPoints())
    {
        const arch::ControlPoint& controlPoint = *entry.second;
        const math::Vector3<float>& p = controlPoint.position();
        lines.insert("point " + point(p.x, p.y) + " nodes " + std::to_string(controlPoint.nodeCount()) +
                     (controlPoint.isValid() ? "" : " invalid") +
                     (controlPoint.snapLineXVisible() || controlPoint.snapLineYVisible() ? " line" : ""));
    }
    for (const arch::NodeList* list : storey.nodeLists())
        lines.insert("list " + walk(*list));
    for (const arch::Wall* wall : storey.walls())
    {
        std::string a = point(wall->getControlPoint(0)->position().x, wall->getControlPoint(0)->position().y);
        std::string b = point(wall->getControlPoint(1)->position().x, wall->getControlPoint(1)->position().y);
        if (b < a)
            std::swap(a, b);
        char band[64];
        std::snprintf(band, sizeof(band), " %.4f %.4f", static_cast<double>(wall->getAltitude()),
                      static_cast<double>(wall->getHeight()));
        lines.insert("wall " + a + b + band + (wall->isValid() ? "" : " invalid"));
    }
    for (const arch::Room* room : storey.rooms())
        lines.insert("room " + walk(*room->contour()) + (room->isValid() ? "" : " invalid"));
    return lines;
}

inline std::vector<arch::Id> controlPointIdsOf(const arch::NodeList& list)
{
    std::vector<arch::ControlPoint*> points;
    list.collectControlPoints(points);
    std::vector<arch::Id> ids;
    for (const arch::ControlPoint* point : points)
        ids.push_back(point->getId());
    return ids;
}

// One trial of a drag: the control points named move by the offset from
// where they stood at the start (start positions by control point, in the
// order of the ids).
struct Drag
{
    std::vector<arch::Id> controlPointIds;
    std::vector<arch::Id> nodeListIds;
    std::vector<math::Vector2<float>> starts;
};

inline Drag dragOf(const arch::Storey& storey, std::vector<arch::Id> controlPointIds, std::vector<arch::Id> nodeListIds)
{
    Drag drag{std::move(controlPointIds), std::move(nodeListIds), {}};
    for (arch::Id id : drag.controlPointIds)
    {
        const math::Vector3<float>& p = storey.controlPoint(id)->position();
        drag.starts.emplace_back(p.x, p.y);
    }
    return drag;
}

// undoFrame, beginFrame, beginMove, the move, optionally the alignment snap,
// endMove, updateValidity.
inline void moveFrame(core::MergeSolver& solver, arch::Storey& storey, const Drag& drag,
                      const math::Vector2<float>& offset, bool snap, bool mergeSnap)
{
    solver.undoFrame();
    solver.beginFrame();
    solver.beginMove(drag.controlPointIds, drag.nodeListIds);
    for (size_t i = 0; i < drag.controlPointIds.size(); ++i)
        if (arch::ControlPoint* point = storey.controlPoint(drag.controlPointIds[i]))
            point->setPosition(drag.starts[i] + offset);
    if (snap)
        solver.snapControlPoints(std::vector<arch::ControlPoint*>(), false);
    solver.endMove(mergeSnap);
    solver.updateValidity();
}
} // namespace mergeplan
