#pragma once

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class ArchitectureSite;

// What the application asks of the architecture-site manager. Each default
// gives the "nothing known" answer: no site is current, so no architecture
// records changes.
class IArchitectureSiteManager
{
public:
    virtual ~IArchitectureSiteManager() = default;

    // The current site, or null.
    virtual ArchitectureSite* architectureSite() const { return nullptr; }
    // Makes the current site's architecture record its changes into the group
    // (null: into none).
    virtual void setArchitectureCommandGroup(utilities::UndoCommandGroup* /*group*/) {}
};
} // namespace core
