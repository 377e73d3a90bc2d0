// This program replaces the global allocation functions to count them, which
// is why it is a test program of its own.
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include "CountedAllocation.h"

namespace
{
// s -> a -> b -> c, where b also reads s and c reads a again (so every level
// holds several links).
struct Levels
{
    void emptySlot() {}
    int aBinding() { return s.get() + 1; }
    int bBinding() { return a.get() * 2 + s.get(); }
    int cBinding() { return b.get() - a.get(); }
    utilities::BasicProperty<int, Levels, &Levels::emptySlot> s{this, 0};
    utilities::Property<int, Levels, &Levels::aBinding, &Levels::emptySlot> a{this};
    utilities::Property<int, Levels, &Levels::bBinding, &Levels::emptySlot> b{this};
    utilities::Property<int, Levels, &Levels::cBinding, &Levels::emptySlot> c{this};
};
} // namespace

TEST(PropertyAllocation, SteadyReEvaluationAllocatesNothing)
{
    Levels levels;
    for (int i = 0; i < 3; ++i)
    {
        levels.s.set(i + 1);
        levels.c.get();
    }
    const size_t before = testsupport::allocationCount.load();
    int sum = 0;
    for (int i = 0; i < 1000; ++i)
    {
        levels.s.set(i % 2 == 0 ? 10 : 20);
        sum += levels.c.get();
    }
    EXPECT_EQ(testsupport::allocationCount.load() - before, 0u);
    EXPECT_EQ(sum, 500 * 21 + 500 * 41);
}
