/*
 * Checks who is told what when a listener follows a storey node or a site, and in which order. The
 * listeners here write each call into a journal, and tests compare whole journals, so order counts
 * as much as content. The first tests drive a listener directly against a fixture node with two
 * entities. The later ones build a core::ArchitectureSite, create and destroy storeys through its
 * architecture, and read the result from the site's nodes. Listeners are registered by raw
 * pointer, so those put on a site are taken off before they go out of scope.
 */
#include "Core/Entities/ArchitectureSiteListener.h"
#include "Core/Entities/ElementEntityInstanciationListener.h"
#include "Core/Entities/PlanEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "StoreyNodeFixture.h"

#include "Architecture/Plan.h"
#include "Architecture/PlanSnapshot.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/StoreyNodeFactory.h"

#include <gtest/gtest.h>

using entitytest::StoreyNodeFixture;

namespace
{
// Additions and removals go into one journal, so their relative order can be compared. Entries
// hold plain entity pointers and stay comparable only as addresses once an entity is gone.
class JournalingListener : public core::ElementEntityInstanciationListener
{
public:
    void entityAdded(core::ElementEntity* entity) override { journal.push_back({"added", entity}); }
    void entityRemoved(core::ElementEntity* entity) override { journal.push_back({"removed", entity}); }
    std::vector<entitytest::RecordingNodeListener::Entry> journal;
};

using Journal = std::vector<entitytest::RecordingNodeListener::Entry>;

// A node with two control-point entities.
struct TwoEntityNode : StoreyNodeFixture
{
    // first() and second() index entities() without a check, so the node must hold both entities
    // by the end of this constructor.
    TwoEntityNode()
    {
        controlPoint();
        controlPoint();
        node->updateControlPointEntities();
    }
    core::ElementEntity* first() const { return node->entities()[0]; }
    core::ElementEntity* second() const { return node->entities()[1]; }
};
} // namespace

TEST(InstanciationListener, FollowingTheSameNodeAgainReplaysRemovalsThenAdditions)
{
    TwoEntityNode f;
    JournalingListener listener;
    listener.setStoreyNode(f.node.get());
    EXPECT_EQ(listener.journal, (Journal{{"added", f.first()}, {"added", f.second()}}));
    listener.journal.clear();
    // Following the node already followed is not skipped: it acts as a full leave and join, with
    // both removals before the first addition.
    listener.setStoreyNode(f.node.get());
    EXPECT_EQ(listener.journal, (Journal{{"removed", f.first()},
                                         {"removed", f.second()},
                                         {"added", f.first()},
                                         {"added", f.second()}}));
    // One entry, not two: following again must not register the listener twice.
    EXPECT_EQ(f.node->listeners(), std::vector<core::StoreyNodeListener*>{&listener});
    listener.setStoreyNode(nullptr);
    EXPECT_TRUE(f.node->listeners().empty());
}

TEST(InstanciationListener, DestroyedNodeTable)
{
    struct Case
    {
        const char* name;
        bool followed;
    };
    for (const Case& c : {Case{"another node", false}, Case{"the followed node", true}})
    {
        TwoEntityNode f;
        // The second node stands on the same storey, so only the node's identity can tell the two
        // cases apart.
        core::StoreyNode other(&f.storey, nullptr);
        JournalingListener listener;
        listener.setStoreyNode(f.node.get());
        listener.journal.clear();
        // The notification is called by hand and f.node stays alive, which is why its entities and
        // listener list can still be read below.
        listener.storeyNodeDestroyed(c.followed ? f.node.get() : &other);
        if (c.followed)
        {
            EXPECT_EQ(listener.journal, (Journal{{"removed", f.first()}, {"removed", f.second()}})) << c.name;
            EXPECT_EQ(listener.storeyNode(), nullptr) << c.name;
            EXPECT_TRUE(f.node->listeners().empty()) << c.name;
        }
        else
        {
            EXPECT_TRUE(listener.journal.empty()) << c.name;
            EXPECT_EQ(listener.storeyNode(), f.node.get()) << c.name;
        }
    }
}

TEST(InstanciationListener, ListenerDestroyedWhileFollowingLeavesTheNode)
{
    TwoEntityNode f;
    {
        // The inner scope ends the listener before the node, so its destructor has to take it off
        // the node's list.
        JournalingListener listener;
        listener.setStoreyNode(f.node.get());
    }
    EXPECT_TRUE(f.node->listeners().empty());
    // The node tells its listeners of a new entity: nobody deleted is called.
    f.controlPoint();
    f.node->updateControlPointEntities();
    // Two entities from the fixture plus the one just added.
    EXPECT_EQ(f.node->entities().size(), 3u);
}

namespace
{
// Records the site's notifications; may remove another listener when told.
class SiteJournal : public core::ArchitectureSiteListener
{
public:
    // The journal is a reference shared by several listeners, so their calls appear in the order
    // they came; the name in front tells them apart, as in "a current".
    SiteJournal(std::vector<std::string>& journal, const char* name) : mJournal(journal), mName(name) {}
    void storeyNodeDestroyed(core::StoreyNode*) override { record("destroyed"); }
    void currentStoreyNodeChanged(core::StoreyNode*) override { record("current"); }
    // Must be set before removeOnCall is, as record() uses it unchecked when there is a listener
    // to remove.
    core::ArchitectureSite* site = nullptr;
    core::ArchitectureSiteListener* removeOnCall = nullptr;

private:
    void record(const char* what)
    {
        mJournal.push_back(std::string(mName) + " " + what);
        if (removeOnCall)
            site->removeListener(removeOnCall);
    }
    std::vector<std::string>& mJournal;
    const char* mName;
};
} // namespace

