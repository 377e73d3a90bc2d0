// Work kept for later by a lazy structure runs before any value that depends
// on it is read, and only then.

#include "Utilities/BasicProperty.h"
#include "Utilities/DeferredReadWork.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <memory>

using namespace utilities;

namespace
{
// A lazy store: queued holds what the deferred work moves into applied.
// marked reads applied and is marked as depending on the work; reader reads
// marked (and is marked in turn by that read); plain reads applied only.
struct LazyStore
{
    void emptySlot() {}
    int markedBinding() { return applied.get(); }
    int readerBinding()
    {
        ++readerRuns;
        return marked.get() * 10;
    }
    int plainBinding() { return applied.get(); }
    void flush()
    {
        ++flushes;
        applied.set(applied.value() + queued);
        queued = 0;
    }
    void queue(int amount)
    {
        queued += amount;
        work.schedule();
    }

    int queued = 0;
    int flushes = 0;
    int readerRuns = 0;
    BasicProperty<int, LazyStore, &LazyStore::emptySlot> applied{this, 0};
    Property<int, LazyStore, &LazyStore::markedBinding, &LazyStore::emptySlot> marked{this};
    Property<int, LazyStore, &LazyStore::readerBinding, &LazyStore::emptySlot> reader{this};
    Property<int, LazyStore, &LazyStore::plainBinding, &LazyStore::emptySlot> plain{this};
    DeferredReadWork work{[this] { flush(); }};
};
} // namespace

TEST(DeferredReadWork, AMarkedValueAndItsReadersRunTheWorkBeforeTheyAreRead)
{
    LazyStore store;
    // Read once before the mark: the mark reaches the readers linked already.
    EXPECT_EQ(store.reader.get(), 0);
    EXPECT_FALSE(store.reader.dependsOnDeferredWork());
    store.marked.markDependsOnDeferredWork();
    EXPECT_TRUE(store.reader.dependsOnDeferredWork());
    EXPECT_FALSE(store.plain.dependsOnDeferredWork());

    // Queued twice, run once, by the first read of a marked value; the reader,
    // clean until then, sees the change without anyone else reading first.
    store.queue(2);
    store.queue(3);
    EXPECT_TRUE(DeferredReadWork::anyScheduled());
    EXPECT_EQ(store.reader.state(), ePropertyStateClean);
    EXPECT_EQ(store.reader.get(), 50);
    EXPECT_EQ(store.flushes, 1);
    EXPECT_FALSE(DeferredReadWork::anyScheduled());

    // A value that does not depend on the work leaves it waiting.
    store.queue(1);
    EXPECT_EQ(store.plain.get(), 5);
    EXPECT_EQ(store.flushes, 1);
    EXPECT_TRUE(store.work.isScheduled());
    EXPECT_EQ(store.marked.get(), 6);
    EXPECT_EQ(store.flushes, 2);

    // Nothing queued: reads run nothing and evaluate nothing again.
    EXPECT_EQ(store.reader.get(), 60);
    const int runs = store.readerRuns;
    EXPECT_EQ(store.reader.get(), 60);
    EXPECT_EQ(store.flushes, 2);
    EXPECT_EQ(store.readerRuns, runs);
}

TEST(DeferredReadWork, WorkScheduledWhileRunningWaitsAndWithdrawnWorkNeverRuns)
{
    LazyStore store;
    store.marked.markDependsOnDeferredWork();
    int runs = 0;
    // A work whose run asks for another run: that one waits for the next read
    // instead of looping.
    std::unique_ptr<DeferredReadWork> again;
    again = std::make_unique<DeferredReadWork>([&] {
        ++runs;
        again->schedule();
    });
    again->schedule();
    store.marked.get();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(again->isScheduled());
    store.marked.get();
    EXPECT_EQ(runs, 2);

    // Destroyed while scheduled: withdrawn, and the others still run.
    again.reset();
    auto withdrawn = std::make_unique<DeferredReadWork>([&] { ++runs; });
    withdrawn->schedule();
    store.queue(4);
    withdrawn.reset();
    EXPECT_EQ(store.marked.get(), 4);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(DeferredReadWork::anyScheduled());
}
