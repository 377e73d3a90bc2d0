/*
 * Keeps the open command groups as a chain: the current property holds the innermost, and parent
 * links lead outwards to the undo stack, which ends the chain. Beginning a group hangs it under
 * the innermost one or, when none is open, on the stack; ending steps out to the parent, and
 * cancelling also pops the group, which undoes it. After each such step the host receives the new
 * innermost group for the architecture. Undo and redo count as available only while no group is
 * open. Without a host the history still works, but nothing is forwarded.
 */
#include "Core/CommandGroupController.h"

#include "Core/CommandGroupHost.h"
#include "Utilities/Log.h"
#include "Utilities/UndoStack.h"

namespace core
{
CommandGroupController::CommandGroupController(CommandGroupHost* host)
    : mHost(host), mUndoStack(std::make_unique<utilities::UndoStack>()), mCurrentCommandGroup(this, nullptr)
{
    // The callback captures this controller, so it must not outlive it; the destructor removes it.
    mUndoStack->setChangedCallback([this](int32_t) { notifyUndoStackChanged(); });
}

CommandGroupController::~CommandGroupController()
{
    // The stack is destroyed after this body has run, and a change reported then would reach a
    // controller already being torn down.
    mUndoStack->setChangedCallback(nullptr);
    // The open groups die with the stack: the architecture must not keep one.
    if (mHost && mCurrentCommandGroup.value())
        mHost->setArchitectureCommandGroup(nullptr);
}

utilities::UndoCommandGroup* CommandGroupController::beginCommandGroup(const char* label, bool nested)
{
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "begin command group %s", label ? label : "");
    auto* group = new utilities::UndoCommandGroup();
    if (hasCommandGroup() && !nested)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "A previous command group was not ended");
        endCommandGroup();
    }
    // Only the innermost group was closed above. If B was open inside A, a group begun without
    // `nested` ends B and lands in A beside it, not on the stack.
    if (utilities::UndoCommandGroup* open = mCurrentCommandGroup.value())
    {
        open->push(group);
        mCurrentCommandGroup.set(group);
        if (mHost)
            mHost->notifyHasCommandGroupChanged(true);
    }
    else
    {
        // The stack discards its redo part here and reports the change itself.
        mUndoStack->push(group);
        mCurrentCommandGroup.set(group);
        // The stack's own report came before the current group was set, when isUndoable could
        // still be true. With the group open both answers are false, so the host is told again.
        notifyUndoStackChanged();
        if (mHost)
            mHost->notifyHasCommandGroupChanged(true);
    }
    if (mHost)
        mHost->setArchitectureCommandGroup(group);
    return group;
}

void CommandGroupController::endCommandGroup()
{
    utilities::UndoCommandGroup* group = mCurrentCommandGroup.value();
    if (!group)
        return;
    utilities::UndoCommandGroup* inner = enclosingGroup(group);
    setInnermostGroup(inner);
    // While an outer group is open the undo step is unfinished, so the project is marked as
    // modified once, when the outermost group closes.
    if (!mHost || inner)
        return;
    mHost->markProjectModified();
    notifyUndoStackChanged();
}

bool CommandGroupController::isCommandGroupOpen(const utilities::UndoCommandGroup* group) const
{
    if (!group)
        return false;
    // Walks outwards and compares addresses; `group` itself is not dereferenced.
    for (const utilities::UndoCommandGroup* open = mCurrentCommandGroup.value(); open; open = enclosingGroup(open))
        if (open == group)
            return true;
    return false;
}

bool CommandGroupController::closeCommandGroupsThrough(const utilities::UndoCommandGroup* group, bool keep)
{
    // This check also guarantees that the loop ends: each pass moves one group outwards, so it
    // must arrive at `group`. With C in B in A, closing through B closes C, then B, and leaves A
    // open.
    if (!isCommandGroupOpen(group))
        return false;
    for (;;)
    {
        // Decided before closing, since afterwards the current group is already the next one out,
        // and a cancelled group is deleted.
        const bool last = mCurrentCommandGroup.value() == group;
        if (keep)
            endCommandGroup();
        else
            cancelCommandGroup();
        if (last)
            return true;
    }
}

