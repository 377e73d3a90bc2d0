// How a storey node walks its listeners: every registration older than the
// notification is called once, in registration order, whatever the listeners
// add or remove meanwhile; a walk costs one step per listener.

#include "Entities/StoreyNodeFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using entitytest::StoreyNodeFixture;

namespace
{
constexpr size_t kListeners = 10000;

// Counts, per listener, what it heard, and journals the order of the calls
// of the current notification.
struct Tally
{
    std::vector<int> added;
    std::vector<int> removed;
    std::vector<size_t> order;
};

class CountingListener : public core::StoreyNodeListener
{
public:
    CountingListener(Tally& tally, size_t index) : mTally(tally), mIndex(index) {}
    void entityAdded(core::ElementEntity*) override
    {
        ++mTally.added[mIndex];
        mTally.order.push_back(mIndex);
        if (onCall)
            onCall();
    }
    void entityRemoved(core::ElementEntity*) override
    {
        ++mTally.removed[mIndex];
        mTally.order.push_back(mIndex);
        if (onCall)
            onCall();
    }
    std::function<void()> onCall;

private:
    Tally& mTally;
    size_t mIndex;
};

// A node with many counting listeners; slots may be added later.
struct ListenedNode
{
    explicit ListenedNode(size_t count)
    {
        for (size_t index = 0; index < count; ++index)
            join();
    }
    ~ListenedNode()
    {
        for (const std::unique_ptr<CountingListener>& listener : listeners)
            f.node->removeListener(listener.get());
    }
    // A new listener, registered last.
    size_t join()
    {
        const size_t index = listeners.size();
        tally.added.push_back(0);
        tally.removed.push_back(0);
        listeners.push_back(std::make_unique<CountingListener>(tally, index));
        f.node->addListener(listeners.back().get());
        return index;
    }
    // One addition and one removal of a control point's entity.
    void addAndRemove()
    {
        arch::ControlPoint* point = f.controlPoint();
        tally.order.clear();
        f.node->updateControlPointEntities();
        addedOrder = tally.order;
        tally.order.clear();
        f.storey.destroyControlPointWithoutCommand(point);
        f.node->updateControlPointEntities();
        removedOrder = tally.order;
    }

    StoreyNodeFixture f;
    Tally tally;
    std::vector<std::unique_ptr<CountingListener>> listeners;
    std::vector<size_t> addedOrder;
    std::vector<size_t> removedOrder;
};

bool ascending(const std::vector<size_t>& order)
{
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i] <= order[i - 1])
            return false;
    return true;
}
} // namespace

