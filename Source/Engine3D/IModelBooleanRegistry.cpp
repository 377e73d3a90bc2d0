/*
 * Holds the one installed registry pointer for the engine; nothing here deletes it, so the
 * installer keeps it alive until it installs null or another.
 */
#include "Engine3D/IModelBooleanRegistry.h"

#include "Utilities/Log.h"

namespace engine3D
{
namespace
{
IModelBooleanRegistry* gRegistry = nullptr;
bool gRegistryMissingReported = false;
} // namespace

void IModelBooleanRegistry::install(IModelBooleanRegistry* registry)
{
    gRegistry = registry;
}

IModelBooleanRegistry* IModelBooleanRegistry::installed()
{
    return gRegistry;
}

IModelBooleanRegistry* IModelBooleanRegistry::required()
{
    if (!gRegistry && !gRegistryMissingReported)
    {
        // Nothing clears this flag again, so removing the registry later does not repeat the line.
        gRegistryMissingReported = true;
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "No model boolean registry installed: the booleans of loaded models are not registered");
    }
    return gRegistry;
}
} // namespace engine3D
