#pragma once

#include "Architecture/ElementCommand.h"
#include "Architecture/Storey.h"

namespace arch
{
// Builds an element from its snapshot through the storey on redo and
// destroys it again on undo, finding it by the snapshot's id.
template <typename Kind, typename Snapshot, int32_t CommandKind, Kind* (Storey::*Create)(const Snapshot&),
          Kind* (Storey::*Find)(Id) const, void (Storey::*Destroy)(Kind*)>
class CreateElementCommand : public ElementCommand
{
public:
    // The snapshot must carry the element's id.
    CreateElementCommand(const Snapshot& snapshot, Storey* storey)
        : ElementCommand(CommandKind, snapshot.id, storey->architecture()), mSnapshot(snapshot), mStorey(storey)
    {
    }

    void redo() override
    {
        utilities::UndoCommandGroup::redo();
        (mStorey->*Create)(mSnapshot);
    }

    void undo() override
    {
        if (Kind* element = (mStorey->*Find)(mElementId))
            (mStorey->*Destroy)(element);
        else
            reportMissing("undo");
        utilities::UndoCommandGroup::undo();
    }

private:
    Snapshot mSnapshot;
    Storey* mStorey;
};
} // namespace arch
