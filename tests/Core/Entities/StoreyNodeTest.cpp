/*
 * Checks how a storey node keeps its entities in step with the model's walls and control points.
 * The tests edit the storey directly, then read the node's lists; the read is what brings the wall
 * entities up to date, so several edits can wait for one read. Entities of destroyed elements go
 * to a pool and are bound again to later elements. Other tests cover state requests, teardown, the
 * selection model and a missing creator. The last one plays random edits against its own lists of
 * live elements while listeners come and go, and compares both sides.
 */
#include "StoreyNodeFixture.h"

#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <random>

using entitytest::RecordingNodeListener;
using entitytest::StoreyNodeFixture;
using Entry = RecordingNodeListener::Entry;

namespace
{
// The log sink below captures nothing, so it reaches the collected lines through this static. They
// stay after a collector is gone, until the next one clears them.
std::vector<std::string>& warnings()
{
    static std::vector<std::string> lines;
    return lines;
}

// Collects the WARNING lines while it lives.
class WarningCollector
{
public:
    // The current sink is saved in the initialiser, before the body replaces it, so the destructor
    // can put it back.
    WarningCollector() : mPrevious(utilities::logSink())
    {
        warnings().clear();
        utilities::setLogSink([](int32_t level, const char*, int32_t, const std::string& text) {
            if (level == eLogLevelWarning)
                warnings().push_back(text);
        });
    }
    ~WarningCollector() { utilities::setLogSink(mPrevious); }

private:
    utilities::LogSink mPrevious;
};
} // namespace

TEST(StoreyNode, WallGoneBeforeTheReadCostsNoEntity)
{
    RecordingNodeListener listener; // outlives the node
    StoreyNodeFixture f;
    f.node->addListener(&listener);
    // The wall is created and destroyed with no read of the node in between. The read below finds
    // nothing to list, so the creator never runs and the listener hears neither an addition nor a
    // removal.
    f.storey.destroyWallWithoutCommand(f.wall());
    EXPECT_TRUE(f.node->wallEntities().empty());
    EXPECT_EQ(f.created, 0);
    EXPECT_TRUE(listener.journal.empty());
}

TEST(StoreyNode, DestroyedWallEntityIsPooledAndGoesToTheNextWall)
{
    // Locals are destroyed in reverse order, so the listener declared first is still alive when
    // the fixture tears down the node, which announces removals.
    RecordingNodeListener listener; // outlives the node
    StoreyNodeFixture f;
    f.node->addListener(&listener);
    arch::Wall* first = f.wall();
    ASSERT_EQ(f.node->wallEntities().size(), 1u);
    core::ElementEntity* entity = f.node->wallEntities()[0];
    EXPECT_EQ(entity->element(), first);
    EXPECT_EQ(StoreyNodeFixture::entityOf(first), entity);

    f.storey.destroyWallWithoutCommand(first);
    // The destruction itself unbinds the entity. The move to the pool waits for the next update,
    // made by the wallEntities() read below, so that read has to come before the look at the pool.
    EXPECT_EQ(entity->element(), nullptr);
    EXPECT_TRUE(f.node->wallEntities().empty());
    EXPECT_EQ(f.node->wallEntityPool(), std::vector<core::ElementEntity*>{entity});

    // Drops the first wall's addition and removal. What follows shows that reuse is announced like
    // a new entity, although the creator is not called again and the count stays at 1.
    listener.journal.clear();
    arch::Wall* second = f.wall();
    EXPECT_EQ(f.node->wallEntities(), std::vector<core::ElementEntity*>{entity});
    EXPECT_EQ(entity->element(), second);
    EXPECT_EQ(f.created, 1);
    EXPECT_EQ(listener.journal, (std::vector<Entry>{{"added", entity}}));
    EXPECT_TRUE(f.node->wallEntityPool().empty());
}

