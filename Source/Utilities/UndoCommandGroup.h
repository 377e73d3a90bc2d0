#pragma once

#include "Utilities/UndoCommand.h"

#include <memory>
#include <vector>

namespace utilities
{
class UndoStack;

// A command made of an ordered list of child commands, oldest first, which it
// owns. Its redo runs the children first to last, its undo last to first. A
// command that issues further commands while it runs derives from it and
// pushes them into itself.
class UndoCommandGroup : public UndoCommand
{
public:
    explicit UndoCommandGroup(int32_t kind = -1) : UndoCommand(kind) {}
    // Deletes the children, the last first, without undoing them.
    ~UndoCommandGroup() override;

    void undo() override;
    void redo() override;
    // Takes ownership of the command, appends it and runs its redo. A null
    // command is logged and ignored.
    virtual void push(UndoCommand* command);
    // Takes the command back out, undone, and hands it to the caller. The
    // children that followed it are undone with it and deleted. A command that
    // is not a child changes nothing and gives null.
    virtual std::unique_ptr<UndoCommand> pop(UndoCommand* command);
    // The stack reached through the parents, or null.
    virtual UndoStack* undoStack();
    // Deletes every child, the last first, without undoing it.
    virtual void clear();
    // Undoes and deletes every child, the last first.
    virtual void undoAndClear();

    const std::vector<std::unique_ptr<UndoCommand>>& commands() const { return mCommands; }

protected:
    // Takes ownership of a non-null command, appends it and runs its redo.
    void append(UndoCommand* command);
    // Deletes the children from position `first` to the end, the last first.
    void deleteFrom(size_t first);
    // Position of the command among the children, or -1.
    int32_t indexOf(const UndoCommand* command) const;
    // The start of every pop: the position of the command among the
    // children, or -1 when it is not one (logged as an error when null).
    int32_t indexToPop(const UndoCommand* command) const;
    // The end of every pop: takes the child at position out of the list and
    // releases it from this group.
    std::unique_ptr<UndoCommand> takeChild(size_t position);

    std::vector<std::unique_ptr<UndoCommand>> mCommands;
};
} // namespace utilities
