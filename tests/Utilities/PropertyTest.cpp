#include "PropertyLinks.h"

#include "Utilities/BasicMapProperty.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/BasicVectorProperty.h"
#include "Utilities/DirtySlotProperty.h"
#include "Utilities/Log.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace utilities;
using testing_support::checkLinks;

namespace
{
bool evaluationStackEmpty()
{
    return PropertyEvaluationStack::entries().empty();
}

// s (stored) -> m = s -> p = m / 10 -> d = p. p and d carry dirty slots, so the
// test sees every setDirty and setMaybeDirty that reaches them, whether or not
// their state changes.
struct Chain
{
    void emptySlot() {}
    int mBinding() { return s.get(); }
    int pBinding()
    {
        ++pBindingRuns;
        return m.get() / 10;
    }
    int dBinding() { return p.get(); }
    void onPChanged() { ++pChanged; }
    void onPDirty() { ++pDirtySlots; }
    void onDDirty() { ++dDirtySlots; }

    int pBindingRuns = 0;
    int pChanged = 0;
    int pDirtySlots = 0;
    int dDirtySlots = 0;

    BasicProperty<int, Chain, &Chain::emptySlot> s{this, 1};
    Property<int, Chain, &Chain::mBinding, &Chain::emptySlot> m{this};
    DirtySlotProperty<int, Chain, &Chain::pBinding, &Chain::onPChanged, &Chain::onPDirty> p{this};
    DirtySlotProperty<int, Chain, &Chain::dBinding, &Chain::emptySlot, &Chain::onDDirty> d{this};

    void resetCounters() { pBindingRuns = pChanged = pDirtySlots = dDirtySlots = 0; }
};

struct StateRow
{
    const char* name;
    std::function<void(Chain&)> setup;
    std::function<void(Chain&)> event;
    EPropertyState state;
    int bindingRuns;
    int changeSlots;
    int dirtySlots;
    // setDirty or setMaybeDirty calls that reached p's reader d.
    int dependentCalls;
};

void readAll(Chain& c)
{
    c.d.get();
}
void readP(Chain& c)
{
    c.p.get();
}
void setDirty(Chain& c)
{
    c.p.setDirty();
}
void setMaybeDirty(Chain& c)
{
    c.p.setMaybeDirty();
}
} // namespace

// Each row starts p in one state, applies one event and checks p's state and
// every call the owner received.
TEST(Property, StateTable)
{
    const auto none = [](Chain&) {};
    const auto clean = readAll;
    const auto maybe = [](Chain& c) {
        readAll(c);
        c.p.setMaybeDirty();
    };
    const auto dirty = [](Chain& c) {
        readAll(c);
        c.p.setDirty();
    };
    const StateRow rows[] = {
        {"never/read", none, readP, ePropertyStateClean, 1, 1, 0, 0},
        {"never/setDirty", none, setDirty, ePropertyStateNeverEvaluated, 0, 0, 1, 0},
        {"never/setMaybeDirty", none, setMaybeDirty, ePropertyStateNeverEvaluated, 0, 0, 1, 0},
        {"clean/setDirty", clean, setDirty, ePropertyStateDirty, 0, 0, 1, 1},
        {"clean/setMaybeDirty", clean, setMaybeDirty, ePropertyStateMaybeDirty, 0, 0, 1, 1},
        {"clean/read", clean, readP, ePropertyStateClean, 0, 0, 0, 0},
        {"maybe/setDirty", maybe, setDirty, ePropertyStateDirty, 0, 0, 1, 1},
        {"maybe/setMaybeDirty", maybe, setMaybeDirty, ePropertyStateMaybeDirty, 0, 0, 1, 0},
        {"maybe/read, no source changed", maybe, readP, ePropertyStateClean, 0, 0, 0, 0},
        // m changes 1 -> 2, p's result stays 0: binding runs, nobody notified;
        // m's setDirty on p reaches both dirty slots.
        {"maybe/read, source changed, same value",
         [](Chain& c) {
             readAll(c);
             c.s.set(2);
         },
         readP, ePropertyStateClean, 1, 0, 1, 1},
        // m changes 1 -> 11, p's result 0 -> 1: d is told setMaybeDirty by m's
        // change reaching p, then setDirty by p's own change.
        {"maybe/read, source changed, new value",
         [](Chain& c) {
             readAll(c);
             c.s.set(11);
         },
         readP, ePropertyStateClean, 1, 1, 1, 2},
        {"dirty/setDirty", dirty, setDirty, ePropertyStateDirty, 0, 0, 1, 0},
        {"dirty/setMaybeDirty", dirty, setMaybeDirty, ePropertyStateDirty, 0, 0, 1, 0},
        {"dirty/read, same value", dirty, readP, ePropertyStateClean, 1, 0, 0, 0},
        {"dirty/read, new value",
         [](Chain& c) {
             readAll(c);
             c.s.set(11);
             c.p.setDirty();
         },
         readP, ePropertyStateClean, 1, 1, 0, 1},
    };
    for (const StateRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Chain chain;
        row.setup(chain);
        chain.resetCounters();
        row.event(chain);
        EXPECT_EQ(chain.p.state(), row.state);
        EXPECT_FALSE(chain.p.isUpdating());
        EXPECT_EQ(chain.pBindingRuns, row.bindingRuns);
        EXPECT_EQ(chain.pChanged, row.changeSlots);
        EXPECT_EQ(chain.pDirtySlots, row.dirtySlots);
        EXPECT_EQ(chain.dDirtySlots, row.dependentCalls);
        EXPECT_TRUE(evaluationStackEmpty());
        EXPECT_EQ(chain.p.get(), chain.s.get() / 10);
    }
}