TEST(StoreyNode, NewWallsFollowTheSurvivorsInAnnouncementOrder)
{
    StoreyNodeFixture f;
    arch::Wall* kept = f.wall();
    arch::Wall* gone = f.wall();
    // Gives both walls their entities now; entityOf() only reads the element's pointer and does
    // not update the node.
    f.node->updateWallEntities();
    core::ElementEntity* keptEntity = StoreyNodeFixture::entityOf(kept);

    f.storey.destroyWallWithoutCommand(gone);
    // A braced list is evaluated left to right, so `added` holds the walls in the order of their
    // creation, the order expected from the node after the survivor at index 0.
    const std::vector<arch::Wall*> added{f.wall(), f.wall(), f.wall()};
    const std::vector<core::ElementEntity*>& entities = f.node->wallEntities();
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0], keptEntity);
    for (size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(entities[i + 1]->element(), added[i]) << i;
    // The pooled entity went to the first new wall; two more were made.
    EXPECT_EQ(f.created, 4);
}

TEST(StoreyNode, NewControlPointReusesTheMostRecentlyPooledEntity)
{
    StoreyNodeFixture f;
    arch::ControlPoint* a = f.controlPoint();
    arch::ControlPoint* b = f.controlPoint();
    // This read also binds the entities that the two entityOf() calls below fetch.
    ASSERT_EQ(f.node->controlPointEntities().size(), 2u);
    core::ElementEntity* entityA = StoreyNodeFixture::entityOf(a);
    core::ElementEntity* entityB = StoreyNodeFixture::entityOf(b);
    f.storey.destroyControlPointWithoutCommand(a);
    f.storey.destroyControlPointWithoutCommand(b);
    EXPECT_TRUE(f.node->controlPointEntities().empty());
    EXPECT_EQ(f.node->controlPointEntityPool(), (std::vector<core::ElementEntity*>{entityA, entityB}));

    // The pool is used from its back: it holds A then B, so the new point gets B and A stays
    // pooled. The creator's count remains 2.
    arch::ControlPoint* c = f.controlPoint();
    EXPECT_EQ(f.node->controlPointEntities(), std::vector<core::ElementEntity*>{entityB});
    EXPECT_EQ(entityB->element(), c);
    EXPECT_EQ(f.created, 2);
}

TEST(StoreyNode, StateRequests)
{
    struct Case
    {
        const char* name;
        // Replayed in order on a new fixture for each case. A step that is neither "activate" nor
        // "deactivate" sends request 5, whatever its text says.
        std::vector<std::string> steps;
        core::StoreyNode::EState expected;
    };
    const std::vector<Case> cases = {
        {"new node", {}, core::StoreyNode::eStateNotCurrent},
        {"first activate", {"activate"}, core::StoreyNode::eStateCurrent},
        {"activate twice", {"activate", "activate"}, core::StoreyNode::eStateCurrent},
        {"deactivate when not current", {"deactivate"}, core::StoreyNode::eStateNotCurrent},
        {"activate then deactivate", {"activate", "deactivate"}, core::StoreyNode::eStateNotCurrent},
        {"other request", {"request 5"}, core::StoreyNode::eStateNotCurrent},
    };
    for (const Case& c : cases)
    {
        StoreyNodeFixture f;
        for (const std::string& step : c.steps)
            if (step == "activate")
                f.node->activate();
            else if (step == "deactivate")
                f.node->deactivate();
            else
                f.node->requestState(5);
        EXPECT_EQ(f.node->state(), c.expected) << c.name;
    }
}

// A listener that makes state requests when it hears of a new entity.
class RequestingListener : public RecordingNodeListener
{
public:
    explicit RequestingListener(core::StoreyNode& node) : mNode(node) {}
    // Notes the state before and after its own three requests, two entries for each entity heard
    // of. Equal entries show that the requests were held back while the node was announcing.
    void entityAdded(core::ElementEntity* entity) override
    {
        RecordingNodeListener::entityAdded(entity);
        statesSeen.push_back(mNode.state());
        mNode.activate();
        mNode.deactivate();
        mNode.activate();
        statesSeen.push_back(mNode.state());
    }
    std::vector<core::StoreyNode::EState> statesSeen;

private:
    core::StoreyNode& mNode;
};

