/*
 * Runs a list of owned child commands as one edit, with the list order standing for the order in
 * which they were executed. Children enter through append, which executes them at once, and can
 * leave singly through pop, which first rolls back everything from that child onwards. Clearing
 * comes in two forms, one that leaves the children's effects in place and one that reverts them.
 */
#include "Utilities/UndoCommandGroup.h"

#include "Utilities/Log.h"

namespace utilities
{
UndoCommandGroup::~UndoCommandGroup()
{
    deleteFrom(0);
}

void UndoCommandGroup::undo()
{
    // The index is tested before it is decremented, so the unsigned counter ends at 0 and an empty
    // list runs nothing.
    for (size_t i = mCommands.size(); i-- > 0;)
    {
        if (!mCommands[i])
        {
            log(eLogLevelError, __FILE__, __LINE__, "undo a null command");
            continue;
        }
        mCommands[i]->undo();
    }
}

void UndoCommandGroup::redo()
{
    for (size_t i = 0; i < mCommands.size(); ++i)
    {
        if (!mCommands[i])
        {
            log(eLogLevelError, __FILE__, __LINE__, "redo a null command");
            continue;
        }
        mCommands[i]->redo();
    }
}

void UndoCommandGroup::push(UndoCommand* command)
{
    if (!command)
    {
        log(eLogLevelError, __FILE__, __LINE__, "pushing a null command");
        return;
    }
    append(command);
}

void UndoCommandGroup::append(UndoCommand* command)
{
    // The child is stored and linked before its redo runs, so code in redo can already reach this
    // group through parent().
    mCommands.emplace_back(command);
    command->setParent(this);
    command->redo();
}

std::unique_ptr<UndoCommand> UndoCommandGroup::pop(UndoCommand* command)
{
    const int32_t position = indexToPop(command);
    if (position < 0)
        return nullptr;
    const size_t first = static_cast<size_t>(position);
    // With children A, B, C, D, popping B undoes D, C and B in that order, deletes D and C, and
    // returns B; A stays executed.
    for (size_t i = mCommands.size(); i-- > first;)
        if (mCommands[i])
            mCommands[i]->undo();
    const size_t after = mCommands.size() - first - 1;
    if (after > 0)
        log(eLogLevelWarning, __FILE__, __LINE__, "poping a command that is not the last, %d command after",
            static_cast<int>(after));
    // The later children leave the list undone; nobody else holds them, so
    // they are deleted here rather than leaked.
    deleteFrom(first + 1);
    return takeChild(first);
}

UndoStack* UndoCommandGroup::undoStack()
{
    return mParent ? mParent->undoStack() : nullptr;
}

void UndoCommandGroup::clear()
{
    deleteFrom(0);
}

void UndoCommandGroup::undoAndClear()
{
    while (!mCommands.empty())
    {
        if (mCommands.back())
            mCommands.back()->undo();
        mCommands.pop_back();
    }
}

void UndoCommandGroup::deleteFrom(size_t first)
{
    // Removing one at a time fixes the destruction order, which the vector's own clear does not
    // promise.
    while (mCommands.size() > first)
        mCommands.pop_back();
}

int32_t UndoCommandGroup::indexToPop(const UndoCommand* command) const
{
    if (!command)
    {
        log(eLogLevelError, __FILE__, __LINE__, "poping a null command");
        return -1;
    }
    return indexOf(command);
}

std::unique_ptr<UndoCommand> UndoCommandGroup::takeChild(size_t position)
{
    std::unique_ptr<UndoCommand> taken = std::move(mCommands[position]);
    mCommands.erase(mCommands.begin() + static_cast<std::ptrdiff_t>(position));
    // The position came from matching a non-null pointer, so the slot is not empty here.
    taken->setParent(nullptr);
    return taken;
}

int32_t UndoCommandGroup::indexOf(const UndoCommand* command) const
{
    for (size_t i = 0; i < mCommands.size(); ++i)
        if (mCommands[i].get() == command)
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace utilities