namespace
{
// s -> m = s / 10 -> t = m, counting the bindings of m and t.
struct ThreeLevels
{
    void emptySlot() {}
    int mBinding()
    {
        ++mRuns;
        return s.get() / 10;
    }
    int tBinding()
    {
        ++tRuns;
        return m.get();
    }
    int mRuns = 0;
    int tRuns = 0;
    BasicProperty<int, ThreeLevels, &ThreeLevels::emptySlot> s{this, 1};
    Property<int, ThreeLevels, &ThreeLevels::mBinding, &ThreeLevels::emptySlot> m{this};
    Property<int, ThreeLevels, &ThreeLevels::tBinding, &ThreeLevels::emptySlot> t{this};
};
} // namespace

TEST(Property, ChainStopsWhereAValueDidNotChange)
{
    const struct
    {
        int newSource;
        int tRuns;
        int t;
    } cases[] = {{5, 0, 0}, {25, 1, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.newSource);
        ThreeLevels chain;
        EXPECT_EQ(chain.t.get(), 0);
        chain.mRuns = chain.tRuns = 0;
        chain.s.set(c.newSource);
        EXPECT_EQ(chain.m.state(), ePropertyStateDirty);
        EXPECT_EQ(chain.t.state(), ePropertyStateMaybeDirty);
        EXPECT_EQ(chain.t.get(), c.t);
        EXPECT_EQ(chain.mRuns, 1);
        EXPECT_EQ(chain.tRuns, c.tRuns);
        // Setting the stored value to what it holds notifies nobody.
        chain.s.set(c.newSource);
        EXPECT_EQ(chain.t.state(), ePropertyStateClean);
    }
}

namespace
{
// outer reads p, q, p; q's binding reads p too.
struct Duplicates
{
    void emptySlot() {}
    int qBinding() { return p.get() + 1; }
    int outerBinding() { return p.get() + q.get() + p.get(); }
    BasicProperty<int, Duplicates, &Duplicates::emptySlot> p{this, 1};
    Property<int, Duplicates, &Duplicates::qBinding, &Duplicates::emptySlot> q{this};
    Property<int, Duplicates, &Duplicates::outerBinding, &Duplicates::emptySlot> outer{this};

    int linksTo(const PropertyDirty* reader) const
    {
        int count = 0;
        for (const auto& link : p.dependents())
            count += link.dependent == reader ? 1 : 0;
        return count;
    }
};
} // namespace

TEST(Property, RepeatedReadsLinkOnceUnlessAnotherBindingReadInBetween)
{
    Duplicates d;
    EXPECT_EQ(d.outer.get(), 4);
    EXPECT_EQ(d.linksTo(&d.outer), 2);
    EXPECT_EQ(d.linksTo(&d.q), 1);
    EXPECT_EQ(checkLinks(d.p), "");

    // Re-evaluating outer drops both of its links (the second removal moves a
    // record the first one already moved) and links it afresh; q is clean and
    // records nothing on p this time.
    d.outer.setDirty();
    EXPECT_EQ(d.outer.get(), 4);
    EXPECT_EQ(d.linksTo(&d.outer), 1);
    EXPECT_EQ(d.linksTo(&d.q), 1);
    for (const IProperty* property : {static_cast<const IProperty*>(&d.p), static_cast<const IProperty*>(&d.q),
                                      static_cast<const IProperty*>(&d.outer)})
        EXPECT_EQ(checkLinks(*property), "");

    d.p.set(2);
    EXPECT_EQ(d.outer.get(), 7);
}