TEST(StoreyNode, RequestsDuringTheFrameStepWaitAndApplyInOrder)
{
    StoreyNodeFixture f;
    // The listener needs the node and so is declared after the fixture, which means it is
    // destroyed first. It has to be removed from the node before the test ends.
    RequestingListener listener(*f.node);
    f.node->addListener(&listener);
    f.wall();
    // The frame step is what creates the waiting wall's entity, so the listener is called from
    // inside the step and its requests fall in the middle of it.
    f.node->setEditionModeState(core::eEditionModeState2D);
    // Nothing applied while the step ran; then 0 -> 1 -> 0 -> 1.
    EXPECT_EQ(listener.statesSeen,
              (std::vector<core::StoreyNode::EState>{core::StoreyNode::eStateNotCurrent,
                                                     core::StoreyNode::eStateNotCurrent}));
    EXPECT_EQ(f.node->state(), core::StoreyNode::eStateCurrent);
    EXPECT_EQ(f.node->wallEntities().size(), 1u);

    // Outside the step a request applies at once.
    f.node->removeListener(&listener);
    f.node->deactivate();
    EXPECT_EQ(f.node->state(), core::StoreyNode::eStateNotCurrent);
}

// Records into a shared journal when it is deleted.
class DeletionRecordingEntity : public core::ElementEntity
{
public:
    DeletionRecordingEntity(arch::Element* element, core::StoreyNode* node, std::vector<std::string>& journal)
        : core::ElementEntity(element, node), mJournal(journal)
    {
    }
    // Writes 1 if the entity is still bound to an element and 0 if it is not. The base destructor
    // has not run yet, so element() can still be asked.
    ~DeletionRecordingEntity() override { mJournal.push_back("deleted " + std::to_string(element() ? 1 : 0)); }

private:
    std::vector<std::string>& mJournal;
};

TEST(StoreyNode, DestructionDeletesPooledSilentlyAndListedLastFirst)
{
    RecordingNodeListener listener; // outlives the node
    StoreyNodeFixture f;
    std::vector<std::string> journal;
    std::map<const core::ElementEntity*, std::string> names;
    f.node->setEntityCreator(arch::eElementTypeWall, [&journal](arch::Element* element, core::StoreyNode* owner) {
        return new DeletionRecordingEntity(element, owner, journal);
    });
    arch::Wall* pooledWall = f.wall();
    f.node->updateWallEntities();
    f.storey.destroyWallWithoutCommand(pooledWall);
    f.node->updateWallEntities();
    // The pooled entity goes to this wall; two more are made.
    arch::Wall* a = f.wall();
    arch::Wall* b = f.wall();
    // This wall is gone before the update and takes no entity, so a gets the pooled one, and b and
    // c get the two new ones.
    f.storey.destroyWallWithoutCommand(f.wall());
    arch::Wall* c = f.wall();
    f.node->updateWallEntities();
    // No update follows, so c's entity is still listed, though unbound, when the teardown begins.
    f.storey.destroyWallWithoutCommand(c);

    // Added only now, so the journal holds nothing but the removals of the teardown.
    f.node->addListener(&listener);
    // Fetched before the teardown, after which the walls no longer point to their entities. Later
    // the pointers are only compared.
    core::ElementEntity* entityA = StoreyNodeFixture::entityOf(a);
    core::ElementEntity* entityB = StoreyNodeFixture::entityOf(b);
    // Reset by hand while `journal` exists: it is declared after the fixture and would be
    // destroyed before it, yet the entities write to it as they are deleted.
    f.node.reset();
    // c's entity is pooled at the teardown's update (one removal heard), then
    // deleted silently; b's and a's follow, last added first.
    ASSERT_EQ(listener.journal.size(), 3u);
    EXPECT_EQ(listener.journal[0].what, "removed");
    EXPECT_EQ(listener.journal[1], (Entry{"removed", entityB}));
    EXPECT_EQ(listener.journal[2], (Entry{"removed", entityA}));
    // The 0 is c's unbound entity from the pool; the two 1s are those of b and a, deleted while
    // bound to their walls.
    EXPECT_EQ(journal, (std::vector<std::string>{"deleted 0", "deleted 1", "deleted 1"}));
    // Entities unbind when deleted: the walls no longer point to them.
    EXPECT_EQ(a->getEntity(), nullptr);
    EXPECT_EQ(b->getEntity(), nullptr);
}

