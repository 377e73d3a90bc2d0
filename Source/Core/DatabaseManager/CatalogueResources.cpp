/*
 * Asks for the resource locator at each call and keeps no pointer to it, so a call that fails for
 * want of a locator can succeed once one exists.
 */
#include "Core/DatabaseManager/CatalogueResources.h"

#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"

namespace core
{
std::string resolveCatalogueResource(const std::string& relativePath, bool allowOverride)
{
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    if (!locator)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "No resource locator to resolve \"%s\"", relativePath.c_str());
        return std::string();
    }
    return locator->resolvePath(relativePath, allowOverride);
}
} // namespace core
