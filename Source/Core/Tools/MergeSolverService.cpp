/*
 * Passes a merge request from the architecture on to the static merge solver, for whichever storey
 * is current when the call comes in.
 */
#include "Core/Tools/MergeSolverService.h"

#include "Architecture/Architecture.h"
#include "Core/Application/Application.h"
#include "Core/Tools/MergeSolver.h"
#include "Utilities/Log.h"

namespace core
{
MergeSolverService::MergeSolverService(arch::Architecture& architecture, ISceneManager* sceneManager)
    : mArchitecture(architecture), mSceneManager(sceneManager)
{
}

void MergeSolverService::mergeSolve(bool snap, const std::vector<arch::Id>& controlPointIds,
                                    const std::vector<arch::Id>& nodeListIds, bool independent)
{
    arch::Storey* storey = mArchitecture.currentStorey();
    if (!storey)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "MergeSolverService::mergeSolve: no current storey");
        return;
    }
    // The application's scene manager is looked up at each call and not stored, so a service built
    // with null uses the one present at that moment; null is still passed on when there is none.
    ISceneManager* scene = mSceneManager;
    if (!scene)
        if (const Application* application = Application::instance())
            scene = application->sceneManager();
    MergeSolver::mergeSolve(storey, scene, snap, controlPointIds, nodeListIds, independent);
}
} // namespace core
