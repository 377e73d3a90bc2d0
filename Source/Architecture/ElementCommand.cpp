/*
 * Resolves a command's element id through the architecture's registry at each run, and logs the
 * step, kind and id when nothing is found.
 */
#include "Architecture/ElementCommand.h"

#include "Architecture/Architecture.h"
#include "Utilities/Log.h"

namespace arch
{
Identifier* ElementCommand::findTarget(const char* step) const
{
    // A null architecture is treated like an unknown id.
    Identifier* target = mArchitecture ? mArchitecture->element(mElementId) : nullptr;
    if (!target)
        reportMissing(step);
    return target;
}

void ElementCommand::reportMissing(const char* step, Id id) const
{
    utilities::log(eLogLevelError, __FILE__, __LINE__, "%s of a command of kind %d: no element has id %u", step,
                   mKind, id.value());
}
} // namespace arch
