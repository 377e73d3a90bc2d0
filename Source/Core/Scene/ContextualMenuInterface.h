#pragma once

#include "Architecture/ObjectSnapshot.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Scene/SelectionModel.h"
#include "Math/Vector2.h"
#include "Math/Vector4.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <map>
#include <string>
#include <vector>

namespace arch
{
class Storey;
}

// Used by the actions.
namespace arch
{
class Object;
class Room;
class Wall;
}

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class Application;
class ContextualMenuInterfaceListener;
class ElementEntity;
class RoomEntity;

// The model behind the contextual menu of the current selection: one
// observable property per piece of menu state (whether an entry is available,
// the value an editor shows), the flags that say which editor is open, the
// command group kept open while a slider is dragged, and the buffer of copied
// objects. It draws nothing: the QML face shows it and calls its operations.
//
// Every property is derived from the selection by its binding and re-read
// once per frame by update(), so each listener hears of a change in the frame
// it happens, in the order of the update list. There is one instance, made
// by the application's engine set-up and reachable through instance() until
// it is destroyed. GUI thread only.
class ContextualMenuInterface : public ApplicationListener, public IContextualMenuInterface
{
public:
    // A listener notification: the operation is called with the menu.
    using ListenerOperation = void (ContextualMenuInterfaceListener::*)(ContextualMenuInterface*);

    // Values of the bindings.
    static constexpr float kMaximumWallHeight = 10.0f;
    static constexpr float kMaximumObjectAltitudeWithoutObject = 10.0f;
    static constexpr float kAssumedAltitudeRange = 5.0f;
    static constexpr float kMinimumControlPointSpacing = 0.8f;
    // The common element type of a selection whose elements share no type.
    static constexpr int kNoCommonElementType = 11;

    // Becomes the instance and registers with the application, if any.
    ContextualMenuInterface();
    ~ContextualMenuInterface() override;
    ContextualMenuInterface(const ContextualMenuInterface&) = delete;
    ContextualMenuInterface& operator=(const ContextualMenuInterface&) = delete;

    // Null before construction and after destruction.
    static ContextualMenuInterface* instance();

    // Listeners, not owned, in registration order; a listener added twice
    // hears everything twice. removeListener drops the first occurrence.
    void addListener(ContextualMenuInterfaceListener* listener);
    void removeListener(ContextualMenuInterfaceListener* listener);
    bool hasListener(const ContextualMenuInterfaceListener* listener) const;

    // Property readers: the value, re-evaluated first when dirty (which calls
    // the change slot when it differs), recorded as a read of the binding
    // being evaluated, if any.
    const std::string& selectionDebugText() const { return mSelectionDebugText.get(); }
    bool isScalingAvailable() const { return mIsScalingAvailable.get(); }
    bool isWallDimensionAvailable() const { return mIsWallDimensionAvailable.get(); }
    bool isMirroringAvailable() const { return mIsMirroringAvailable.get(); }
    bool isMirrored() const { return mIsMirrored.get(); }
    bool isVisibleAvailable() const { return mIsVisibleAvailable.get(); }
    bool isVisible2() const { return mIsVisible2.get(); }
    bool isChangingWallThicknessAvailable() const { return mIsChangingWallThicknessAvailable.get(); }
    float wallThickness() const { return mWallThickness.get(); }
    bool isWallHeightAvailable() const { return mIsWallHeightAvailable.get(); }
    float wallHeight() const { return mWallHeight.get(); }
    float maximumWallHeight() const { return mMaximumWallHeight.get(); }
    // The altitude of the wall or room top while a wall height drag runs; the
    // lowest float otherwise, so that it never raises a reference altitude
    // nor matches an element's top.
    float wallTopAltitude() const override { return mWallTopAltitude.get(); }
    // The storey altitude at or below wallTopAltitude while a wall height
    // drag runs; the lowest float otherwise.
    float wallTopSnappedAltitude() const override { return mWallTopSnappedAltitude.get(); }
    bool isChangingObjectAltitudeAvailable() const { return mIsChangingObjectAltitudeAvailable.get(); }
    float objectAltitude() const { return mObjectAltitude.get(); }
    float maximumObjectAltitude() const { return mMaximumObjectAltitude.get(); }
    bool isResetDimensionsAvailable() const { return mIsResetDimensionsAvailable.get(); }
    bool isResetMaterialsAvailable() const { return mIsResetMaterialsAvailable.get(); }
    bool isRenameAvailable() const { return mIsRenameAvailable.get(); }
    const std::string& name() const { return mName.get(); }
    bool isChangingCommentTextAvailable() const { return mIsChangingCommentTextAvailable.get(); }
    const std::string& commentText() const { return mCommentText.get(); }
    // Device-independent pixels of the main view, y down.
    const math::Vector2<float>& commentScreenPosition() const { return mCommentScreenPosition.get(); }
    // Where the grips of the selection's walls and rooms (their control
    // points) are on screen, in the same pixels, so that the user interface
    // keeps its panels off them; empty for any other selection.
    const std::vector<math::Vector2<float>>& gripScreenPoints() const { return mGripScreenPoints.get(); }
    bool isChangingCommentColorAvailable() const { return mIsChangingCommentColorAvailable.get(); }
    // Red, green, blue, alpha in 0..1.
    const math::Vector4<float>& commentColor() const { return mCommentColor.get(); }
    bool isCeilingVisibleAvailable() const { return mIsCeilingVisibleAvailable.get(); }
    bool isCeilingVisible2() const { return mIsCeilingVisible2.get(); }
    bool isAddControlPointAvailable() const { return mIsAddControlPointAvailable.get(); }
    bool isAddControlPointEnabled() const { return mIsAddControlPointEnabled.get(); }
    bool isOpacityAvailable() const { return mIsOpacityAvailable.get(); }
    float opacity() const { return mOpacity.get(); }
    bool isCopyObjectAvailable() const { return mIsCopyObjectAvailable.get(); }

