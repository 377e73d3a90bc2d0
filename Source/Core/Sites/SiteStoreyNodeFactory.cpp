#include "Core/Sites/SiteStoreyNodeFactory.h"

#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Utilities/Log.h"

namespace core
{
namespace
{
// The storey's node; null, with an ERROR line naming what could not be
// created, for a storey without one.
StoreyNode* nodeOf(const ArchitectureSite& site, const arch::Storey& storey, const char* what)
{
    StoreyNode* node = site.storeyNodeOf(&storey);
    if (!node)
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "The storey node cannot create %s (the storey has no node)", what);
    return node;
}
} // namespace

arch::Plan* SiteStoreyNodeFactory::createPlan(arch::Storey& storey, arch::PlanSnapshot& snapshot)
{
    StoreyNode* node = nodeOf(mSite, storey, "a plan");
    return node ? node->createPlan(snapshot, false) : nullptr;
}

arch::Object* SiteStoreyNodeFactory::createObject(arch::Storey& storey, arch::ObjectSnapshot& snapshot)
{
    StoreyNode* node = nodeOf(mSite, storey, "an object");
    return node ? node->createObject(snapshot, false) : nullptr;
}
} // namespace core
