#include "Core/Scene/ContextualMenuInterface.h"

#include "Architecture/Architecture.h"
#include "Architecture/Comment.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Plan.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/CommandGroupController.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/CommentEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/PlanEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Scene/ContextualMenuInterfaceListener.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/MergeSolver.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Core/Tools/TracerGesture.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace core
{
// Helpers named after this file: the library is compiled in batches.
namespace contextualmenuactions
{
namespace
{
constexpr float kMenuMinimumWallThickness = 0.05f;
constexpr float kMenuMaximumWallThickness = 1.0f;
constexpr float kMenuMinimumWallHeight = 0.3f;
// A wall or room top this near a snap altitude goes onto it.
constexpr float kSnapReach = 0.2f;
// Snap altitudes this close count as one.
constexpr float kSameSnapAltitude = 0.001f;
// Altitudes this close to the ground are not worth snapping to.
constexpr float kGroundAltitude = 0.001f;
// How far a lifted object's support is searched for around its new place.
constexpr float kObjectAltitudeReattachDistance = 0.002f;

Application* menuApplication()
{
    return Application::instance();
}

void requestMenuRepaint()
{
    if (Application* app = menuApplication())
        app->requestRepaint();
}

// Someone (another tool, or this menu) is recording an edit.
bool menuSeesOpenGroup()
{
    const Application* app = menuApplication();
    return app && app->hasCommandGroup();
}

SelectionTool* menuSelectionTool()
{
    const ToolManager* tools = ToolManager::instance();
    return tools ? tools->selectionTool() : nullptr;
}

// Reverts what the menu's open group recorded so far: a slider step then
// starts again from the state before the drag, and the group only ever
// holds the latest step.
void undoOpenGroup(utilities::UndoCommandGroup* group)
{
    Application* app = menuApplication();
    if (!group || !app)
        return;
    CommandGroupController& groups = app->commandGroupController();
    if (groups.currentCommandGroup() == group)
        groups.undoCurrentCommandGroup();
}

// Merges what the edit moved, as a one-shot solve around the selection.
void mergeAroundSelection()
{
    const SelectionTool* tool = menuSelectionTool();
    if (!tool)
        return;
    const SelectionModel& model = tool->selectionModel();
    MergeSolver::mergeSolve(false, model.selectedControlPointIds(), model.selectedNodeListIds(), true);
}

// Reports an action on a catalogue object: the joinery event for doors and
// windows, the object event otherwise; an object the catalogue does not know
// is only written down.
void logCatalogueEvent(const std::string& typeName, const char* joineryEvent, const char* objectEvent)
{
    const DatabaseManager* catalogue = DatabaseManager::instance();
    const ObjectInformation* information = catalogue ? catalogue->getObjectById(typeName) : nullptr;
    if (!information)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "NO object information for object '%s'", typeName.c_str());
        return;
    }
    TracerGesture::logAnalyticsEvent(information->isJoinery() ? joineryEvent : objectEvent);
}

arch::Object* selectedObjectOf(ElementEntity* entity)
{
    ObjectEntity* object = entity ? entity->asObjectEntity() : nullptr;
    return object ? object->getObject() : nullptr;
}

// The altitudes a wall or room top snaps to, in order of first insertion;
// an altitude within kSameSnapAltitude of one already present is the same.
class SnapAltitudes
{
public:
    void add(float altitude)
    {
        const bool known = std::any_of(mAltitudes.begin(), mAltitudes.end(), [altitude](float present) {
            return std::fabs(present - altitude) <= kSameSnapAltitude;
        });
        if (!known)
            mAltitudes.push_back(altitude);
    }

    // Every room's floor (unless on the ground) and top, then the top of
    // every free wall stack; the rooms and chunks given are left out.
    void collect(arch::Storey& storey, const std::vector<const arch::Room*>& skippedRooms,
                 const std::vector<arch::Wall*>& skippedChunks)
    {
        for (const arch::Room* room : storey.rooms())
        {
            const arch::NodeList* contour = room ? room->contour() : nullptr;
            if (!contour || std::find(skippedRooms.begin(), skippedRooms.end(), room) != skippedRooms.end())
                continue;
            const float floor = contour->altitude();
            if (std::fabs(floor) > kGroundAltitude)
                add(floor);
            add(floor + room->getHeight() + room->topSlabThickness());
        }
        for (const arch::Wall* wall : storey.walls())
        {
            if (std::find(skippedChunks.begin(), skippedChunks.end(), wall) != skippedChunks.end())
                continue;
            const arch::Wall* top = wall->getTopMostWallChunk(false);
            if (top && top->isFree())
                add(top->getAltitude() + top->getHeight());
        }
    }

    // The snap altitude nearest to the top within kSnapReach (the first of
    // equally near ones); the top itself when none is near. Taking the
    // nearest keeps a top from being carried on from one altitude to the
    // next one past it.
    float snap(float top) const
    {
        float snapped = top;
        float nearest = kSnapReach;
        bool found = false;
        for (float altitude : mAltitudes)
        {
            const float distance = std::fabs(altitude - top);
            if (distance <= kSnapReach && (!found || distance < nearest))
            {
                snapped = altitude;
                nearest = distance;
                found = true;
            }
        }
        return snapped;
    }

private:
    std::vector<float> mAltitudes;
};

// Where a wall chunk stands: undoing a slider step may rebuild the chunks
// of its control points, so the chunk is found again from its place
// instead of being held across the undo.
class ChunkPlace
{
public:
    explicit ChunkPlace(const arch::Wall& chunk)
        : mStorey(chunk.storey()),
          mStart(chunk.getControlPoint(0)),
          mEnd(chunk.getControlPoint(1)),
          mAltitude(chunk.getAltitude())
    {
    }
    // The chunk standing there now; null when there is none.
    arch::Wall* find() const { return mStorey ? mStorey->wallBetween(mStart, mEnd, mAltitude) : nullptr; }

private:
    arch::Storey* mStorey;
    const arch::ControlPoint* mStart;
    const arch::ControlPoint* mEnd;
    float mAltitude;
};

// The height within [kMenuMinimumWallHeight, limit]; the limit wins when it is
// the lower one, so that the result never passes it.
float clampWallHeight(float height, float limit)
{
    return std::min(std::max(height, kMenuMinimumWallHeight), limit);
}
} // namespace
} // namespace contextualmenuactions

