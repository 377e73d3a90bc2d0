#include "FakeMergeService.h"

#include "Architecture/Architecture.h"

namespace arch_test
{
void FakeMergeService::mergeSolve(bool snap, const std::vector<arch::Id>& controlPointIds,
                                  const std::vector<arch::Id>& nodeListIds, bool independent)
{
    calls.push_back({snap, controlPointIds, nodeListIds, independent, mArchitecture.currentCommandGroup()});
}
} // namespace arch_test
