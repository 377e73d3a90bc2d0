// Which parts of a room show against the storey, the edition mode, the
// camera, the print export and the selection; and how the room light is
// placed and shared among the surfaces.
#include "FakeThumbnailManager.h"
#include "FakeWallTopMenu.h"
#include "RoomEntityFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/SceneQuery.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Light.h"
#include "Engine3D/SceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace roomvisibilitytest
{
using ShownRoom = core::RoomEntity;

// A print exporter whose room sets the test fills.
class RoomSetsExporter : public core::IPrintExporter
{
public:
    bool isRoomPrinted(const ShownRoom* room) const override { return room == printed; }
    bool isRoomInPrintSelection(const ShownRoom* room) const override { return room == inPrint; }
    const ShownRoom* printed = nullptr;
    const ShownRoom* inPrint = nullptr;
};

// One room 2.5 high on the ground level (or at the altitude given), with a
// camera manager, a capture manager, a wall-top menu and a print exporter
// installed; the reference altitude is raised through the menu.
class RoomVisibilityScene
{
public:
    explicit RoomVisibilityScene(float roomAltitude = 0.0f)
    {
        application().setContextualMenuInterface(&menu);
        application().setThumbnailManager(&captures);
        application().setPrintExporter(&exporter);
        room = world.drawRoom(0.0f, 4.0f, roomAltitude);
        entity = roomtest::RoomScene::entityOf(room);
    }
    ~RoomVisibilityScene()
    {
        application().setPrintExporter(nullptr);
        application().setThumbnailManager(nullptr);
        application().setContextualMenuInterface(nullptr);
    }
    core::Application& application() { return world.application(); }
    void update(core::EEditionModeState mode)
    {
        application().setEditionModeState(mode);
        entity->updateApplicationEditionModeState(mode, 0.0f, 0);
    }
    bool shown(ShownRoom::Part which) const { return entity->part(which)->isVisible(); }

    roomtest::RoomScene world;
    core::CameraManager cameras;
    core_test::FakeThumbnailManager captures;
    core_test::FakeWallTopMenu menu;
    RoomSetsExporter exporter;
    arch::Room* room = nullptr;
    ShownRoom* entity = nullptr;
};

// Where the room lies against the ground storey: drawn at 5 it is above;
// with the edited wall top at 10 it is far below.
enum RoomPlacement
{
    kRoomAbove,
    kRoomCrosses,
    kRoomBelow,
};
constexpr float kFarAboveTheRoom = 10.0f;

struct RoomRow
{
    const char* name;
    core::EEditionModeState mode;
    core::PerspectiveCameraState camera;
    RoomPlacement placement;
    bool terrain;
    bool ceilingFlag;
    bool exporting;
    // Expected.
    bool visibility;
    bool ceiling;
    bool slabTop;
    bool floor3D;
    bool fill;
};

TEST(RoomVisibility, RulesByModeCameraAndPlacement)
{
    using namespace core;
    const RoomRow rows[] = {
        {"plan, on the storey", eEditionModeState2D, OrbitalCamera, kRoomCrosses, false, true, false, true, true, false,
         false, true},
        {"plan, room above", eEditionModeState2D, OrbitalCamera, kRoomAbove, false, true, false, false, false, false,
         false, false},
        {"plan, room far below", eEditionModeState2D, OrbitalCamera, kRoomBelow, false, true, false, false, true, true,
         false, false},
        {"orbit 3D, room above", eEditionModeState3D, OrbitalCamera, kRoomAbove, false, true, false, false, false,
         false, false, false},
        {"first person, room above", eEditionModeState3D, FPSCamera, kRoomAbove, false, true, false, true, true, true,
         true, false},
        {"orbit 3D, room below", eEditionModeState3D, OrbitalCamera, kRoomBelow, false, true, false, true, true, true,
         true, false},
        {"terrain below", eEditionModeState3D, OrbitalCamera, kRoomBelow, true, true, false, true, false, false, true,
         false},
        {"terrain in first person", eEditionModeState3D, FPSCamera, kRoomCrosses, true, true, false, true, false,
         false, true, false},
        {"ceiling off, 3D", eEditionModeState3D, OrbitalCamera, kRoomCrosses, false, false, false, true, false, false,
         true, false},
        {"print export, ceiling off", eEditionModeState3D, OrbitalCamera, kRoomCrosses, false, false, true, false,
         false, false, false, false},
        {"print export, ceiling off, plan", eEditionModeState2D, OrbitalCamera, kRoomCrosses, false, false, true, false,
         false, false, false, false},
        {"print export, ceiling on", eEditionModeState3D, OrbitalCamera, kRoomCrosses, false, true, true, true, true,
         false, true, false},
        {"print preview hides the slab top", eEditionModeState3D, Print3DPreview, kRoomBelow, false, true, false, true,
         true, false, true, false},
        {"floor hidden while the camera flies to the preview", eEditionModeState3D, TransitionToPrint3DPreview,
         kRoomCrosses, false, true, false, true, true, false, false, false},
    };
    for (const RoomRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        RoomVisibilityScene scene(row.placement == kRoomAbove ? 5.0f : 0.0f);
        scene.room->setIsTerrainWithoutCommand(row.terrain);
        scene.room->setIsCeilingVisibleWithoutCommand(row.ceilingFlag);
        scene.application().setRoomsWithoutCeilingHidden(row.exporting);
        scene.cameras.setPerspectiveCameraState(row.camera);
        if (row.placement == kRoomBelow)
            scene.menu.altitude.set(kFarAboveTheRoom);
        scene.update(row.mode);
        EXPECT_EQ(scene.entity->visibility(), row.visibility);
        EXPECT_EQ(scene.entity->isCeilingVisible.get(), row.ceiling);
        EXPECT_EQ(scene.entity->isTopSlabTopVisible.get(), row.slabTop);
        EXPECT_EQ(scene.entity->isFloor3DVisible.get(), row.floor3D);
        EXPECT_EQ(scene.shown(ShownRoom::ePartFill), row.fill);
        EXPECT_EQ(scene.shown(ShownRoom::ePartFloor), row.floor3D);
        const bool in3D = row.mode != eEditionModeState2D;
        // The orbital camera, looking in from above, draws no ceiling.
        const bool ceilingDrawn = in3D && row.ceiling && row.camera != OrbitalCamera;
        EXPECT_EQ(scene.shown(ShownRoom::ePartCeiling), ceilingDrawn);
        EXPECT_EQ(scene.shown(ShownRoom::ePartTopSlabTop), in3D && row.slabTop);
        EXPECT_EQ(scene.shown(ShownRoom::ePartBottomSlabBottom), in3D && row.visibility);
        // A surface has a renderable exactly while it is shown.
        EXPECT_EQ(scene.entity->part(ShownRoom::ePartCeiling)->renderable(0) != nullptr, ceilingDrawn);
        // What the model asks of the scene is what the entity shows.
        const arch::SceneQuery* query = scene.world.scene.architecture().sceneQuery();
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->isRoomVisible(*scene.room), row.visibility);
        EXPECT_EQ(query->isRoomCeilingVisible(*scene.room), row.ceiling);
        EXPECT_EQ(query->isRoomTopSlabTopVisible(*scene.room), row.slabTop);
    }
}

