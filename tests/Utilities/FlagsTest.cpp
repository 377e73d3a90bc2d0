/*
 * Checks that a typed flag set over a 32-bit enum sets, clears, combines and compares its bits as
 * one integer, with the sign bit serving as an ordinary flag.
 */
#include "Utilities/Flags.h"

#include <gtest/gtest.h>

namespace
{
enum ETestFlag : int32_t
{
    eTestFlagVisible = 1,
    eTestFlagPickable = 64,
    eTestFlagHigh = INT32_MIN,
};
using TestFlags = util::Flags<ETestFlag>;
} // namespace

static_assert(sizeof(TestFlags) == sizeof(int32_t), "held in one 32-bit value");

TEST(Flags, SetTestAndCompareAsOneValue)
{
    TestFlags flags;
    EXPECT_TRUE(flags.isEmpty());
    flags.setFlag(eTestFlagVisible).setFlag(eTestFlagHigh);
    EXPECT_TRUE(flags.testFlag(eTestFlagVisible));
    EXPECT_FALSE(flags.testFlag(eTestFlagPickable));
    EXPECT_TRUE(flags.testFlag(eTestFlagHigh));
    EXPECT_EQ(flags.value(), static_cast<int32_t>(INT32_MIN | 1));
    EXPECT_EQ(flags, TestFlags(static_cast<int32_t>(INT32_MIN | 1)));
    EXPECT_EQ(flags, TestFlags(eTestFlagVisible) | TestFlags(eTestFlagHigh));

    flags.setFlag(eTestFlagVisible, false);
    EXPECT_NE(flags, TestFlags(eTestFlagHigh) | TestFlags(eTestFlagVisible));
    EXPECT_EQ(flags & TestFlags(eTestFlagHigh), TestFlags(eTestFlagHigh));
    // With the visible bit cleared only the sign bit is left, so the complement is the other 31
    // bits.
    EXPECT_EQ((~flags).value(), INT32_MAX);
}
