#pragma once

#include "Utilities/UndoCommandGroup.h"

#include <cstdint>
#include <functional>

namespace utilities
{
// The history of the application: a group with a current position. Commands
// at positions 0..index are applied; those above are undone and form the redo
// part. At most kMaxCommands are kept; the oldest falls off.
class UndoStack : public UndoCommandGroup
{
public:
    static constexpr int32_t kMaxCommands = 250;
    // Told the new index after every push and every move of the index.
    using ChangedCallback = std::function<void(int32_t index)>;

    UndoStack() = default;

    // One step back or forward; nothing when there is no such step.
    void undo() override;
    void redo() override;
    // Discards the redo part, appends and runs the command, trims the history.
    // A null command is logged and ignored.
    void push(UndoCommand* command) override;
    // Takes the command off the stack and hands it to the caller. An applied
    // command is undone and the index moves back over it; a command of the redo
    // part is already undone and is only taken out. Nothing is reported.
    std::unique_ptr<UndoCommand> pop(UndoCommand* command) override;
    UndoStack* undoStack() override { return this; }
    // Deletes every command without undoing it; the index becomes -1. Nothing
    // is reported.
    void clear() override;

    // Undoes or redoes one command at a time until the index is the target
    // (kept within the list), then reports once when it moved.
    void setIndex(int32_t target);
    // Deletes the newest command without undoing it. The index is kept unless
    // it designated that command, in which case it moves back onto the new
    // last one. Nothing is reported.
    void dropLastCommand();

    bool canUndo() const { return mIndex >= 0; }
    bool canRedo() const { return mIndex < count() - 1; }
    int32_t index() const { return mIndex; }
    int32_t count() const { return static_cast<int32_t>(mCommands.size()); }

    void setChangedCallback(ChangedCallback callback) { mChangedCallback = std::move(callback); }

private:
    void reportChange();

    int32_t mIndex = -1;
    ChangedCallback mChangedCallback;
};
} // namespace utilities
