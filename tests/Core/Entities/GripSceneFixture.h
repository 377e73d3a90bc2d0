#pragma once

#include "WallCotationFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/RoomSnapshot.h"
#include "Core/Entities/ControlPointEntity.h"
#include "Math/Transform3.h"

#include <memory>
#include <utility>
#include <vector>

namespace gripscenetest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// Node lists drawn on the current storey of a site whose lists share the
// control points where they meet, with everything the wall dimension lines
// need (selection, captures, settings, camera over an 8 m wide plan view,
// skin), and a frame step that runs the storey node and then every wall and
// control-point entity, pooled ones included, as the scene does each frame.
class GripSceneFixture
{
public:
    GripSceneFixture() { plan.shareControlPoints = true; }
    // The node lists' stand-in entities leave the selection before they go.
    ~GripSceneFixture()
    {
        for (const std::unique_ptr<core::ElementEntity>& entity : mListEntities)
            world.selection.toggleElement(entity->element());
    }
    GripSceneFixture(const GripSceneFixture&) = delete;
    GripSceneFixture& operator=(const GripSceneFixture&) = delete;

    // Selects the node list through an element entity of its own, as the
    // selection tool does with a list it picked.
    void selectList(arch::NodeList* list)
    {
        mListEntities.push_back(std::make_unique<core::ElementEntity>(list, &world.node));
        world.selection.select(mListEntities.back().get());
    }

    // Draws a list of walls 2.5 high at the altitude.
    arch::NodeList* line(std::vector<V2> points, float altitude = 0.0f, bool closed = false)
    {
        openGroup();
        arch::NodeList* list = plan.draw({std::move(points), closed, 2.5f, 0.2f, altitude});
        closeGroup();
        return list;
    }
    // A room resting on the closed list.
    arch::Room* roomOn(arch::NodeList* contour)
    {
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        openGroup();
        arch::Room* room = world.storey.createRoom(snapshot);
        closeGroup();
        return room;
    }

    // The storey's walls regenerated and both entity lists of the node
    // brought up to date.
    void settleLists()
    {
        world.storey.walls();
        world.node.wallEntities();
        world.node.controlPointEntities();
    }

    // A few frames in the mode: enough for values read late in one frame to
    // reach the steps that read them early in the next.
    void frame(core::EEditionModeState mode = core::eEditionModeState2D)
    {
        world.app.application.setEditionModeState(mode);
        for (int n = 0; n < 3; ++n)
        {
            world.node.setEditionModeState(mode);
            for (core::WallEntity* entity : world.node.wallEntities())
                entity->updateApplicationEditionModeState(mode, 0.016f, 0);
            for (core::ElementEntity* entity : world.node.controlPointEntities())
                entity->updateApplicationEditionModeState(mode, 0.016f, 0);
            for (core::ElementEntity* entity : world.node.controlPointEntityPool())
                entity->updateApplicationEditionModeState(mode, 0.016f, 0);
        }
    }

    arch::ControlPoint* pointAt(V2 at) const
    {
        for (const auto& entry : world.storey.controlPoints())
        {
            const V3& position = entry.second->position();
            if (position.x == at.x && position.y == at.y)
                return entry.second;
        }
        return nullptr;
    }
    core::ControlPointEntity* entityAt(V2 at) const { return world.site.getControlPointEntity(pointAt(at)); }
    core::WallEntity* entityOf(const arch::Wall* wall) const { return world.site.getWallEntity(wall); }

    // Selects the entities of every wall chunk at the control point.
    void selectWallsAt(const arch::ControlPoint& point)
    {
        for (arch::Wall* wall : point.walls())
            world.selection.select(entityOf(wall));
    }

    // The world altitudes of the 3D grip line's two ends: its node stands at
    // the entity's position, and the line runs from (0, 0, 0) to (0, 0, -1)
    // through the grip's transform.
    static std::pair<float, float> grip3DEnds(const core::ControlPointEntity& entity)
    {
        const float base = entity.position.cachedValue().z;
        const math::Transform3& placed = entity.grip3D()->transform.value();
        return {base + placed.position.z, base + placed.position.z - placed.scale.z};
    }

    wallcotationtest::WallCotationFixture world;
    arch_test::PlanBuilder plan{world.storey};

private:
    void openGroup()
    {
        world.site.architecture()->setCurrentCommandGroup(
            world.app.application.beginCommandGroup("GripSceneFixture", false));
    }
    // Ends the edit, then lets the storey and the node catch up with it.
    void closeGroup()
    {
        world.site.architecture()->setCurrentCommandGroup(nullptr);
        world.app.application.endCommandGroup();
        settleLists();
    }

    std::vector<std::unique_ptr<core::ElementEntity>> mListEntities;
};
} // namespace gripscenetest