using namespace contextualmenuactions;

// Continuous edits -------------------------------------------------------------

bool ContextualMenuInterface::beginModification(const char* label)
{
    if (hasSelection() == 0 || menuSeesOpenGroup())
        return false;
    beginCommandGroup(label);
    return true;
}

// Only a begin that found a selection sets the flag, so the flag alone says
// the group is the drag's. The selection is not asked again: a slider let go
// right after a step that rebuilt a wall chunk finds it empty until the next
// frame gives the chunk its entity, and the drag's group would stay open.
bool ContextualMenuInterface::endModification(bool& modifying)
{
    if (!modifying)
        return false;
    modifying = false;
    return true;
}

void ContextualMenuInterface::beginWallThicknessModification()
{
    if (beginModification("ContextualMenuInterface::beginWallThicknessModification"))
        mIsModifyingWallThickness = true;
}

void ContextualMenuInterface::endWallThicknessModification()
{
    if (endModification(mIsModifyingWallThickness))
        endCommandGroup();
}

void ContextualMenuInterface::beginWallHeightModification()
{
    if (!beginModification("ContextualMenuInterface::beginWallHeightModification"))
        return;
    mIsModifyingWallHeight.set(true);
    const WallEntity* entity = firstSelectedEntity()->asWallEntity();
    const arch::Wall* wall = entity ? entity->wall() : nullptr;
    const arch::ControlPoint* start = wall ? wall->getControlPoint(0) : nullptr;
    const arch::ControlPoint* end = wall ? wall->getControlPoint(1) : nullptr;
    mHeightDragStart = start && end ? start->getId() : arch::Id();
    mHeightDragEnd = start && end ? end->getId() : arch::Id();
    mHeightDragAltitude = wall ? wall->getAltitude() : 0.0f;
    mHeightDragRooms.clear();
    for (const arch::Room* room : heightRooms(*firstSelectedEntity()))
        mHeightDragRooms.push_back(room->getId());
}

std::vector<arch::Room*> ContextualMenuInterface::heightDragRooms() const
{
    if (const ElementEntity* first = firstSelectedEntity())
        return heightRooms(*first);
    std::vector<arch::Room*> rooms;
    const arch::Storey* storey = currentStorey();
    for (const arch::Id& id : mHeightDragRooms)
        if (arch::Room* room = storey ? storey->room(id) : nullptr)
            rooms.push_back(room);
    return rooms;
}

