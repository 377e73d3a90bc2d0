#pragma once

#include "Core/Application/IArchitectureSiteManager.h"
#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class SceneNode;
}

namespace proto
{
namespace core
{
class ArchitectureSiteManager;
}
} // namespace proto

namespace core
{
class ArchitectureSite;
class ArchitectureSiteListener;
class Project;

// Holds the current architecture site and the root scene node every site
// hangs under ("ArchitectureRootNode"), and creates, loads, saves and deletes
// the site. One site at a time: a new or loaded site replaces the current
// one, so no earlier building stays in the scene.
//
// There is one manager per process, reachable through instance() from its
// construction to its destruction; while it lives it is also the
// application's site manager, which hands the current site's model the open
// command group.
class ArchitectureSiteManager : public IArchitectureSiteManager
{
public:
    // Hangs the root node under the application's architecture scene when
    // that scene exists and has a root node.
    ArchitectureSiteManager();
    // Deletes the current site, then the root node.
    ~ArchitectureSiteManager() override;
    ArchitectureSiteManager(const ArchitectureSiteManager&) = delete;
    ArchitectureSiteManager& operator=(const ArchitectureSiteManager&) = delete;

    static ArchitectureSiteManager* instance();

    // The current site or null, read with dependency recording.
    ArchitectureSite* architectureSite() const override { return mArchitectureSite.get(); }
    void addSiteListener(ArchitectureSiteListener* listener) override;
    void removeSiteListener(ArchitectureSiteListener* listener) override;
    void setArchitectureCommandGroup(utilities::UndoCommandGroup* group) override;

    // The current site's model and levels; the application calls these only
    // while a site is current, and each answers "nothing known" without one.
    arch::Architecture* architecture() const override;
    float currentStoreyAltitude() const override;
    int currentStoreyIndex() const override;
    float storeyAltitude(int index) const override;
    void setCurrentStoreyIndex(int index) override;
    void goToUpperStorey() override;
    void goToLowerStorey() override;

    // Deletes the current site, then makes a new empty one current.
    ArchitectureSite* createArchitectureSite();
    // Deletes the current site; nothing happens without one.
    void clear();
    // The per-frame update of the current site.
    void setEditionModeState(float dt);
    // Makes each entry in turn the current site, so the last one stays;
    // `version` is the model version of the file. Without an entry the
    // current site stays.
    void load(const proto::core::ArchitectureSiteManager& message, uint32_t version);
    // Appends the current site as the one entry.
    void save(proto::core::ArchitectureSiteManager& message) const;
    // Reads the project file of the older product generation at the path and
    // writes its converted scene into the target's archive. False, with an
    // ERROR line, when the file does not read or the scene was not written.
    // The current site is not touched.
    bool importV2Project(const std::string& path, Project& target);

    engine3D::SceneNode* rootNode() const { return mRootNode.get(); }

    void emptySlot() {}

private:
    utilities::BasicProperty<ArchitectureSite*, ArchitectureSiteManager, &ArchitectureSiteManager::emptySlot>
        mArchitectureSite{this, nullptr};
    std::unique_ptr<engine3D::SceneNode> mRootNode;
    std::unique_ptr<ArchitectureSite> mSite;
    // Registered with every site this manager makes current; not owned.
    std::vector<ArchitectureSiteListener*> mSiteListeners;
};
} // namespace core
