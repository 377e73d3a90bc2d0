#include "Utilities/UndoStack.h"

#include "Utilities/Log.h"

#include <algorithm>

namespace utilities
{
void UndoStack::undo()
{
    if (canUndo())
        setIndex(mIndex - 1);
}

void UndoStack::redo()
{
    if (canRedo())
        setIndex(mIndex + 1);
}

void UndoStack::push(UndoCommand* command)
{
    if (!command)
    {
        log(eLogLevelError, __FILE__, __LINE__, "pushing a null command");
        return;
    }
    // The redo part is already undone: it is deleted, the newest first.
    deleteFrom(static_cast<size_t>(mIndex + 1));
    // The index keeps its old value while the command's redo runs.
    append(command);
    ++mIndex;
    if (count() > kMaxCommands)
    {
        const size_t excess = static_cast<size_t>(count() - kMaxCommands);
        mCommands.erase(mCommands.begin(), mCommands.begin() + static_cast<std::ptrdiff_t>(excess));
        mIndex -= static_cast<int32_t>(excess);
    }
    reportChange();
}

std::unique_ptr<UndoCommand> UndoStack::pop(UndoCommand* command)
{
    const int32_t position = indexToPop(command);
    if (position < 0)
        return nullptr;
    std::unique_ptr<UndoCommand> taken = takeChild(static_cast<size_t>(position));
    // Undoing a command of the redo part a second time would revert its
    // change twice.
    if (position <= mIndex)
    {
        --mIndex;
        taken->undo();
    }
    return taken;
}

void UndoStack::clear()
{
    deleteFrom(0);
    mIndex = -1;
}

void UndoStack::setIndex(int32_t target)
{
    const int32_t bounded = std::max(-1, std::min(target, count() - 1));
    if (bounded != target)
        log(eLogLevelWarning, __FILE__, __LINE__, "undo index %d is outside the history, using %d", target,
            bounded);
    if (bounded == mIndex)
        return;
    while (mIndex < bounded)
    {
        ++mIndex;
        mCommands[static_cast<size_t>(mIndex)]->redo();
    }
    while (mIndex > bounded)
    {
        --mIndex;
        mCommands[static_cast<size_t>(mIndex + 1)]->undo();
    }
    reportChange();
}

void UndoStack::dropLastCommand()
{
    if (mCommands.empty())
        return;
    mCommands.pop_back();
    // A dropped command that was still applied would leave the index past the
    // end, and the next undo would reach a deleted command.
    mIndex = std::min(mIndex, count() - 1);
}

void UndoStack::reportChange()
{
    if (mChangedCallback)
        mChangedCallback(mIndex);
}
} // namespace utilities
