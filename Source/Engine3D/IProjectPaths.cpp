/*
 * Holds the one installed paths pointer for the engine; whoever installs it keeps ownership, and
 * callers of required must still handle null.
 */
#include "Engine3D/IProjectPaths.h"

#include "Utilities/Log.h"

namespace engine3D
{
namespace
{
IProjectPaths* gPaths = nullptr;
bool gPathsMissingReported = false;
} // namespace

void IProjectPaths::install(IProjectPaths* paths)
{
    gPaths = paths;
}

IProjectPaths* IProjectPaths::installed()
{
    return gPaths;
}

IProjectPaths* IProjectPaths::required()
{
    if (!gPaths && !gPathsMissingReported)
    {
        // Set once for the process, so a caller may ask repeatedly without flooding the log.
        gPathsMissingReported = true;
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "No project paths installed: user materials, imported textures and the open project are "
                       "not searched");
    }
    return gPaths;
}
} // namespace engine3D