TEST(RoomVisibility, PlacedAgainstTheEditedWallTopUnlessSelected)
{
    RoomVisibilityScene scene;
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(scene.entity->visibilityByCurrentStoreyAltitude(), core::StructureEntity::eStructureCrossesStorey);
    // A wall top edited at the room's top slab: the unselected room ends there.
    const float top = scene.room->getHeight() + scene.room->topSlabThickness();
    scene.menu.altitude.set(top);
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(scene.entity->visibilityByCurrentStoreyAltitude(), core::StructureEntity::eStructureEndsAtStorey);
    // A wall top below the storey does not lower the reference.
    scene.menu.altitude.set(-5.0f);
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(scene.entity->visibilityByCurrentStoreyAltitude(), core::StructureEntity::eStructureCrossesStorey);
}

TEST(RoomVisibility, ShownPartsOverEveryEditionMode)
{
    using namespace core;
    struct Row
    {
        EEditionModeState mode;
        bool fill, ceiling, bottomSlab, floor, thickness, lightOn;
    };
    // The camera orbits: outside the print modes it draws no ceiling.
    const Row rows[] = {
        {eEditionModeState2D, true, false, false, false, false, false},
        {eEditionModeState3D, false, false, true, true, false, true},
        {eEditionModeStatePrint3D, false, true, false, false, false, false},
        {eEditionModeStateTransition2DTo3D, false, false, true, true, false, true},
        {eEditionModeStateTransition3DTo2D, false, false, true, true, false, true},
        {eEditionModeStateTransition2DToPrint3D, false, true, true, false, false, false},
        {eEditionModeStateTransition3DToPrint3D, false, true, true, false, false, false},
        {eEditionModeStateTransitionPrint3DTo2D, false, false, true, true, false, true},
    };
    std::vector<std::vector<bool>> results;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(int(row.mode));
        RoomVisibilityScene scene;
        scene.update(row.mode);
        const std::vector<bool> got = {scene.shown(ShownRoom::ePartFill),
                                       scene.shown(ShownRoom::ePartCeiling),
                                       scene.shown(ShownRoom::ePartBottomSlabBottom),
                                       scene.shown(ShownRoom::ePartFloor),
                                       scene.shown(ShownRoom::ePartFloorThickness),
                                       scene.entity->roomLight()->isActive()};
        EXPECT_EQ(got, (std::vector<bool>{row.fill, row.ceiling, row.bottomSlab, row.floor, row.thickness,
                                          row.lightOn}));
        results.push_back(got);
    }
    // The passage from the print preview back to the plan is shown like the
    // passage from 3D to 2D.
    EXPECT_EQ(results[7], results[4]);
}