    // The number of selected element entities.
    int hasSelection() const;
    // The first selected entity is an object entity whose scale grips are on;
    // false with nothing selected.
    bool isScaling() const;
    // The wall dimension editor is open; false with nothing selected.
    bool isChangingWallDimension() const override;
    // Editor flags. These two answer false with nothing selected.
    bool isChangingWallThickness() const;
    bool isChangingOpacity() const;
    // These answer the flag whatever the selection.
    bool isChangingWallHeight() const { return mIsChangingWallHeight; }
    bool isChangingObjectAltitude() const { return mIsChangingObjectAltitude; }
    bool isChangingName() const { return mIsChangingName; }
    bool isChangingCommentText() const { return mIsChangingCommentText; }
    bool isChangingCommentColor() const { return mIsChangingCommentColor; }

    // The copy buffer. Openings have no buffer of their own: the opening
    // readers answer what the object readers answer, and isCopyOpeningReady
    // is always false.
    bool isCopyObjectReady() const { return !mCopiedObjects.empty(); }
    bool isCopyOpeningReady() const { return false; }
    // The catalogue type name of the first copied object; empty when none.
    std::string getCopyObjectTypeName() const;
    std::string getCopyOpeningTypeName() const;
    std::vector<arch::ObjectSnapshot> getCopiedObjects() const;
    std::vector<std::map<std::string, std::string>> getCopiedMaterialNames() const;
    // The first copied object (a default snapshot when none) and, when there
    // is one, its material names (sub-entity name to material name).
    void getCopyObject(arch::ObjectSnapshot& snapshot, std::map<std::string, std::string>& materialNames) const;
    void getCopyOpening(arch::ObjectSnapshot& snapshot, std::map<std::string, std::string>& materialNames) const;

    // Selection analysis.
    // The selection tool's selected element entities, in selection order;
    // empty without a tool manager. Reading it makes the binding being
    // evaluated depend on the selection.
    const std::vector<ElementEntity*>& selectedElementEntities() const;
    // The element type value every selected element has (3 wall, 4 room,
    // 5 object, 8 plan, 10 comment; 2 structure, 0 plain element), or
    // kNoCommonElementType when a selected entity is no element entity or the
    // masks share no bit. Meaningful when something is selected.
    int commonElementType() const;
    // Something is selected and every selected element is of the type.
    bool selectionIsAll(int elementType) const;

    // Re-reads every property in the update order; once per frame.
    void update() override;

    // The selection changed: ends every edit, tells the listeners when the set
    // of selected entities changed and makes the properties dirty. Also the
    // change slot of the selection property.
    void onSelectionsChanged() override;
    // Tells the listeners when the set of selected entities differs from the
    // one last told, and makes the properties dirty; no edit ends.
    void announceSelection();