namespace
{
// v = s * 2; its change slot reads v and another computed property, and may
// set s again.
struct Notifier
{
    void emptySlot() {}
    int vBinding()
    {
        ++vRuns;
        return s.get() * 2;
    }
    int otherBinding() { return other0.get() + 1; }
    int readerBinding() { return v.get(); }
    void onVChanged()
    {
        seenInSlot = v.get();
        otherInSlot = other.get();
        if (bumpInSlot)
        {
            bumpInSlot = false;
            s.set(s.value() + 1);
        }
    }
    int vRuns = 0;
    int seenInSlot = -1;
    int otherInSlot = -1;
    bool bumpInSlot = false;
    BasicProperty<int, Notifier, &Notifier::emptySlot> s{this, 1};
    BasicProperty<int, Notifier, &Notifier::emptySlot> other0{this, 10};
    Property<int, Notifier, &Notifier::otherBinding, &Notifier::emptySlot> other{this};
    Property<int, Notifier, &Notifier::vBinding, &Notifier::onVChanged> v{this};
    Property<int, Notifier, &Notifier::readerBinding, &Notifier::emptySlot> reader{this};
};
} // namespace

TEST(Property, ChangeSlotSeesTheNewValueAndRecordsNothing)
{
    Notifier n;
    EXPECT_EQ(n.reader.get(), 2);
    EXPECT_EQ(n.vRuns, 1);
    EXPECT_EQ(n.seenInSlot, 2);
    EXPECT_EQ(n.otherInSlot, 11);
    // v depends on s only; the reads inside its slot linked nothing to v or to
    // the reader, while other, evaluated in the slot, recorded its own source.
    ASSERT_EQ(n.v.sources().size(), 1u);
    EXPECT_EQ(n.v.sources()[0].source, &n.s);
    ASSERT_EQ(n.reader.sources().size(), 1u);
    ASSERT_EQ(n.other.sources().size(), 1u);
    EXPECT_EQ(n.other.sources()[0].source, &n.other0);
    EXPECT_TRUE(n.other.dependents().empty());

    // Reads outside any evaluation record nothing either.
    n.s.get();
    EXPECT_EQ(n.s.dependents().size(), 1u);
}

TEST(Property, ChangeSlotSettingASourceLeavesThePropertyDirty)
{
    Notifier n;
    n.bumpInSlot = true;
    EXPECT_EQ(n.v.get(), 2);
    EXPECT_EQ(n.v.state(), ePropertyStateDirty);
    EXPECT_EQ(n.v.get(), 4);
    EXPECT_EQ(n.vRuns, 2);
    EXPECT_TRUE(evaluationStackEmpty());
}

namespace
{
struct Leaf
{
    void emptySlot() {}
    int binding() { return source ? source->get() + 1 : -1; }
    BasicProperty<int, Leaf, &Leaf::emptySlot>* source = nullptr;
    Property<int, Leaf, &Leaf::binding, &Leaf::emptySlot> value{this};
};

struct Middle
{
    void emptySlot() {}
    int binding() { return stored.get() * 10; }
    BasicProperty<int, Middle, &Middle::emptySlot> stored{this, 3};
    Property<int, Middle, &Middle::binding, &Middle::emptySlot> computed{this};
};

struct Reader
{
    void emptySlot() {}
    int binding()
    {
        int sum = 0;
        for (const auto* property : computed)
            sum += property ? property->get() : 0;
        return sum;
    }
    std::vector<const Property<int, Middle, &Middle::binding, &Middle::emptySlot>*> computed;
    Property<int, Reader, &Reader::binding, &Reader::emptySlot> value{this};
};
} // namespace

