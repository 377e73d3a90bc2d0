// The materials of a room's surfaces (stored names, defaults, the terrain's
// grass, the white floors of the print preview) and the preview, commit and
// cancel of a catalogue material dragged over the room.

#include "RoomEntityFixture.h"

#include "Core/Camera/CameraManager.h"
#include "LogCapture.h"
#include "Utilities/Log.h"
#include "Utilities/UndoCommandGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace roommaterialstest
{
using roomtest::RoomScene;
using Part = core::RoomEntity::Part;

std::shared_ptr<engine3D::Material> dragged(const std::string& name)
{
    auto material = std::make_shared<engine3D::Material>();
    material->setName(name);
    return material;
}

// The six surfaces with the room's stored name and the entity's property.
struct Surface
{
    Part part;
    const std::string& (arch::Room::*stored)() const;
    const char* fallback;
};
const Surface kSurfaces[] = {
    {core::RoomEntity::ePartFloor, &arch::Room::floorMaterial, "parquet_022"},
    {core::RoomEntity::ePartCeiling, &arch::Room::ceilingMaterial, "blanc_001"},
    {core::RoomEntity::ePartTopSlabTop, &arch::Room::topSlabTopMaterial, "enduit_004"},
    {core::RoomEntity::ePartBottomSlabBottom, &arch::Room::bottomSlabBottomMaterial, "enduit_004"},
    {core::RoomEntity::ePartTopSlabOpenings, &arch::Room::topSlabOpeningsMaterial, "blanc_001"},
    {core::RoomEntity::ePartBottomSlabOpenings, &arch::Room::bottomSlabOpeningsMaterial, "blanc_001"},
};

class RoomEntityMaterials : public testing::Test
{
protected:
    void update() { entity.updateApplicationEditionModeState(core::eEditionModeState3D, 0.0f, 0); }
    std::string shown(Part part) const { return roomtest::materialName(*entity.part(part)); }
    bool groupOpen() { return rooms.application().hasCommandGroup(); }

    RoomScene rooms;
    arch::Room* room = rooms.drawRoom(0.0f, 4.0f);
    core::RoomEntity& entity = *RoomScene::entityOf(room);
    const float at[2] = {1.0f, 1.0f};
};
} // namespace roommaterialstest

using roommaterialstest::RoomEntityMaterials;

// Without stored names every surface shows its default; the terrain flag
// turns the default floor into grass without a stored change; a stored name
// wins over both.
TEST_F(RoomEntityMaterials, DefaultsAndStoredNames)
{
    update();
    for (const roommaterialstest::Surface& surface : roommaterialstest::kSurfaces)
        EXPECT_EQ(shown(surface.part), surface.fallback) << entity.part(surface.part)->name();

    room->setIsTerrainWithoutCommand(true);
    update();
    EXPECT_EQ(entity.floorMaterial.get(), "ground_herbe_2");
    EXPECT_EQ(shown(core::RoomEntity::ePartFloor), "ground_herbe_2");
    EXPECT_EQ(room->floorMaterial(), "");

    room->setFloorMaterialWithoutCommand("tomette_007");
    room->setCeilingMaterialWithoutCommand("parquet_022");
    update();
    EXPECT_EQ(shown(core::RoomEntity::ePartFloor), "tomette_007");
    EXPECT_EQ(shown(core::RoomEntity::ePartCeiling), "parquet_022");

    std::string name;
    math::Vector3<float> colour;
    entity.floorMaterialInfo(name, colour);
    EXPECT_EQ(name, "tomette_007");
    const float* expected = entity.part(core::RoomEntity::ePartFloor)->material()->getDiffuseColor();
    EXPECT_EQ(colour, math::Vector3<float>(expected[0], expected[1], expected[2]));
    entity.ceilingMaterialInfo(name, colour);
    EXPECT_EQ(name, "parquet_022");
}

