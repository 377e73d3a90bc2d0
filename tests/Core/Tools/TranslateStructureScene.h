#pragma once

#include "EngineHarness.h"
#include "MergeSolverPlan.h"
#include "PlanBuilder.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/Entity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Tools/TranslateStructureTool.h"
#include "Utilities/UndoStack.h"

#include <cmath>
#include <memory>
#include <vector>

namespace translatescene
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Pixel = math::Vector2<int32_t>;

// The running engine with an empty site in the 2D view, a plan drawn in
// command groups of its own, and structure drags driven straight into the
// tool as the selection tool would: begin at the world point under the
// pressed pixel, one move per pixel, end.
class StructureScene : public enginetest::EngineHarness
{
public:
    StructureScene() { selectionDepth = undoStack().count(); }
    ~StructureScene() { press(0); }

    utilities::UndoStack& undoStack() { return application().commandGroupController().undoStack(); }
    core::CommandGroupController& groups() { return application().commandGroupController(); }

    arch::NodeList* draw(const std::vector<V2>& points, bool closed = false, float altitude = 0.0f,
                         float height = 2.5f)
    {
        application().beginCommandGroup("draw", false);
        arch_test::PlanBuilder builder(storey());
        builder.shareControlPoints = true;
        arch_test::PlanBuilder::Line line;
        line.points = points;
        line.closed = closed;
        line.altitude = altitude;
        line.height = height;
        arch::NodeList* list = builder.draw(line);
        application().endCommandGroup();
        frame();
        return list;
    }
    arch::Room* drawRoom(const std::vector<V2>& points, float altitude = 0.0f, float height = 2.5f)
    {
        arch::NodeList* contour = draw(points, true, altitude, height);
        application().beginCommandGroup("room", false);
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        arch::Room* room = storey().createRoom(snapshot);
        application().endCommandGroup();
        frame();
        return room;
    }
    // An object of 1 x 0.2 x 1 whose only record names the element's surface
    // at the relative transform.
    arch::Object* attach(arch::Element* element, const char* surface, const V3& relative)
    {
        application().beginCommandGroup("object", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "thing";
        snapshot.constraintType = arch::ConstraintTypeWall;
        snapshot.localBox = math::AABB3(V3(-0.5f, -0.1f, 0.0f), V3(0.5f, 0.1f, 1.0f));
        arch::Object* object = storey().createObject(snapshot);
        object->setConstraints2(std::vector<arch::ObjectConstraint2>{arch::ObjectConstraint2(
            element, surface, math::Transform3(relative, math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f)))});
        application().endCommandGroup();
        frame();
        return object;
    }

    arch::ControlPoint* at(float x, float y)
    {
        for (const auto& entry : storey().controlPoints())
        {
            const math::Vector3<float>& p = entry.second->position();
            if (std::fabs(p.x - x) < 1e-4f && std::fabs(p.y - y) < 1e-4f)
                return entry.second;
        }
        return nullptr;
    }
    static std::vector<arch::ControlPoint*> controlPointsOf(const arch::NodeList& list)
    {
        std::vector<arch::ControlPoint*> points;
        list.collectControlPoints(points);
        return points;
    }
    // The walls whose node lists are the given ones.
    std::vector<arch::Structure*> wallsOf(const arch::NodeList& list)
    {
        std::vector<arch::Structure*> walls;
        for (arch::Wall* wall : storey().walls())
        {
            std::vector<arch::NodeList*> lists;
            wall->getNodeLists(lists);
            if (std::find(lists.begin(), lists.end(), &list) != lists.end())
                walls.push_back(wall);
        }
        return walls;
    }

    // The pressed grip: an entity of the kind with one sub-entity, held by
    // the selection tool; kind 0 lets go.
    void press(uint32_t kind)
    {
        selectionTool().pressedSubEntity.set(nullptr);
        mGrip.reset();
        if (!kind)
            return;
        mGrip = std::make_unique<core::Entity>(kind);
        selectionTool().pressedSubEntity.set(mGrip->createSubEntity("grip"));
    }
    void setMode(core::EEditionModeState state) { scene.frameIn(state); }

    std::unique_ptr<core::TranslateStructureTool> tool(const std::vector<arch::ControlPoint*>& points,
                                                       const std::vector<arch::Structure*>& structures)
    {
        return std::make_unique<core::TranslateStructureTool>(&selectionTool(), points, structures);
    }
    // A drag of the tool from the pixel through the others, inside the group
    // the selection tool opens for it; the tool's end answer.
    bool dragTool(core::TranslateStructureTool& tool, const Pixel& from, const std::vector<Pixel>& through)
    {
        application().beginCommandGroup("SelectionTool::drag", false);
        tool.begin(groundPoint(from.x, from.y), from);
        for (const Pixel& p : through)
            tool.move(groundPoint(p.x, p.y), p);
        const bool kept = tool.end(groundPoint(through.back().x, through.back().y));
        application().endCommandGroup();
        frame();
        return kept;
    }
    // The world displacement between two pixels on the ground.
    V2 shift(const Pixel& from, const Pixel& to)
    {
        const V3 a = groundPoint(from.x, from.y);
        const V3 b = groundPoint(to.x, to.y);
        return V2(b.x - a.x, b.y - a.y);
    }
    // The pixel whose ray meets the plane z = altitude at the point, for a
    // view looking straight down (the plan view, or a 3D view from above),
    // where the plane maps affinely onto the pixels.
    Pixel pixelOn(const V2& p, float altitude)
    {
        const math::Plane plane(V3(0.0f, 0.0f, 1.0f), -altitude);
        V3 origin, right, down;
        sceneManager().projectScreenPoint(origin, Pixel(500, 400), plane);
        sceneManager().projectScreenPoint(right, Pixel(600, 400), plane);
        sceneManager().projectScreenPoint(down, Pixel(500, 500), plane);
        const float sx = (right.x - origin.x) / 100.0f;
        const float sy = (down.y - origin.y) / 100.0f;
        return Pixel(500 + static_cast<int32_t>(std::lround((p.x - origin.x) / sx)),
                     400 + static_cast<int32_t>(std::lround((p.y - origin.y) / sy)));
    }
    Pixel pixelOf(const V2& p) { return pixelOn(p, 0.0f); }

    int selectionDepth = 0;

private:
    std::unique_ptr<core::Entity> mGrip;
};
} // namespace translatescene
