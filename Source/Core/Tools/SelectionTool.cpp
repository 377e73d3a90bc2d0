/*
 * Turns taps, pans and rotation gestures into selecting, moving, turning and deleting elements. A
 * tap picks what lies under the pointer and updates the selection model. A pan opens a command
 * group in panBegan and then follows one of two routes until panEnded: the held entities are
 * dragged themselves while mDragSubEntity is set, or a TranslateStructureTool moves walls and
 * rooms through mActiveElementTool. panEnded keeps or cancels the group by what that route
 * reports, and finish takes back a drag still under way. The tool holds plain pointers to
 * entities, so entityRemoved has to be told before one of them goes.
 */
#include "Core/Tools/SelectionTool.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Comment.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Plan.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Architecture/Wire.h"
#include "Core/Application/Application.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/ObjectGrips.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Scene/TranslateGrip.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/GUIManager.h"
#include "Core/Tools/TracerGesture.h"
#include "Core/Tools/TranslateStructureTool.h"
#include "Engine3D/AreaPickResult.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIGestureRotateEvent.h"
#include "Engine3D/GUILayer.h"
#include "Engine3D/GUILocatedEvent.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Scene.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>

namespace core
{
namespace
{
// The kind bits of the grips a pan may hold.
constexpr uint32_t kGripKinds = Entity::eKindTranslateGrip | Entity::eKindControlPoint | Entity::eKindMoveGrip | 8192u;
// The Control key's code as the GUI layer records it.
constexpr int32_t kControlKey = 0x1000021;
// Inches per centimetre: taps closer than half a centimetre cycle.
constexpr double kTapCycleInches = 0.19685039;
constexpr float kPi = 3.14159265358979f;

bool hasGripKind(const Entity* entity)
{
    return (entity->kind() & kGripKinds) != 0;
}

bool isSelectable(const Entity* entity)
{
    return (entity->flags() & Entity::eFlagSelectable) != 0;
}

bool isHighlighted(const Entity* entity)
{
    return (entity->flags() & Entity::eFlagHighlighted) != 0;
}

// Entities of these types are dragged together as the list of pressed entities; another held
// entity receives the drag calls directly.
bool isObjectOrTranslateGrip(Entity* entity)
{
    return dynamic_cast<ObjectEntity*>(entity) != nullptr || dynamic_cast<TranslateGrip*>(entity) != nullptr;
}

Entity* entityOf(const SubEntity* subEntity)
{
    return subEntity ? subEntity->entity() : nullptr;
}

// Null is ignored, and a control point shared by two walls is listed once, so it is not moved
// twice.
void appendOnce(std::vector<arch::ControlPoint*>& points, arch::ControlPoint* point)
{
    if (point && std::find(points.begin(), points.end(), point) == points.end())
        points.push_back(point);
}

template <typename T>
void appendOnce(std::vector<T*>& items, T* item)
{
    if (item && std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
}

ArchitectureSite* currentSite()
{
    return TracerGesture::currentSite();
}

// A door or window whose first record names a segment that none of the
// nodes starts: another wall holds it.
bool heldFirstByAnotherWall(const arch::Object& object, const std::vector<arch::Node*>& nodes)
{
    // The start stays null when there is no first record or when its element is not a node; the
    // object then does not count as held elsewhere.
    const arch::ObjectConstraint2* first = object.getPrimaryConstraint2();
    const arch::Node* start = first && first->element ? first->element->asNode() : nullptr;
    return object.constraintType() == arch::ConstraintTypeWall && start &&
           std::find(nodes.begin(), nodes.end(), start) == nodes.end();
}
} // namespace

SelectionTool::SelectionTool() : mSelectionModel(std::make_unique<SelectionModel>()) {}

SelectionTool::~SelectionTool() = default;

Entity* SelectionTool::pressedEntityBinding() const
{
    const SubEntity* pressed = pressedSubEntityProperty.get();
    return pressed ? pressed->entity() : nullptr;
}

// The active pointer refers to the tool owned by mElementTool, so it is cleared before that tool
// is destroyed.
void SelectionTool::deleteElementTool()
{
    mActiveElementTool = nullptr;
    mElementTool.reset();
}

void SelectionTool::finish()
{
    // destroySelection raises this flag, because the selection is the very list it is about to
    // delete.
    if (!mKeepSelectionOnFinish)
        clearSelection();
    if (mElementTool)
    {
        mElementTool->finish();
        deleteElementTool();
    }
    mActiveElementTool = nullptr;
    const math::Vector3<float> origin(0.0f, 0.0f, 0.0f);
    // The objects and plans of an object drag close their own groups first,
    // inside the drag's group, whose cancel then takes the whole drag back.
    if (!mPressedEntities.empty())
    {
        // With mDragSubEntity cleared here, the block further down does not release the held
        // entity a second time.
        releasePressedEntities(origin, nullptr);
        mDragSubEntity = nullptr;
    }
    closeCommandGroup(false);
    pressedSubEntity.set(nullptr);
    // This covers the drags that go straight to one entity. The member is cleared before the call,
    // so a removal triggered by the release finds no drag left to call off.
    if (SubEntity* drag = mDragSubEntity)
    {
        mDragSubEntity = nullptr;
        if (Entity* entity = entityOf(drag))
            entity->released(drag, origin, nullptr);
    }
    mDragging = false;
    mDraggedEntity = nullptr;
}

void SelectionTool::closeCommandGroup(bool keep)
{
    // The member is cleared before anything is closed, so a second call finds no group and
    // returns. With no group open the call does nothing, which lets finish and panEnded make it
    // unconditionally.
    utilities::UndoCommandGroup* group = mCommandGroup;
    mCommandGroup = nullptr;
    Application* application = Application::instance();
    if (!group || !application)
        return;
    // A group a held entity left open inside the drag's would otherwise stay
    // open, and with it the drag's.
    if (!application->commandGroupController().closeCommandGroupsThrough(group, keep))
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "the drag's command group is no longer open");
}

void SelectionTool::pressForObjectDrag(ElementEntity* entity, const math::Vector3<float>& point,
                                       engine3D::GUIEvent* event)
{
    entity->pressed(mDragSubEntity, point, event);
    // The order of the presses is kept, as releasePressedEntities walks the list backwards.
    mPressedEntities.push_back(entity);
}

bool SelectionTool::releasePressedEntities(const math::Vector3<float>& point, engine3D::GUIEvent* event)
{
    // Each press opened its group inside the previous one's: released the
    // other way round, every entity closes its own group as the innermost.
    const std::vector<ElementEntity*> pressed = std::move(mPressedEntities);
    // A vector that has been moved from has no guaranteed content, hence the clear. The loop works
    // on the local list, so an entityRemoved during a release does not disturb it.
    mPressedEntities.clear();
    // Having nothing to release counts as not kept. The call stands to the left of the && so that
    // each entity is released even after one refused: results of true, false, true make three
    // calls and return false.
    bool kept = !pressed.empty();
    for (auto entity = pressed.rbegin(); entity != pressed.rend(); ++entity)
        kept = (*entity)->released(nullptr, point, event) && kept;
    return kept;
}

// Drops each pointer this tool holds to the entity, and tells the active element tool, which may
// hold its own. The command group stays open: panEnded or finish still closes it.
void SelectionTool::entityRemoved(ElementEntity* entity)
{
    Entity* removed = entity;
    mTappedEntities.erase(std::remove(mTappedEntities.begin(), mTappedEntities.end(), removed),
                          mTappedEntities.end());
    if (mActiveElementTool)
        mActiveElementTool->entityRemoved(removed);
    const SubEntity* pressed = pressedSubEntity.get();
    if (pressed && pressed->entity() == removed)
        pressedSubEntity.set(nullptr);
    if (entityOf(mDragSubEntity) == removed)
    {
        // The entity goes: its press is called off and nothing is handed
        // its sub-entity again.
        mDragSubEntity = nullptr;
        removed->pressCancelled();
    }
    // A removed entity is taken off the list without being released, so the remaining ones are all
    // that panEnded lets go.
    mPressedEntities.erase(std::remove(mPressedEntities.begin(), mPressedEntities.end(), entity),
                           mPressedEntities.end());
    if (mDraggedEntity == entity)
        mDraggedEntity = nullptr;
}

void SelectionTool::entityAdded(ElementEntity* entity)
{
    if (mActiveElementTool)
        mActiveElementTool->entityAdded(entity);
}

// Forgetting the tapped entities restarts the cycle, so the next tap at the same spot begins with
// the first entity picked there.
void SelectionTool::clearSelection()
{
    mSelectionModel->clearSelection();
    mTappedEntities.clear();
}

bool SelectionTool::isMultiSelectionActive() const
{
    if (mMultiSelection)
        return true;
    GUIManager* gui = GUIManager::instance();
    const engine3D::GUILayer* layer = gui ? gui->layer() : nullptr;
    return layer && layer->isKeyPressed(kControlKey);
}

// Switching the mode in either direction drops the selection, so a selection of several does not
// carry over into single selection.
void SelectionTool::setMultiSelection(bool multiSelection)
{
    mMultiSelection = multiSelection;
    clearSelection();
}

bool SelectionTool::touchBegan(engine3D::GUITouchEvent*)
{
    return false;
}

bool SelectionTool::mouseMoved(engine3D::GUIMouseEvent*)
{
    return false;
}

// True means the event is to be left alone. Outside the 2D and 3D editing modes everything is
// gated; pans go through the full TracerGesture test, taps through its button test alone.
bool SelectionTool::isGated(engine3D::GUILocatedEvent* event, bool testPointers)
{
    const Application* application = Application::instance();
    if (!application || !event)
        return true;
    const EEditionModeState mode = application->getEditionModeState();
    if (mode != eEditionModeState2D && mode != eEditionModeState3D)
        return true;
    if (testPointers)
        return TracerGesture::isDeclined(*event);
    return TracerGesture::hasButtonsWithoutLeft(*event);
}

// Appends at most one entry per pick result to out, in the order the results come. Every entry has
// a sub-entity with an entity, which the callers rely on when they dereference it.
void SelectionTool::pickSubEntities(const math::Vector2<int32_t>& position, const std::vector<Entity*>& leftOut,
                                    const EntitySkip& skip, std::vector<PickedSubEntity>& out) const
{
    Application* application = Application::instance();
    if (!application)
        return;
    engine3D::ViewportRect viewport;
    if (const engine3D::RenderTarget* target = application->renderTarget())
    {
        viewport.width = target->getWidth();
        viewport.height = target->getHeight();
    }
    // The filter stays empty when the caller gave no skip. Otherwise a renderable that belongs to
    // no entity is skipped as well. The lambda refers to the caller's skip, which outlives the
    // pick made below.
    Application::PickFilter renderableSkip;
    if (skip)
        renderableSkip = [&skip](engine3D::Renderable* renderable) {
            const SubEntity* subEntity = renderable ? renderable->owner.get<SubEntity>() : nullptr;
            const Entity* entity = entityOf(subEntity);
            return !entity || skip(entity);
        };
    Application::AreaPickResults results;
    application->pickEntities(position.x, position.y, viewport, leftOut, renderableSkip, results);
    for (const std::unique_ptr<engine3D::AreaPickResult>& result : results)
    {
        // The first record that leads to an entity stands for the whole result, and the result's
        // world position goes with it.
        for (const engine3D::PickRecord& record : result->records)
        {
            SubEntity* subEntity = record.renderable ? record.renderable->owner.get<SubEntity>() : nullptr;
            if (!entityOf(subEntity))
                continue;
            out.push_back({subEntity, result->worldPosition});
            break;
        }
    }
}

bool SelectionTool::releaseUnselectable(const PickedSubEntity& candidate, const math::Vector2<int32_t>& position)
{
    Entity* entity = entityOf(candidate.subEntity);
    math::Vector3<float> point(0.0f, 0.0f, 0.0f);
    if (SceneManager* scene = SceneManager::instance())
        scene->projectScreenPoint(point, position, math::Plane(math::Vector3<float>(0.0f, 1.0f, 0.0f), 0.0f));
    // The entity receives a release without a press before it and without an event.
    entity->released(candidate.subEntity, point, nullptr);
    return true;
}

void SelectionTool::selectTapped(ElementEntity* tapped, bool multi)
{
    // This comes ahead of the type test below, so a room, wall or plan that is already selected
    // can still be toggled with several selected.
    if (tapped->isSelected() && multi)
    {
        mSelectionModel->toggleElement(tapped);
        return;
    }
    if (multi)
    {
        // Rooms, walls and plans are not added to a selection of several.
        if (!tapped->asRoomEntity() && !tapped->asWallEntity() && !tapped->asPlanEntity())
            mSelectionModel->selectElement(tapped, false);
        return;
    }
    mSelectionModel->selectElement(tapped, true);
}

bool SelectionTool::tapped(engine3D::GUIGestureEvent* event)
{
    // Taps are not put through the pointer test that the pans use.
    if (isGated(event, false))
        return false;
    // A tap while a drag is held is consumed and changes nothing.
    if (pressedSubEntity.get())
        return true;

    const math::Vector2<int32_t> position = TracerGesture::pressPixel(*event);
    // The distance is in pixels: with a ratio of 2 and 96 dpi it is 2 * 96 * 0.197, about 38.
    // Without platform information it stays 0, and the slightest movement ends the cycle.
    double cycleDistance = 0.0;
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        cycleDistance = platform->devicePixelRatio() * platform->dpi() * kTapCycleInches;
    // The coordinates are widened before the subtraction, so the difference cannot overflow an
    // integer.
    const double dx = static_cast<double>(position.x) - static_cast<double>(mLastTapPosition.x);
    const double dy = static_cast<double>(position.y) - static_cast<double>(mLastTapPosition.y);
    if (std::sqrt(dx * dx + dy * dy) > cycleDistance)
        mTappedEntities.clear();
    mLastTapPosition = position;

    const bool multi = isMultiSelectionActive();
    EntitySkip skip;
    if (multi)
        skip = [](const Entity* entity) {
            const ObjectEntity* object = dynamic_cast<const ObjectEntity*>(entity);
            return object && !object->hasSubEntities();
        };
    std::vector<PickedSubEntity> candidates;
    // What earlier taps here chose is left out of the pick, so a repeated tap reaches what lies
    // behind. With A in front of B and nothing else there, the taps give A, then B, then nothing,
    // which clears the selection and starts again at A.
    pickSubEntities(position, mTappedEntities, skip, candidates);

    std::vector<PickedSubEntity> selectable;
    for (const PickedSubEntity& candidate : candidates)
    {
        Entity* entity = entityOf(candidate.subEntity);
        if (isSelectable(entity))
        {
            // A selectable grip is passed over, so the element behind it can be tapped.
            if (!hasGripKind(entity))
                selectable.push_back(candidate);
            continue;
        }
        // Move grips and the ground neither take the tap nor stop the search.
        if (entity->kind() & (Entity::eKindMoveGrip | Entity::eKindGround))
            continue;
        // A label or a dimension answers the tap itself.
        releaseUnselectable(candidate, position);
        // The selection, the menu and the element tool are left as they were.
        return false;
    }

    ElementEntity* tapped = nullptr;
    if (!selectable.empty())
    {
        Entity* entity = entityOf(selectable.front().subEntity);
        // The entity is noted before the camera test below, so one that the camera state refuses
        // is still passed over by the next tap. With several selected no cycle is recorded, and a
        // second tap reaches the same element and toggles it.
        if (!multi)
            mTappedEntities.push_back(entity);
        tapped = dynamic_cast<ElementEntity*>(entity);
        if (tapped && CameraManager::instance())
        {
            const CameraManager& camera = *CameraManager::instance();
            const bool in3D = camera.getCameraState() == CameraState3D;
            const PerspectiveCameraState perspective = camera.getPerspectiveCameraState();
            // Walking through the rooms, only objects can be picked out.
            if (in3D && ((perspective == FPSCamera && !tapped->asObjectEntity()) ||
                         perspective == TransitionToFPSTarget))
                tapped = nullptr;
        }
        if (tapped && !isSelectable(tapped))
            tapped = nullptr;
    }
    if (tapped)
        selectTapped(tapped, multi);
    else if (!multi)
        clearSelection();

    Application* application = Application::instance();
    // The menu hears of the tap after the selection has its new state, and also when the tap
    // changed nothing.
    if (IContextualMenuInterface* menu = application ? application->contextualMenuInterface() : nullptr)
        menu->onSelectionsChanged();
    // An element tool is built for one particular selection, so it does not outlive a tap.
    deleteElementTool();
    return false;
}

// Projects the pixel on the plane set when the pan began. The x and y are held within the site
// while z is left as projected; without a scene manager the result is the origin.
math::Vector3<float> SelectionTool::dragPoint(const math::Vector2<int32_t>& position) const
{
    math::Vector3<float> point(0.0f, 0.0f, 0.0f);
    if (SceneManager* scene = SceneManager::instance())
        scene->projectScreenPoint(point, position, mDragPlane);
    point.x = std::clamp(point.x, -TracerGesture::kSiteHalfExtent, TracerGesture::kSiteHalfExtent);
    point.y = std::clamp(point.y, -TracerGesture::kSiteHalfExtent, TracerGesture::kSiteHalfExtent);
    return point;
}

bool SelectionTool::panBegan(engine3D::GUILocatedEvent* event)
{
    if (isGated(event, true))
        return false;
    Application* application = Application::instance();
    // With a command group already open no drag starts. The application is not null here, as
    // isGated turns that case away.
    if (application->hasCommandGroup())
        return false;

    const math::Vector2<int32_t> position = TracerGesture::pressPixel(*event);
    // The pick lets through what can be held: a selected entity, a grip or a highlighted entity.
    // Being selected is not enough for a wire. The loop below applies the same rule to the
    // candidates.
    const EntitySkip skip = [](const Entity* entity) {
        const bool selected = entity->isSelected() && (entity->kind() & Entity::eKindWire) == 0;
        return !(selected || hasGripKind(entity) || isHighlighted(entity));
    };
    std::vector<PickedSubEntity> candidates;
    pickSubEntities(position, {}, skip, candidates);
    pressedSubEntity.set(nullptr);

    ArchitectureSite* site = currentSite();
    // With nothing held, the drag plane lies at the current storey's altitude.
    math::Vector3<float> point(0.0f, 0.0f, site ? site->currentStoreyAltitude() : 0.0f);
    for (const PickedSubEntity& candidate : candidates)
    {
        const Entity* entity = entityOf(candidate.subEntity);
        const bool selected = entity->isSelected() && (entity->kind() & Entity::eKindWire) == 0;
        if (selected || hasGripKind(entity) || isHighlighted(entity))
        {
            pressedSubEntity.set(candidate.subEntity);
            point = candidate.point;
            break;
        }
    }
    // The plane is horizontal, at the height of the point that was grabbed: something grabbed at
    // 2.5 m is dragged at 2.5 m.
    mDragPlane = math::Plane(math::Vector3<float>(0.0f, 0.0f, -1.0f), point.z);

    SubEntity* pressed = pressedSubEntity.get();
    Entity* entity = entityOf(pressed);
    // An entity that is merely selected does not pass: no group is opened and no drag begins.
    if (entity && (isHighlighted(entity) || hasGripKind(entity)))
    {
        mDragging = true;
        // The drag's group is opened before any entity is pressed, so the groups the entities open
        // lie inside it and can be cancelled with it.
        mCommandGroup = application->beginCommandGroup("SelectionTool::panBeganOnSubEntity", false);
        startTranslate();
        if (isHighlighted(entity))
        {
            if (!isObjectOrTranslateGrip(entity))
            {
                entity->pressed(mDragSubEntity, point, event);
            }
            else
            {
                const std::vector<ElementEntity*> selected = mSelectionModel->elementEntitySelections();
                // Later steps just test this pointer for null; the entities that move are those in
                // mPressedEntities.
                mDraggedEntity = selected.empty() ? nullptr : selected.front();
                mPressedEntities.clear();
                for (ElementEntity* element : selected)
                    if (element->asObjectEntity() || element->asPlanEntity())
                        pressForObjectDrag(element, point, event);
            }
            // From here panUpdated and panEnded follow the entity route, even if startTranslate
            // has built a tool, because they test this member first.
            mDragSubEntity = pressed;
        }
        else if (mElementTool)
        {
            mActiveElementTool = mElementTool.get();
            mActiveElementTool->begin(point, position);
        }
        else
        {
            // A grip that is not highlighted and has no tool to move it starts nothing: finish
            // cancels the group just opened, and the return below gives false.
            finish();
        }
    }
    // The held entity is read again, since finish or a press may have cleared it in the meantime.
    entity = entityOf(pressedSubEntity.get());
    return entity && (isHighlighted(entity) || mElementTool);
}

// Builds the tool that moves the selected walls and rooms, choosing the control points by the kind
// of grip held. It returns with no tool when the selection or the held entity does not fit.
void SelectionTool::startTranslate()
{
    deleteElementTool();
    const std::vector<ElementEntity*> selected = mSelectionModel->elementEntitySelections();
    if (selected.empty())
        return;
    std::vector<arch::Element*> elements;
    // The mask starts with all bits set and keeps those that every selected element has. Masks 12
    // and 20 leave 4, which is accepted below; elements with no bit in common leave 0 and are
    // refused.
    uint32_t mask = ~0u;
    for (ElementEntity* entity : selected)
    {
        arch::Element* element = entity->element();
        // A single entity of another kind, or one without an element, rules the tool out for the
        // whole selection.
        if (entity->kind() != Entity::eKindElement || !element)
            return;
        elements.push_back(element);
        mask &= element->typeMask();
    }
    uint32_t highest = 0;
    for (uint32_t bit = 1024; bit != 0; bit >>= 1)
        if (mask & bit)
        {
            highest = bit;
            break;
        }
    // Only walls and rooms (structures) move through the element tool.
    if (highest != 4 && highest != 8 && highest != 16)
        return;

    std::vector<arch::ControlPoint*> controlPoints;
    std::vector<arch::Structure*> structures;
    for (arch::Element* element : elements)
        if (auto* structure = dynamic_cast<arch::Structure*>(element))
            structures.push_back(structure);

    Entity* held = entityOf(pressedSubEntity.get());
    if (!held)
        return;
    // Holding a control point moves that point alone, while the selected structures are still
    // handed to the tool.
    if (held->kind() & Entity::eKindElement)
    {
        auto* elementEntity = dynamic_cast<ElementEntity*>(held);
        auto* point = elementEntity ? dynamic_cast<arch::ControlPoint*>(elementEntity->element()) : nullptr;
        if (!point)
            return;
        controlPoints.push_back(point);
    }
    else if (held->kind() & Entity::eKindTranslateGrip)
    {
        // A translate grip takes the control points of the selected walls; other elements add
        // none.
        for (arch::Element* element : elements)
            if (auto* wall = dynamic_cast<arch::Wall*>(element))
            {
                std::vector<arch::ControlPoint*> points;
                wall->getControlPoints(points);
                for (arch::ControlPoint* point : points)
                    appendOnce(controlPoints, point);
            }
    }
    else if (held->kind() & Entity::eKindMoveGrip)
    {
        // The loop runs over a copy because structures grows inside it. Walking the growing vector
        // would invalidate the iterators, and would also follow the constraints of the structures
        // added on the way.
        const std::vector<arch::Structure*> chosen = structures;
        for (arch::Structure* structure : chosen)
        {
            std::vector<arch::ControlPoint*> points;
            structure->getControlPoints(points);
            for (arch::ControlPoint* point : points)
                appendOnce(controlPoints, point);
            auto* room = dynamic_cast<arch::Room*>(structure);
            if (!room || !room->contour())
                continue;
            // The node lists tied to the room's contour move with it.
            std::vector<arch::NodeList*> constrained;
            room->contour()->collectConstrainedNodeLists(constrained);
            for (arch::NodeList* list : constrained)
            {
                std::vector<arch::Node*> nodes;
                list->nodes(nodes);
                for (arch::Node* node : nodes)
                    appendOnce(controlPoints, node->controlPoint());
                // A list that bounds a room brings in the room; a list without one brings in its
                // walls.
                if (arch::Room* other = list->room())
                {
                    appendOnce<arch::Structure>(structures, other);
                }
                else
                {
                    // The template argument is spelled out because a wall pointer has to be
                    // converted to the structure type of the vector.
                    std::vector<arch::Wall*> walls;
                    list->collectWalls(walls, false);
                    for (arch::Wall* wall : walls)
                        appendOnce<arch::Structure>(structures, wall);
                }
            }
        }
    }
    else
    {
        return;
    }
    // Handing over a new tool replaces the one deleted at the top of this method; panEnded deletes
    // it again, so it lasts for one drag.
    mElementTool = std::make_unique<TranslateStructureTool>(this, controlPoints, structures);
}

bool SelectionTool::panUpdated(engine3D::GUILocatedEvent* event)
{
    if (isGated(event, true))
        return false;
    const math::Vector3<float> point = dragPoint(event->position());
    Entity* held = entityOf(pressedSubEntity.get());
    bool moved = true;
    if (mDragSubEntity)
    {
        // The route depends on what is held: an entity other than an object or translate grip is
        // dragged directly, and otherwise the pressed objects and plans move together.
        if (held && !isObjectOrTranslateGrip(held))
        {
            if (Entity* dragged = entityOf(mDragSubEntity))
                dragged->dragged(mDragSubEntity, point, event);
        }
        else if (mDraggedEntity)
        {
            dragObjects(point, event);
        }
    }
    else if (mActiveElementTool)
    {
        mActiveElementTool->move(point, event->position());
    }
    else
    {
        moved = false;
    }
    // The camera pans at the screen edge when a route was followed, not for a pan that holds
    // nothing.
    if (moved)
        if (CameraManager* camera = CameraManager::instance())
            camera->updateEdgePan(event->position().x, event->position().y, false, false);
    // Once a drag has begun its moves are consumed, even if the held entity has gone since.
    if (mDragging)
        return true;
    // The move may have removed the held entity, so it is looked up anew.
    held = entityOf(pressedSubEntity.get());
    return held && (isHighlighted(held) || mElementTool);
}

bool SelectionTool::panEnded(engine3D::GUILocatedEvent* event)
{
    if (isGated(event, true))
        return false;
    const math::Vector3<float> point = dragPoint(event->position());
    Entity* held = entityOf(pressedSubEntity.get());
    // This stays false unless a route reports that its result stands, and closeCommandGroup then
    // cancels the group.
    bool handled = false;
    if (mDragSubEntity)
    {
        if (CameraManager* camera = CameraManager::instance())
            camera->endEdgePan(event->position().x, event->position().y, false);
        // The choice of route must match the one in panUpdated, so that what was dragged is also
        // what gets released.
        if (held && !isObjectOrTranslateGrip(held))
        {
            if (Entity* dragged = entityOf(mDragSubEntity))
                handled = dragged->released(mDragSubEntity, point, event);
        }
        else if (mDraggedEntity)
        {
            // The drag is one step for all it moved: an object that may not
            // stay where it was dropped takes the others back with it.
            handled = releasePressedEntities(point, event);
        }
        mDragSubEntity = nullptr;
    }
    else if (mActiveElementTool)
    {
        if (CameraManager* camera = CameraManager::instance())
            camera->endEdgePan(event->position().x, event->position().y, false);
        // The tool decides by its return value whether the move is kept.
        handled = mActiveElementTool->end(point);
        mActiveElementTool = nullptr;
    }
    // Pressed entities the drag could not reach at its end (its held entity
    // went) let go all the same, inside the drag's group.
    if (!mPressedEntities.empty())
        releasePressedEntities(point, event);
    // A drag that did nothing leaves no undo step.
    closeCommandGroup(handled);
    pressedSubEntity.set(nullptr);
    // The tool is deleted after the group has closed, when the move is already settled.
    deleteElementTool();
    mDragging = false;
    mDraggedEntity = nullptr;
    return false;
}

// Starts a drag from a given sub-entity and not from a pick, so the starting point is the position
// of its owner's scene node, or the origin without one. Objects are pressed here, plans are not.
void SelectionTool::startObjectDrag(engine3D::GUILocatedEvent* event, SubEntity* subEntity)
{
    pressedSubEntity.set(subEntity);
    // This is set before the presses, because pressForObjectDrag passes it on to each entity.
    mDragSubEntity = subEntity;
    Entity* owner = entityOf(subEntity);
    engine3D::SceneNode* node = owner ? owner->sceneNode.get() : nullptr;
    const math::Vector3<float> point =
        node ? node->worldTransform.get().position : math::Vector3<float>(0.0f, 0.0f, 0.0f);
    mPressedEntities.clear();
    for (ElementEntity* entity : mSelectionModel->elementEntitySelections())
    {
        mDraggedEntity = entity;
        if (entity->asObjectEntity())
        {
            startTranslate();
            pressForObjectDrag(entity, point, event);
        }
    }
}

void SelectionTool::dragObjects(const math::Vector3<float>& point, engine3D::GUILocatedEvent* event)
{
    // A plan's step takes back what the drag's innermost group recorded so
    // far, the objects' last step included: the plans go first, and the
    // objects then step from their press again.
    for (ElementEntity* entity : mPressedEntities)
        if (entity->asPlanEntity())
            entity->dragged(nullptr, point, event);
    // The list is made once and used for three passes; objects without an element behind them are
    // left out.
    std::vector<ObjectEntity*> objects;
    for (ElementEntity* entity : mPressedEntities)
        if (ObjectEntity* object = entity->asObjectEntity(); object && object->getObject())
            objects.push_back(object);
    // Every step starts from the attachments the objects had at the press:
    // all let go first, then each takes its own back, so that none is left
    // resting on the place another had in the last step.
    for (ObjectEntity* object : objects)
        object->getObject()->setConstraints2(std::vector<arch::ObjectConstraint2>());
    for (ObjectEntity* object : objects)
        object->getObject()->setConstraints2(object->pressConstraints2);
    // The point passed is zero, unlike the one the plans receive above.
    for (ObjectEntity* object : objects)
        object->dragged(nullptr, math::Vector3<float>(0.0f, 0.0f, 0.0f), event);
}

bool SelectionTool::gestureRotate(engine3D::GUIGestureRotateEvent* event)
{
    SceneManager* scene = SceneManager::instance();
    SceneManager::ObjectGrips* grips = scene ? scene->objectGrips() : nullptr;
    // The gesture is declined without grips, and below also when no object is selected.
    if (!event || !grips)
        return false;
    bool anyObject = false;
    for (ElementEntity* entity : mSelectionModel->elementEntitySelections())
    {
        const arch::Element* element = entity->element();
        if (element && element->type() == arch::eElementTypeObject)
        {
            anyObject = true;
            break;
        }
    }
    if (!anyObject)
        return false;
    // An open group marks a gesture already under way, so the grips are pressed at its first event
    // and not again.
    if (!mCommandGroup)
    {
        if (Application* application = Application::instance())
            mCommandGroup = application->beginCommandGroup("SelectionTool::gestureRotate Object", false);
        grips->rotateGripPressed(nullptr);
    }
    // The grips turn every selected object by the angle since the press, so
    // one step of the gesture counts once whatever the number of objects.
    mRotationAngle -= static_cast<float>(event->value()) * kPi / 180.0f;
    // The angle handed over is the total since the press, in radians and with the sign turned:
    // events of 10 and then 5 degrees give -0.175 and then -0.262.
    grips->rotateGripMoved(nullptr, mRotationAngle);
    return false;
}

bool SelectionTool::gestureRotateEnded(engine3D::GUIGestureRotateEvent*)
{
    SceneManager* scene = SceneManager::instance();
    SceneManager::ObjectGrips* grips = scene ? scene->objectGrips() : nullptr;
    bool anyObject = false;
    // The selection is examined again because it may have changed since the gesture began.
    for (ElementEntity* entity : mSelectionModel->elementEntitySelections())
        if (entity->asObjectEntity())
            anyObject = true;
    if (anyObject && grips)
        grips->rotateGripReleased(nullptr);
    // The next gesture has to count from zero, so the total is reset even when no object is left.
    mRotationAngle = 0.0f;
    if (mCommandGroup)
    {
        mCommandGroup = nullptr;
        if (Application* application = Application::instance())
        {
            // If no object is selected any more, the rotation is taken back and not recorded as a
            // step.
            if (anyObject)
                application->endCommandGroup();
            else
                application->cancelCommandGroup();
        }
    }
    return false;
}

void SelectionTool::destroyObject(ElementEntity* entity)
{
    auto* object = dynamic_cast<arch::Object*>(entity->element());
    arch::Storey* storey = object ? object->storey() : nullptr;
    if (!storey)
        return;
    // The type name is copied and looked up while the object exists; after destroyObject the
    // pointer must not be used.
    const std::string typeName = object->typeName();
    Application* application = Application::instance();
    DatabaseManager* database = application ? application->databaseManager() : nullptr;
    const ObjectInformation* information = database ? database->getObjectById(typeName) : nullptr;
    storey->destroyObject(object);
    if (!information)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Error - Cant find category for object '%s'",
                       typeName.c_str());
    else
        TracerGesture::logAnalyticsEvent(information->isJoinery() ? "Architecture_Delete" : "Object_Delete");
}

