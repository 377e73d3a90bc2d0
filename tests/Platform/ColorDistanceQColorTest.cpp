/*
 * Checks that colorDistance takes QColor arguments and agrees with the result for separate channel
 * values.
 */
#include "Utilities/ColorDistance.h"

#include <QColor>
#include <gtest/gtest.h>

TEST(ColorDistance, TakesQColors)
{
    EXPECT_EQ(utilities::colorDistance(QColor(12, 200, 99), QColor(12, 200, 99)), 0.0f);
    EXPECT_EQ(utilities::colorDistance(QColor(Qt::black), QColor(Qt::white)),
              utilities::colorDistance(0, 0, 0, 255, 255, 255));
}