TEST(StoreyNode, SiteKeepsNodesInCreationOrderAndTheNewestCurrent)
{
    core::ArchitectureSite site(nullptr);
    arch::Architecture& model = *site.architecture();
    // A new site already has one storey, so the two created below bring the count to three.
    arch::Storey* first = model.currentStorey();
    arch::Storey* second = model.createStorey();
    arch::Storey* third = model.createStorey();
    ASSERT_EQ(site.storeyNodes().size(), 3u);
    EXPECT_EQ(site.storeyNodes()[0]->storey(), first);
    EXPECT_EQ(site.storeyNodes()[1]->storey(), second);
    EXPECT_EQ(site.firstStoreyNode()->storey(), first);
    EXPECT_EQ(site.currentStoreyNode()->storey(), third);
    EXPECT_TRUE(site.currentStoreyNode()->isCurrent());
    EXPECT_FALSE(site.storeyNodes()[0]->isCurrent());

    // The third node is current and last in the list, so the next one wraps round to the first.
    site.selectNextStoreyNode();
    EXPECT_EQ(site.currentStoreyNode()->storey(), first);
    EXPECT_FALSE(site.storeyNodes()[2]->isCurrent());
    // Makes the second node current, so that destroying its storey forces the site to choose
    // between the first and the third.
    site.setCurrentStoreyNode(site.storeyNodes()[1].get());

    // The current storey goes: the newest remaining node takes over.
    model.destroyStorey(second);
    ASSERT_EQ(site.storeyNodes().size(), 2u);
    EXPECT_EQ(site.currentStoreyNode()->storey(), third);
    EXPECT_TRUE(site.currentStoreyNode()->isCurrent());
}

TEST(StoreyNode, SiteListenerRemovedDuringANotificationIsNotCalled)
{
    core::ArchitectureSite site(nullptr);
    std::vector<std::string> journal;
    SiteJournal a(journal, "a");
    SiteJournal b(journal, "b");
    a.site = &site;
    // Registered first, a is told first and removes b while the site is still going through its
    // listeners.
    a.removeOnCall = &b;
    site.addListener(&a);
    site.addListener(&b);
    site.architecture()->createStorey();
    // The new storey's node becomes current, a records it, and b is gone before its turn; a "b
    // current" entry would mean the site still called it.
    EXPECT_EQ(journal, std::vector<std::string>{"a current"});
    site.removeListener(&a);
}

TEST(StoreyNode, SiteFollowerHearsOfTheCurrentNode)
{
    core::ArchitectureSite site(nullptr);
    JournalingListener follower;
    site.addListener(&follower);
    site.architecture()->createStorey();
    // The test itself does not call setStoreyNode(): the site's notification alone has moved the
    // follower to the new node.
    EXPECT_EQ(follower.storeyNode(), site.currentStoreyNode());
    // Destroying the current storey makes another node current, and the follower has to move on
    // with it.
    site.architecture()->destroyStorey(site.architecture()->currentStorey());
    EXPECT_EQ(follower.storeyNode(), site.currentStoreyNode());
    site.removeListener(&follower);
}

TEST(StoreyNode, SiteFactoryHandsPlansAndObjectsToTheNode)
{
    core::ArchitectureSite site(nullptr);
    arch::StoreyNodeFactory* factory = site.architecture()->storeyNodeFactory();
    ASSERT_NE(factory, nullptr);
    arch::Storey& storey = *site.architecture()->currentStorey();
    arch::PlanSnapshot plan;
    arch::ObjectSnapshot object;
    object.typeName = "unknown";
    plan.echelle = math::Vector2<float>(4.0f, 2.0f);
    // The plan is sized by the node and gets its entity.
    const arch::Plan* createdPlan = factory->createPlan(storey, plan);
    ASSERT_NE(createdPlan, nullptr);
    // The box reaches a quarter of the echelle on each axis, 4 to 1.0 and 2 to 0.5, and is flat in
    // z.
    EXPECT_EQ(createdPlan->box().maximum, math::Vector3<float>(1.0f, 0.5f, 0.0f));
    ASSERT_NE(createdPlan->getEntity(), nullptr);
    // The static cast checks nothing at run time; asPlanEntity() is what proves the class.
    EXPECT_NE(static_cast<core::ElementEntity*>(createdPlan->getEntity())->asPlanEntity(), nullptr);
    // Without a model the object is still created, as the 0.2 m cube.
    const arch::Object* created = factory->createObject(storey, object);
    ASSERT_NE(created, nullptr);
    // The box is centred on the origin, so a maximum of 0.1 is half the side of the cube.
    EXPECT_EQ(created->localBox().maximum, math::Vector3<float>(0.1f));
    EXPECT_NE(created->getEntity(), nullptr);
}