arch::Wall* ContextualMenuInterface::heightDragWall() const
{
    const ElementEntity* first = firstSelectedEntity();
    if (first)
    {
        const WallEntity* entity = first->asWallEntity();
        return entity ? entity->wall() : nullptr;
    }
    arch::Storey* storey = currentStorey();
    if (!storey || !mHeightDragStart.isValid())
        return nullptr;
    const arch::ControlPoint* start = storey->controlPoint(mHeightDragStart);
    const arch::ControlPoint* end = storey->controlPoint(mHeightDragEnd);
    return start && end ? storey->wallBetween(start, end, mHeightDragAltitude) : nullptr;
}

void ContextualMenuInterface::endWallHeightModification()
{
    bool modifying = mIsModifyingWallHeight.get();
    if (!endModification(modifying))
        return;
    mIsModifyingWallHeight.set(false);
    // A drag that left an element invalid is undone as a whole.
    const arch::Storey* storey = currentStorey();
    if (storey && storey->hasNewInvalidElements())
        cancelCommandGroup();
    else
        endCommandGroup();
}

void ContextualMenuInterface::beginObjectAltitudeModification()
{
    if (beginModification("ContextualMenuInterface::beginObjectAltitudeModification"))
        mIsModifyingObjectAltitude = true;
}

void ContextualMenuInterface::endObjectAltitudeModification()
{
    if (!endModification(mIsModifyingObjectAltitude))
        return;
    endCommandGroup();
    const Application* app = menuApplication();
    if (ISceneManager* scene = app ? app->sceneManager() : nullptr)
        scene->setConstraintSurfaces({});
}

void ContextualMenuInterface::beginOpacityModification()
{
    if (beginModification("ContextualMenuInterface::beginOpacityModification"))
        mIsModifyingOpacity = true;
}

void ContextualMenuInterface::endOpacityModification()
{
    if (endModification(mIsModifyingOpacity))
        endCommandGroup();
}

void ContextualMenuInterface::beginNameModification()
{
    setChangingName(true);
}

void ContextualMenuInterface::endNameModification()
{
    setChangingName(false);
}

void ContextualMenuInterface::beginCommentTextModification()
{
    setChangingCommentText(true);
}

void ContextualMenuInterface::endCommentTextModification()
{
    setChangingCommentText(false);
}

// Actions ----------------------------------------------------------------------

void ContextualMenuInterface::rename(const std::string& name)
{
    requestMenuRepaint();
    if (hasSelection() == 0 || !mIsChangingName)
        return;
    if (RoomEntity* room = firstSelectedEntity()->asRoomEntity())
        room->setRoomName(name);
}

