#pragma once

#include "Architecture/MergeService.h"

namespace arch
{
class Architecture;
}

namespace core
{
class ISceneManager;

// The model's merge service, answered by the merge solver on the current
// storey of the architecture it serves. The site installs one on every
// architecture it creates.
class MergeSolverService : public arch::MergeService
{
public:
    // Snaps through the scene manager; null takes the application's, when
    // there is an application.
    explicit MergeSolverService(arch::Architecture& architecture, ISceneManager* sceneManager = nullptr);

    void mergeSolve(bool snap, const std::vector<arch::Id>& controlPointIds, const std::vector<arch::Id>& nodeListIds,
                    bool independent) override;

private:
    arch::Architecture& mArchitecture;
    ISceneManager* mSceneManager;
};
} // namespace core
