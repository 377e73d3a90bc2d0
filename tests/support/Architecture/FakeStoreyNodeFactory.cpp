#include "FakeStoreyNodeFactory.h"

#include "Architecture/PlanSnapshot.h"
#include "Architecture/Storey.h"

namespace arch_test
{
arch::Plan* FakeStoreyNodeFactory::createPlan(arch::Storey& storey, arch::PlanSnapshot& snapshot)
{
    snapshot.localBox = mPlanBox;
    ++plansCreated;
    return storey.createPlanWithoutCommand(snapshot);
}
} // namespace arch_test
