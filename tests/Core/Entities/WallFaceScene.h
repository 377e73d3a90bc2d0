#pragma once

#include "RoofTestMeshes.h"
#include "RoomEntityFixture.h"

#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Wall.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Entities/WallEntity.h"
#include "Math/Quaternion.h"
#include "Utilities/Property.h"

#include <utility>
#include <vector>

namespace wallfacestest
{
using Point = math::Vector3<float>;

// A selection tool whose pressed entity is a property, so that the faces
// see it change.
class PressTool : public core::ISelectionTool
{
public:
    core::Entity* pressedEntity() const override { return pressed.get(); }
    void emptySlot() {}
    utilities::BasicProperty<core::Entity*, PressTool, &PressTool::emptySlot> pressed{this, nullptr};
};

// Walls drawn on the ground storey of a site, 2.5 high and 0.2 thick.
class WallFaceScene
{
public:
    WallFaceScene() { application().setSelectionTool(&tool); }
    ~WallFaceScene() { application().setSelectionTool(nullptr); }
    core::Application& application() { return world.application(); }
    arch::NodeList* draw(std::vector<math::Vector2<float>> points)
    {
        application().beginCommandGroup("WallFacesTest::draw", false);
        arch::NodeList* list =
            arch_test::PlanBuilder(world.storey()).draw({std::move(points), false, 2.5f, 0.2f, 0.0f});
        application().endCommandGroup();
        return list;
    }
    // A window whose model holds one boolean rectangle of width w (model x)
    // and height h (model z), hung on the list's first wall `along` metres
    // along its left anchor side (whose frame runs towards -x for a list
    // drawn along +x), 1 m up.
    arch::Object* hangWindow(arch::NodeList& list, float w, float h, float along, const Point& scale,
                             const math::Quaternion& rotation)
    {
        const float x = 0.5f * w;
        world.scene.models.add("window", rooftest::triangleMesh("b_o", {rooftest::quad(Point(-x, 0.0f, 0.0f), Point(x, 0.0f, 0.0f),
                                                                                  Point(x, 0.0f, h), Point(-x, 0.0f, h))}));
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "window";
        snapshot.constraintType = arch::ConstraintTypeWall;
        snapshot.transform.scale = scale;
        arch::Object* object = world.scene.node().createObject(snapshot, false);
        std::vector<arch::ObjectConstraint2> records;
        math::Transform3 relative;
        relative.position = Point(along, 0.0f, 1.0f);
        relative.scale = scale;
        relative.rotation = rotation;
        records.emplace_back(list.firstNode(), "eNodeAnchorSideLeft_center", relative);
        object->setConstraints2WithoutCommand(records);
        object->transform();
        return object;
    }
    void update(core::EEditionModeState mode)
    {
        application().setEditionModeState(mode);
        for (core::WallEntity* entity : world.scene.node().wallEntities())
            entity->updateApplicationEditionModeState(mode, 0.0f, 0);
    }
    // The entity of the wall whose box holds the point (x, y).
    core::WallEntity* wallAt(float x, float y)
    {
        for (core::WallEntity* entity : world.scene.node().wallEntities())
        {
            const arch::Wall* wall = entity->wall();
            if (wall && !wall->isSlab() && wall->aabb().minimum.x <= x && wall->aabb().maximum.x >= x &&
                wall->aabb().minimum.y <= y && wall->aabb().maximum.y >= y)
                return entity;
        }
        return nullptr;
    }
    // Makes the wall invisible through its anchors: its faces are hidden.
    static void hide(core::WallEntity& entity)
    {
        arch::Wall& wall = *entity.wall();
        for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
            for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
                if (arch::NodeAnchorSide* anchor = wall.getNodeAnchorSide(end, side))
                    anchor->setVisibleWithoutCommand(false);
    }
    core_test::FakeSceneManager& sceneManager() { return world.scene.app.sceneManager; }

    roomtest::RoomScene world;
    PressTool tool;
};
} // namespace wallfacestest
