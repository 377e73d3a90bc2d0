/*
 * Opens and closes the menu's editors, from scaling and wall dimensions to name and opacity, and
 * ends the command group that goes with an edit. Most setters go through setEditorFlag or
 * setTextEditorFlag; scaling and wall dimensions have their own logic. Opening an editor first
 * runs resetAllModifications, which closes the others (wall dimensions can be spared), then sets
 * the flag and notifies. The editors share the single mCommandGroup, so one group has to end
 * before the next begins.
 */
#include "Core/Scene/ContextualMenuInterface.h"

#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Scene/ContextualMenuInterfaceListener.h"

namespace core
{
// The menu's command group, the end of every edit and the editor flags.

void ContextualMenuInterface::beginCommandGroup(const char* label)
{
    Application* application = Application::instance();
    if (!application)
        return;
    // A group already held would be overwritten here without being closed, so it has to be ended
    // first. The validity frame begun next is ended by closeCommandGroup.
    mCommandGroup = application->beginCommandGroup(label, false);
    if (arch::Storey* storey = currentStorey())
        storey->beginValidityFrame();
}

void ContextualMenuInterface::endCommandGroup()
{
    closeCommandGroup(&Application::endCommandGroup);
}

void ContextualMenuInterface::cancelCommandGroup()
{
    closeCommandGroup(&Application::cancelCommandGroup);
}

void ContextualMenuInterface::closeCommandGroup(void (Application::*close)())
{
    // With no group held this returns before touching the validity frame, so a second end or
    // cancel in a row does nothing.
    if (!mCommandGroup)
        return;
    Application* application = Application::instance();
    // Someone may have closed the group already; the innermost group is then
    // another owner's and stays open.
    if (application && application->commandGroupController().currentCommandGroup() == mCommandGroup)
        (application->*close)();
    mCommandGroup = nullptr;
    if (arch::Storey* storey = currentStorey())
        storey->endValidityFrame();
}

void ContextualMenuInterface::resetAllModifications(bool keepsWallDimension)
{
    requestRepaint();
    const std::vector<ElementEntity*>& selected = selectedElementEntities();
    if (computeIsScaling())
    {
        endCommandGroup();
        // The loop walks a copy, so a change to the selection list during setIsScaling cannot
        // invalidate the iterators. Null entries and entities that are not objects are skipped.
        for (ElementEntity* entity : std::vector<ElementEntity*>(selected))
            if (ObjectEntity* object = entity ? entity->asObjectEntity() : nullptr)
                object->setIsScaling(false);
        mIsScaling = false;
        notify(&ContextualMenuInterfaceListener::isScalingChanged);
    }

    requestRepaint();
    // finishWallCotationEdition runs even when the dimensions are kept: keepsWallDimension spares
    // only the flag and its notification. With an empty selection neither is touched.
    if (!selectedElementEntities().empty())
    {
        if (Application* application = Application::instance())
            application->finishWallCotationEdition();
        if (!keepsWallDimension)
        {
            mIsChangingWallDimension.set(false);
            notify(&ContextualMenuInterfaceListener::isChangingWallDimensionChanged);
        }
    }

    // If an earlier block already ended the group, mCommandGroup is null and endCommandGroup
    // returns at once, so each block can call it without knowing which editor held it.
    if (mIsChangingWallThickness)
    {
        endCommandGroup();
        mIsChangingWallThickness = false;
        notify(&ContextualMenuInterfaceListener::isChangingWallThicknessChanged);
    }
    requestRepaint();
    if (mIsChangingWallHeight)
    {
        endCommandGroup();
        mIsChangingWallHeight = false;
        notify(&ContextualMenuInterfaceListener::isChangingWallHeightChanged);
    }
    if (mIsChangingObjectAltitude)
    {
        endCommandGroup();
        mIsChangingObjectAltitude = false;
        notify(&ContextualMenuInterfaceListener::isChangingObjectAltitudeChanged);
    }
    // These two return at once when their flag is already false. That also stops recursion:
    // setTextEditorFlag calls this method before it sets its flag, so the nested call still finds
    // false.
    setChangingName(false);
    setChangingCommentText(false);
    if (mIsChangingCommentColor)
    {
        mIsChangingCommentColor = false;
        notify(&ContextualMenuInterfaceListener::isChangingCommentColorChanged);
    }
    if (mIsChangingOpacity)
    {
        endCommandGroup();
        mIsChangingOpacity = false;
        notify(&ContextualMenuInterfaceListener::isChangingOpacityChanged);
    }
}

bool ContextualMenuInterface::setIsScaling(bool on)
{
    requestRepaint();
    const std::vector<ElementEntity*>& selected = selectedElementEntities();
    // Being in the requested state already counts as a refusal: asking for true while
    // computeIsScaling gives true returns false, with no reset and no notification.
    if (selected.empty() || computeIsScaling() == on)
        return false;
    if (on)
        resetAllModifications();
    else
        endCommandGroup();
    for (ElementEntity* entity : std::vector<ElementEntity*>(selectedElementEntities()))
        if (ObjectEntity* object = entity ? entity->asObjectEntity() : nullptr)
            object->setIsScaling(on);
    mIsScaling = on;
    notify(&ContextualMenuInterfaceListener::isScalingChanged);
    return true;
}

bool ContextualMenuInterface::setIsChangingWallDimension(bool on)
{
    requestRepaint();
    if (selectedElementEntities().empty())
        return false;
    if (on)
        resetAllModifications();
    else if (Application* application = Application::instance())
        application->finishWallCotationEdition();
    // Nothing compares on with the current value, so asking twice for the same state notifies
    // twice.
    mIsChangingWallDimension.set(on);
    notify(&ContextualMenuInterfaceListener::isChangingWallDimensionChanged);
    return true;
}

void ContextualMenuInterface::setEditorFlag(bool& flag, bool changing, ListenerOperation operation, bool closesGroup,
                                            bool keepsWallDimension)
{
    if (changing == flag)
        return;
    if (changing)
        resetAllModifications(keepsWallDimension);
    else if (closesGroup)
        endCommandGroup();
    // The flag is set after the reset, which would otherwise clear it again. Opening opacity while
    // height is open, for instance, ends the group, clears the height flag and notifies, then sets
    // the opacity flag and notifies.
    flag = changing;
    notify(operation);
}

// The wall's thickness and height are edited with its dimensions shown:
// closing them switched "Dimensions" off behind the user's back whenever the
// thickness or height field took the keyboard.
void ContextualMenuInterface::setIsChangingWallThickness(bool changing)
{
    setEditorFlag(mIsChangingWallThickness, changing, &ContextualMenuInterfaceListener::isChangingWallThicknessChanged,
                  true, true);
}

void ContextualMenuInterface::setIsChangingWallHeight(bool changing)
{
    requestRepaint();
    setEditorFlag(mIsChangingWallHeight, changing, &ContextualMenuInterfaceListener::isChangingWallHeightChanged,
                  true, true);
}

void ContextualMenuInterface::setIsChangingObjectAltitude(bool changing)
{
    setEditorFlag(mIsChangingObjectAltitude, changing,
                  &ContextualMenuInterfaceListener::isChangingObjectAltitudeChanged, true);
}

void ContextualMenuInterface::setIsChangingOpacity(bool changing)
{
    setEditorFlag(mIsChangingOpacity, changing, &ContextualMenuInterfaceListener::isChangingOpacityChanged, true);
}

void ContextualMenuInterface::setIsChangingCommentColor(bool changing)
{
    // Each colour pick is its own undo step: there is no group to close.
    setEditorFlag(mIsChangingCommentColor, changing, &ContextualMenuInterfaceListener::isChangingCommentColorChanged,
                  false);
}

void ContextualMenuInterface::setTextEditorFlag(bool& flag, bool changing, ListenerOperation operation,
                                                const char* label, bool yieldsToOtherGroups)
{
    if (changing == flag)
        return;
    if (changing)
    {
        // Another tool is editing: the editor stays closed and nothing of
        // the menu changes (its other editors stay as they are).
        const Application* application = Application::instance();
        // A running group while mCommandGroup is null belongs to someone else, so the name editor
        // is refused; the comment text editor passes false and opens anyway. The refusal is
        // silent: callers have to read the flag.
        if (yieldsToOtherGroups && application && application->hasCommandGroup() && !mCommandGroup)
            return;
        // A room's name is typed with its dimensions shown: the field
        // taking the keyboard switched "Dimensions" off at the first key.
        resetAllModifications(true);
        // The group begins after the reset, because the reset may call endCommandGroup and would
        // then close a group begun earlier.
        beginCommandGroup(label);
    }
    else
        endCommandGroup();
    flag = changing;
    notify(operation);
}

void ContextualMenuInterface::setChangingName(bool changing)
{
    setTextEditorFlag(mIsChangingName, changing, &ContextualMenuInterfaceListener::isChangingNameChanged,
                      "ContextualMenuInterface::setChangingName true", true);
}

void ContextualMenuInterface::setChangingCommentText(bool changing)
{
    setTextEditorFlag(mIsChangingCommentText, changing, &ContextualMenuInterfaceListener::isChangingCommentTextChanged,
                      "ContextualMenuInterface::setChangingCommentText true", false);
}
} // namespace core