TEST(Property, DestructionDirtiesReadersAndDropsEveryLink)
{
    auto middle = std::make_unique<Middle>();
    Reader reader;
    reader.computed = {&middle->computed, &middle->computed};
    EXPECT_EQ(reader.value.get(), 60);
    EXPECT_EQ(reader.value.sources().size(), 1u);

    // The computed property dies first (members are destroyed in reverse), then
    // the stored one: the reader is dirty, holds no link to either, and its
    // next read no longer touches them.
    reader.computed.clear();
    middle.reset();
    EXPECT_EQ(reader.value.state(), ePropertyStateDirty);
    EXPECT_TRUE(reader.value.sources().empty());
    EXPECT_EQ(reader.value.get(), 0);

    // A stored property's destruction dirties its readers too.
    auto stored = std::make_unique<BasicProperty<int, Leaf, &Leaf::emptySlot>>(nullptr, 4);
    Leaf leaf;
    leaf.source = stored.get();
    EXPECT_EQ(leaf.value.get(), 5);
    leaf.source = nullptr;
    stored.reset();
    EXPECT_EQ(leaf.value.state(), ePropertyStateDirty);
    EXPECT_TRUE(leaf.value.sources().empty());
    EXPECT_EQ(leaf.value.get(), -1);
}

namespace
{
struct Special
{
    void emptySlot() {}
    void onNanChanged() { ++nanChanges; }
    void onWorkChanged() { ++workChanges; }
    float nanBinding() { return input.get() * std::nanf(""); }
    unsigned int workDirtyBinding()
    {
        input.get();
        return work.isNeverEvaluated() ? 0u : work.cachedValue() + 1u;
    }
    int nanChanges = 0;
    int workChanges = 0;
    BasicProperty<float, Special, &Special::emptySlot> input{this, 1.0f};
    Property<float, Special, &Special::nanBinding, &Special::onNanChanged> nan{this};
    Property<unsigned int, Special, &Special::workDirtyBinding, &Special::onWorkChanged> work{this};
};
} // namespace

TEST(Property, NanAndWorkTriggerBindingsNotifyAtEveryEvaluation)
{
    Special s;
    for (unsigned int i = 0; i < 3; ++i)
    {
        s.nan.get();
        EXPECT_EQ(s.work.get(), i);
        s.input.set(s.input.value() + 1.0f);
    }
    EXPECT_EQ(s.nanChanges, 3);
    EXPECT_EQ(s.workChanges, 3);
}

namespace
{
struct Suspended
{
    void emptySlot() {}
    void onChanged() { ++changes; }
    int binding()
    {
        int hidden = 0;
        {
            ScopedDependencySuspension suspension;
            hidden = ignored.get();
        }
        return tracked.get() + hidden;
    }
    int reader() { return value.get(); }
    int changes = 0;
    BasicProperty<int, Suspended, &Suspended::emptySlot> tracked{this, 1};
    BasicProperty<int, Suspended, &Suspended::emptySlot> ignored{this, 100};
    Property<int, Suspended, &Suspended::binding, &Suspended::onChanged> value{this};
    Property<int, Suspended, &Suspended::reader, &Suspended::emptySlot> dependent{this};
};
} // namespace

TEST(Property, SuspensionAndAssignment)
{
    Suspended s;
    EXPECT_EQ(s.dependent.get(), 101);
    EXPECT_TRUE(s.ignored.dependents().empty());
    s.ignored.set(200);
    EXPECT_EQ(s.value.state(), ePropertyStateClean);
    {
        // Outside any evaluation a suspension changes nothing.
        ScopedDependencySuspension suspension;
        EXPECT_TRUE(evaluationStackEmpty());
    }

    // Assignment: clean with the value, readers dirty, change slot run; the
    // binding runs again only after the caller marks the property dirty.
    s.changes = 0;
    s.value.assign(7);
    EXPECT_EQ(s.changes, 1);
    EXPECT_EQ(s.value.state(), ePropertyStateClean);
    EXPECT_EQ(s.dependent.state(), ePropertyStateDirty);
    EXPECT_EQ(s.dependent.get(), 7);
    s.value.setDirty();
    EXPECT_EQ(s.dependent.get(), 201);
}

namespace
{
struct Lists
{
    void emptySlot() {}
    size_t sizeBinding()
    {
        ++sizeRuns;
        return items.get().size();
    }
    int lookupBinding()
    {
        const int* found = table.find(2);
        return found ? *found : -1;
    }
    int sizeRuns = 0;
    BasicVectorProperty<std::vector<int>, Lists, &Lists::emptySlot> items{this};
    BasicMapProperty<std::map<int, int>, Lists, &Lists::emptySlot> table{this};
    Property<size_t, Lists, &Lists::sizeBinding, &Lists::emptySlot> size{this};
    Property<int, Lists, &Lists::lookupBinding, &Lists::emptySlot> lookup{this};
};
} // namespace