    // The menu's command group: opened through the application (no nesting)
    // with a storey validity frame; end and cancel do nothing without one.
    void beginCommandGroup(const char* label);
    void endCommandGroup();
    void cancelCommandGroup();

    // Continuous edits: a begin opens the menu's group for a slider drag, the
    // setters below replay their latest value into it, the end closes it.
    void beginWallThicknessModification();
    void endWallThicknessModification();
    void beginWallHeightModification();
    void endWallHeightModification();
    void beginObjectAltitudeModification();
    void endObjectAltitudeModification();
    void beginOpacityModification();
    void endOpacityModification();
    void beginNameModification();
    void endNameModification();
    void beginCommentTextModification();
    void endCommentTextModification();

    // Ends every running edit and closes every open editor; with
    // `keepsWallDimension` the wall dimension editor stays as it is (a length
    // typed over a label still ends).
    void resetAllModifications(bool keepsWallDimension = false);
    // Whether the entities are, in any order, the ones last announced.
    bool isPreviousSelection(const std::vector<ElementEntity*>& selected) const;
    // Turns the scale grips of the selected objects on or off; true when the
    // state changed.
    bool setIsScaling(bool on);
    // Opens or closes the wall dimension editor; true whenever something is
    // selected.
    bool setIsChangingWallDimension(bool on);

    // Actions on the selection.
    void rename(const std::string& name);
    void addControlPoint();
    void copyObject() override;
    void resetCopy();
    void deleteSelection();
    void removeSelection();
    void resetDimensions();
    void resetMaterials();

    // Editor flags: opening one editor closes the others.
    void setIsChangingWallThickness(bool changing);
    void setIsChangingWallHeight(bool changing);
    void setIsChangingObjectAltitude(bool changing);
    void setIsChangingOpacity(bool changing);
    void setIsChangingCommentColor(bool changing);
    void setChangingName(bool changing);
    void setChangingCommentText(bool changing);

    // Values typed or picked in an open editor.
    void setCommentText(const std::string& text);
    void setCommentColor(const math::Vector4<float>& color);
    // Slider values, during a continuous edit; true when they acted.
    bool setWallThickness(float thickness);
    bool setWallHeight(float height, bool snap);
    bool setObjectAltitude(float altitude);
    bool setOpacity(float opacity);

    // Switches, each one undo step; true when they acted.
    bool switchCeilingVisible();
    bool switchMirror();
    bool switchVisible();

    void emptySlot() {}

    // Stored values, for the QML face: what the property's last evaluation
    // (normally the per-frame update) left, without evaluating the binding
    // nor recording the read; null while the property was never evaluated.
    const std::string* storedSelectionDebugText() const { return storedValue(mSelectionDebugText); }
    const bool* storedIsScalingAvailable() const { return storedValue(mIsScalingAvailable); }
    const bool* storedIsWallDimensionAvailable() const { return storedValue(mIsWallDimensionAvailable); }
    const bool* storedIsMirroringAvailable() const { return storedValue(mIsMirroringAvailable); }
    const bool* storedIsMirrored() const { return storedValue(mIsMirrored); }
    const bool* storedIsVisibleAvailable() const { return storedValue(mIsVisibleAvailable); }
    const bool* storedIsVisible2() const { return storedValue(mIsVisible2); }
    const bool* storedIsChangingWallThicknessAvailable() const
    {
        return storedValue(mIsChangingWallThicknessAvailable);
    }
    const float* storedWallThickness() const { return storedValue(mWallThickness); }
    const bool* storedIsWallHeightAvailable() const { return storedValue(mIsWallHeightAvailable); }
    const float* storedWallHeight() const { return storedValue(mWallHeight); }
    const float* storedMaximumWallHeight() const { return storedValue(mMaximumWallHeight); }
    const bool* storedIsChangingObjectAltitudeAvailable() const
    {
        return storedValue(mIsChangingObjectAltitudeAvailable);
    }
    const float* storedObjectAltitude() const { return storedValue(mObjectAltitude); }
    const float* storedMaximumObjectAltitude() const { return storedValue(mMaximumObjectAltitude); }
    const bool* storedIsResetDimensionsAvailable() const { return storedValue(mIsResetDimensionsAvailable); }
    const bool* storedIsResetMaterialsAvailable() const { return storedValue(mIsResetMaterialsAvailable); }
    const bool* storedIsRenameAvailable() const { return storedValue(mIsRenameAvailable); }
    const std::string* storedName() const { return storedValue(mName); }
    const bool* storedIsChangingCommentTextAvailable() const { return storedValue(mIsChangingCommentTextAvailable); }
    const std::string* storedCommentText() const { return storedValue(mCommentText); }
    const math::Vector2<float>* storedCommentScreenPosition() const { return storedValue(mCommentScreenPosition); }
    const std::vector<math::Vector2<float>>* storedGripScreenPoints() const { return storedValue(mGripScreenPoints); }
    const bool* storedIsChangingCommentColorAvailable() const { return storedValue(mIsChangingCommentColorAvailable); }
    const math::Vector4<float>* storedCommentColor() const { return storedValue(mCommentColor); }
    const bool* storedIsCeilingVisibleAvailable() const { return storedValue(mIsCeilingVisibleAvailable); }
    const bool* storedIsCeilingVisible2() const { return storedValue(mIsCeilingVisible2); }
    const bool* storedIsAddControlPointAvailable() const { return storedValue(mIsAddControlPointAvailable); }
    const bool* storedIsAddControlPointEnabled() const { return storedValue(mIsAddControlPointEnabled); }
    const bool* storedIsOpacityAvailable() const { return storedValue(mIsOpacityAvailable); }
    const float* storedOpacity() const { return storedValue(mOpacity); }
    const bool* storedIsCopyObjectAvailable() const { return storedValue(mIsCopyObjectAvailable); }

