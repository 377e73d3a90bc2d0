/*
 * Keeps at most one building site alive and routes the application's calls to it. A site is made
 * by clearing the old one, building the new one under the shared root node, publishing it in a
 * property and then joining the remembered listeners to it. Those listeners outlast the sites, so
 * they need registering only once. The level and model calls are forwarded to the current site,
 * and fall back to a neutral answer or do nothing without one.
 */
#include "Core/Sites/ArchitectureSiteManager.h"

#include "Core/Application/Application.h"
#include "Core/Entities/ArchitectureSiteListener.h"
#include "Core/Projects/V2ProjectImporter.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/V2ProjectFile.h"
#include "Core/core.pb.h"
#include "Core/projectV2.pb.h"
#include "Engine3D/IDayTimeScene.h"
#include "Engine3D/Scene.h"
#include "Engine3D/SceneNode.h"

#include <algorithm>

namespace core
{
namespace
{
ArchitectureSiteManager* gArchitectureSiteManager = nullptr;
} // namespace

ArchitectureSiteManager::ArchitectureSiteManager()
{
    // Set before the application check, so instance() also works without an application; the root
    // node then simply has no parent.
    gArchitectureSiteManager = this;
    mRootNode = std::make_unique<engine3D::SceneNode>("ArchitectureRootNode");
    Application* application = Application::instance();
    if (!application)
        return;
    // The architecture scene is reached through the interface that gives its
    // root node.
    if (auto* scene = dynamic_cast<engine3D::IDayTimeScene*>(application->architectureScene()))
        if (engine3D::SceneNode* root = scene->getRootNode())
            root->addChild(mRootNode.get());
    application->setArchitectureSiteManager(this);
}

ArchitectureSiteManager::~ArchitectureSiteManager()
{
    // The site's node is a child of the root node, which deletes its
    // children: the site goes first.
    clear();
    // Both registrations are dropped only after clear(), because the site's teardown still reaches
    // its model through this manager. The comparisons with this keep a registration that meanwhile
    // names another manager.
    Application* application = Application::instance();
    if (application && application->architectureSiteManager() == this)
        application->setArchitectureSiteManager(nullptr);
    if (gArchitectureSiteManager == this)
        gArchitectureSiteManager = nullptr;
    // Leaves the scene's root node as it goes.
    mRootNode.reset();
}

ArchitectureSiteManager* ArchitectureSiteManager::instance()
{
    return gArchitectureSiteManager;
}

void ArchitectureSiteManager::setArchitectureCommandGroup(utilities::UndoCommandGroup* group)
{
    // Without a site the group is not remembered; a site built later takes the application's open
    // group itself.
    if (ArchitectureSite* site = mArchitectureSite.value())
        site->architecture()->setCurrentCommandGroup(group);
}

ArchitectureSite* ArchitectureSiteManager::createArchitectureSite()
{
    // A site left in place would keep its building in the scene.
    clear();
    // While the constructor runs, the property is still null, so architectureSite() answers null
    // until the next line.
    mSite = std::make_unique<ArchitectureSite>(mRootNode.get());
    mArchitectureSite.set(mSite.get());
    // The new site made its first storey node current before anyone could
    // listen: the listeners learn it as they join.
    const std::vector<ArchitectureSiteListener*> listeners = mSiteListeners;
    // The loop runs over a copy because a callback may add or remove listeners, which would
    // invalidate iterators into mSiteListeners.
    for (ArchitectureSiteListener* listener : listeners)
    {
        mSite->addListener(listener);
        listener->currentStoreyNodeChanged(mSite->currentStoreyNode());
    }
    return mSite.get();
}

void ArchitectureSiteManager::addSiteListener(ArchitectureSiteListener* listener)
{
    // Null and repeated listeners are ignored, so a single removal is enough to undo any number of
    // adds.
    if (!listener || std::find(mSiteListeners.begin(), mSiteListeners.end(), listener) != mSiteListeners.end())
        return;
    mSiteListeners.push_back(listener);
    if (ArchitectureSite* site = mArchitectureSite.value())
    {
        site->addListener(listener);
        listener->currentStoreyNodeChanged(site->currentStoreyNode());
    }
}

void ArchitectureSiteManager::removeSiteListener(ArchitectureSiteListener* listener)
{
    const auto found = std::find(mSiteListeners.begin(), mSiteListeners.end(), listener);
    if (found == mSiteListeners.end())
        return;
    mSiteListeners.erase(found);
    if (ArchitectureSite* site = mArchitectureSite.value())
    {
        site->removeListener(listener);
        // The null node tells the leaving listener to let go of the storey node it was last given.
        // The listener must therefore still be alive here.
        listener->currentStoreyNodeChanged(nullptr);
    }
}

void ArchitectureSiteManager::clear()
{
    if (!mArchitectureSite.value())
        return;
    // The property still names the site while it is torn down: the teardown's
    // command group reaches its model through it.
    mSite.reset();
    // mSiteListeners is left as it is, so the same listeners join the next site.
    mArchitectureSite.set(nullptr);
}

void ArchitectureSiteManager::setEditionModeState(float dt)
{
    if (ArchitectureSite* site = mArchitectureSite.value())
        site->setEditionModeState(dt);
}

void ArchitectureSiteManager::load(const proto::core::ArchitectureSiteManager& message, uint32_t version)
{
    // Listeners are joined before the entry is loaded, so they already hear the storey node
    // changes that loading causes.
    for (const proto::core::ArchitectureSite& entry : message.architecture_sites())
        createArchitectureSite()->load(entry, version);
}

void ArchitectureSiteManager::save(proto::core::ArchitectureSiteManager& message) const
{
    // Without a site no entry is written, and loading such a message leaves the then current site
    // in place.
    if (ArchitectureSite* site = mArchitectureSite.value())
        site->save(*message.add_architecture_sites());
}

bool ArchitectureSiteManager::importV2Project(const std::string& path, Project& target)
{
    archi_pb::Project older;
    // The conversion runs only after a successful read, so a file that does not read leaves the
    // target untouched.
    return readV2ProjectFile(path, older) && V2ProjectImporter::convert(older, target);
}

arch::Architecture* ArchitectureSiteManager::architecture() const
{
    ArchitectureSite* site = architectureSite();
    return site ? site->architecture() : nullptr;
}

float ArchitectureSiteManager::currentStoreyAltitude() const
{
    ArchitectureSite* site = architectureSite();
    return site ? site->currentStoreyAltitude() : 0.0f;
}

int ArchitectureSiteManager::currentStoreyIndex() const
{
    ArchitectureSite* site = architectureSite();
    // 0 is also the first level's index, so the result alone does not tell whether a site exists.
    return site ? site->currentStoreyIndex() : 0;
}

float ArchitectureSiteManager::storeyAltitude(int index) const
{
    ArchitectureSite* site = architectureSite();
    return site ? site->storeyAltitude(index) : 0.0f;
}

void ArchitectureSiteManager::setCurrentStoreyIndex(int index)
{
    if (ArchitectureSite* site = architectureSite())
        site->setCurrentStoreyIndex(index);
}

void ArchitectureSiteManager::goToUpperStorey()
{
    if (ArchitectureSite* site = architectureSite())
        site->goToUpperStorey();
}

void ArchitectureSiteManager::goToLowerStorey()
{
    if (ArchitectureSite* site = architectureSite())
        site->goToLowerStorey();
}
} // namespace core