TEST(StoreyNode, SelectionModelHearsOfDestructionsAndSplits)
{
    StoreyNodeFixture f;
    arch::ControlPoint* point = f.controlPoint();
    // No entity list is read in between: the selection model is told by the destruction itself.
    f.storey.destroyControlPointWithoutCommand(point);
    EXPECT_EQ(f.selection.destroyedElements, std::vector<arch::Element*>{point});

    f.node->nodeListSplit(nullptr, nullptr, 3, nullptr);
    ASSERT_EQ(f.selection.splits.size(), 1u);
    EXPECT_EQ(f.selection.splits[0].index, 3);

    // Without a selection model the notifications go nowhere.
    f.app.application.setSelectionModel(nullptr);
    f.storey.destroyControlPointWithoutCommand(f.controlPoint());
    f.node->nodeListSplit(nullptr, nullptr, 4, nullptr);
    EXPECT_EQ(f.selection.destroyedElements.size(), 1u);
    EXPECT_EQ(f.selection.splits.size(), 1u);
}

TEST(StoreyNode, KindWithoutCreatorLogsOneWarningAndAddsNothing)
{
    RecordingNodeListener listener; // outlives the node
    StoreyNodeFixture f;
    // Takes away the wall creator that the fixture installed.
    f.node->setEntityCreator(arch::eElementTypeWall, nullptr);
    f.node->addListener(&listener);
    // Set up before the wall is made, so the warning is caught whether it comes at the creation or
    // at a read. Reading two lists below must still leave just one.
    WarningCollector collector;
    f.wall();
    EXPECT_TRUE(f.node->wallEntities().empty());
    EXPECT_TRUE(f.node->entities().empty());
    EXPECT_TRUE(listener.journal.empty());
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("eElementTypeWall"), std::string::npos) << warnings()[0];
}

// A listener that, when told of an entity, sometimes removes itself or
// another listener from the node, or adds one, through the random source.
struct RandomRun
{
    StoreyNodeFixture f;
    // The fixed seed makes a failing run repeatable with the same step numbers.
    std::mt19937 random{20261212u};
    std::vector<std::unique_ptr<RecordingNodeListener>> listeners;
    // Parallel to `listeners`: the same index speaks of the same listener.
    std::vector<bool> registered;
    std::vector<arch::Wall*> walls;
    std::vector<arch::ControlPoint*> points;

    // Members go in reverse order, so the listeners die before the fixture and its node.
    // Unregistering them here keeps the node's teardown from calling deleted objects.
    ~RandomRun()
    {
        for (const std::unique_ptr<RecordingNodeListener>& listener : listeners)
            f.node->removeListener(listener.get());
    }

    // Both ends of the range are included. `count` must not be zero, since count - 1 would wrap to
    // the largest size_t.
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }

    // Joins a listener: it hears of every entity already listed first, as
    // the instantiation listener does.
    void join(size_t index)
    {
        const Replay replay(*this);
        for (core::ElementEntity* entity : f.node->entities())
            listeners[index]->entityAdded(entity);
        // Registered after the replay, so the listed entities come from the loop and later ones
        // from the node, one addition each. The other order could count an entity announced in
        // between twice.
        f.node->addListener(listeners[index].get());
        registered[index] = true;
    }
    void leave(size_t index)
    {
        const Replay replay(*this);
        // Unregistered first, then given a removal for each entity still listed, which brings its
        // balance back to zero as check() expects.
        f.node->removeListener(listeners[index].get());
        for (core::ElementEntity* entity : f.node->entities())
            listeners[index]->entityRemoved(entity);
        registered[index] = false;
    }
    // Destroys a random one of the elements, if any.
    template <typename Element, typename Destroy>
    void destroyOne(std::vector<Element*>& elements, Destroy&& destroy)
    {
        // An empty list has nothing to pick from, and pick(0) is not allowed.
        if (elements.empty())
            return;
        const size_t index = pick(elements.size());
        destroy(elements[index]);
        elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // The listeners do not meddle while one of them is brought up to date.
    struct Replay
    {
        explicit Replay(RandomRun& run) : mRun(run) { ++mRun.replaying; }
        ~Replay() { --mRun.replaying; }
        RandomRun& mRun;
    };
    int replaying = 0;
    // About one notification in eight outside a replay. During a replay the first test fails and
    // no number is drawn.
    bool mayMeddle() { return replaying == 0 && pick(8) == 0; }

    void toggle(size_t index)
    {
        if (registered[index])
            leave(index);
        else
            join(index);
    }

    // The ASSERT macros return from this method only, so the caller has to ask for a fatal failure
    // itself.
    void check(int step)
    {
        // These reads bring the node up to date, so they come before the comparison with the
        // test's own lists.
        const std::vector<core::ElementEntity*>& wallEntities = f.node->wallEntities();
        const std::vector<core::ElementEntity*>& pointEntities = f.node->controlPointEntities();
        ASSERT_EQ(wallEntities.size(), walls.size()) << step;
        ASSERT_EQ(pointEntities.size(), points.size()) << step;
        for (arch::Wall* wall : walls)
            ASSERT_EQ(StoreyNodeFixture::entityOf(wall)->element(), wall) << step;
        for (arch::ControlPoint* point : points)
            ASSERT_EQ(StoreyNodeFixture::entityOf(point)->element(), point) << step;
        std::vector<core::ElementEntity*> listed = f.node->entities();
        // Sorted by pointer to match held(), which returns the keys of a map in that order.
        std::sort(listed.begin(), listed.end());
        std::vector<core::ElementEntity*> all = listed;
        all.insert(all.end(), f.node->wallEntityPool().begin(), f.node->wallEntityPool().end());
        all.insert(all.end(), f.node->controlPointEntityPool().begin(), f.node->controlPointEntityPool().end());
        std::sort(all.begin(), all.end());
        // Once the list and both pools are sorted together, equal neighbours mean that an entity
        // is listed twice, pooled twice, or listed and pooled at once.
        ASSERT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << step;
        for (size_t i = 0; i < listeners.size(); ++i)
            ASSERT_EQ(listeners[i]->held(), registered[i] ? listed : std::vector<core::ElementEntity*>{})
                << step << " listener " << i;
    }
};

