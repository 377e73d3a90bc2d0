#pragma once

#include "Architecture/ElementCommand.h"
#include "Architecture/Storey.h"

namespace arch
{
// Destroys an element that nothing refers to any more on redo, and builds it
// again from its snapshot, under its id, on undo. The snapshot is taken when
// the command is built, after the commands that detached the element ran.
// The first redo destroys the element the command was built from; later
// runs find the re-created element by id.
template <typename Kind, typename Snapshot, int32_t CommandKind, Kind* (Storey::*Find)(Id) const,
          void (Storey::*Destroy)(Kind*), Kind* (Storey::*Create)(const Snapshot&)>
class DestroyElementCommand : public ElementCommand
{
public:
    DestroyElementCommand(Kind* element, Storey* storey)
        : ElementCommand(CommandKind, element->getId(), storey->architecture()), mSnapshot(*element),
          mStorey(storey), mElement(element)
    {
    }

    void redo() override
    {
        utilities::UndoCommandGroup::redo();
        Kind* element = mElement ? mElement : (mStorey->*Find)(mElementId);
        mElement = nullptr;
        if (element)
            (mStorey->*Destroy)(element);
        else
            reportMissing("redo");
    }

    void undo() override
    {
        (mStorey->*Create)(mSnapshot);
        utilities::UndoCommandGroup::undo();
    }

private:
    Snapshot mSnapshot;
    Storey* mStorey;
    Kind* mElement;
};
} // namespace arch