// The listener in the middle of the list meddles during both walks; every
// other listener is heard once per notification unless it was removed
// before the walk reached it, and one registered meanwhile joins the
// removal's walk only.
TEST(ListenerWalks, TenThousandListenersAreWalkedOncePerNotification)
{
    constexpr size_t kMiddle = kListeners / 2;
    struct Case
    {
        const char* name;
        // What the middle listener does at its call; the listeners it
        // removed by then.
        std::function<std::vector<size_t>(ListenedNode&)> meddle;
        size_t joined;
    };
    const auto removeAt = [](ListenedNode& node, size_t index) {
        node.f.node->removeListener(node.listeners[index].get());
        return std::vector<size_t>{index};
    };
    const std::vector<Case> cases = {
        {"nothing", [](ListenedNode&) { return std::vector<size_t>{}; }, 0},
        {"itself", [&](ListenedNode& node) { return removeAt(node, kMiddle); }, 0},
        {"the next", [&](ListenedNode& node) { return removeAt(node, kMiddle + 1); }, 0},
        {"the last", [&](ListenedNode& node) { return removeAt(node, kListeners - 1); }, 0},
        {"an earlier one", [&](ListenedNode& node) { return removeAt(node, 10); }, 0},
        {"every third",
         [](ListenedNode& node) {
             std::vector<size_t> removed;
             for (size_t index = 0; index < kListeners; index += 3)
             {
                 node.f.node->removeListener(node.listeners[index].get());
                 removed.push_back(index);
             }
             return removed;
         },
         0},
        {"adds three",
         [](ListenedNode& node) {
             for (int i = 0; i < 3; ++i)
                 node.join();
             return std::vector<size_t>{};
         },
         3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ListenedNode node(kListeners);
        std::vector<size_t> removed;
        bool meddled = false;
        node.listeners[kMiddle]->onCall = [&] {
            // Once: the removal's walk sees what the addition's left.
            if (meddled)
                return;
            meddled = true;
            removed = c.meddle(node);
        };
        node.addAndRemove();

        ASSERT_EQ(node.listeners.size(), kListeners + c.joined);
        std::vector<bool> gone(node.listeners.size(), false);
        for (size_t index : removed)
            gone[index] = true;
        for (size_t index = 0; index < node.listeners.size(); ++index)
        {
            const bool joinedMeanwhile = index >= kListeners;
            // Removed before the walk reached it: never heard; removed after
            // it was called: heard of the addition only.
            const int addedExpected = joinedMeanwhile || (gone[index] && index > kMiddle) ? 0 : 1;
            const int removedExpected = gone[index] ? 0 : 1;
            ASSERT_EQ(node.tally.added[index], addedExpected) << "listener " << index;
            ASSERT_EQ(node.tally.removed[index], removedExpected) << "listener " << index;
        }
        EXPECT_TRUE(ascending(node.addedOrder));
        EXPECT_TRUE(ascending(node.removedOrder));
    }
}

// Each entity registers as a listener when it enters the scene and leaves
// when it goes, as scene entities may: the node's additions then walk ever
// longer lists. Ten thousand of them, added and torn down, are heard once by
// every listener registered at each notification; a walk that looked its
// place up from the list's start at every call would not end in hours.
TEST(ListenerWalks, EntitiesThatListenAreWalkedOnceEach)
{
    // What each entity heard, kept by index, since the teardown deletes them.
    struct Heard
    {
        int added = 0;
        int removed = 0;
        bool gone = false;
    };
    class ListeningEntity : public core::ElementEntity, public core::StoreyNodeListener
    {
    public:
        ListeningEntity(arch::Element* element, core::StoreyNode* node, Heard& heard)
            : core::ElementEntity(element, node), mHeard(heard)
        {
        }
        void addedToScene() override
        {
            core::ElementEntity::addedToScene();
            storeyNode()->addListener(this);
        }
        void removedFromScene() override
        {
            storeyNode()->removeListener(this);
            mHeard.gone = true;
            core::ElementEntity::removedFromScene();
        }
        void entityAdded(core::ElementEntity*) override { ++mHeard.added; }
        void entityRemoved(core::ElementEntity*) override { ++mHeard.removed; }

    private:
        Heard& mHeard;
    };

    std::vector<Heard> heard(kListeners);
    size_t made = 0;
    StoreyNodeFixture f;
    f.node->setEntityCreator(arch::eElementTypeControlPoint,
                             [&](arch::Element* element, core::StoreyNode* owner) -> core::ElementEntity* {
                                 return made < heard.size() ? new ListeningEntity(element, owner, heard[made++])
                                                            : nullptr;
                             });
    for (size_t index = 0; index < kListeners; ++index)
        f.controlPoint();
    f.node->updateControlPointEntities();
    ASSERT_EQ(made, kListeners);
    ASSERT_EQ(f.node->listeners().size(), kListeners);

    // An entity listens from its own addition on; the teardown removes the
    // last added first, each one hearing its own removal before it leaves.
    f.node.reset();
    for (size_t index = 0; index < kListeners; ++index)
    {
        ASSERT_EQ(heard[index].added, int(kListeners - index)) << "entity " << index;
        ASSERT_EQ(heard[index].removed, int(kListeners - index)) << "entity " << index;
        ASSERT_TRUE(heard[index].gone) << "entity " << index;
    }
}