// Deletes a wall in a fixed order: sort the objects on it, note what the rooms on both sides look
// like, destroy the nodes, make the merged room, then reattach what was detached. The rooms and
// control points have to be read before the nodes go.
void SelectionTool::destroyWall(arch::Wall& wall)
{
    arch::Storey* storey = wall.storey();
    if (!storey)
        return;
    arch::Room* left = wall.getRoomByWallSideWithoutContaining(arch::eWallSideLeft);
    arch::Room* right = wall.getRoomByWallSideWithoutContaining(arch::eWallSideRight);

    // Doors and windows hung on the wall go with it; the other objects on it
    // find their place again.
    const std::vector<arch::Object*> constrained = wall.getConstrainedObjects();
    std::vector<arch::Object*> kept;
    for (arch::Object* object : constrained)
    {
        const arch::ObjectConstraint constraint = object->constraint();
        if (constraint.prevNode)
        {
            const arch::EConstraintType type = object->constraintType();
            if (type == arch::ConstraintTypeWall || type == arch::ConstraintTypeWallAttached)
            {
                storey->destroyObject(object);
                continue;
            }
            // An object of another constraint type stays, with its constraint worked out afresh
            // from where it stands.
            object->updateConstraintFromTransform(true, false);
        }
        else if (constraint.secondaryPrevNode)
        {
            // Here the wall supplies just the secondary hold: those two fields are cleared and the
            // rest of the constraint is kept.
            arch::ObjectConstraint changed = constraint;
            changed.secondaryNodeList = nullptr;
            changed.secondaryPrevNode = nullptr;
            object->setConstraint(changed);
        }
        kept.push_back(object);
    }

    std::vector<arch::Node*> nodes;
    wall.getStructureNodes(nodes);
    // The rooms are joined when there is one on each side and both are terrains or neither is.
    // Otherwise no room is created in their place.
    const bool merge = left && right && left->isTerrain() == right->isTerrain();
    std::string floorMaterial;
    std::string ceilingMaterial;
    bool terrain = false;
    bool ceilingVisible = false;
    if (merge)
    {
        // A ceiling shown in either room is shown in the merged one, while a material is carried
        // over when both rooms have the same.
        terrain = left->isTerrain();
        ceilingVisible = left->isCeilingVisible() || right->isCeilingVisible();
        if (left->floorMaterial() == right->floorMaterial())
            floorMaterial = left->floorMaterial();
        if (left->ceilingMaterial() == right->ceilingMaterial())
            ceilingMaterial = left->ceilingMaterial();
    }
    // Ids are collected and not pointers, because a control point may disappear with the wall's
    // nodes before the rooms are made again.
    std::vector<arch::Id> controlPointIds;
    for (int end = 0; end < 2; ++end)
        if (arch::ControlPoint* point = wall.getControlPoint(end))
            controlPointIds.push_back(point->getId());

    // The objects kept above still name the wall's nodes: they would go with
    // them here. The nodes' removal detaches them instead, and they find
    // their place again at the end. So does a door or window held first by
    // another wall (across a joint, or where walls cross), which only
    // touches this one: it stays where its own wall holds it.
    for (arch::Node* node : nodes)
    {
        // The objects are read afresh at each node, so one destroyed at the first node is not met
        // again at the second.
        const std::vector<arch::Object*> attached = node->objects();
        for (arch::Object* object : attached)
            if (std::find(kept.begin(), kept.end(), object) == kept.end() && !heldFirstByAnotherWall(*object, nodes))
                storey->destroyObject(object);
    }
    // The nodes go before the rooms are created, since the wall would otherwise still divide the
    // space.
    storey->destroyNodes(nodes);
    if (merge)
        AutoRoomCreation::createRoomsFromControlPoints(controlPointIds, false, floorMaterial, ceilingMaterial, terrain,
                                                       ceilingVisible);
    TracerGesture::logAnalyticsEvent("Free_wall_Delete");
    // This comes last, so that the objects look for their place among the walls and rooms as they
    // finally are.
    storey->reattachDetachedObjects();
}