TEST(RoomVisibility, PrintedRoomsShowTheirFloorAndFill)
{
    // The room in the print in progress shows its floor and thickness; a
    // room printed in another set shows its plan fill instead.
    for (const bool inPrint : {true, false})
    {
        SCOPED_TRACE(inPrint);
        RoomVisibilityScene scene;
        (inPrint ? scene.exporter.inPrint : scene.exporter.printed) = scene.entity;
        scene.update(core::eEditionModeStatePrint3D);
        EXPECT_EQ(scene.shown(ShownRoom::ePartFloor), inPrint);
        EXPECT_EQ(scene.shown(ShownRoom::ePartFloorThickness), inPrint);
        EXPECT_EQ(scene.shown(ShownRoom::ePartFill), !inPrint);
    }
}

TEST(RoomVisibility, HiddenSelectedRoomLeavesTheSelectionOnce)
{
    RoomVisibilityScene scene;
    scene.update(core::eEditionModeState2D);
    scene.world.selection.select(scene.entity);
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(scene.world.selection.toggles, 0);

    // The room drops below the plan's storey: nothing of it shows.
    scene.menu.altitude.set(kFarAboveTheRoom);
    scene.update(core::eEditionModeState2D);
    EXPECT_FALSE(scene.entity->visibility());
    EXPECT_FALSE(scene.world.selection.isEntitySelected(scene.entity));
    EXPECT_EQ(scene.world.selection.toggles, 1);
    // Later evaluations of the hidden room do not select it again.
    scene.menu.altitude.set(kFarAboveTheRoom + 1.0f);
    scene.update(core::eEditionModeState2D);
    scene.update(core::eEditionModeState2D);
    EXPECT_FALSE(scene.world.selection.isEntitySelected(scene.entity));
    EXPECT_EQ(scene.world.selection.toggles, 1);
}

