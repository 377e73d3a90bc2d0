/*
 * Gives walls and rooms their shared scene behaviour: an entity hangs on the site's root node from
 * construction to destruction, whichever element it is bound to. The roof-cut evaluation turns a
 * wall into a query box, hands it to the scene manager and returns the two volume lists that the
 * property caches. The other helpers serve the visibility rules and dragging by reading the
 * application's services, and fall back to a neutral value when a service is absent.
 */
#include "Core/Entities/StructureEntity.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Structure.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/SceneNode.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>

namespace core
{
namespace
{
} // namespace

StructureEntity::VisibilityByCurrentStoreyAltitude
StructureEntity::classifyByCurrentStoreyAltitude(float storeyAltitude, float bottom, float top)
{
    // The tests run upwards, so each later one relies on the earlier ones having failed. For a
    // structure from 3.0 to 5.5 and a tolerance of 0.001, altitude 2.5 gives above, 3.0 crosses,
    // 5.5 ends at and 6.0 below. When bottom equals top, the crossing case cannot occur.
    if (storeyAltitude < bottom - kAltitudeTolerance)
        return eStructureAboveStorey;
    if (storeyAltitude < top - kAltitudeTolerance)
        return eStructureCrossesStorey;
    if (storeyAltitude < top + kAltitudeTolerance)
        return eStructureEndsAtStorey;
    return eStructureBelowStorey;
}

StructureEntity::StructureEntity(arch::Structure* structure, StoreyNode* storeyNode)
    : ElementEntity(structure, storeyNode)
{
    // The storey node leaves walls and rooms where they are: they hang
    // themselves on the site's root node.
    const ArchitectureSite* site = storeyNode ? storeyNode->site() : nullptr;
    // Without a storey node, a site or a root node the entity stays unattached.
    if (site && site->sceneNode())
        setSceneNode(site->sceneNode());
}

StructureEntity::~StructureEntity()
{
    setSceneNode(nullptr);
}

void StructureEntity::setStructure(arch::Structure* structure)
{
    setElement(structure);
}

StructureEntity::RoofClipVolumes StructureEntity::roofClipVolumesBinding()
{
    arch::Element* bound = element();
    const arch::Wall* wall = bound ? bound->asWall() : nullptr;
    if (!wall)
        return RoofClipVolumes();

    math::AABB3 box = wall->aabb();
    const bool isGable = wall->isGable();
    if (!isGable)
    {
        // Only the part of the wall's stack from its lowest chunk up meets a
        // roof; without such a chunk only the top is asked about.
        box.minimum.z = box.maximum.z;
        // The min keeps the box from turning upside down when the lowest chunk starts above the
        // wall's top. With a top of 5.5 and a chunk at 3.0 the box spans 3.0 to 5.5; without a
        // chunk it is flat at 5.5.
        if (const arch::Wall* bottom = wall->getBottomMostWallChunk(false))
            box.minimum.z = std::min(bottom->getAltitude(), box.maximum.z);
    }
    const Application* application = Application::instance();
    // Read only when a roof is near: a wall far from every roof does not
    // compute its cut again when a command group opens or closes.
    const auto hasCommandGroup = [application] { return application && application->hasCommandGroup(); };

    // Kept per thread and reused: walls are many and re-evaluate often.
    thread_local std::vector<math::ConvexVolume> toRemove;
    thread_local std::vector<math::ConvexVolume> toKeep;
    // The lists outlive the call, so the volumes of the wall evaluated before must go; clearing
    // keeps the capacity already allocated.
    toRemove.clear();
    toKeep.clear();
    if (ISceneManager* sceneManager = application ? application->sceneManager() : nullptr)
        sceneManager->computeRoofClipVolumes(box, isGable, wall->isFree(), hasCommandGroup, toRemove, toKeep);
    // Copies the lists, which leaves the thread's buffers in place for the next evaluation.
    // Without a scene manager both are still empty here.
    return RoofClipVolumes(toRemove, toKeep);
}

EEditionModeState StructureEntity::visibilityEditionMode(EEditionModeState mode)
{
    return mode == eEditionModeStateTransitionPrint3DTo2D ? eEditionModeStateTransition3DTo2D : mode;
}

PerspectiveCameraState StructureEntity::perspectiveCameraState()
{
    const CameraManager* cameras = CameraManager::instance();
    return cameras ? cameras->getPerspectiveCameraState() : OrbitalCamera;
}

int32_t StructureEntity::capturingMode()
{
    const Application* application = Application::instance();
    const IThumbnailManager* thumbnails = application ? application->thumbnailManager() : nullptr;
    return thumbnails ? thumbnails->getCapturingMode() : 0;
}

IPrintExporter* StructureEntity::printExporter()
{
    const Application* application = Application::instance();
    return application ? application->printExporter() : nullptr;
}

// A selected node list pins the result to the storey, even while a wall top is being edited. With
// the storey at 2.5 and the snapped wall top at 3.1 the result is 3.1, or 2.5 once one of the
// lists is selected; a wall top at 2.0 gives 2.5 either way.
float StructureEntity::referenceAltitude(const std::vector<arch::NodeList*>& nodeLists) const
{
    const ArchitectureSite* site = architectureSite();
    const float storeyAltitude = site ? site->currentStoreyAltitude() : 0.0f;
    const Application* application = Application::instance();
    const ISelectionModel* selection = application ? application->selectionModel() : nullptr;
    if (selection && !nodeLists.empty())
    {
        const std::vector<arch::Element*> selected = selection->selectedElements();
        for (const arch::NodeList* nodeList : nodeLists)
            if (std::find(selected.begin(), selected.end(), static_cast<const arch::Element*>(nodeList)) !=
                selected.end())
                return storeyAltitude;
    }
    const IContextualMenuInterface* menu = application ? application->contextualMenuInterface() : nullptr;
    return menu ? std::max(storeyAltitude, menu->wallTopSnappedAltitude()) : storeyAltitude;
}

void StructureEntity::clearSelectionForDrag() const
{
    const Application* application = Application::instance();
    if (isSelected())
        if (ISelectionTool* tool = application ? application->selectionTool() : nullptr)
            tool->clearSelection();
}

void StructureEntity::collectConstrainedObjectEntities(std::vector<ElementEntity*>& out) const
{
    const arch::Element* bound = element();
    if (!bound)
        return;
    std::vector<arch::Object*> objects;
    if (const arch::Wall* wall = bound->asWall())
        objects = wall->getConstrainedObjects();
    else if (const arch::Room* room = bound->asRoom())
        room->getRoomAttachedObjects(objects);
    else
        return;
    // The list is appended to, not cleared, so a caller can gather the objects of several
    // structures in one list.
    utilities::reserveForAppend(out, objects.size());
    // The cast is unchecked: whatever an object returns as its entity must really be an
    // ElementEntity.
    for (const arch::Object* object : objects)
        if (auto* entity = static_cast<ElementEntity*>(object->getEntity()))
            out.push_back(entity);
}
} // namespace core
