/*
 * Runs a table of part names through core::Entity::meshPartKind and compares the number returned,
 * with near misses beside the names that match.
 */
#include "Core/Entities/Entity.h"

#include <gtest/gtest.h>

namespace
{
TEST(MeshPartKind, NamesAreClassifiedByTheFirstRuleThatMatches)
{
    struct Case
    {
        const char* name;
        int kind;
    };
    // Small differences decide: "b_o" gives 1 but "b_o_2" gives 7, and "baytopview" gives 10 but
    // "part:baytopview_1" gives 7.
    const Case cases[] = {
        {"b_o", 1},
        {"b_o_2", 7},
        {"b_i", 2},
        {"wall_b_ceiling", 3},
        {"ib_floor", 4},
        {"pool_b_piscine", 4},
        {"b_rooftop_1", 5},
        {"b_roof", 6},
        {"b", 7},
        {"part:b", 7},
        {"part:baytopview_1", 7},
        {"i", 8},
        {"i_glass", 8},
        {"lamp:i", 8},
        {"topview", 9},
        {"topview_1", 9},
        {"x:topviewer", 9},
        {"baytopview", 10},
        {"baytopview_2", 10},
        {"bay", 0},
        {"xb_o", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::Entity::meshPartKind(c.name), c.kind) << '"' << c.name << '"';
}
} // namespace