// The entity counts as selected but the model's element list does not hold
// it: hiding it toggles nothing, since a toggle would select the element.
TEST(RoomVisibility, HiddenRoomOutsideTheElementListIsNotToggled)
{
    RoomVisibilityScene scene;
    scene.world.selection.select(scene.entity);
    scene.world.selection.listsElements = false;
    scene.update(core::eEditionModeState2D);
    ASSERT_TRUE(scene.entity->isSelected());
    scene.menu.altitude.set(kFarAboveTheRoom);
    scene.update(core::eEditionModeState2D);
    EXPECT_FALSE(scene.entity->visibility());
    EXPECT_EQ(scene.world.selection.toggles, 0);
}

TEST(RoomLight, SettingsAndPlacement)
{
    RoomVisibilityScene scene;
    const engine3D::Light& light = *scene.entity->roomLight();
    EXPECT_EQ(light.getType(), engine3D::eLightTypePoint);
    EXPECT_FLOAT_EQ(light.mIntensity, 0.015f);
    EXPECT_FLOAT_EQ(light.mAttenuation.x, 0.015f);
    EXPECT_FLOAT_EQ(light.mAttenuation.y, 0.0f);
    EXPECT_FLOAT_EQ(light.mAttenuation.z, 0.0005f);
    EXPECT_FLOAT_EQ(light.mOffset.z, 1.2f);
    EXPECT_FLOAT_EQ(light.getShadowIntensity(), 0.1f);

    scene.update(core::eEditionModeState3D);
    const math::Vector3<float> position = scene.entity->lightNode()->transform.get().position;
    EXPECT_NEAR(position.x, 2.0f, 1e-4f);
    EXPECT_NEAR(position.y, 2.0f, 1e-4f);
    EXPECT_NEAR(position.z, scene.room->getHeight() - 0.4f, 1e-4f);
    EXPECT_EQ(scene.entity->assignedLight.get(), &light);

    // 3D to 2D turns the light off, 2D to 3D on with shadows.
    EXPECT_TRUE(light.isActive());
    scene.update(core::eEditionModeStateTransition3DTo2D);
    scene.update(core::eEditionModeState2D);
    EXPECT_FALSE(light.isActive());
    EXPECT_FALSE(light.getCastShadows());
    scene.update(core::eEditionModeStateTransition2DTo3D);
    EXPECT_TRUE(light.isActive());
    EXPECT_TRUE(light.getCastShadows());
}