// Returns false when nothing could be done: no element or storey, or a type not listed here. The
// static casts rely on type() having chosen the case.
bool SelectionTool::destroyElementOf(ElementEntity* entity)
{
    arch::Element* element = entity->element();
    arch::Storey* storey = element ? element->storey() : nullptr;
    if (!storey)
        return false;
    switch (element->type())
    {
    case arch::eElementTypeControlPoint:
        storey->destroyControlPoint(static_cast<arch::ControlPoint*>(element));
        return true;
    case arch::eElementTypeWall:
        if (auto* wall = dynamic_cast<arch::Wall*>(element))
            destroyWall(*wall);
        return true;
    case arch::eElementTypeRoom:
        if (auto* room = dynamic_cast<arch::Room*>(element))
        {
            // A room is deleted through its contour, the node list that bounds it. Objects left
            // detached are destroyed here, whereas deleting a wall tries to reattach them.
            storey->destroyNodeList(room->contour());
            storey->destroyDetachedObjects();
            TracerGesture::logAnalyticsEvent("Room_Delete");
            return true;
        }
        return false;
    case arch::eElementTypeObject:
        destroyObject(entity);
        return true;
    case arch::eElementTypePlan:
        storey->destroyPlan(static_cast<arch::Plan*>(element));
        return true;
    case arch::eElementTypeWire:
        storey->destroyWire(static_cast<arch::Wire*>(element));
        return true;
    case arch::eElementTypeComment:
        storey->destroyComment(static_cast<arch::Comment*>(element));
        return true;
    default:
        return false;
    }
}

