#pragma once

#include "Architecture/Id.h"
#include "Utilities/UndoCommandGroup.h"

#include <cstdint>

namespace arch
{
class Architecture;
class Identifier;

// Base of the model's undo commands: they hold the id of the element they
// change, never a pointer, and find it again in the registry at every run, so
// they keep working after the element was destroyed and re-created under
// its id.
class ElementCommand : public utilities::UndoCommandGroup
{
public:
    Id elementId() const { return mElementId; }

protected:
    ElementCommand(int32_t kind, Id elementId, Architecture* architecture)
        : utilities::UndoCommandGroup(kind), mElementId(elementId), mArchitecture(architecture)
    {
    }

    // The registered holder of the id. Null, with an ERROR naming the step
    // ("redo", "undo"), when the id does not resolve: the run is then skipped.
    Identifier* findTarget(const char* step) const;
    // The ERROR line of a run skipped because the id (the command's element
    // by default) names no element.
    void reportMissing(const char* step) const { reportMissing(step, mElementId); }
    void reportMissing(const char* step, Id id) const;

    Id mElementId;
    Architecture* mArchitecture;
};
} // namespace arch
