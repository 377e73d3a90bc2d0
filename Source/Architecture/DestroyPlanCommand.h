#pragma once

#include "Architecture/ElementCommand.h"
#include "Architecture/PlanSnapshot.h"

namespace arch
{
class Plan;
class Storey;

// Destroys the storey's plan on redo and builds it again from the snapshot
// taken at construction on undo.
class DestroyPlanCommand : public ElementCommand
{
public:
    DestroyPlanCommand(const Plan& plan, Storey* storey);

    void redo() override;
    void undo() override;

private:
    PlanSnapshot mSnapshot;
    Storey* mStorey;
};
} // namespace arch
