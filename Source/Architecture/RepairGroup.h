#pragma once

#include "Architecture/Architecture.h"
#include "Utilities/UndoCommandGroup.h"

namespace arch
{
// Runs the edits with a local group as the architecture's current one, so
// every undoable operation executes into it; the commands are then dropped
// without undoing them and the previous group comes back: the edits stay,
// the history never sees them.
template <typename Edits>
void runRepairGroup(Architecture& architecture, const char* label, Edits edits)
{
    architecture.trace(label);
    utilities::UndoCommandGroup group;
    utilities::UndoCommandGroup* previous = architecture.currentCommandGroup();
    architecture.setCurrentCommandGroup(&group);
    edits();
    group.clear();
    architecture.setCurrentCommandGroup(previous);
}
} // namespace arch