void SelectionTool::destroySelection()
{
    mKeepSelectionOnFinish = true;
    // finish takes back a drag still under way, so the deletion's group is not opened inside the
    // drag's.
    finish();
    Application* application = Application::instance();
    if (!application)
    {
        mKeepSelectionOnFinish = false;
        return;
    }
    // One group around the whole loop makes the deletion a single undo step, however many elements
    // were selected.
    application->beginCommandGroup("SelectionTool::destroySelection", false);
    // The work list is a snapshot: an entity is dropped once handled, so an
    // element that cannot be deleted, or whose selection outlives its
    // deletion, cannot keep the loop going.
    std::vector<ElementEntity*> pending = mSelectionModel->elementEntitySelections();
    while (!pending.empty())
    {
        ElementEntity* entity = pending.front();
        pending.erase(pending.begin());
        // The kind is read beforehand, because the entity may be gone by the time the message is
        // written.
        const uint32_t kind = entity->kind();
        if (!destroyElementOf(entity))
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't destroy Entity of type %i",
                           static_cast<int>(kind));
        // Deleting one element may take others with it (a wall's openings);
        // only the entities still selected are left to handle.
        const std::vector<ElementEntity*> still = mSelectionModel->elementEntitySelections();
        // With a wall and its window both selected, deleting the wall also removes the window,
        // which then leaves the selection and the work list. The pointers are only compared here,
        // not followed, as some may refer to entities already gone.
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&still](ElementEntity* e) {
                                         return std::find(still.begin(), still.end(), e) == still.end();
                                     }),
                      pending.end());
    }
    application->endCommandGroup();
    // An element that could not be deleted is still selected at this point, so the selection is
    // emptied explicitly.
    mSelectionModel->clearSelection();
    mTappedEntities.clear();
    mKeepSelectionOnFinish = false;
}
} // namespace core
