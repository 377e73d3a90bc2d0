#pragma once

#include "Math/Polygon.h"

#include <random>
#include <vector>

// A plan of rectangular rooms, for the tests and benchmarks of the polygon
// booleans. Header only.
namespace testsupport
{
// columns x rows rooms of 4 x 3 m from (x0, y0), row by row, each grown by
// `grow` on every side (a positive grow makes neighbours overlap by twice it,
// a negative one leaves walls of twice its size between them, zero makes them
// touch) and with 0 to maxExtra extra points along each side.
inline std::vector<math::Polygon2> roomPlan(int columns, int rows, float x0, float y0, float grow,
                                            std::mt19937& rng, int maxExtra = 4)
{
    using V2 = math::Vector2<float>;
    std::uniform_int_distribution<int> extra(0, maxExtra);
    std::vector<math::Polygon2> rooms;
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            const float left = x0 + column * 4.0f - grow;
            const float bottom = y0 + row * 3.0f - grow;
            const float right = left + 4.0f + 2.0f * grow;
            const float top = bottom + 3.0f + 2.0f * grow;
            const V2 corners[4] = {V2(left, bottom), V2(right, bottom), V2(right, top), V2(left, top)};
            math::Polygon2 room;
            for (int side = 0; side < 4; ++side)
            {
                const V2 a = corners[side];
                const V2 b = corners[(side + 1) % 4];
                const int k = extra(rng);
                room.outer.push_back(a);
                for (int i = 1; i <= k; ++i)
                    room.outer.push_back(a + (b - a) * (float(i) / float(k + 1)));
            }
            rooms.push_back(room);
        }
    }
    return rooms;
}
} // namespace testsupport