TEST(RoomLight, DistributionWithTheCeilingShownAndHidden)
{
    using namespace core;
    struct Row
    {
        const char* name;
        bool ceilingFlag;
        PerspectiveCameraState camera;
    };
    const Row rows[] = {
        {"ceiling shown, orbit", true, OrbitalCamera},
        {"ceiling shown, first person", true, FPSCamera},
        {"ceiling hidden, orbit", false, OrbitalCamera},
        {"ceiling hidden, print preview", false, Print3DPreview},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RoomVisibilityScene scene;
        engine3D::Light sun;
        scene.world.scene.app.sceneManager.sceneMainLight = &sun;
        scene.room->setIsCeilingVisibleWithoutCommand(row.ceilingFlag);
        scene.cameras.setPerspectiveCameraState(row.camera);
        scene.update(eEditionModeState3D);
        engine3D::Light* own = scene.entity->roomLight();
        const SubEntity& floor = *scene.entity->part(ShownRoom::ePartFloor);
        const SubEntity& ceiling = *scene.entity->part(ShownRoom::ePartCeiling);
        const SubEntity& slabTop = *scene.entity->part(ShownRoom::ePartTopSlabTop);
        const auto lists = [](const std::vector<engine3D::Light*>& held, const engine3D::Light* light) {
            return std::find(held.begin(), held.end(), light) != held.end();
        };
        const auto sunLit = [](const SubEntity& part) { return part.testFlags(SubEntity::ePropertySunLightEnabled); };
        const auto flag1 = [](const SubEntity& part) { return part.testFlags(SubEntity::ePropertyFlag1); };
        // The floor is lit by the main light whenever it shows in 3D.
        EXPECT_TRUE(lists(floor.shadowLights(), &sun));
        if (row.ceilingFlag)
        {
            EXPECT_EQ(scene.entity->assignedLight.get(), own);
            EXPECT_FALSE(sunLit(floor));
            EXPECT_TRUE(lists(floor.pointLights(), own));
            EXPECT_FLOAT_EQ(floor.ambientRatio(), 0.3f);
            EXPECT_FLOAT_EQ(floor.shadowIntensityFactor(), 0.6666667f);
            // In first person the room light also lights the floor as a light.
            EXPECT_EQ(lists(floor.shadowLights(), own), row.camera == FPSCamera);
            EXPECT_TRUE(lists(ceiling.shadowLights(), &sun));
            if (row.camera == FPSCamera)
            {
                // Seen from inside: the room's lamp and a high indoor ambient.
                EXPECT_FALSE(sunLit(ceiling));
                EXPECT_TRUE(lists(ceiling.pointLights(), own));
                EXPECT_FLOAT_EQ(ceiling.ambientRatio(), 0.75f);
            }
            else
            {
                // Seen from above it is the room's top: the sun and the sky's
                // ambient light it, never the lamp under it, so that it is
                // dark at night.
                EXPECT_TRUE(sunLit(ceiling));
                EXPECT_TRUE(flag1(ceiling));
                EXPECT_TRUE(ceiling.pointLights().empty());
                EXPECT_FLOAT_EQ(ceiling.sunLightAmbientRatio(), 0.7f);
                EXPECT_FLOAT_EQ(ceiling.shadowIntensityFactor(), 1.0f);
            }
            // What the surfaces hold has reached their materials, which draw.
            for (const SubEntity* surface : {&floor, &ceiling})
            {
                EXPECT_EQ(surface->material()->getAmbientColor()[0], 1.0f);
                EXPECT_EQ(surface->material()->getPointLightCount(), int32_t(surface->pointLights().size()));
            }
            EXPECT_TRUE(sunLit(slabTop));
            EXPECT_TRUE(flag1(slabTop));
            EXPECT_FLOAT_EQ(slabTop.sunLightAmbientRatio(), 0.7f);
            EXPECT_FLOAT_EQ(slabTop.shadowIntensityFactor(), 1.0f);
            EXPECT_TRUE(lists(slabTop.shadowLights(), &sun));
        }
        else
        {
            EXPECT_EQ(scene.entity->assignedLight.get(), nullptr);
            EXPECT_TRUE(sunLit(floor));
            EXPECT_FALSE(lists(floor.pointLights(), own));
            EXPECT_FLOAT_EQ(floor.sunLightAmbientRatio(), 0.7f);
            EXPECT_FLOAT_EQ(floor.shadowIntensityFactor(), 1.0f);
            const bool preview = row.camera == Print3DPreview;
            EXPECT_EQ(flag1(floor), !preview);
            if (preview)
            {
                EXPECT_FALSE(flag1(*scene.entity->part(ShownRoom::ePartFloorThickness)));
            }
            EXPECT_TRUE(ceiling.shadowLights().empty());
            EXPECT_TRUE(ceiling.pointLights().empty());
        }
        // The openings of both slabs are lit indoors whatever the ceiling.
        for (const ShownRoom::Part openings : {ShownRoom::ePartTopSlabOpenings, ShownRoom::ePartBottomSlabOpenings})
        {
            const SubEntity& part = *scene.entity->part(openings);
            EXPECT_FALSE(sunLit(part));
            EXPECT_TRUE(lists(part.pointLights(), own));
            EXPECT_FLOAT_EQ(part.ambientRatio(), 0.3f);
        }
    }
}

TEST(RoomLight, NoMainLightIsSkipped)
{
    RoomVisibilityScene scene;
    scene.cameras.setPerspectiveCameraState(core::FPSCamera);
    scene.update(core::eEditionModeState3D);
    const core::SubEntity& ceiling = *scene.entity->part(ShownRoom::ePartCeiling);
    EXPECT_TRUE(ceiling.shadowLights().empty());
    EXPECT_EQ(ceiling.pointLights().size(), 1u);
}
} // namespace roomvisibilitytest
