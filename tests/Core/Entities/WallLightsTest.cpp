// The lights of a wall's faces: the sun on a side without a lit room, the
// room's light on a side whose room shows its ceiling (as a full light too
// in first person and in the print preview), nothing in the plan.
#include "WallPaintFixture.h"

#include "Architecture/Room.h"
#include "Engine3D/Light.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace walllightstest
{
using wallpainttest::WallPaintScene;

bool holds(const std::vector<engine3D::Light*>& lights, const engine3D::Light* light)
{
    return std::find(lights.begin(), lights.end(), light) != lights.end();
}

bool sunLit(const core::SubEntity& face)
{
    return face.testFlags(core::SubEntity::ePropertySunLightEnabled);
}

// How the side of the wall facing the room (the left of a free wall) is lit.
enum class Lit
{
    Nothing,
    Sun,
    RoomLight,
    RoomLightInFull,
};

enum class Setup
{
    FreeWall,
    CeilingHidden,
    CeilingShown,
};

struct LightRow
{
    const char* name;
    Setup setup;
    core::EEditionModeState mode;
    core::PerspectiveCameraState camera;
    Lit lit;
};
} // namespace walllightstest

TEST(WallLights, SunOrRoomLightBySideModeAndCamera)
{
    using walllightstest::Lit;
    using walllightstest::Setup;
    const walllightstest::LightRow rows[] = {
        {"no room", Setup::FreeWall, core::eEditionModeState3D, core::OrbitalCamera, Lit::Sun},
        {"ceiling hidden", Setup::CeilingHidden, core::eEditionModeState3D, core::OrbitalCamera, Lit::Sun},
        {"ceiling shown", Setup::CeilingShown, core::eEditionModeState3D, core::OrbitalCamera, Lit::RoomLight},
        {"first person", Setup::CeilingShown, core::eEditionModeState3D, core::FPSCamera, Lit::RoomLightInFull},
        {"print preview", Setup::CeilingShown, core::eEditionModeState3D, core::Print3DPreview,
         Lit::RoomLightInFull},
        {"plan", Setup::CeilingShown, core::eEditionModeState2D, core::OrbitalCamera, Lit::Nothing},
        {"plan, free wall", Setup::FreeWall, core::eEditionModeState2D, core::OrbitalCamera, Lit::Nothing},
    };
    for (const walllightstest::LightRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        wallpainttest::WallPaintScene scene;
        engine3D::Light sun;
        scene.sceneManager().sceneMainLight = &sun;
        arch::Room* room = nullptr;
        if (row.setup == Setup::FreeWall)
            scene.draw({{0.0f, 0.0f}, {4.0f, 0.0f}});
        else
        {
            room = scene.world.drawRoom(0.0f, 4.0f);
            room->setIsCeilingVisibleWithoutCommand(row.setup == Setup::CeilingShown);
        }
        scene.cameras.setPerspectiveCameraState(row.camera);
        scene.update(row.mode);
        core::WallEntity* entity = scene.wallAt(2.0f, 0.0f);
        ASSERT_NE(entity, nullptr);
        const core::RoomEntity* roomEntity = roomtest::RoomScene::entityOf(room);
        engine3D::Light* roomLight = roomEntity ? roomEntity->roomLight() : nullptr;
        const arch::EWallSide inside = wallpainttest::WallPaintScene::sideFacing(*entity, room);
        const arch::EWallSide outside = wallpainttest::WallPaintScene::otherSide(inside);
        const core::SubEntity& in = *entity->face(inside);
        const core::SubEntity& out = *entity->face(outside);
        const core::SubEntity& top = *entity->face(core::WallEntity::kFaceTop);
        const core::WallEntity::AssignedLight assigned = entity->assignedLight.get();
        engine3D::Light* const assignedInside = inside == arch::eWallSideLeft ? assigned.left : assigned.right;
        engine3D::Light* const assignedOutside = inside == arch::eWallSideLeft ? assigned.right : assigned.left;
        EXPECT_EQ(assignedOutside, nullptr);

        if (row.lit == Lit::Nothing)
        {
            for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
            {
                const core::SubEntity& part = *entity->face(face);
                EXPECT_TRUE(part.shadowLights().empty()) << face;
                EXPECT_TRUE(part.pointLights().empty()) << face;
                EXPECT_FALSE(walllightstest::sunLit(part)) << face;
            }
            EXPECT_EQ(assignedInside, nullptr);
            continue;
        }
        // The main light reaches every face but the bottom; the outside takes
        // the sun.
        EXPECT_TRUE(walllightstest::holds(in.shadowLights(), &sun));
        EXPECT_TRUE(walllightstest::holds(top.shadowLights(), &sun));
        EXPECT_FALSE(walllightstest::holds(entity->face(core::WallEntity::kFaceBottom)->shadowLights(), &sun));
        EXPECT_TRUE(walllightstest::sunLit(out));
        EXPECT_FLOAT_EQ(out.sunLightAmbientRatio(), 0.7f);
        EXPECT_TRUE(walllightstest::sunLit(top));
        if (row.lit == Lit::Sun)
        {
            EXPECT_TRUE(walllightstest::sunLit(in));
            EXPECT_TRUE(in.testFlags(core::SubEntity::ePropertyFlag1));
            EXPECT_FLOAT_EQ(in.sunLightAmbientRatio(), 0.7f);
            EXPECT_FLOAT_EQ(in.shadowIntensityFactor(), 1.0f);
            EXPECT_EQ(assignedInside, nullptr);
            EXPECT_TRUE(top.testFlags(core::SubEntity::ePropertyFlag1));
            continue;
        }
        ASSERT_NE(roomLight, nullptr);
        EXPECT_FALSE(walllightstest::sunLit(in));
        EXPECT_EQ(assignedInside, roomLight);
        EXPECT_TRUE(walllightstest::holds(in.pointLights(), roomLight));
        EXPECT_FLOAT_EQ(in.ambientRatio(), 0.3f);
        const bool full = row.lit == Lit::RoomLightInFull;
        EXPECT_EQ(walllightstest::holds(in.shadowLights(), roomLight), full);
        EXPECT_FLOAT_EQ(in.shadowIntensityFactor(), full ? 0.6666667f : 1.0f);
        // A room whose ceiling shows keeps the sun's shadow off the top.
        EXPECT_FALSE(top.testFlags(core::SubEntity::ePropertyFlag1));
    }
}

