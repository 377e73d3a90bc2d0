/*
 * Takes a storey's plan away on redo and rebuilds it from the snapshot on undo, reaching the plan
 * through the storey rather than by the command's element id.
 */
#include "Architecture/DestroyPlanCommand.h"

#include "Architecture/ECommandKind.h"
#include "Architecture/Plan.h"
#include "Architecture/Storey.h"
#include "Utilities/Log.h"

namespace arch
{
DestroyPlanCommand::DestroyPlanCommand(const Plan& plan, Storey* storey)
    : ElementCommand(eCommandKindDestroyPlan, plan.getId(), storey->architecture()), mSnapshot(plan),
      mStorey(storey)
{
}

void DestroyPlanCommand::redo()
{
    utilities::UndoCommandGroup::redo();
    if (Plan* plan = mStorey->plan())
        mStorey->destroyPlanWithoutCommand(plan);
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "The storey has no plan: redo of a plan destruction skipped");
}

void DestroyPlanCommand::undo()
{
    // Mirrors redo: the group's own step runs first there and last here, so the plan exists again
    // before the base undo runs.
    mStorey->createPlanWithoutCommand(mSnapshot);
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
