/*
 * Orients single rings as they are added and leaves the boolean work to take, which empties the
 * collection.
 */
#include "Core/Entities/FootprintUnion.h"

#include "Math/PolygonBooleans.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace core
{
void FootprintUnion::add(const math::Ring2<float>& ring)
{
    if (ring.size() < 3)
        return;
    math::Polygon2 polygon;
    polygon.outer = ring;
    // A negative signed area means the ring runs clockwise, so it is reversed to match the
    // orientation that ready-made polygons must already have.
    if (math::signedAreaInDouble(polygon.outer) < 0.0)
        std::reverse(polygon.outer.begin(), polygon.outer.end());
    mParts.push_back(math::MultiPolygon2{std::move(polygon)});
}

void FootprintUnion::add(math::MultiPolygon2 polygons)
{
    if (!polygons.empty())
        mParts.push_back(std::move(polygons));
}

math::MultiPolygon2 FootprintUnion::take()
{
    std::vector<math::MultiPolygon2> parts = std::move(mParts);
    mParts.clear();
    // Five pieces become three, then two, then one. A single piece skips the loop and is returned
    // as it was added.
    while (parts.size() > 1)
    {
        std::vector<math::MultiPolygon2> merged;
        merged.reserve(parts.size() / 2 + 1);
        for (size_t index = 0; index < parts.size(); index += 2)
        {
            // With an odd count the last piece has no partner and moves on to the next round
            // unchanged.
            if (index + 1 == parts.size())
            {
                merged.push_back(std::move(parts[index]));
                break;
            }
            math::PolygonList out;
            math::computeUnion(parts[index], parts[index + 1], out);
            merged.emplace_back(std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
        }
        parts = std::move(merged);
    }
    return parts.empty() ? math::MultiPolygon2() : std::move(parts.front());
}
} // namespace core
