#pragma once

#include <cstdint>

namespace utilities
{
class UndoCommandGroup;

// An undoable edit. Pushing it into a holder (a group or the stack) runs its
// redo; from then on the holder owns it.
class UndoCommand
{
public:
    explicit UndoCommand(int32_t kind = -1) : mKind(kind) {}
    virtual ~UndoCommand() = default;
    UndoCommand(const UndoCommand&) = delete;
    UndoCommand& operator=(const UndoCommand&) = delete;

    virtual void undo() = 0;
    virtual void redo() = 0;

    int32_t kind() const { return mKind; }
    UndoCommandGroup* parent() const { return mParent; }
    void setParent(UndoCommandGroup* parent) { mParent = parent; }

protected:
    // Set by each concrete command; -1 for plain groups and the stack.
    int32_t mKind;
    // The holder of the command, null while nobody holds it. Not owning.
    UndoCommandGroup* mParent = nullptr;
};
} // namespace utilities