void ContextualMenuInterface::addControlPoint()
{
    requestMenuRepaint();
    if (hasSelection() == 0 || menuSeesOpenGroup() || commonElementType() != arch::eElementTypeWall)
        return;
    const WallEntity* entity = firstSelectedEntity()->asWallEntity();
    arch::Wall* wall = entity ? entity->wall() : nullptr;
    if (!wall || !isAddControlPointEnabled())
        return;
    arch::ControlPoint* start = wall->getControlPoint(0);
    arch::ControlPoint* end = wall->getControlPoint(1);
    arch::Storey* storey = wall->storey();
    if (!start || !end || !storey)
        return;
    const math::Vector2<float> a = start->planPosition();
    const math::Vector2<float> b = end->planPosition();
    const math::Vector2<float> middle((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);

    beginCommandGroup("ContextualMenuInterface::addControlPoint");
    std::vector<arch::Node*> nodes;
    start->collectNodes(nodes);
    arch::Id segmentStartId;
    arch::Id middleControlPointId;
    for (arch::Node* node : nodes)
    {
        // The list runs from the start to the end (the new node goes after
        // this node) or from the end to the start (after the previous one).
        arch::Node* before = nullptr;
        arch::Node* after = nullptr;
        if (arch::Node* next = node->nextNode(); next && next->controlPoint() == end)
        {
            before = node;
            after = next;
        }
        else if (arch::Node* previous = node->prevNode(); previous && previous->controlPoint() == end)
        {
            before = previous;
            after = node;
        }
        else
            continue;
        arch::NodeList* list = node->nodeList();
        if (!list)
            continue;
        // Both halves carry the sides of the segment they split. Every list
        // along the wall gets its node on one new control point: the merge
        // that follows leaves two control points that were both moved where
        // they are, so separate ones would stay apart.
        arch::NodeSnapshot snapshot;
        snapshot.position = middle;
        snapshot.flags = arch::eNodeFlagCustomized;
        snapshot.controlPointId = middleControlPointId;
        const auto side = [](const arch::Node* of, arch::ENodeAnchor anchor, arch::ENodeAnchorSide which) {
            return arch::NodeAnchorSideSnapshot(*of->anchorSide(anchor, which));
        };
        snapshot.prevLeft = side(before, arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft);
        snapshot.prevRight = side(before, arch::eNodeAnchorNext, arch::eNodeAnchorSideRight);
        snapshot.nextLeft = side(after, arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft);
        snapshot.nextRight = side(after, arch::eNodeAnchorPrev, arch::eNodeAnchorSideRight);
        arch::Node* inserted = storey->createNode(snapshot);
        if (!inserted)
            continue;
        middleControlPointId = snapshot.controlPointId;
        list->addNodeAfter(inserted, before);
        arch::Node::updateConstrainedObjectsAfterInsert(inserted);
        segmentStartId = before->getId();
    }
    // Read after the insertion: a selected segment that was split now runs
    // through the new node, whose control point is then merged too.
    mergeAroundSelection();
    endCommandGroup();

    arch::Node* segmentStart = segmentStartId.isValid() ? storey->node(segmentStartId) : nullptr;
    SelectionTool* tool = menuSelectionTool();
    if (segmentStart && tool)
        tool->selectionModel().selectNodeSegment(segmentStart, true);
}

void ContextualMenuInterface::copyObject()
{
    const std::vector<ElementEntity*> selected = selectedElementEntities();
    if (selected.empty())
        return;
    mCopiedObjects.clear();
    mCopiedMaterialNames.clear();
    const ArchitectureSite* site = TracerGesture::currentSite();
    const float storeyAltitude = site ? site->currentStoreyAltitude() : 0.0f;
    for (ElementEntity* entity : selected)
    {
        ObjectEntity* objectEntity = entity ? entity->asObjectEntity() : nullptr;
        const arch::Object* object = objectEntity ? objectEntity->getObject() : nullptr;
        if (!object)
            continue;
        // A copy belongs to no storey: its height is kept above the floor
        // it stood on, and it is dropped unattached.
        arch::ObjectSnapshot snapshot;
        snapshot.transform = object->transform();
        snapshot.transform.position.z -= storeyAltitude;
        snapshot.localBox = object->localBox();
        snapshot.constraintType = object->constraintType();
        snapshot.typeName = object->typeName();
        snapshot.constraint.altitude = object->constraint().altitude;
        mCopiedObjects.push_back(snapshot);
        mCopiedMaterialNames.push_back(objectEntity->getMaterialNames());
        logCatalogueEvent(snapshot.typeName, "Architecture_Copy", "Object_Copy");
    }
    notify(&ContextualMenuInterfaceListener::copyObjectReadyChanged);
}

void ContextualMenuInterface::resetCopy()
{
    mCopiedObjects.clear();
    mCopiedMaterialNames.clear();
    notify(&ContextualMenuInterfaceListener::copyObjectReadyChanged);
}

void ContextualMenuInterface::deleteSelection()
{
    requestMenuRepaint();
    if (hasSelection() == 0 || menuSeesOpenGroup())
        return;
    if (SelectionTool* tool = menuSelectionTool())
        tool->destroySelection();
}

void ContextualMenuInterface::removeSelection()
{
    if (menuSeesOpenGroup())
        return;
    if (SelectionTool* tool = menuSelectionTool())
        tool->clearSelection();
}

bool ContextualMenuInterface::beginSelectionEdit(const char* label)
{
    requestMenuRepaint();
    if (hasSelection() == 0 || menuSeesOpenGroup())
        return false;
    resetAllModifications();
    beginCommandGroup(label);
    return true;
}

void ContextualMenuInterface::resetDimensions()
{
    if (!beginSelectionEdit("ContextualMenuInterface::resetDimensions"))
        return;
    for (ElementEntity* entity : std::vector<ElementEntity*>(selectedElementEntities()))
    {
        arch::Element* element = entity ? entity->element() : nullptr;
        if (!element)
            continue;
        switch (element->type())
        {
        case arch::eElementTypeWall:
            if (const WallEntity* wall = entity->asWallEntity(); wall && wall->wall())
                wall->wall()->resetThickness();
            break;
        case arch::eElementTypeRoom:
            if (const RoomEntity* roomEntity = entity->asRoomEntity())
                resetRoomDimensions(*roomEntity);
            break;
        case arch::eElementTypeObject:
            if (arch::Object* object = selectedObjectOf(entity))
                resetObjectDimensions(*object);
            break;
        case arch::eElementTypePlan:
            if (PlanEntity* plan = entity->asPlanEntity())
                plan->resetRotation();
            break;
        default:
            break;
        }
    }
    endCommandGroup();
}

void ContextualMenuInterface::resetRoomDimensions(const RoomEntity& entity)
{
    std::vector<WallEntity*> walls;
    entity.wallEntities(walls);
    for (const WallEntity* wall : walls)
        if (wall && wall->wall())
            wall->wall()->resetThickness();
    arch::Room* room = entity.room();
    const arch::Architecture* architecture = room ? room->architecture() : nullptr;
    if (architecture)
        room->setWallHeight(architecture->defaultHeight());
}

void ContextualMenuInterface::resetObjectDimensions(arch::Object& object)
{
    math::Transform3 transform = object.transform();
    // Each object keeps its own mirroring, whichever object comes first.
    const float mirror = transform.scale.x < 0.0f ? -1.0f : 1.0f;
    transform.scale = math::Vector3<float>(mirror, 1.0f, 1.0f);
    arch::ObjectConstraint constraint = object.constraint();
    constraint.altitude = 0.0f;
    object.setConstraint(constraint);
    const float half = TracerGesture::kSiteHalfExtent;
    transform.position.x = std::clamp(transform.position.x, -half, half);
    transform.position.y = std::clamp(transform.position.y, -half, half);
    object.setTransformWithConstraints(transform);
    logCatalogueEvent(object.typeName(), "Architecture_Scale_reset", "Object_Scale_reset");
}

void ContextualMenuInterface::resetMaterials()
{
    if (!beginSelectionEdit("ContextualMenuInterface::resetMaterials"))
        return;
    for (ElementEntity* entity : std::vector<ElementEntity*>(selectedElementEntities()))
    {
        const arch::Element* element = entity ? entity->element() : nullptr;
        const bool isObject = element && element->type() == arch::eElementTypeObject;
        arch::Object* object = isObject ? selectedObjectOf(entity) : nullptr;
        if (!object)
            continue;
        object->clearStoredMaterials();
        logCatalogueEvent(object->typeName(), "Architecture_Material_reset", "Object_Material_reset");
    }
    endCommandGroup();
}

// Text and colour --------------------------------------------------------------

void ContextualMenuInterface::setCommentText(const std::string& text)
{
    if (hasSelection() == 0 || !mIsChangingCommentText)
        return;
    const CommentEntity* entity = firstSelectedEntity()->asCommentEntity();
    if (arch::Comment* comment = entity ? entity->comment() : nullptr)
        comment->setText(text);
}

void ContextualMenuInterface::setCommentColor(const math::Vector4<float>& color)
{
    if (hasSelection() == 0 || !mIsChangingCommentColor)
        return;
    const CommentEntity* entity = firstSelectedEntity()->asCommentEntity();
    arch::Comment* comment = entity ? entity->comment() : nullptr;
    if (!comment)
        return;
    beginCommandGroup("ContextualMenuInterface::setCommentColor");
    comment->setColor(color);
    endCommandGroup();
}

// Slider values ----------------------------------------------------------------

bool ContextualMenuInterface::setWallThickness(float thickness)
{
    requestMenuRepaint();
    if (hasSelection() == 0 || !mIsModifyingWallThickness || std::isnan(thickness))
        return false;
    thickness = std::clamp(thickness, kMenuMinimumWallThickness, kMenuMaximumWallThickness);
    ElementEntity* first = firstSelectedEntity();
    if (const WallEntity* entity = first->asWallEntity())
    {
        arch::Wall* wall = entity->wall();
        if (!wall)
            return false;
        if (wall->getThickness() != thickness)
        {
            const ChunkPlace place(*wall);
            undoOpenGroup(mCommandGroup);
            if (arch::Wall* chunk = place.find())
                chunk->setWallThickness(thickness);
        }
        return true;
    }
    if (const RoomEntity* entity = first->asRoomEntity())
    {
        arch::Room* room = entity->room();
        if (!room)
            return false;
        if (room->getThickness() != thickness)
        {
            undoOpenGroup(mCommandGroup);
            room->setThickness(thickness);
        }
        return true;
    }
    return false;
}

bool ContextualMenuInterface::setWallHeight(float height, bool snap)
{
    requestMenuRepaint();
    if (!mIsModifyingWallHeight.get() || std::isnan(height))
        return false;
    height = std::clamp(height, kMenuMinimumWallHeight, kMaximumWallHeight);
    arch::Storey* storey = currentStorey();

    // A room, or the rooms a selected wall bounds, change as a whole.
    const std::vector<arch::Room*> rooms = heightDragRooms();
    if (!rooms.empty())
        return setRoomsHeight(rooms, height, snap);

    if (arch::Wall* wall = heightDragWall())
    {
        arch::Wall* chunk = wall->getTopMostWallChunk(true);
        if (!chunk)
            return false;
        if (chunk->getHeight() == height)
            return true;
        const float limit = std::min(chunk->getMaxHeight(), kMaximumWallHeight);
        if (snap && storey)
        {
            SnapAltitudes altitudes;
            altitudes.collect(*storey, {}, wall->getAllWallChunks());
            height = altitudes.snap(chunk->getAltitude() + height) - chunk->getAltitude();
        }
        height = clampWallHeight(height, limit);
        const ChunkPlace place(*chunk);
        undoOpenGroup(mCommandGroup);
        if (arch::Wall* top = place.find())
            top->setWallHeight(height);
        mergeAroundSelection();
        return true;
    }
    return false;
}

bool ContextualMenuInterface::setRoomsHeight(const std::vector<arch::Room*>& rooms, float height, bool snap)
{
    // The first room leads: its height is the one shown, its top the one
    // snapped; the others take the same height.
    arch::Room* room = rooms.front();
    const arch::NodeList* contour = room->contour();
    if (!contour)
        return false;
    if (std::all_of(rooms.begin(), rooms.end(),
                    [height](const arch::Room* each) { return each->getHeight() == height; }))
        return true;
    arch::Storey* storey = currentStorey();
    if (snap && storey)
    {
        std::vector<const arch::Room*> skipped;
        std::vector<arch::NodeList*> nested;
        for (arch::Room* each : rooms)
        {
            skipped.push_back(each);
            nested.clear();
            each->getNestedRooms(nested, 0.0f);
            for (const arch::NodeList* list : nested)
                if (list && list->room())
                    skipped.push_back(list->room());
        }
        SnapAltitudes altitudes;
        altitudes.collect(*storey, skipped, {});
        const float base = contour->altitude() + room->topSlabThickness();
        height = altitudes.snap(base + height) - base;
    }
    height = clampWallHeight(height, kMaximumWallHeight);
    undoOpenGroup(mCommandGroup);
    for (arch::Room* each : rooms)
        each->setWallHeightWithLevelsAbove(height);
    mergeAroundSelection();
    return true;
}

bool ContextualMenuInterface::setObjectAltitude(float altitude)
{
    requestMenuRepaint();
    if (hasSelection() == 0 || !mIsModifyingObjectAltitude || std::isnan(altitude))
        return false;
    arch::Object* object = selectedObjectOf(firstSelectedEntity());
    if (!object)
        return false;
    // The object goes back to where the drag found it.
    undoOpenGroup(mCommandGroup);
    if (!isChangingObjectAltitudeAvailable())
        return true;

    // Never below the surface it rests on, never past its limit.
    altitude = std::clamp(altitude, 0.0f, std::max(0.0f, maximumObjectAltitude()));
    const std::pair<float, float> range = object->getAllowedAltitudeRange();
    const math::Transform3 before = object->transform();
    math::Transform3 after = before;
    after.position.z = range.first + altitude - (object->getWorldBottom() - before.position.z);
    const arch::ConstraintSurface support = object->constraints2().empty()
                                                ? arch::ConstraintSurface()
                                                : object->constraints2().front().getSurface(object->localBox());
    object->setTransformWithConstraints(after);

    // An object never lands on what it carries.
    std::vector<arch::Element*> skipped(object->objects().begin(), object->objects().end());
    math::Transform3 placed;
    std::vector<arch::ConstraintSurface> contacts;
    std::vector<arch::ObjectConstraint2> records;
    object->computeConstraints2ForTransform(placed, before, after, support, skipped, kObjectAltitudeReattachDistance,
                                            false, false, true, false, after.position, false, true, false, contacts,
                                            records);
    object->setConstraints2(records);
    const Application* app = menuApplication();
    if (ISceneManager* scene = app ? app->sceneManager() : nullptr)
        scene->setConstraintSurfaces(contacts);
    return true;
}

bool ContextualMenuInterface::setOpacity(float opacity)
{
    requestMenuRepaint();
    if (hasSelection() == 0 || !mIsModifyingOpacity || std::isnan(opacity))
        return false;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    PlanEntity* entity = firstSelectedEntity()->asPlanEntity();
    const arch::Plan* plan = entity ? entity->plan() : nullptr;
    if (!plan)
        return false;
    if (plan->opacity() != opacity)
    {
        undoOpenGroup(mCommandGroup);
        entity->setPlanOpacity(opacity);
    }
    return true;
}

// Switches ---------------------------------------------------------------------

bool ContextualMenuInterface::beginSwitch()
{
    requestMenuRepaint();
    if (hasSelection() == 0 || menuSeesOpenGroup())
        return false;
    resetAllModifications();
    return true;
}

bool ContextualMenuInterface::switchCeilingVisible()
{
    if (!beginSwitch())
        return false;
    const RoomEntity* entity = firstSelectedEntity()->asRoomEntity();
    arch::Room* room = entity ? entity->room() : nullptr;
    if (!room)
        return false;
    beginCommandGroup("ContextualMenuInterface::switchCeilingVisible");
    room->setIsCeilingVisible(!room->isCeilingVisible(), true);
    endCommandGroup();
    return true;
}

bool ContextualMenuInterface::switchMirror()
{
    if (!beginSwitch())
        return false;
    beginCommandGroup("ContextualMenuInterface::switchMirror");
    for (ElementEntity* entity : std::vector<ElementEntity*>(selectedElementEntities()))
    {
        arch::Object* object = selectedObjectOf(entity);
        if (!object)
            continue;
        math::Transform3 transform = object->transform();
        transform.scale.x = -transform.scale.x;
        object->setTransformWithConstraints(transform);
        logCatalogueEvent(object->typeName(), "Architecture_Mirorred", "Object_Mirrored");
        notify(&ContextualMenuInterfaceListener::isMirroredChanged);
    }
    endCommandGroup();
    return true;
}

bool ContextualMenuInterface::switchVisible()
{
    if (!beginSwitch())
        return false;
    beginCommandGroup("ContextualMenuInterface::switchVisible");
    // The chunks of one wall share its pair of control points: it is
    // toggled once.
    std::vector<std::pair<const arch::ControlPoint*, const arch::ControlPoint*>> handled;
    std::vector<arch::Node*> nodes;
    for (ElementEntity* entity : std::vector<ElementEntity*>(selectedElementEntities()))
    {
        const WallEntity* wallEntity = entity ? entity->asWallEntity() : nullptr;
        const arch::Wall* wall = wallEntity ? wallEntity->wall() : nullptr;
        if (!wall || wall->isSlab())
            continue;
        const bool seen = std::any_of(handled.begin(), handled.end(), [wall](const auto& pair) {
            return wall->hasControlPoint(pair.first, pair.second);
        });
        if (seen)
            continue;
        handled.emplace_back(wall->getControlPoint(0), wall->getControlPoint(1));
        const bool visible = !wall->isVisible();
        nodes.clear();
        wall->getStructureNodes(nodes);
        for (arch::Node* node : nodes)
        {
            node->anchor(arch::eNodeAnchorNext)->setVisible(visible);
            node->setFlags(arch::eNodeFlagCustomized);
            if (arch::Node* next = node->nextNode())
            {
                next->anchor(arch::eNodeAnchorPrev)->setVisible(visible);
                next->setFlags(arch::eNodeFlagCustomized);
            }
        }
    }
    // Nothing toggled leaves no empty step in the undo history.
    if (handled.empty())
    {
        cancelCommandGroup();
        return false;
    }
    endCommandGroup();
    return true;
}
} // namespace core