void CommandGroupController::cancelCommandGroup()
{
    utilities::UndoCommandGroup* group = mCurrentCommandGroup.value();
    if (!group)
        return;
    utilities::UndoCommandGroup* inner = enclosingGroup(group);
    // For the outermost group the holder is the undo stack, while `inner` is null. Both are read
    // now because the group is deleted below.
    utilities::UndoCommandGroup* holder = group->parent();
    // Moved outwards before the pop, so whatever the undoing sets off no longer sees the cancelled
    // group as current.
    mCurrentCommandGroup.set(inner);
    if (mHost)
        mHost->notifyHasCommandGroupChanged(inner != nullptr);
    // Popping undoes the group; the controller then owns and deletes it.
    std::unique_ptr<utilities::UndoCommand> taken = holder ? holder->pop(group) : nullptr;
    if (!taken)
        utilities::log(eLogLevelError, __FILE__, __LINE__, "cancelled command group is not held by its parent");
    taken.reset();
    if (!mHost)
        return;
    // Unlike ending the outermost group, cancelling does not mark the project as modified, as the
    // recorded changes have been undone.
    mHost->setArchitectureCommandGroup(inner);
    if (!inner)
        notifyUndoStackChanged();
}

void CommandGroupController::clearCurrentCommandGroup()
{
    if (utilities::UndoCommandGroup* group = mCurrentCommandGroup.value())
        group->clear();
}

// The group stays open and current, as it does after clearCurrentCommandGroup, so later changes
// are still recorded in it.
void CommandGroupController::undoCurrentCommandGroup()
{
    if (utilities::UndoCommandGroup* group = mCurrentCommandGroup.value())
        group->undoAndClear();
}

bool CommandGroupController::hasCommandGroup() const
{
    // Read with get() so that a dependency is recorded; isUndoable and isRedoable pass it on when
    // they reach this call.
    return mCurrentCommandGroup.get() != nullptr;
}

bool CommandGroupController::isUndoable() const
{
    return mUndoStack->canUndo() && !hasCommandGroup();
}

bool CommandGroupController::isRedoable() const
{
    return mUndoStack->canRedo() && !hasCommandGroup();
}

void CommandGroupController::undo()
{
    mUndoStack->undo();
    afterStep();
}

void CommandGroupController::redo()
{
    mUndoStack->redo();
    afterStep();
}

void CommandGroupController::afterStep()
{
    // Also when there was no step to take: callers check availability first.
    if (!mHost)
        return;
    mHost->markProjectModified();
    mHost->notifyRepaintRequested(0);
}

void CommandGroupController::dropLastUndoCommand()
{
    if (hasCommandGroup())
    {
        // While a group is open the newest step is the outermost open group;
        // deleting it would leave the open groups dangling.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "the last undo command cannot be dropped while a command group is open");
        return;
    }
    mUndoStack->dropLastCommand();
    notifyUndoStackChanged();
}

void CommandGroupController::pushUndoCommand(utilities::UndoCommand* command)
{
    // Goes straight onto the stack even while a group is open. Availability is reported through
    // the stack's callback, not from here.
    mUndoStack->push(command);
}

std::unique_ptr<utilities::UndoCommand> CommandGroupController::removeUndoCommand(utilities::UndoCommand* command)
{
    return mUndoStack->pop(command);
}

void CommandGroupController::notifyUndoStackChanged()
{
    if (!mHost)
        return;
    mHost->notifyIsUndoableChanged();
    mHost->notifyIsRedoableChanged();
}

utilities::UndoCommandGroup* CommandGroupController::enclosingGroup(const utilities::UndoCommandGroup* group) const
{
    utilities::UndoCommandGroup* parent = group->parent();
    // The stack is itself the parent of the outermost group, so it has to be told apart from a
    // real enclosing group. `group` must not be null.
    return parent == mUndoStack.get() ? nullptr : parent;
}

void CommandGroupController::setInnermostGroup(utilities::UndoCommandGroup* group)
{
    mCurrentCommandGroup.set(group);
    if (!mHost)
        return;
    // Also when none is left open: the interface must learn that the last
    // group closed.
    mHost->notifyHasCommandGroupChanged(group != nullptr);
    mHost->setArchitectureCommandGroup(group);
}
} // namespace core
