// Which local light lights an object: its room's, its wall side's, its
// parent's, or none, and how the parts take it.
#include "RoomEntityFixture.h"

#include "Architecture/Node.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Engine3D/Light.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace objectlighttest
{
using core::ObjectEntity;
using objecttest::box;
using objecttest::modelMesh;
using V3 = math::Vector3<float>;

// A 4 x 4 room with its ceiling shown, a lamp model, a main light and a
// camera manager.
class LightScene
{
public:
    LightScene()
    {
        world.scene.models.add("lamp", modelMesh("body", {{"b", box(-0.2f, -0.2f, 0.0f, 0.2f, 0.2f, 0.5f)},
                                                          {"shade", box(-0.3f, -0.3f, 0.3f, 0.3f, 0.3f, 0.5f)}}));
        room = world.drawRoom(0.0f, 4.0f);
        room->setIsCeilingVisibleWithoutCommand(true);
        world.scene.app.sceneManager.sceneMainLight = &sun;
    }
    ~LightScene()
    {
        while (!world.storey().objects().empty())
            world.storey().destroyObjectWithoutCommand(world.storey().objects().back());
        world.scene.app.sceneManager.sceneMainLight = nullptr;
    }
    // An object of the type held by one record on the element's surface.
    arch::Object* placeOn(arch::EConstraintType type, arch::Element* element, const std::string& surface)
    {
        arch::Object* object = world.scene.place("lamp", type);
        math::Transform3 relative;
        relative.position = V3(2.0f, 2.0f, 0.0f);
        object->setConstraints2WithoutCommand({arch::ObjectConstraint2(element, surface, relative)});
        object->transform();
        return object;
    }
    engine3D::Light* roomLight() const { return roomtest::RoomScene::entityOf(room)->assignedLight.get(); }
    static ObjectEntity& entityOf(const arch::Object* object) { return *objecttest::ObjectScene::entityOf(object); }

    roomtest::RoomScene world;
    core::CameraManager cameras;
    engine3D::Light sun;
    arch::Room* room = nullptr;
};

bool holds(const std::vector<engine3D::Light*>& lights, const engine3D::Light* light)
{
    return std::find(lights.begin(), lights.end(), light) != lights.end();
}
} // namespace objectlighttest

using namespace objectlighttest;

