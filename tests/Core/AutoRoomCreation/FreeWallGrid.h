#pragma once

#include "PlanBuilder.h"

namespace path_search_test
{
// Unit free walls between the n x n control points (0..n-1, 0..n-1), rows
// first, each a two-node list with sides 0.1 and height 2.7. The builder must
// share control points; the caller opens the command group.
inline void drawFreeWallGrid(const arch_test::PlanBuilder& builder, int n)
{
    const auto wall = [&builder](int x0, int y0, int x1, int y1) {
        arch_test::PlanBuilder::Line line;
        line.points = {{static_cast<float>(x0), static_cast<float>(y0)}, {static_cast<float>(x1), static_cast<float>(y1)}};
        line.height = 2.7f;
        line.thickness = 0.2f;
        builder.draw(line);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x + 1 < n; ++x)
            wall(x, y, x + 1, y);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y + 1 < n; ++y)
            wall(x, y, x, y + 1);
}
} // namespace path_search_test
