#pragma once

#include <cstdint>

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
// What the command-group controller needs from the application around it:
// the architecture's current group, the listeners' notifications and the
// project's modified flag. The application implements it; tests fake it.
class CommandGroupHost
{
public:
    virtual ~CommandGroupHost() = default;

    // The architecture records its changes into this group (null: none open).
    virtual void setArchitectureCommandGroup(utilities::UndoCommandGroup* group) = 0;
    // Marks the current project modified, when a project and a site are current.
    virtual void markProjectModified() = 0;

    virtual void notifyIsUndoableChanged() = 0;
    virtual void notifyIsRedoableChanged() = 0;
    virtual void notifyHasCommandGroupChanged(bool hasCommandGroup) = 0;
    virtual void notifyRepaintRequested(int32_t reason) = 0;
};
} // namespace core
