#include "FakeMergeService.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Element.h"

namespace arch_test
{
void FakeMergeService::mergeSolve(bool snap, const std::vector<arch::Id>& controlPointIds,
                                  const std::vector<arch::Id>& nodeListIds, bool independent)
{
    calls.push_back({snap, controlPointIds, nodeListIds, independent, mArchitecture.currentCommandGroup()});
    // Like the solver once nothing moves any more: each named control point
    // takes in those standing on it. One absorbed earlier is gone by the time
    // its id comes up, so the lookup skips it.
    std::vector<arch::ControlPoint*> absorbed;
    for (arch::Id id : controlPointIds)
    {
        arch::Identifier* found = mArchitecture.element(id);
        arch::Element* element = found ? found->asElement() : nullptr;
        if (arch::ControlPoint* point = element ? element->asControlPoint() : nullptr)
            point->merge(absorbed);
    }
}
} // namespace arch_test
