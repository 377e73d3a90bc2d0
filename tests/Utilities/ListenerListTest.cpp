/*
 * Exercises a listener list that is changed or notified again while it is being walked. Each table
 * row can give a listener a one-shot action; the first notification fires it and the second shows
 * what the list kept. Listeners write their names into one shared journal, so the order and number
 * of calls become a single string to compare.
 */
#include "Utilities/ListenerList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using utilities::ListenerList;

namespace
{
// A listener that journals its calls and can run an action inside its slot.
struct Listener
{
    std::string name;
    std::vector<std::string>* calls;
    std::function<void()> inSlot;

    void onEvent()
    {
        calls->push_back(name);
        if (inSlot)
        {
            // Copied out and cleared before it runs: the action may destroy this listener, and
            // with it the slot, and may notify again without firing a second time. Nothing after
            // the call touches a member.
            auto action = inSlot;
            inSlot = nullptr;
            action();
        }
    }
};

struct Fixture
{
    std::vector<std::string> calls;
    ListenerList<Listener> list;
    // Owned through pointers, so the addresses held by the list stay valid when an add during a
    // walk makes this vector grow.
    std::vector<std::unique_ptr<Listener>> listeners;

    Listener* add(const std::string& name)
    {
        listeners.push_back(std::make_unique<Listener>(Listener{name, &calls, nullptr}));
        list.add(listeners.back().get());
        return listeners.back().get();
    }
    void notify()
    {
        list.notify([](Listener& l) { l.onEvent(); });
    }
    // Destroys a listener the way its destructor would: off the list, then gone.
    void destroy(Listener* listener)
    {
        list.remove(listener);
        for (auto& owned : listeners)
            if (owned.get() == listener)
                owned.reset();
    }
};
} // namespace

// Each row arranges listeners a, b, c, then notifies twice; the calls of both
// notifications are recorded in order.
TEST(ListenerList, ChangesDuringNotification)
{
    const struct
    {
        const char* name;
        std::function<void(Fixture&, Listener*, Listener*, Listener*)> arrange;
        std::string calls;
    } rows[] = {
        {"plain", [](Fixture&, Listener*, Listener*, Listener*) {}, "abc abc"},
        {"a listener removes itself",
         [](Fixture& f, Listener*, Listener* b, Listener*) { b->inSlot = [&f, b] { f.destroy(b); }; }, "abc ac"},
        {"a listener removes a later one",
         [](Fixture& f, Listener* a, Listener*, Listener* c) { a->inSlot = [&f, c] { f.destroy(c); }; }, "ab ab"},
        {"removing an absent listener, twice",
         [](Fixture& f, Listener*, Listener*, Listener*) {
             Listener stranger{"x", nullptr, nullptr};
             f.list.remove(&stranger);
             f.list.remove(&stranger);
             f.list.remove(nullptr);
         },
         "abc abc"},
        {"a listener added twice is called twice, and removed for good",
         [](Fixture& f, Listener* a, Listener*, Listener*) {
             // The list now holds a, b, c, a. The first call destroys a, so one remove has to drop
             // both entries before the walk reaches the last.
             f.list.add(a);
             a->inSlot = [&f, a] { f.destroy(a); };
         },
         "abc bc"},
        // The nested walk must not compact the list under the outer walk.
        {"a listener removes itself, then notifies again",
         [](Fixture& f, Listener* a, Listener*, Listener*) {
             // Journal of the first round: a, then b and c from the nested walk, then b and c
             // again as the outer walk resumes.
             a->inSlot = [&f, a] {
                 f.destroy(a);
                 f.notify();
             };
         },
         "abcbc bc"},
        {"a listener added during the walk is called in it",
         [](Fixture& f, Listener* a, Listener*, Listener*) { a->inSlot = [&f] { f.add("d"); }; }, "abcd abcd"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Fixture f;
        Listener* a = f.add("a");
        Listener* b = f.add("b");
        Listener* c = f.add("c");
        row.arrange(f, a, b, c);
        f.notify();
        std::string calls;
        for (const std::string& call : f.calls)
            calls += call;
        f.calls.clear();
        f.notify();
        calls += " ";
        for (const std::string& call : f.calls)
            calls += call;
        EXPECT_EQ(calls, row.calls);
    }
}

TEST(ListenerList, Membership)
{
    Fixture f;
    Listener* a = f.add("a");
    f.list.add(a);
    // A duplicate counts as its own entry, yet one remove takes out both.
    EXPECT_EQ(f.list.size(), 2u);
    EXPECT_TRUE(f.list.contains(a));
    f.list.remove(a);
    EXPECT_EQ(f.list.size(), 0u);
    EXPECT_FALSE(f.list.contains(a));
}
