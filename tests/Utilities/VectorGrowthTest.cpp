#include "Utilities/VectorGrowth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Room for what the caller appends next, without giving up the doubling that
// makes a long run of appends cost linear time.
TEST(VectorGrowth, ReserveForAppend)
{
    struct Case
    {
        size_t size;
        size_t capacity;
        size_t extra;
        size_t expectedCapacity;
    };
    const Case cases[] = {
        {0, 0, 0, 0},     // nothing asked, nothing reserved
        {0, 0, 5, 5},     // an empty vector gets exactly what it needs
        {3, 8, 5, 8},     // enough room already: untouched
        {8, 8, 1, 16},    // one more than the room: doubled
        {8, 8, 20, 28},   // more than double: exactly what is needed
        {3, 10, 8, 20},   // size is below capacity: doubling the capacity
    };
    for (const Case& c : cases)
    {
        std::vector<int> values;
        values.reserve(c.capacity);
        values.resize(c.size, 7);
        ASSERT_EQ(values.capacity(), c.capacity);
        utilities::reserveForAppend(values, c.extra);
        EXPECT_EQ(values.capacity(), c.expectedCapacity) << c.size << "+" << c.extra;
        EXPECT_EQ(values, std::vector<int>(c.size, 7)) << "the elements stay";
    }

    // Ten thousand appends of one element move the storage a dozen times or so,
    // not once per append; nothing moves between a reserve and its appends.
    std::vector<std::string> names;
    size_t moves = 0;
    const std::string* storage = nullptr;
    for (int i = 0; i < 10000; ++i)
    {
        utilities::reserveForAppend(names, 1);
        if (names.data() != storage)
        {
            ++moves;
            storage = names.data();
        }
        names.push_back(std::to_string(i));
        ASSERT_EQ(names.data(), storage);
    }
    EXPECT_LE(moves, 15u);
    EXPECT_EQ(names.back(), "9999");
}
