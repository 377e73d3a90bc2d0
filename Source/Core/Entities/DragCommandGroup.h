#pragma once

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
// The application command group that one press-drag-release of an entity
// records into, so that the whole drag is one undo step. Each drag step
// replaces the previous one inside the group instead of adding to it.
//
// An entity destroyed in the middle of a drag would otherwise leave its group
// open, and every later change would land in that stale group: the holder's
// destruction cancels a group that is still the innermost open one.
class DragCommandGroup
{
public:
    DragCommandGroup() = default;
    ~DragCommandGroup() { cancel(); }
    DragCommandGroup(const DragCommandGroup&) = delete;
    DragCommandGroup& operator=(const DragCommandGroup&) = delete;

    // Opens a group nested into any group already open, or, when not
    // `nested`, after closing it; nothing without an application.
    void begin(const char* label, bool nested = true);
    bool isOpen() const { return mGroup != nullptr; }
    utilities::UndoCommandGroup* group() const { return mGroup; }
    // Undoes and empties what the application's innermost open group
    // recorded so far; nothing when no group is open.
    static void undoCurrent();
    // The same for this group only: nothing unless it is open and the
    // innermost open group.
    void undoRecorded();
    // Closes the group when `commit`, otherwise cancels it (its commands
    // undone); then forgets it. False when no group was open or it was
    // cancelled.
    bool finish(bool commit);
    // Cancels the group when it is still the innermost open one; forgets it
    // either way.
    void cancel();

private:
    utilities::UndoCommandGroup* mGroup = nullptr;
};
} // namespace core