    template <typename StoredProperty>
    static auto storedValue(const StoredProperty& property) -> decltype(&property.cachedValue())
    {
        return property.isNeverEvaluated() ? nullptr : &property.cachedValue();
    }

private:
    // Bindings.
    std::string selectionDebugTextBinding() const;
    bool isScalingAvailableBinding() const;
    bool isWallDimensionAvailableBinding() const;
    bool isMirroringAvailableBinding() const;
    bool isMirroredBinding() const;
    bool isVisibleAvailableBinding() const;
    bool isVisible2Binding() const;
    bool isChangingWallThicknessAvailableBinding() const;
    float wallThicknessBinding() const;
    bool isWallHeightAvailableBinding() const;
    float wallHeightBinding() const;
    float maximumWallHeightBinding() const;
    float wallTopAltitudeBinding() const;
    float wallTopSnappedAltitudeBinding() const;
    bool isChangingObjectAltitudeAvailableBinding() const;
    float objectAltitudeBinding() const;
    float maximumObjectAltitudeBinding() const;
    bool isResetDimensionsAvailableBinding() const;
    bool isResetMaterialsAvailableBinding() const;
    bool isRenameAvailableBinding() const;
    std::string nameBinding() const;
    bool isChangingCommentTextAvailableBinding() const;
    std::string commentTextBinding() const;
    math::Vector2<float> commentScreenPositionBinding() const;
    std::vector<math::Vector2<float>> gripScreenPointsBinding() const;
    bool isChangingCommentColorAvailableBinding() const;
    math::Vector4<float> commentColorBinding() const;
    bool isCeilingVisibleAvailableBinding() const;
    bool isCeilingVisible2Binding() const;
    bool isAddControlPointAvailableBinding() const;
    bool isAddControlPointEnabledBinding() const;
    bool isOpacityAvailableBinding() const;
    float opacityBinding() const;
    bool isCopyObjectAvailableBinding() const;
    SelectionModel::Selections selectionsBinding() const;

