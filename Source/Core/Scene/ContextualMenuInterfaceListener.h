#pragma once

namespace core
{
class ContextualMenuInterface;

// What the contextual menu tells its observers (the QML face above all). Each
// operation receives the menu that sends it; every one does nothing by
// default, so an observer overrides only what it shows. The property
// notifications arrive from the menu's per-frame update, in the order of its
// update list; the editor-state ones from the operations that open or close an
// editor.
class ContextualMenuInterfaceListener
{
public:
    virtual ~ContextualMenuInterfaceListener() = default;

    virtual void hasSelectionChanged(ContextualMenuInterface*) {}
    virtual void selectionDebugTextChanged(ContextualMenuInterface*) {}
    virtual void isResetDimensionsAvailableChanged(ContextualMenuInterface*) {}
    virtual void isResetMaterialsAvailableChanged(ContextualMenuInterface*) {}
    virtual void isScalingAvailableChanged(ContextualMenuInterface*) {}
    virtual void isScalingChanged(ContextualMenuInterface*) {}
    virtual void isWallDimensionAvailableChanged(ContextualMenuInterface*) {}
    virtual void isChangingWallDimensionChanged(ContextualMenuInterface*) {}
    virtual void isMirroringAvailableChanged(ContextualMenuInterface*) {}
    virtual void isMirroredChanged(ContextualMenuInterface*) {}
    virtual void isVisibleAvailableChanged(ContextualMenuInterface*) {}
    virtual void isVisibleChanged(ContextualMenuInterface*) {}
    virtual void isChangingWallThicknessAvailableChanged(ContextualMenuInterface*) {}
    virtual void isChangingWallThicknessChanged(ContextualMenuInterface*) {}
    virtual void wallThicknessChanged(ContextualMenuInterface*) {}
    virtual void isChangingWallHeightAvailableChanged(ContextualMenuInterface*) {}
    virtual void isChangingWallHeightChanged(ContextualMenuInterface*) {}
    virtual void wallHeightChanged(ContextualMenuInterface*) {}
    virtual void maximumWallHeightChanged(ContextualMenuInterface*) {}
    virtual void isChangingObjectAltitudeAvailableChanged(ContextualMenuInterface*) {}
    virtual void isChangingObjectAltitudeChanged(ContextualMenuInterface*) {}
    virtual void objectAltitudeChanged(ContextualMenuInterface*) {}
    virtual void maximumObjectAltitudeChanged(ContextualMenuInterface*) {}
    virtual void isRenameAvailableChanged(ContextualMenuInterface*) {}
    virtual void isChangingNameChanged(ContextualMenuInterface*) {}
    virtual void nameChanged(ContextualMenuInterface*) {}
    virtual void isChangingCommentTextAvailableChanged(ContextualMenuInterface*) {}
    virtual void isChangingCommentTextChanged(ContextualMenuInterface*) {}
    virtual void commentTextChanged(ContextualMenuInterface*) {}
    virtual void commentScreenPositionChanged(ContextualMenuInterface*) {}
    virtual void gripScreenPointsChanged(ContextualMenuInterface*) {}
    virtual void isChangingCommentColorAvailableChanged(ContextualMenuInterface*) {}
    virtual void isChangingCommentColorChanged(ContextualMenuInterface*) {}
    virtual void commentColorChanged(ContextualMenuInterface*) {}
    virtual void isCeilingVisibleAvailableChanged(ContextualMenuInterface*) {}
    virtual void isCeilingVisibleChanged(ContextualMenuInterface*) {}
    virtual void isAddControlPointAvailableChanged(ContextualMenuInterface*) {}
    virtual void isAddControlPointEnabledChanged(ContextualMenuInterface*) {}
    virtual void isChangingOpacityAvailableChanged(ContextualMenuInterface*) {}
    virtual void isChangingOpacityChanged(ContextualMenuInterface*) {}
    virtual void opacityChanged(ContextualMenuInterface*) {}
    virtual void isCopyObjectAvailableChanged(ContextualMenuInterface*) {}
    virtual void copyObjectReadyChanged(ContextualMenuInterface*) {}
    // Part of the interface for the user interface's sake; the menu keeps no
    // buffer of copied openings, so nothing sends it.
    virtual void copyOpeningReadyChanged(ContextualMenuInterface*) {}

    // The menu is being destroyed: it has already forgotten this listener,
    // which must not call it (nor removeListener) any more. An observer that
    // may outlive the menu drops its pointer here.
    virtual void contextualMenuDestroyed(ContextualMenuInterface*) {}
};
} // namespace core
