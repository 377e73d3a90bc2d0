#pragma once

namespace arch
{
class Architecture;
}

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class ArchitectureSite;
class ArchitectureSiteListener;

// What the application asks of the architecture-site manager. Each default
// gives the "nothing known" answer: no site is current, so no architecture
// records changes and no storey is known.
//
// The storey operations act on the current site; the application calls them
// only while one is current. The readers read observable values with
// dependency recording, so that a binding that reads them follows them.
class IArchitectureSiteManager
{
public:
    virtual ~IArchitectureSiteManager() = default;

    // The current site, or null.
    virtual ArchitectureSite* architectureSite() const { return nullptr; }
    // Keeps the listener registered with the current site and with every
    // site made current later, telling it each site's current storey node
    // as it joins; removing it leaves the current site and tells it there
    // is no storey node any more.
    virtual void addSiteListener(ArchitectureSiteListener* /*listener*/) {}
    virtual void removeSiteListener(ArchitectureSiteListener* /*listener*/) {}
    // Makes the current site's architecture record its changes into the group
    // (null: into none).
    virtual void setArchitectureCommandGroup(utilities::UndoCommandGroup* /*group*/) {}

    // The current site's model, or null.
    virtual arch::Architecture* architecture() const { return nullptr; }
    // The altitude of the current level.
    virtual float currentStoreyAltitude() const { return 0.0f; }
    // The first level within 0.001 of the current altitude; 0 when none is.
    virtual int currentStoreyIndex() const { return 0; }
    // The altitude of the level at the index, which lies within the levels.
    virtual float storeyAltitude(int /*index*/) const { return 0.0f; }
    // The level at the index becomes current; an index outside the levels is
    // ignored.
    virtual void setCurrentStoreyIndex(int /*index*/) {}
    // The nearest level strictly above (below) the current altitude becomes
    // current; nothing changes at the top (bottom).
    virtual void goToUpperStorey() {}
    virtual void goToLowerStorey() {}
};
} // namespace core