    // Change slots.
    void onSelectionDebugTextChanged();
    void onIsScalingAvailableChanged();
    void onIsWallDimensionAvailableChanged();
    void onIsMirroringAvailableChanged();
    void onIsMirroredChanged();
    void onIsVisibleAvailableChanged();
    void isVisible2Changed();
    void onIsChangingWallThicknessAvailableChanged();
    void onWallThicknessChanged();
    void onIsWallHeightAvailableChanged();
    void onWallHeightChanged();
    void onMaximumWallHeightChanged();
    void onWallTopAltitudeChanged() {}
    void onWallTopSnappedAltitudeChanged() {}
    void onIsChangingObjectAltitudeAvailableChanged();
    void onObjectAltitudeChanged();
    void onMaximumObjectAltitudeChanged();
    void onIsResetDimensionsAvailableChanged();
    void onIsResetMaterialsAvailableChanged();
    void onIsRenameAvailableChanged();
    void onNameChanged();
    void onIsChangingCommentTextAvailableChanged();
    void onCommentTextChanged();
    void onCommentScreenPositionChanged();
    void onGripScreenPointsChanged();
    void onIsChangingCommentColorAvailableChanged();
    void onCommentColorChanged();
    void onIsCeilingVisibleAvailableChanged();
    void isCeilingVisible2Changed();
    void onIsAddControlPointAvailableChanged();
    void onIsAddControlPointEnabledChanged();
    void onIsOpacityAvailableChanged();
    void onOpacityChanged();
    void onIsCopyObjectAvailableChanged();

    // The private selection property's reader.
    const SelectionModel::Selections& selections() const { return mSelections.get(); }

    // Calls the operation on every listener of a copy of the list, in
    // registration order: a listener added or removed meanwhile does not
    // disturb the loop.
    void notify(ListenerOperation operation);
    // The first selected entity; null with nothing selected.
    ElementEntity* firstSelectedEntity() const;
    // Asks the application, if any, for a new frame.
    static void requestRepaint();
    // Closes the menu's group the given way (end or cancel) and ends the
    // storey's validity frame; nothing without a group.
    void closeCommandGroup(void (Application::*close)());
    // The current storey of the current site's architecture; null when none.
    arch::Storey* currentStorey() const;
    // The scaling state as isScaling() reads it.
    bool computeIsScaling() const;
    // The editor-flag setters that work alike: the flag, its listener
    // operation, whether closing the editor closes the command group, and
    // whether opening it leaves the wall dimension editor as it is.
    void setEditorFlag(bool& flag, bool changing, ListenerOperation operation, bool closesGroup,
                       bool keepsWallDimension = false);
    // The two text editors: a group held open while the text is typed.
    void setTextEditorFlag(bool& flag, bool changing, ListenerOperation operation, const char* label,
                           bool yieldsToOtherGroups);

    // Helpers of the actions, setters and switches.
    // Opens the group of a continuous edit when something is selected and
    // nobody records; whether it did.
    bool beginModification(const char* label);
    // Clears the flag of a running continuous edit; whether it was set.
    bool endModification(bool& modifying);
    // The start of an edit of the whole selection: ends the running edits and
    // opens the menu's group; false, with nothing done, when nothing is
    // selected or another group is open.
    bool beginSelectionEdit(const char* label);
    // The start of a switch: false when nothing is selected or another group
    // is open; otherwise ends the running edits.
    bool beginSwitch();
    void resetRoomDimensions(const RoomEntity& entity);
    // The wall a height drag changes: the first selected entity's, else the
    // one the drag began on; null when neither stands.
    arch::Wall* heightDragWall() const;
    // The rooms whose height the height entry edits for the entity: a room
    // entity's room, or every room that a wall entity's stack of chunks
    // bounds (a room's walls are as high as the room); empty for a free wall
    // and for other entities.
    static std::vector<arch::Room*> heightRooms(const ElementEntity& entity);
    // The rooms a height drag changes: those of the first selected entity,
    // else those the drag began on.
    std::vector<arch::Room*> heightDragRooms() const;
    // The height step of a drag on rooms: each room, with the levels that
    // rest on it, gets the height (snapped to the first room's top when
    // asked); true.
    bool setRoomsHeight(const std::vector<arch::Room*>& rooms, float height, bool snap);
    void resetObjectDimensions(arch::Object& object);

    template <typename T, auto Binding, auto ChangeSlot>
    using MenuProperty = utilities::Property<T, ContextualMenuInterface, Binding, ChangeSlot>;