// In the print preview (and between two of its framings) with the white
// print material every floor is white; the other states, or another print
// material, keep the floor's own, which comes back when the preview ends.
TEST_F(RoomEntityMaterials, PrintPreviewWhitensTheFloor)
{
    core::CameraManager cameras;
    roomtest::FixedPrintExporter exporter;
    rooms.application().setPrintExporter(&exporter);
    room->setFloorMaterialWithoutCommand("tomette_007");
    struct Case
    {
        core::PerspectiveCameraState state;
        int printMaterial;
        const char* floor;
    };
    const Case cases[] = {
        {core::Print3DPreview, 1, "blanc_001"},
        {core::TransitionPrint3DPreviewToPrint3DPreview, 1, "blanc_001"},
        {core::TransitionToPrint3DPreview, 1, "tomette_007"},
        {core::TransitionPrint3DPreviewTo2D, 1, "tomette_007"},
        {core::OrbitalCamera, 1, "tomette_007"},
        {core::Print3DPreview, 0, "tomette_007"},
    };
    for (const Case& c : cases)
    {
        exporter.printMaterial = c.printMaterial;
        cameras.setPerspectiveCameraState(core::FreeCamera);
        cameras.setPerspectiveCameraState(c.state);
        update();
        EXPECT_EQ(shown(core::RoomEntity::ePartFloor), c.floor) << int(c.state) << " " << c.printMaterial;
        EXPECT_EQ(shown(core::RoomEntity::ePartCeiling), "blanc_001");
    }
    rooms.application().setPrintExporter(nullptr);
}

// A drop on each surface writes the room's name of that surface in one undo
// step, which undo takes back; the plan's fill opens a group that leaving
// cancels, with the room unchanged.
TEST_F(RoomEntityMaterials, DropOnEachSurface)
{
    const std::shared_ptr<engine3D::Material> tile = roommaterialstest::dragged("tomette_007");
    for (const roommaterialstest::Surface& surface : roommaterialstest::kSurfaces)
    {
        core::SubEntity* part = entity.part(surface.part);
        SCOPED_TRACE(part->name());
        const int steps = rooms.undoSteps();
        EXPECT_TRUE(entity.dragEntered(part, at, tile, core::eDraggedDataTypeMaterial));
        EXPECT_TRUE(groupOpen());
        EXPECT_EQ((room->*surface.stored)(), "tomette_007") << "the preview";
        update();
        EXPECT_EQ(shown(surface.part), "tomette_007");
        entity.dropped(part, at, tile, core::eDraggedDataTypeMaterial);
        EXPECT_FALSE(groupOpen());
        EXPECT_EQ(rooms.undoSteps(), steps + 1);
        rooms.application().undo();
        EXPECT_EQ((room->*surface.stored)(), "");
        update();
        EXPECT_EQ(shown(surface.part), surface.fallback);
    }

    const int steps = rooms.undoSteps();
    for (const core::RoomEntity::Part other : {core::RoomEntity::ePartFill, core::RoomEntity::ePartFloorThickness})
    {
        EXPECT_TRUE(entity.dragEntered(entity.part(other), at, tile, core::eDraggedDataTypeMaterial));
        EXPECT_TRUE(groupOpen());
        entity.dragExited(entity.part(other), at, tile, core::eDraggedDataTypeMaterial);
        EXPECT_FALSE(groupOpen());
    }
    EXPECT_EQ(rooms.undoSteps(), steps);
    for (const roommaterialstest::Surface& surface : roommaterialstest::kSurfaces)
        EXPECT_EQ((room->*surface.stored)(), "");
}

