#pragma once

#include "Core/Application/ISelectionTool.h"
#include "Core/Tools/Tool.h"
#include "Math/Plane.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace arch
{
class Wall;
}

namespace engine3D
{
class GUIEvent;
}

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class ElementEntity;
class ElementTool;
class Entity;
class SelectionModel;
class SubEntity;

// The tool that is current whenever the user is not drawing. It owns the
// selection model; everybody else reaches the selection through it. The
// entity the user is holding is an observable value, so bindings that read
// it follow the end of a press.
class SelectionTool : public Tool, public ISelectionTool
{
public:
    SelectionTool();
    ~SelectionTool() override;
    SelectionTool(const SelectionTool&) = delete;
    SelectionTool& operator=(const SelectionTool&) = delete;

    // Clears the selection unless told to keep it, and lets go of the
    // pressed sub-entity.
    void finish() override;
    // Forgets the entity: it is no longer one of the recent taps, and no
    // longer held.
    void entityRemoved(ElementEntity* entity) override;

    SelectionModel& selectionModel() const { return *mSelectionModel; }
    // The model's clearSelection; the cycle of taps at one spot starts again.
    void clearSelection() override;
    bool isMultiSelectionActive() const override;
    void setMultiSelection(bool multiSelection) override;
    Entity* pressedEntity() const override { return mPressedEntity.get(); }

    // While set, finish leaves the selection alone.
    void setKeepSelectionOnFinish(bool keep) { mKeepSelectionOnFinish = keep; }
    const std::vector<Entity*>& tappedEntities() const { return mTappedEntities; }

    void emptySlot() {}

    // Taps select and cycle, pans drag what is held; the rotate gesture
    // turns the selected objects.
    bool touchBegan(engine3D::GUITouchEvent* event) override;
    bool mouseMoved(engine3D::GUIMouseEvent* event) override;
    bool gestureRotate(engine3D::GUIGestureRotateEvent* event) override;
    bool gestureRotateEnded(engine3D::GUIGestureRotateEvent* event) override;
    bool tapped(engine3D::GUIGestureEvent* event) override;
    bool panBegan(engine3D::GUILocatedEvent* event) override;
    bool panUpdated(engine3D::GUILocatedEvent* event) override;
    bool panEnded(engine3D::GUILocatedEvent* event) override;
    void entityAdded(ElementEntity* entity) override;

    // Deletes the selected elements as one undo step.
    void destroySelection();
    // Deletes the wall as a deletion of the selection does, in the caller's
    // command group: the doors and windows hung on it go, the other objects
    // on it find their place again, and the rooms on its two sides become
    // one when they are of one kind.
    static void destroyWall(arch::Wall& wall);
    // Builds the element tool that moves the selected walls or rooms from
    // the held control point, wall tab or move grip; none for anything else.
    void startTranslate();
    // Starts dragging the selected objects from a catalogue drop.
    void startObjectDrag(engine3D::GUILocatedEvent* event, SubEntity* subEntity);

    // One picked sub-entity with the world point of its hit.
    struct PickedSubEntity
    {
        SubEntity* subEntity = nullptr;
        math::Vector3<float> point{0.0f, 0.0f, 0.0f};
    };
    // A filter answers true for the entity whose renderables it skips.
    using EntitySkip = std::function<bool(const Entity*)>;
    // Picks at the pixel over the main render target, leaving out the
    // listed entities; the candidates in the order the pick ranks them.
    void pickSubEntities(const math::Vector2<int32_t>& position, const std::vector<Entity*>& leftOut,
                         const EntitySkip& skip, std::vector<PickedSubEntity>& out) const;

    ElementTool* elementTool() const { return mElementTool.get(); }
    bool isDragging() const { return mDragging; }
    const math::Plane& dragPlane() const { return mDragPlane; }

    // The sub-entity under the pointer when the current pan began; null
    // otherwise.
    utilities::BasicProperty<SubEntity*, SelectionTool, &SelectionTool::emptySlot> pressedSubEntity{this, nullptr};

private:
    SubEntity* pressedSubEntityPropertyBinding() const { return pressedSubEntity.get(); }
    Entity* pressedEntityBinding() const;

    // The handlers decline outside the 2D and 3D edition modes, for
    // gestures of several pointers and for buttons without the left one.
    static bool isGated(engine3D::GUILocatedEvent* event, bool testPointers);
    // The pointer's point on the drag plane, x and y clamped to the site.
    math::Vector3<float> dragPoint(const math::Vector2<int32_t>& position) const;
    // Handles a candidate the tap cannot select (a label, a dimension);
    // true when it took the tap.
    bool releaseUnselectable(const PickedSubEntity& candidate, const math::Vector2<int32_t>& position);
    void selectTapped(ElementEntity* tapped, bool multi);
    // Presses an object or plan entity for the object drag and records it.
    void pressForObjectDrag(ElementEntity* entity, const math::Vector3<float>& point, engine3D::GUIEvent* event);
    // One step of the object drag: the plans, then the objects' passes.
    void dragObjects(const math::Vector3<float>& point, engine3D::GUILocatedEvent* event);
    // Releases the entities the object drag pressed, the last pressed first,
    // and forgets them; true when every one kept its move.
    bool releasePressedEntities(const math::Vector3<float>& point, engine3D::GUIEvent* event);
    // Closes the drag's command group with every group opened inside it.
    void closeCommandGroup(bool keep);
    void deleteElementTool();
    // Deletes one selected element; false for a kind it cannot delete.
    bool destroyElementOf(ElementEntity* entity);
    void destroyObject(ElementEntity* entity);

    std::unique_ptr<SelectionModel> mSelectionModel;
    std::vector<Entity*> mTappedEntities;
    bool mDragging = false;
    math::Plane mDragPlane{math::Vector3<float>(0.0f, 0.0f, -1.0f), 0.0f};
    SubEntity* mDragSubEntity = nullptr;
    ElementEntity* mDraggedEntity = nullptr;
    // The object and plan entities the current object drag pressed, in the
    // order of their presses: each opened its move's group inside the
    // previous one's.
    std::vector<ElementEntity*> mPressedEntities;
    std::unique_ptr<ElementTool> mElementTool;
    ElementTool* mActiveElementTool = nullptr;
    math::Vector2<int32_t> mLastTapPosition{2147483647, 2147483647};
    utilities::UndoCommandGroup* mCommandGroup = nullptr;
    float mRotationAngle = 0.0f;
    bool mKeepSelectionOnFinish = false;
    bool mMultiSelection = false;

public:
    utilities::Property<SubEntity*, SelectionTool, &SelectionTool::pressedSubEntityPropertyBinding,
                        &SelectionTool::emptySlot>
        pressedSubEntityProperty{this};

private:
    utilities::Property<Entity*, SelectionTool, &SelectionTool::pressedEntityBinding, &SelectionTool::emptySlot>
        mPressedEntity{this};
};
} // namespace core
