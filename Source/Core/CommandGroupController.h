#pragma once

#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <memory>

namespace utilities
{
class UndoCommand;
class UndoCommandGroup;
class UndoStack;
} // namespace utilities

namespace core
{
class CommandGroupHost;

// Opens, closes and cancels the nested command groups in which every model
// change is recorded, and drives the undo history they form: the outermost
// group, once closed, is one undo step. Owns the undo stack. Keeps the
// architecture's current group equal to the innermost open group after every
// operation, and tells the host when availability or the open group changes.
class CommandGroupController
{
public:
    // The host may be null (nothing is forwarded) and must outlive the controller.
    explicit CommandGroupController(CommandGroupHost* host);
    ~CommandGroupController();
    CommandGroupController(const CommandGroupController&) = delete;
    CommandGroupController& operator=(const CommandGroupController&) = delete;

    // Opens a group inside the open one when `nested`; otherwise an open group
    // is closed first (with a warning). Returns the new innermost group.
    utilities::UndoCommandGroup* beginCommandGroup(const char* label, bool nested);
    // Closes the innermost open group.
    void endCommandGroup();
    // Closes the innermost open group, reverts what it recorded and deletes it.
    void cancelCommandGroup();
    // Deletes what the innermost group recorded so far, without undoing it.
    void clearCurrentCommandGroup();
    // Undoes and deletes what the innermost group recorded so far.
    void undoCurrentCommandGroup();

    bool hasCommandGroup() const;
    // Whether the group is the innermost open group or encloses it.
    bool isCommandGroupOpen(const utilities::UndoCommandGroup* group) const;
    // Closes every group opened inside the group, innermost first, then the
    // group itself: each ended when `keep`, otherwise cancelled. False, with
    // nothing closed, when the group is not open.
    bool closeCommandGroupsThrough(const utilities::UndoCommandGroup* group, bool keep);
    bool isUndoable() const;
    bool isRedoable() const;

    void undo();
    void redo();
    // Deletes the newest undo step without undoing it. Refused while a group is
    // open, since that step is the open group itself.
    void dropLastUndoCommand();
    void pushUndoCommand(utilities::UndoCommand* command);
    // Takes the command off the stack, undone; the caller owns it afterwards.
    std::unique_ptr<utilities::UndoCommand> removeUndoCommand(utilities::UndoCommand* command);
    // Undo and redo availability may have changed.
    void notifyUndoStackChanged();

    // The innermost open group, null when none; reading it records a dependency.
    utilities::UndoCommandGroup* currentCommandGroup() const { return mCurrentCommandGroup.get(); }
    utilities::UndoStack& undoStack() { return *mUndoStack; }

    void emptySlot() {}

private:
    // The group that becomes innermost when `group` closes: its parent, or
    // null when that parent is the undo stack.
    utilities::UndoCommandGroup* enclosingGroup(const utilities::UndoCommandGroup* group) const;
    // Makes `group` the innermost open group and tells whether one is open.
    void setInnermostGroup(utilities::UndoCommandGroup* group);
    // What follows an undo or a redo request.
    void afterStep();

    CommandGroupHost* mHost;
    std::unique_ptr<utilities::UndoStack> mUndoStack;
    utilities::BasicProperty<utilities::UndoCommandGroup*, CommandGroupController, &CommandGroupController::emptySlot>
        mCurrentCommandGroup;
};
} // namespace core