TEST(Property, InPlaceEditsDirtyReadersOnlyWhenTheyChangeSomething)
{
    Lists l;
    EXPECT_EQ(l.size.get(), 0u);
    EXPECT_TRUE(l.items.appendIfAbsent(3));
    EXPECT_FALSE(l.items.appendIfAbsent(3));
    l.items.insertSorted(1, std::less<int>());
    l.items.insertSorted(2, std::less<int>());
    EXPECT_EQ(l.items.value(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(l.size.get(), 3u);
    EXPECT_FALSE(l.items.erase(9));
    EXPECT_EQ(l.size.state(), ePropertyStateClean);
    EXPECT_TRUE(l.items.erase(2));
    l.items.modify([](std::vector<int>& v) { v.push_back(4); });
    EXPECT_EQ(l.size.get(), 3u);
    // Setting an equal list notifies nobody; a different one does.
    l.items.set({1, 3, 4});
    EXPECT_EQ(l.size.state(), ePropertyStateClean);
    l.items.set({1});
    EXPECT_EQ(l.size.get(), 1u);

    // Map: an insert dirties the readers even when the key was present.
    EXPECT_EQ(l.lookup.get(), -1);
    EXPECT_TRUE(l.table.insert(2, 20));
    EXPECT_EQ(l.lookup.get(), 20);
    EXPECT_FALSE(l.table.insert(2, 30));
    EXPECT_EQ(l.lookup.state(), ePropertyStateDirty);
    EXPECT_EQ(l.lookup.get(), 20);
    EXPECT_FALSE(l.table.erase(5));
    EXPECT_EQ(l.lookup.state(), ePropertyStateClean);
    EXPECT_TRUE(l.table.erase(2));
    EXPECT_EQ(l.lookup.get(), -1);
}

namespace
{
std::vector<std::string> gLogged;
void recordLog(int32_t, const char*, int32_t, const std::string& text)
{
    gLogged.push_back(text);
}

struct Faulty
{
    void emptySlot() {}
    int aBinding() { return b.get() + 1; }
    int bBinding() { return cycle ? a.get() : 1; }
    int throwingBinding()
    {
        if (shouldThrow)
            throw std::runtime_error("binding failed");
        return a.get() + 10;
    }
    bool cycle = false;
    bool shouldThrow = false;
    Property<int, Faulty, &Faulty::aBinding, &Faulty::emptySlot> a{this};
    Property<int, Faulty, &Faulty::bBinding, &Faulty::emptySlot> b{this};
    Property<int, Faulty, &Faulty::throwingBinding, &Faulty::emptySlot> thrower{this};
};
} // namespace

// Bindings that read in a cycle would recurse until the stack overflows; the
// inner read keeps the cached value and the cycle is logged.
TEST(Property, BindingCycleIsCutAndLogged)
{
    gLogged.clear();
    setLogSink(&recordLog);
    Faulty f;
    f.cycle = true;
    f.a.get();
    setLogSink(nullptr);
    EXPECT_TRUE(evaluationStackEmpty());
    EXPECT_FALSE(f.a.isUpdating());
    EXPECT_FALSE(f.b.isUpdating());
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_NE(gLogged[0].find("binding cycle"), std::string::npos);
}

// A binding that throws must not leave its entry on the evaluation stack (every
// later read would record into it) nor the property stuck as updating.
TEST(Property, ThrowingBindingLeavesNoStaleState)
{
    Faulty f;
    EXPECT_EQ(f.thrower.get(), 12);
    f.shouldThrow = true;
    f.thrower.setDirty();
    EXPECT_THROW(f.thrower.get(), std::runtime_error);
    EXPECT_TRUE(evaluationStackEmpty());
    EXPECT_FALSE(f.thrower.isUpdating());
    EXPECT_EQ(f.thrower.state(), ePropertyStateDirty);
    f.shouldThrow = false;
    EXPECT_EQ(f.thrower.get(), 12);
    EXPECT_EQ(checkLinks(f.a), "");
}

TEST(Property, TypeNamesNameTheConcreteClass)
{
    Lists l;
    EXPECT_STRNE(l.size.typeName(), l.items.typeName());
    EXPECT_STRNE(l.items.typeName(), l.table.typeName());
    EXPECT_STREQ(l.size.name(), l.size.typeName());
}
