#pragma once

#include "Architecture/StoreyNodeFactory.h"

namespace core
{
class ArchitectureSite;

// The site's completion of loaded plans and objects, passed on to the
// storey's node, which sizes and creates them. A storey without a node
// refuses, with an ERROR line.
class SiteStoreyNodeFactory : public arch::StoreyNodeFactory
{
public:
    explicit SiteStoreyNodeFactory(ArchitectureSite& site) : mSite(site) {}

    arch::Plan* createPlan(arch::Storey& storey, arch::PlanSnapshot& snapshot) override;
    arch::Object* createObject(arch::Storey& storey, arch::ObjectSnapshot& snapshot) override;

private:
    ArchitectureSite& mSite;
};
} // namespace core