// Leaving a surface cancels its preview; dropping the name the room already
// stores records no command, while dropping the default the ceiling merely
// shows stores it.
TEST_F(RoomEntityMaterials, PreviewCancelAndSkipWhenUnchanged)
{
    core::SubEntity* floor = entity.part(core::RoomEntity::ePartFloor);
    core::SubEntity* ceiling = entity.part(core::RoomEntity::ePartCeiling);
    entity.dragEntered(floor, at, roommaterialstest::dragged("tomette_007"), core::eDraggedDataTypeMaterial);
    entity.dragExited(floor, at, nullptr, core::eDraggedDataTypeMaterial);
    EXPECT_EQ(room->floorMaterial(), "");
    EXPECT_FALSE(groupOpen());

    entity.dragEntered(ceiling, at, roommaterialstest::dragged("blanc_001"), core::eDraggedDataTypeMaterial);
    EXPECT_EQ(room->ceilingMaterial(), "blanc_001");
    entity.dropped(ceiling, at, roommaterialstest::dragged("blanc_001"), core::eDraggedDataTypeMaterial);

    entity.dragEntered(ceiling, at, roommaterialstest::dragged("blanc_001"), core::eDraggedDataTypeMaterial);
    utilities::UndoCommandGroup* group = rooms.application().commandGroupController().currentCommandGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->commands().empty());
    entity.dragExited(ceiling, at, nullptr, core::eDraggedDataTypeMaterial);
}

// A selected room is deselected through the selection tool before the
// preview; the group carries the drag's label; other drag kinds do nothing.
TEST_F(RoomEntityMaterials, SelectionLabelAndOtherKinds)
{
    roomtest::CountingSelectionTool tool;
    rooms.application().setSelectionTool(&tool);
    core::SubEntity* floor = entity.part(core::RoomEntity::ePartFloor);
    const std::shared_ptr<engine3D::Material> tile = roommaterialstest::dragged("tomette_007");

    EXPECT_TRUE(entity.dragEntered(floor, at, tile, 1));
    EXPECT_FALSE(groupOpen());
    EXPECT_EQ(room->floorMaterial(), "");

    entity.dragEntered(floor, at, tile, core::eDraggedDataTypeMaterial);
    entity.dragExited(floor, at, tile, core::eDraggedDataTypeMaterial);
    EXPECT_EQ(tool.clears, 0);

    rooms.selection.select(&entity);
    ASSERT_TRUE(entity.isSelected());
    testing_support::LogCapture log;
    entity.dragEntered(floor, at, tile, core::eDraggedDataTypeMaterial);
    EXPECT_EQ(tool.clears, 1);
    EXPECT_EQ(log.count(eLogLevelDebug, "RoomEntity::dragEntered eDraggedDataTypeMaterial"), 1);
    entity.dragExited(floor, at, tile, core::eDraggedDataTypeMaterial);
    rooms.application().setSelectionTool(nullptr);
}

// An exit or a drop without a drag of this entity leaves another open group
// alone.
TEST_F(RoomEntityMaterials, ExitWithoutDragLeavesOtherGroups)
{
    rooms.application().beginCommandGroup("RoomEntityTest::other", false);
    entity.dragExited(entity.part(core::RoomEntity::ePartFloor), at, nullptr, core::eDraggedDataTypeMaterial);
    entity.dropped(entity.part(core::RoomEntity::ePartFloor), at, roommaterialstest::dragged("tomette_007"),
                   core::eDraggedDataTypeMaterial);
    EXPECT_TRUE(groupOpen());
    rooms.application().endCommandGroup();
}

// The room goes while its drag is open: the entity cancels the group, so no
// later command lands in it and no group is left open.
TEST_F(RoomEntityMaterials, DestroyedDuringDragCancelsTheGroup)
{
    const int steps = rooms.undoSteps();
    entity.dragEntered(entity.part(core::RoomEntity::ePartFloor), at, roommaterialstest::dragged("tomette_007"),
                       core::eDraggedDataTypeMaterial);
    ASSERT_TRUE(groupOpen());
    rooms.storey().destroyRoomWithoutCommand(room);
    EXPECT_FALSE(groupOpen());
    EXPECT_EQ(rooms.undoSteps(), steps);
}
