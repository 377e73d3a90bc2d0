#pragma once

#include "Architecture/Architecture.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Sites/ArchitectureSite.h"

namespace entitytest
{
// The site manager of one site: the application's command groups reach its
// model, as the program's site manager makes them do, and its current storey
// is the one new rooms are named on.
class OneSiteManager : public core::IArchitectureSiteManager
{
public:
    explicit OneSiteManager(core::ArchitectureSite& site) : mSite(site) {}
    core::ArchitectureSite* architectureSite() const override { return &mSite; }
    arch::Architecture* architecture() const override { return mSite.architecture(); }
    void setArchitectureCommandGroup(utilities::UndoCommandGroup* group) override
    {
        mSite.architecture()->setCurrentCommandGroup(group);
    }

private:
    core::ArchitectureSite& mSite;
};
} // namespace entitytest