// A ceiling lamp takes its room's light in 3D, as a full light in first
// person, and none in the plan; a roof never takes one; an object carried by
// the lamp takes the lamp's. A lit object trades the sun for the local light
// (weaker shadows, 0.3 ambient share); an unlit one keeps the sun with 0.7.
TEST(ObjectLight, LightByTypeModeCameraAndParent)
{
    using namespace core;
    enum class Source
    {
        None,
        Room,
    };
    struct Row
    {
        const char* name;
        arch::EConstraintType type;
        bool onLamp;
        EEditionModeState mode;
        PerspectiveCameraState camera;
        Source source;
    };
    const Row rows[] = {
        {"ceiling lamp, 3D", arch::ConstraintTypeRoomCeiling, false, eEditionModeState3D, OrbitalCamera, Source::Room},
        {"ceiling lamp, first person", arch::ConstraintTypeRoomCeiling, false, eEditionModeState3D, FPSCamera,
         Source::Room},
        {"ceiling lamp, plan", arch::ConstraintTypeRoomCeiling, false, eEditionModeState2D, OrbitalCamera,
         Source::None},
        {"roof", arch::ConstraintTypeRoof, false, eEditionModeState3D, OrbitalCamera, Source::None},
        {"carried by the lamp", arch::ConstraintTypeWallCollision, true, eEditionModeState3D, OrbitalCamera,
         Source::Room},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        LightScene scene;
        scene.world.application().setEditionModeState(row.mode);
        scene.cameras.setPerspectiveCameraState(row.camera);
        arch::Object* lamp = scene.placeOn(row.onLamp ? arch::ConstraintTypeRoomCeiling : row.type, scene.room,
                                           "ceiling");
        const arch::Object* lit = row.onLamp ? scene.placeOn(row.type, lamp, "top") : lamp;
        ASSERT_TRUE(lit->isVisible());
        ObjectEntity& entity = LightScene::entityOf(lit);
        engine3D::Light* roomLight = scene.roomLight();
        ASSERT_NE(roomLight, nullptr);
        entity.updateApplicationEditionModeState(row.mode, 0.0f, 0);

        engine3D::Light* const expected = row.source == Source::Room ? roomLight : nullptr;
        EXPECT_EQ(entity.assignedLight(), expected);
        const bool firstPerson = row.camera == FPSCamera;
        for (const core::SubEntity* part : entity.drawnSubEntities())
        {
            SCOPED_TRACE(part->name());
            EXPECT_EQ(holds(part->shadowLights(), &scene.sun), row.mode != eEditionModeState2D);
            if (!expected)
            {
                EXPECT_TRUE(part->testFlags(core::SubEntity::ePropertySunLightEnabled));
                EXPECT_FLOAT_EQ(part->shadowIntensityFactor(), 1.0f);
                EXPECT_FLOAT_EQ(part->sunLightAmbientRatio(), 0.7f);
                continue;
            }
            EXPECT_FALSE(part->testFlags(core::SubEntity::ePropertySunLightEnabled));
            EXPECT_TRUE(holds(part->pointLights(), expected));
            EXPECT_EQ(holds(part->shadowLights(), expected), firstPerson);
            EXPECT_FLOAT_EQ(part->shadowIntensityFactor(), 0.6666667f);
            EXPECT_FLOAT_EQ(part->ambientRatio(), 0.3f);
        }
        // A ceiling lamp with its own light leaves the pass flag 7 selects.
        if (row.type == arch::ConstraintTypeRoomCeiling && expected)
        {
            for (const auto& part : entity.subEntities())
                EXPECT_FALSE(part.second->testFlags(core::SubEntity::ePropertyFlag7)) << part.first;
        }
    }
}

// An object hung on a wall takes the light of one side of it: the anchor side
// its surface names, seen from the wall end its node stands at.
TEST(ObjectLight, WallObjectTakesTheSideItsAnchorFaces)
{
    int lit = 0;
    for (const char* surface : {"eNodeAnchorSideLeft_center", "eNodeAnchorSideRight_center"})
        for (const int nodeIndex : {0, 1})
        {
            SCOPED_TRACE(std::string(surface) + " node " + std::to_string(nodeIndex));
            LightScene scene;
            scene.world.application().setEditionModeState(core::eEditionModeState3D);
            std::vector<arch::Node*> nodes;
            scene.room->contour()->nodes(nodes);
            arch::Node* node = nodes.at(size_t(nodeIndex));
            arch::Object* shelf = scene.world.scene.place("lamp", arch::ConstraintTypeWallCollision);
            math::Transform3 relative;
            relative.position = V3(1.0f, 0.0f, 1.0f);
            shelf->setConstraints2WithoutCommand({arch::ObjectConstraint2(node, surface, relative)});
            shelf->transform();
            const arch::Wall* wall = shelf->getAttachedWall();
            ASSERT_NE(wall, nullptr);
            // The wall entities are built when first asked for.
            scene.world.scene.node().wallEntities();
            ASSERT_NE(wall->getEntity(), nullptr);
            const auto* wallEntity = static_cast<const core::ElementEntity*>(wall->getEntity())->asWallEntity();
            ASSERT_NE(wallEntity, nullptr);
            const core::WallEntity::AssignedLight record = wallEntity->assignedLight.get();
            const bool atEnd = wall->getControlPointIndex(node->controlPoint()) == arch::eControlPointEnd;
            const bool left = std::string(surface).find("Left") != std::string::npos;
            engine3D::Light* const expected = atEnd == left ? record.right : record.left;
            EXPECT_EQ(LightScene::entityOf(shelf).assignedLight(), expected);
            lit += expected != nullptr;
        }
    // The room lights one side of its walls: half the cases take its light.
    EXPECT_EQ(lit, 2);
}
