#pragma once

#include "Architecture/MergeService.h"

#include <vector>

namespace arch
{
class Architecture;
}

namespace utilities
{
class UndoCommandGroup;
}

namespace arch_test
{
// Stands in for the editing layer's merge solver: records every call with
// the command group that was open on the architecture at that moment, and
// merges the named control points with those standing on them, pushing into
// that group.
class FakeMergeService : public arch::MergeService
{
public:
    struct Call
    {
        bool snap = false;
        std::vector<arch::Id> controlPointIds;
        std::vector<arch::Id> nodeListIds;
        bool independent = false;
        utilities::UndoCommandGroup* group = nullptr;
    };

    explicit FakeMergeService(const arch::Architecture& architecture) : mArchitecture(architecture) {}

    void mergeSolve(bool snap, const std::vector<arch::Id>& controlPointIds, const std::vector<arch::Id>& nodeListIds,
                    bool independent) override;

    std::vector<Call> calls;

private:
    const arch::Architecture& mArchitecture;
};
} // namespace arch_test
