#include "Core/Sites/SiteStoreyNodeFactory.h"

#include "Core/Sites/ArchitectureSite.h"
#include "Utilities/Log.h"

namespace core
{
arch::Plan* SiteStoreyNodeFactory::createPlan(arch::Storey& storey, arch::PlanSnapshot&)
{
    utilities::log(eLogLevelError, __FILE__, __LINE__, "The storey node cannot create a plan%s",
                   mSite.storeyNodeOf(&storey) ? "" : " (the storey has no node)");
    return nullptr;
}

arch::Object* SiteStoreyNodeFactory::createObject(arch::Storey& storey, arch::ObjectSnapshot&)
{
    utilities::log(eLogLevelError, __FILE__, __LINE__, "The storey node cannot create an object%s",
                   mSite.storeyNodeOf(&storey) ? "" : " (the storey has no node)");
    return nullptr;
}
} // namespace core
