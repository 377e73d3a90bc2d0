#pragma once

#include "Math/Polygon.h"

#include <utility>
#include <vector>

namespace core
{
// Collects plan outlines and merges them into one multipolygon. The pieces
// are merged pairwise in rounds, so that each boolean works on results of
// similar size instead of growing one result by every piece in turn.
class FootprintUnion
{
public:
    FootprintUnion() = default;
    // Pieces as collected by another union (see parts).
    explicit FootprintUnion(std::vector<math::MultiPolygon2> parts) : mParts(std::move(parts)) {}

    // A ring of at least three points, taken counter-clockwise whatever its
    // orientation; shorter rings add nothing.
    void add(const math::Ring2<float>& ring);
    // Polygons already oriented (outer rings counter-clockwise).
    void add(math::MultiPolygon2 polygons);
    bool empty() const { return mParts.empty(); }
    // The pieces added so far, oriented and not merged, consumed: equal
    // pieces give an equal union, so a caller may keep its last union while
    // the pieces stay the same.
    std::vector<math::MultiPolygon2> takeParts()
    {
        std::vector<math::MultiPolygon2> parts;
        parts.swap(mParts);
        return parts;
    }
    // The union of everything added (empty when nothing was); the pieces
    // are consumed.
    math::MultiPolygon2 take();

private:
    std::vector<math::MultiPolygon2> mParts;
};
} // namespace core
