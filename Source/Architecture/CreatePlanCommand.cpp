/*
 * Creates a storey's plan from a stored snapshot on redo and destroys it on undo.
 */
#include "Architecture/CreatePlanCommand.h"

#include "Architecture/ECommandKind.h"
#include "Architecture/Plan.h"
#include "Architecture/Storey.h"
#include "Utilities/Log.h"

namespace arch
{
CreatePlanCommand::CreatePlanCommand(const PlanSnapshot& snapshot, Storey* storey)
    : ElementCommand(eCommandKindCreatePlan, snapshot.id, storey->architecture()), mSnapshot(snapshot),
      mStorey(storey)
{
}

void CreatePlanCommand::redo()
{
    utilities::UndoCommandGroup::redo();
    mStorey->createPlanWithoutCommand(mSnapshot);
}

void CreatePlanCommand::undo()
{
    // The plan is taken from the storey, not looked up by id, so whichever plan it holds now is
    // destroyed. With none, the error is logged and the base undo still runs.
    if (Plan* plan = mStorey->plan())
        mStorey->destroyPlanWithoutCommand(plan);
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__, "The storey has no plan: undo of a plan creation skipped");
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
