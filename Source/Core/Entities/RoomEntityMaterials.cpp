// The materials of a room's six 3D surfaces and the drag of a catalogue
// material over them.

#include "Architecture/Room.h"
#include "Core/Application/Application.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Utilities/Log.h"

namespace core
{
namespace
{
// The stored name, or the default when the room stores none (or is gone).
std::string storedOr(const arch::Room* room, const std::string& (arch::Room::*stored)() const,
                     const char* fallback)
{
    // The getter comes in as a pointer to member, so one fallback rule serves the six surfaces. An
    // empty stored name counts as no name.
    if (room)
    {
        const std::string& name = (room->*stored)();
        if (!name.empty())
            return name;
    }
    return fallback;
}

// The print preview with the exporter's white print material.
bool printsWhiteFloors()
{
    // Without a camera manager the state falls back to OrbitalCamera, which fails the next test,
    // so the stored floor material stays in use.
    const CameraManager* cameras = CameraManager::instance();
    const PerspectiveCameraState state = cameras ? cameras->getPerspectiveCameraState() : OrbitalCamera;
    if (state != Print3DPreview && state != TransitionPrint3DPreviewToPrint3DPreview)
        return false;
    const Application* application = Application::instance();
    const IPrintExporter* exporter = application ? application->printExporter() : nullptr;
    return exporter && exporter->getPrintMaterial() == 1;
}
} // namespace

std::string RoomEntity::floorMaterialBinding()
{
    // The print check comes first, so the white material wins even over a name the room stores;
    // the stored name itself is left alone.
    if (printsWhiteFloors())
        return kDefaultWhiteMaterial;
    // isTerrain is read even when the room stores a name, because arguments are evaluated before
    // storedOr runs.
    return storedOr(room(), &arch::Room::floorMaterial,
                    isTerrain.get() ? kDefaultTerrainMaterial : kDefaultFloorMaterial);
}

std::string RoomEntity::ceilingMaterialBinding()
{
    return storedOr(room(), &arch::Room::ceilingMaterial, kDefaultWhiteMaterial);
}

std::string RoomEntity::topSlabTopMaterialBinding()
{
    return storedOr(room(), &arch::Room::topSlabTopMaterial, kDefaultSlabMaterial);
}

std::string RoomEntity::bottomSlabBottomMaterialBinding()
{
    return storedOr(room(), &arch::Room::bottomSlabBottomMaterial, kDefaultSlabMaterial);
}

std::string RoomEntity::topSlabOpeningsMaterialBinding()
{
    return storedOr(room(), &arch::Room::topSlabOpeningsMaterial, kDefaultWhiteMaterial);
}

std::string RoomEntity::bottomSlabOpeningsMaterialBinding()
{
    return storedOr(room(), &arch::Room::bottomSlabOpeningsMaterial, kDefaultWhiteMaterial);
}

// The extension is added here, so names in the room and the defaults must come without it: "oak"
// is looked up as "oak.mat", while "oak.mat" would become "oak.mat.mat". The part must exist, as
// it is dereferenced unchecked.
void RoomEntity::applyMaterial(Part which, const std::string& name) const
{
    engine3D::MaterialManager::getInstance()->getMaterialOrStandIn(name + ".mat", part(which)->material());
}

void RoomEntity::onFloorMaterialChanged()
{
    applyMaterial(ePartFloor, floorMaterial.get());
}

void RoomEntity::onCeilingMaterialChanged()
{
    applyMaterial(ePartCeiling, ceilingMaterial.get());
}

void RoomEntity::onTopSlabTopMaterialChanged()
{
    applyMaterial(ePartTopSlabTop, topSlabTopMaterial.get());
}

void RoomEntity::onBottomSlabBottomMaterialChanged()
{
    applyMaterial(ePartBottomSlabBottom, bottomSlabBottomMaterial.get());
}

void RoomEntity::onTopSlabOpeningsMaterialChanged()
{
    applyMaterial(ePartTopSlabOpenings, topSlabOpeningsMaterial.get());
}

void RoomEntity::onBottomSlabOpeningsMaterialChanged()
{
    applyMaterial(ePartBottomSlabOpenings, bottomSlabOpeningsMaterial.get());
}

// Reads the material object on the part rather than the name stored in the room. The part and its
// material must both exist. The first three diffuse components become the colour; a fourth one is
// not passed on.
void RoomEntity::materialInfo(Part which, std::string& name, math::Vector3<float>& colour) const
{
    const engine3D::Material& material = *part(which)->material();
    name = material.getName();
    const float* diffuse = material.getDiffuseColor();
    colour = math::Vector3<float>(diffuse[0], diffuse[1], diffuse[2]);
}

void RoomEntity::ceilingMaterialInfo(std::string& name, math::Vector3<float>& colour) const
{
    materialInfo(ePartCeiling, name, colour);
}

void RoomEntity::floorMaterialInfo(std::string& name, math::Vector3<float>& colour) const
{
    materialInfo(ePartFloor, name, colour);
}

// Previews the material by setting it on the room itself inside an open command group. dragExited
// cancels that group and dropped commits it, so each entry with a material needs one of the two to
// follow.
bool RoomEntity::dragEntered(SubEntity* subEntity, const float*, const std::shared_ptr<engine3D::Material>& material,
                             int32_t dataType)
{
    if (dataType != eDraggedDataTypeMaterial)
        return true;
    Application* application = Application::instance();
    if (!application)
        return true;
    // The selection is cleared before the group opens, so this step stays outside what the group
    // covers.
    clearSelectionForDrag();
    // Remembered so that closeDragGroup can tell this group from one opened by other code.
    mDragGroup = application->beginCommandGroup(kDragGroupLabel, false);

    arch::Room* bound = room();
    // The group is already open at this point; with no room or no material nothing is set, and the
    // later exit or drop still closes it.
    if (!bound || !material)
        return true;
    const std::string& name = material->getName();
    using Setter = void (arch::Room::*)(const std::string&, bool);
    // Pairs each surface with the room's setter for it. The part is recognised by its address, so
    // a further surface that takes a material needs a row here.
    const std::pair<Part, Setter> setters[] = {
        {ePartFloor, &arch::Room::setFloorMaterial},
        {ePartCeiling, &arch::Room::setCeilingMaterial},
        {ePartTopSlabTop, &arch::Room::setTopSlabTopMaterial},
        {ePartBottomSlabBottom, &arch::Room::setBottomSlabBottomMaterial},
        {ePartTopSlabOpenings, &arch::Room::setTopSlabOpeningsMaterial},
        {ePartBottomSlabOpenings, &arch::Room::setBottomSlabOpeningsMaterial},
    };
    // The fill, the outlines and the floor thickness take no material, but
    // the group stays open until the drag leaves.
    for (const auto& setter : setters)
        if (subEntity == part(setter.first))
            (bound->*setter.second)(name, true);
    return true;
}

void RoomEntity::dragExited(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t dataType)
{
    if (dataType == eDraggedDataTypeMaterial)
        closeDragGroup(false);
}

void RoomEntity::dropped(SubEntity* subEntity, const float* position,
                         const std::shared_ptr<engine3D::Material>& material, int32_t dataType)
{
    if (dataType != eDraggedDataTypeMaterial)
        return;
    // The group ends before the base class handles the drop, so whatever the base does falls
    // outside this group.
    closeDragGroup(true);
    StructureEntity::dropped(subEntity, position, material, eDraggedDataTypeMaterial);
}

// The material was set on entering the surface, so moving within it changes nothing.
void RoomEntity::dragMoved(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) {}

void RoomEntity::closeDragGroup(bool commit)
{
    // The member is cleared before any early return, so a second close does nothing and a stale
    // pointer is not compared with a later group.
    utilities::UndoCommandGroup* group = mDragGroup;
    mDragGroup = nullptr;
    if (!group)
        return;
    Application* application = Application::instance();
    // Only the group this entity opened is closed: once another one is
    // innermost, closing would end or revert somebody else's work.
    if (!application || application->commandGroupController().currentCommandGroup() != group)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "room material drag: its group is no longer open");
        return;
    }
    // Ending keeps the material set by dragEntered; cancelling takes it back.
    if (commit)
        application->endCommandGroup();
    else
        application->cancelCommandGroup();
}
} // namespace core