    MenuProperty<std::string, &ContextualMenuInterface::selectionDebugTextBinding,
                 &ContextualMenuInterface::onSelectionDebugTextChanged>
        mSelectionDebugText{this};
    MenuProperty<bool, &ContextualMenuInterface::isScalingAvailableBinding,
                 &ContextualMenuInterface::onIsScalingAvailableChanged>
        mIsScalingAvailable{this};
    MenuProperty<bool, &ContextualMenuInterface::isWallDimensionAvailableBinding,
                 &ContextualMenuInterface::onIsWallDimensionAvailableChanged>
        mIsWallDimensionAvailable{this};
    MenuProperty<bool, &ContextualMenuInterface::isMirroringAvailableBinding,
                 &ContextualMenuInterface::onIsMirroringAvailableChanged>
        mIsMirroringAvailable{this};
    MenuProperty<bool, &ContextualMenuInterface::isMirroredBinding, &ContextualMenuInterface::onIsMirroredChanged>
        mIsMirrored{this};
    MenuProperty<bool, &ContextualMenuInterface::isVisibleAvailableBinding,
                 &ContextualMenuInterface::onIsVisibleAvailableChanged>
        mIsVisibleAvailable{this};
    MenuProperty<bool, &ContextualMenuInterface::isVisible2Binding, &ContextualMenuInterface::isVisible2Changed>
        mIsVisible2{this};
    MenuProperty<bool, &ContextualMenuInterface::isChangingWallThicknessAvailableBinding,
                 &ContextualMenuInterface::onIsChangingWallThicknessAvailableChanged>
        mIsChangingWallThicknessAvailable{this};
    MenuProperty<float, &ContextualMenuInterface::wallThicknessBinding,
                 &ContextualMenuInterface::onWallThicknessChanged>
        mWallThickness{this};
    MenuProperty<bool, &ContextualMenuInterface::isWallHeightAvailableBinding,
                 &ContextualMenuInterface::onIsWallHeightAvailableChanged>
        mIsWallHeightAvailable{this};
    MenuProperty<float, &ContextualMenuInterface::wallHeightBinding, &ContextualMenuInterface::onWallHeightChanged>
        mWallHeight{this};
    MenuProperty<float, &ContextualMenuInterface::maximumWallHeightBinding,
                 &ContextualMenuInterface::onMaximumWallHeightChanged>
        mMaximumWallHeight{this};
    MenuProperty<float, &ContextualMenuInterface::wallTopAltitudeBinding,
                 &ContextualMenuInterface::onWallTopAltitudeChanged>
        mWallTopAltitude{this};
    MenuProperty<float, &ContextualMenuInterface::wallTopSnappedAltitudeBinding,
                 &ContextualMenuInterface::onWallTopSnappedAltitudeChanged>
        mWallTopSnappedAltitude{this};
    MenuProperty<bool, &ContextualMenuInterface::isChangingObjectAltitudeAvailableBinding,
                 &ContextualMenuInterface::onIsChangingObjectAltitudeAvailableChanged>
        mIsChangingObjectAltitudeAvailable{this};
    MenuProperty<float, &ContextualMenuInterface::objectAltitudeBinding,
                 &ContextualMenuInterface::onObjectAltitudeChanged>
        mObjectAltitude{this};
    MenuProperty<float, &ContextualMenuInterface::maximumObjectAltitudeBinding,
                 &ContextualMenuInterface::onMaximumObjectAltitudeChanged>
        mMaximumObjectAltitude{this};
    MenuProperty<bool, &ContextualMenuInterface::isResetDimensionsAvailableBinding,
                 &ContextualMenuInterface::onIsResetDimensionsAvailableChanged>
        mIsResetDimensionsAvailable{this};
    MenuProperty<bool, &ContextualMenuInterface::isResetMaterialsAvailableBinding,
                 &ContextualMenuInterface::onIsResetMaterialsAvailableChanged>
        mIsResetMaterialsAvailable{this};
    MenuProperty<bool, &ContextualMenuInterface::isRenameAvailableBinding,
                 &ContextualMenuInterface::onIsRenameAvailableChanged>
        mIsRenameAvailable{this};
    MenuProperty<std::string, &ContextualMenuInterface::nameBinding, &ContextualMenuInterface::onNameChanged>
        mName{this};
    MenuProperty<bool, &ContextualMenuInterface::isChangingCommentTextAvailableBinding,
                 &ContextualMenuInterface::onIsChangingCommentTextAvailableChanged>
        mIsChangingCommentTextAvailable{this};
    MenuProperty<std::string, &ContextualMenuInterface::commentTextBinding,
                 &ContextualMenuInterface::onCommentTextChanged>
        mCommentText{this};
    MenuProperty<math::Vector2<float>, &ContextualMenuInterface::commentScreenPositionBinding,
                 &ContextualMenuInterface::onCommentScreenPositionChanged>
        mCommentScreenPosition{this};
    MenuProperty<std::vector<math::Vector2<float>>, &ContextualMenuInterface::gripScreenPointsBinding,
                 &ContextualMenuInterface::onGripScreenPointsChanged>
        mGripScreenPoints{this};
    MenuProperty<bool, &ContextualMenuInterface::isChangingCommentColorAvailableBinding,
                 &ContextualMenuInterface::onIsChangingCommentColorAvailableChanged>
        mIsChangingCommentColorAvailable{this};
    MenuProperty<math::Vector4<float>, &ContextualMenuInterface::commentColorBinding,
                 &ContextualMenuInterface::onCommentColorChanged>
        mCommentColor{this};
    MenuProperty<bool, &ContextualMenuInterface::isCeilingVisibleAvailableBinding,
                 &ContextualMenuInterface::onIsCeilingVisibleAvailableChanged>
        mIsCeilingVisibleAvailable{this};
    MenuProperty<bool, &ContextualMenuInterface::isCeilingVisible2Binding,
                 &ContextualMenuInterface::isCeilingVisible2Changed>
        mIsCeilingVisible2{this};
    MenuProperty<bool, &ContextualMenuInterface::isAddControlPointAvailableBinding,
                 &ContextualMenuInterface::onIsAddControlPointAvailableChanged>
        mIsAddControlPointAvailable{this};
    MenuProperty<bool, &ContextualMenuInterface::isAddControlPointEnabledBinding,
                 &ContextualMenuInterface::onIsAddControlPointEnabledChanged>
        mIsAddControlPointEnabled{this};
    MenuProperty<bool, &ContextualMenuInterface::isOpacityAvailableBinding,
                 &ContextualMenuInterface::onIsOpacityAvailableChanged>
        mIsOpacityAvailable{this};
    MenuProperty<float, &ContextualMenuInterface::opacityBinding, &ContextualMenuInterface::onOpacityChanged>
        mOpacity{this};
    MenuProperty<bool, &ContextualMenuInterface::isCopyObjectAvailableBinding,
                 &ContextualMenuInterface::onIsCopyObjectAvailableChanged>
        mIsCopyObjectAvailable{this};
    MenuProperty<SelectionModel::Selections, &ContextualMenuInterface::selectionsBinding,
                 &ContextualMenuInterface::onSelectionsChanged>
        mSelections{this};

