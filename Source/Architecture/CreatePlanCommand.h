#pragma once

#include "Architecture/ElementCommand.h"
#include "Architecture/PlanSnapshot.h"

namespace arch
{
class Storey;

// Builds the storey's plan from its snapshot on redo and destroys the
// storey's plan on undo.
class CreatePlanCommand : public ElementCommand
{
public:
    // The snapshot must carry the plan's id.
    CreatePlanCommand(const PlanSnapshot& snapshot, Storey* storey);

    void redo() override;
    void undo() override;

private:
    PlanSnapshot mSnapshot;
    Storey* mStorey;
};
} // namespace arch