// On some notifications, joins a random listener that is not registered.
// Only joins: a listener that leaves in the middle of a notification replays
// the entity's change from the node's list whether or not the walk reached
// it yet, so it may hear of the entity once too often.
class MeddlingListener : public RecordingNodeListener
{
public:
    explicit MeddlingListener(RandomRun& run) : mRun(run) {}
    void entityAdded(core::ElementEntity* entity) override
    {
        // The own balance is brought up to date before another listener joins.
        RecordingNodeListener::entityAdded(entity);
        meddle();
    }
    void entityRemoved(core::ElementEntity* entity) override
    {
        RecordingNodeListener::entityRemoved(entity);
        meddle();
    }

private:
    void meddle()
    {
        const size_t index = mRun.pick(mRun.listeners.size());
        // If the listener drawn is already registered, nothing happens; no second one is drawn.
        if (mRun.mayMeddle() && !mRun.registered[index])
            mRun.join(index);
    }
    RandomRun& mRun;
};

TEST(StoreyNode, RandomEditsKeepOneEntityPerElementAndListenersInStep)
{
    RandomRun run;
    for (int i = 0; i < 6; ++i)
    {
        // Indices 1, 3 and 5 meddle, the others only record. All six start unregistered and come
        // in through toggle().
        run.listeners.push_back(i % 2 ? std::make_unique<MeddlingListener>(run)
                                      : std::make_unique<RecordingNodeListener>());
        run.registered.push_back(false);
    }
    for (int step = 0; step < 10000; ++step)
    {
        // Walls are made on two draws in six and destroyed on one, so their number tends to grow;
        // points are made and destroyed equally often. A destruction with nothing left does
        // nothing.
        switch (run.pick(6))
        {
        case 0:
        case 1:
            run.walls.push_back(run.f.wall());
            break;
        case 2:
            run.destroyOne(run.walls, [&run](arch::Wall* wall) { run.f.storey.destroyWallWithoutCommand(wall); });
            break;
        case 3:
            run.points.push_back(run.f.controlPoint());
            break;
        case 4:
            run.destroyOne(run.points,
                           [&run](arch::ControlPoint* point) { run.f.storey.destroyControlPointWithoutCommand(point); });
            break;
        default:
            run.toggle(run.pick(run.listeners.size()));
            break;
        }
        // A check reads the node's lists and so updates them. Checking only about one step in
        // three lets edits pile up and be handled together.
        if (run.pick(3) == 0)
        {
            run.check(step);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // The last step may have gone unchecked; 10000 is one past the last step number and marks this
    // final check in a failure message.
    run.check(10000);
}