    std::vector<ContextualMenuInterfaceListener*> mListeners;
    // The group this menu opened through the application and has not closed.
    utilities::UndoCommandGroup* mCommandGroup = nullptr;
    // The selected entities as the listeners were last told of them.
    std::vector<ElementEntity*> mPreviousSelection;
    // The scaling state last notified.
    bool mIsScaling = false;
    utilities::BasicProperty<bool, ContextualMenuInterface, &ContextualMenuInterface::emptySlot>
        mIsChangingWallDimension{this, false};
    bool mIsChangingWallThickness = false;
    bool mIsModifyingWallThickness = false;
    bool mIsChangingWallHeight = false;
    // Observable: the wall top altitude follows it.
    utilities::BasicProperty<bool, ContextualMenuInterface, &ContextualMenuInterface::emptySlot>
        mIsModifyingWallHeight{this, false};
    bool mIsChangingObjectAltitude = false;
    bool mIsModifyingObjectAltitude = false;
    bool mIsChangingName = false;
    bool mIsChangingCommentText = false;
    bool mIsChangingCommentColor = false;
    bool mIsChangingOpacity = false;
    bool mIsModifyingOpacity = false;
    // Copied objects in selection order, and each one's material names.
    std::vector<arch::ObjectSnapshot> mCopiedObjects;
    std::vector<std::map<std::string, std::string>> mCopiedMaterialNames;

    // Members of the actions.
    // The wall chunk a height drag began on, by its control points and its
    // foot: each step rebuilds the chunk, whose new entity (and with it the
    // selection) only comes with the next frame, while steps may come faster.
    arch::Id mHeightDragStart;
    arch::Id mHeightDragEnd;
    float mHeightDragAltitude = 0.0f;
    // The rooms whose height the drag changes, by their ids.
    std::vector<arch::Id> mHeightDragRooms;
};
} // namespace core
