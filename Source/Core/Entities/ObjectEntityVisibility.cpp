/*
 * Decides whether a placed object is seen for the current storey and mode, and switches its parts
 * on or off to match. The dirty binding is the entry point: it asks the storey test first, then
 * derives separate answers for the plan drawings, the 3D parts, the parts that cut a support and
 * the print parts. The storey test mostly reuses the visibility class held by the wall or room
 * entity that carries the object, and compares altitudes itself only for some top-slab objects and
 * for objects without a support. Leaving the selection comes last, once the parts are set.
 */
#include "Core/Entities/ObjectEntity.h"

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Room.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace core
{
namespace
{
using Visibility = StructureEntity::VisibilityByCurrentStoreyAltitude;

const char* const kTopSlabTopSurface = "topSlabTop";

Visibility wallVisibility(const arch::Wall* wall)
{
    // A missing wall, a wall without an entity and an entity of another kind all end as "above
    // storey", the class that the callers hide in plan and show in 3D only to a first-person
    // camera.
    const auto* entity = wall ? static_cast<const ElementEntity*>(wall->getEntity()) : nullptr;
    const WallEntity* wallEntity = entity ? entity->asWallEntity() : nullptr;
    return wallEntity ? wallEntity->visibilityByCurrentStoreyAltitude() : StructureEntity::eStructureAboveStorey;
}

Visibility roomVisibility(const arch::Room* room)
{
    const auto* entity = room ? static_cast<const ElementEntity*>(room->getEntity()) : nullptr;
    const RoomEntity* roomEntity = entity ? entity->asRoomEntity() : nullptr;
    return roomEntity ? roomEntity->visibilityByCurrentStoreyAltitude() : StructureEntity::eStructureAboveStorey;
}

// A slab at the top or bottom of its stack stands for the chunk next to it.
const arch::Wall* visibilityWall(const arch::Wall* wall)
{
    // A slab chunk with no neighbour on the wanted side falls through to the next test and finally
    // to itself, so the result is never null for a valid wall.
    if (wall->isTopSlabChunk())
        if (const arch::Wall* below = wall->getFirstBelowWall(true))
            return below;
    if (wall->isBottomSlabChunk())
        if (const arch::Wall* above = wall->getFirstAboveWall(true))
            return above;
    return wall;
}

bool isFirstPerson(PerspectiveCameraState state)
{
    // The flight towards the first-person target already counts, so the objects are in place
    // before the camera arrives.
    return state == FPSCamera || state == TransitionToFPSTarget;
}
} // namespace

// The supports are tried in a fixed order and the first one found decides: attached wall, primary
// room, parent object, then the object's own altitude.
bool ObjectEntity::isShownOnItsStorey(const arch::Object& object, EEditionModeState mode) const
{
    const bool plan = mode == eEditionModeState2D;
    const bool firstPerson = isFirstPerson(StructureEntity::perspectiveCameraState());
    const ArchitectureSite* site = architectureSite();
    const float storeyAltitude = site ? site->currentStoreyAltitude() : 0.0f;
    const arch::ObjectConstraint2* first = object.getPrimaryConstraint2();
    const std::string surface = first ? first->surfaceId : std::string();
    const bool onTopSlab = surface == kTopSlabTopSurface;
    const bool roof = object.constraintType() == arch::ConstraintTypeRoof;
    const arch::Room* room = object.getPrimaryRoom();

    if (const arch::Wall* wall = object.getAttachedWall())
    {
        // The room's class wins over the wall's, except for an object on the top slab, which
        // follows the wall or the chunk that stands for it.
        const Visibility g = room && !onTopSlab ? roomVisibility(room) : wallVisibility(visibilityWall(wall));
        if (plan)
            return g == StructureEntity::eStructureCrossesStorey;
        return firstPerson || g != StructureEntity::eStructureAboveStorey;
    }
    if (room)
    {
        const Visibility g = roomVisibility(room);
        const bool aboveOrCrossing =
            g == StructureEntity::eStructureAboveStorey || g == StructureEntity::eStructureCrossesStorey;
        if (!plan)
        {
            if (firstPerson || StructureEntity::capturingMode() == 1)
                return true;
            // The condition covers both roof and top-slab objects. With a room that crosses the
            // storey, a roof object is hidden because it would sit over the open view, while an
            // object on the floor is shown.
            return roof || onTopSlab ? !aboveOrCrossing : g != StructureEntity::eStructureAboveStorey;
        }
        if (roof)
            return g == StructureEntity::eStructureBelowStorey || g == StructureEntity::eStructureEndsAtStorey;
        if (!onTopSlab)
            return g == StructureEntity::eStructureCrossesStorey;
        if (g == StructureEntity::eStructureEndsAtStorey)
            return true;
        const float contourAltitude = room->contour() ? room->contour()->altitude() : 0.0f;
        // Altitude of the slab's upper face: a contour at 0, a height of 2.5 and a slab of 0.2
        // give 2.7. An object with constraint altitude 0 is then drawn in the plan of a storey at
        // 2.7, within the tolerance.
        const float top = contourAltitude + room->getHeight() + room->topSlabThickness();
        return std::fabs(top + object.constraint().altitude - storeyAltitude) <= kAltitudeTolerance;
    }
    if (const arch::Object* parent = object.getParentObject())
    {
        // An object placed on another one has no storey test of its own and takes the visibility
        // of its parent's entity; without that entity it is hidden.
        const auto* entity = static_cast<const ElementEntity*>(parent->getEntity());
        return entity && entity->isVisible();
    }
    const arch::Architecture* architecture = object.architecture();
    // The higher of the box's bottom and the position is used, so a box reaching below the
    // position does not pull the object to a lower storey.
    const float standing = std::max(object.computeWorldAABB().minimum.z, object.transform().position.z);
    const float level = architecture ? architecture->nearestStoreyAltitude(standing) : 0.0f;
    if (plan)
        return std::fabs(level - storeyAltitude) <= kAltitudeTolerance;
    if (firstPerson || !roof)
        return true;
    return storeyAltitude + kAltitudeTolerance >= object.getWorldBottom();
}

uint32_t ObjectEntity::visibleDirtyBinding()
{
    // The count is taken before the early return, so an evaluation without an object has a value
    // to return too.
    const uint32_t count = nextCount(mVisibleDirty);
    const arch::Object* object = getObject();
    if (!object)
        return count;
    const Application* application = Application::instance();
    const EEditionModeState mode = StructureEntity::visibilityEditionMode(
        application ? application->getEditionModeState() : eEditionModeState2D);
    const arch::EConstraintType type = object->constraintType();

    // A moved object stays in view wherever it passes.
    const bool shown = isBeingDragged() || isShownOnItsStorey(*object, mode);
    const bool print = mode == eEditionModeStatePrint3D || mode == eEditionModeStateTransition2DToPrint3D ||
                       mode == eEditionModeStateTransition3DToPrint3D;
    const bool plan = mode == eEditionModeState2D;
    const bool show2D = shown && object->isVisible() && plan;
    // In plan mode the 3D parts are withheld only from wall-constrained objects; objects of other
    // types keep them on beside the top view.
    const bool show3D = shown && object->isVisible() && !print && (type != arch::ConstraintTypeWall || !plan);

    for (SubEntity* part : mTopViewSubEntities)
        part->setVisible(show2D);
    for (SubEntity* part : mBayTopViewSubEntities)
        part->setVisible(show2D);
    if (mBayViewSubEntity)
        mBayViewSubEntity->setVisible(show2D);
    for (SubEntity* part : mSubEntities3D)
        part->setVisible(show3D);
    const bool cutsItsSupport = type == arch::ConstraintTypeWall || type == arch::ConstraintTypeHole;
    for (SubEntity* part : mBooleanSubEntities)
        part->setVisible(show3D && cutsItsSupport);
    // A ceiling lamp that has its own light does not take part in the pass
    // the flag selects.
    setSubEntitiesFlag7(type == arch::ConstraintTypeRoomCeiling && mAssignedLight.get() ? false : show3D);

    bool printed = false;
    // The print parts follow the exporter alone and ignore the storey test. They stay off while
    // the camera still travels to the preview, and when no exporter exists.
    if (print && StructureEntity::perspectiveCameraState() != TransitionToPrint3DPreview)
        if (const IPrintExporter* exporter = StructureEntity::printExporter())
            printed = exporter->isObjectPrinted(this);
    setSubEntityListVisible(printed);

    if (!isVisible() && isSelected() && !isBeingDragged())
        leaveSelection();
    return count;
}

void ObjectEntity::setSubEntityListVisible(bool on)
{
    for (SubEntity* part : mSubEntityList)
        part->setVisible(on);
}
} // namespace core