// A slab chunk aligned with the room above it, and a gable chunk, take the
// sun even beside a room that shows its ceiling.
TEST(WallLights, SlabAlignedAndGableChunksTakeTheSun)
{
    struct Row
    {
        const char* name;
        arch::EWallType type;
        float altitude;
        float height;
    };
    const Row rows[] = {
        {"slab aligned with the room", arch::eWallTypeSlab, 2.5f, 0.25f},
        {"gable", arch::eWallTypeGable, 3.0f, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        wallpainttest::WallPaintScene scene;
        // A room standing at 2.75 whose floor slab fills [2.5, 2.75].
        arch::Room* room = scene.world.drawRoom(0.0f, 4.0f, 2.75f);
        room->setIsCeilingVisibleWithoutCommand(true);
        // In first person the ceiling of a room above the storey shows.
        scene.cameras.setPerspectiveCameraState(core::FPSCamera);
        arch::Wall* chunk = nullptr;
        if (row.type == arch::eWallTypeSlab)
        {
            core::WallEntity* found = nullptr;
            for (core::WallEntity* entity : scene.wallEntities())
                if (entity->wall()->isSlab() && std::abs(entity->wall()->getAltitude() - row.altitude) < 0.001f &&
                    entity->wall()->aabb().maximum.y < 0.5f)
                    found = entity;
            ASSERT_NE(found, nullptr);
            chunk = found->wall();
        }
        else
        {
            const core::WallEntity* base = scene.wallAt(2.0f, 0.0f, 2.75f);
            ASSERT_NE(base, nullptr);
            const arch::Wall& wall = *base->wall();
            chunk = scene.world.storey().createWall(wall.getControlPoint(0), wall.getControlPointSlice(0),
                                                    wall.getControlPoint(1), wall.getControlPointSlice(1),
                                                    row.altitude, row.height, row.type);
        }
        ASSERT_NE(chunk, nullptr);
        scene.update(core::eEditionModeState3D);
        core::WallEntity* entity = nullptr;
        for (core::WallEntity* candidate : scene.wallEntities())
            if (candidate->wall() == chunk)
                entity = candidate;
        ASSERT_NE(entity, nullptr);
        const arch::EWallSide inside = wallpainttest::WallPaintScene::sideFacing(*entity, room);
        ASSERT_EQ(chunk->getRoomByWallSide(inside), room);
        ASSERT_TRUE(roomtest::RoomScene::entityOf(room)->isCeilingVisible.get());
        entity->assignedLight.get();
        const core::SubEntity& in = *entity->face(inside);
        EXPECT_TRUE(walllightstest::sunLit(in));
        EXPECT_FLOAT_EQ(in.sunLightAmbientRatio(), 0.7f);
        EXPECT_FLOAT_EQ(in.shadowIntensityFactor(), 1.0f);
        EXPECT_TRUE(in.pointLights().empty());
    }
}

// Deleting a room takes its light from every part that lists it, however
// often: the faces of the walls around it (and their renderables) and a part
// that belongs to no scene alike. None is left pointing at the deleted light.
TEST(WallLights, DeletedRoomLeavesNoReferenceToItsLight)
{
    wallpainttest::WallPaintScene scene;
    arch::Room* room = scene.world.drawRoom(0.0f, 4.0f);
    room->setIsCeilingVisibleWithoutCommand(true);
    scene.update(core::eEditionModeState3D);
    const engine3D::Light* light = roomtest::RoomScene::entityOf(room)->roomLight();
    ASSERT_NE(light, nullptr);
    const auto held = [light](const core::SubEntity& part) {
        bool found = walllightstest::holds(part.pointLights(), light);
        for (size_t index = 0; index < part.renderableCount(); ++index)
            if (const engine3D::Renderable* renderable = part.renderable(index))
                found = found || walllightstest::holds(renderable->getPointLights(), light);
        return found;
    };
    const auto holders = [&scene, &held] {
        int count = 0;
        for (core::WallEntity* entity : scene.wallEntities())
            for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
                count += held(*entity->face(face)) ? 1 : 0;
        return count;
    };
    ASSERT_GT(holders(), 0);
    core::SubEntity loose("loose", nullptr);
    loose.addSecondaryLight(roomtest::RoomScene::entityOf(room)->roomLight());
    loose.addSecondaryLight(roomtest::RoomScene::entityOf(room)->roomLight());

    scene.world.storey().destroyRoomWithoutCommand(room);
    EXPECT_EQ(holders(), 0);
    EXPECT_TRUE(loose.pointLights().empty());
}

namespace walllightstest
{
// How a wall comes to stand inside a room, one stage after another: the
// wall's sides are looked at after every stage.
enum class Stage
{
    // The wall drawn (from inside the room up to its bottom wall, or through
    // its middle, where the room's lamp hangs).
    DrawWall,
    // The room drawn around what stands there, its ceiling shown.
    DrawRoom,
    // The room's ceiling hidden (its sides take the sun) or shown again.
    HideCeiling,
    ShowCeiling,
    // The scene seen in the plan or in 3D; a project opens in the plan.
    Plan,
    View3D,
};

struct InsideRow
{
    const char* name;
    std::vector<math::Vector2<float>> wall;
    std::vector<Stage> stages;
};

// The entity of the wall drawn from the first point to the second: the
// chunk that holds the middle of the two.
core::WallEntity* drawnWall(wallpainttest::WallPaintScene& scene, const std::vector<math::Vector2<float>>& ends)
{
    return scene.wallAt((ends.front().x + ends.back().x) / 2.0f, (ends.front().y + ends.back().y) / 2.0f);
}
} // namespace walllightstest

// Every long face of a wall inside a room that shows its ceiling takes the
// room's light, whichever way it faces: the face turned away from the lamp
// (both faces, when the lamp hangs in the wall) still shows its colour in
// the room's ambient share. So each face's material holds the ambient colour
// (1, 1, 1) and the share 0.3 however the wall came to be there: drawn in
// the room, opened with it (the plan first), or moved between the sun and
// the room. A side lit by the room used to keep its material's first ambient
// colour, black, until its flags happened to change.
TEST(WallLights, BothFacesOfAWallInsideARoomShowTheRoomsAmbientLight)
{
    using walllightstest::Stage;
    // The room spans (0, 0)-(4, 4); its lamp hangs over (2, 2).
    const std::vector<math::Vector2<float>> partition = {{1.5f, 2.5f}, {1.5f, 0.0f}};
    const std::vector<math::Vector2<float>> throughMiddle = {{1.0f, 2.0f}, {3.0f, 2.0f}};
    const walllightstest::InsideRow rows[] = {
        {"partition drawn in the room", partition, {Stage::DrawRoom, Stage::View3D, Stage::DrawWall, Stage::View3D}},
        {"wall through the middle drawn in the room", throughMiddle,
         {Stage::DrawRoom, Stage::View3D, Stage::DrawWall, Stage::View3D}},
        {"partition opened with its room", partition,
         {Stage::DrawRoom, Stage::DrawWall, Stage::Plan, Stage::View3D}},
        {"wall through the middle opened with its room", throughMiddle,
         {Stage::DrawRoom, Stage::DrawWall, Stage::Plan, Stage::View3D}},
        {"from the room to the sun and back", partition,
         {Stage::DrawRoom, Stage::DrawWall, Stage::View3D, Stage::HideCeiling, Stage::ShowCeiling}},
    };
    for (const walllightstest::InsideRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        wallpainttest::WallPaintScene scene;
        engine3D::Light sun;
        scene.sceneManager().sceneMainLight = &sun;
        arch::Room* room = nullptr;
        bool wallDrawn = false;
        core::EEditionModeState mode = core::eEditionModeState2D;
        for (size_t stage = 0; stage < row.stages.size(); ++stage)
        {
            SCOPED_TRACE("after stage " + std::to_string(stage));
            switch (row.stages[stage])
            {
            case Stage::DrawWall:
                scene.draw(row.wall);
                wallDrawn = true;
                break;
            case Stage::DrawRoom:
                room = scene.world.drawRoom(0.0f, 4.0f);
                room->setIsCeilingVisibleWithoutCommand(true);
                break;
            case Stage::HideCeiling:
            case Stage::ShowCeiling:
                room->setIsCeilingVisibleWithoutCommand(row.stages[stage] == Stage::ShowCeiling);
                break;
            case Stage::Plan:
                mode = core::eEditionModeState2D;
                break;
            case Stage::View3D:
                mode = core::eEditionModeState3D;
                break;
            }
            scene.update(mode);
            if (!wallDrawn || mode != core::eEditionModeState3D)
                continue;
            core::WallEntity* entity = walllightstest::drawnWall(scene, row.wall);
            ASSERT_NE(entity, nullptr);
            entity->assignedLight.get();
            const core::RoomEntity* roomEntity = roomtest::RoomScene::entityOf(room);
            const bool roomLit = roomEntity && roomEntity->isCeilingVisible.get();
            for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
            {
                SCOPED_TRACE(side == arch::eWallSideLeft ? "left side" : "right side");
                const core::SubEntity& face = *entity->face(side);
                const engine3D::Material& material = *face.material();
                if (!roomLit)
                {
                    // The sun lights a free wall with the sky's ambient light.
                    EXPECT_TRUE(walllightstest::sunLit(face));
                    EXPECT_TRUE(material.isSunLightEnabled());
                    EXPECT_FLOAT_EQ(material.getSunLightAmbientRatio(), 0.7f);
                    continue;
                }
                ASSERT_EQ(entity->wall()->getRoomByWallSide(side), room);
                EXPECT_FALSE(material.isSunLightEnabled());
                EXPECT_TRUE(walllightstest::holds(face.pointLights(), roomEntity->roomLight()));
                EXPECT_FLOAT_EQ(material.getAmbientRatio(), 0.3f);
                const float* ambient = material.getAmbientColor();
                EXPECT_EQ(std::vector<float>(ambient, ambient + 3), (std::vector<float>{1.0f, 1.0f, 1.0f}))
                    << "the face turned away from the room's lamp is black";
            }
        }
    }
}
