/*
 * Cuts roof boxes out of a list of triangles. The triangles become convex pieces, each roof in
 * turn splits the pieces left by the roof before it, and the survivors are turned back into
 * triangles in the same vector. Cutting works on x and y only; z decides whether a piece is cut at
 * all.
 */
#include "FakeRoofClipper.h"

#include "Architecture/Object.h"

#include <algorithm>

namespace arch_test
{
namespace
{
using V3 = math::Vector3<float>;
using Piece = std::vector<V3>;

float coordinate(const V3& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

// The part of the convex piece where the coordinate on the axis is at least
// (greater) or at most (not greater) the value.
Piece clipHalf(const Piece& piece, int axis, float value, bool greater)
{
    // Walks the edges, keeping the corners on the wanted side and adding a point where an edge
    // crosses the value. Corners exactly on the value belong to both halves.
    Piece out;
    const size_t n = piece.size();
    auto keep = [&](const V3& p) { return greater ? coordinate(p, axis) >= value : coordinate(p, axis) <= value; };
    for (size_t i = 0; i < n; ++i)
    {
        const V3& a = piece[i];
        const V3& b = piece[(i + 1) % n];
        if (keep(a))
            out.push_back(a);
        if (keep(a) != keep(b))
        {
            // The ends lie on different sides, so their coordinates differ and the divisor is not
            // zero. From 0 to 4 with value 1, t is 0.25.
            const float t = (value - coordinate(a, axis)) / (coordinate(b, axis) - coordinate(a, axis));
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

float planArea(const Piece& piece)
{
    // Signed area: positive for counter-clockwise corners, negative for clockwise ones, hence the
    // absolute value at the caller.
    float area = 0.0f;
    for (size_t i = 0; i < piece.size(); ++i)
    {
        const V3& a = piece[i];
        const V3& b = piece[(i + 1) % piece.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2.0f;
}
} // namespace

void FakeRoofClipper::clipTriangles(const std::vector<arch::Object*>& roofs, const math::AABB3&,
                                    std::vector<math::Vector3<float>>& triangles) const
{
    ++calls;
    lastRoofs = roofs;
    std::vector<Piece> pieces;
    for (size_t i = 0; i + 3 <= triangles.size(); i += 3)
        pieces.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
    for (const arch::Object* roof : roofs)
    {
        const math::AABB3& box = roof->aabb();
        std::vector<Piece> kept;
        for (const Piece& piece : pieces)
        {
            // A piece with even one corner outside the height range is kept whole.
            const bool within = std::all_of(piece.begin(), piece.end(), [&box](const V3& p) {
                return p.z >= box.minimum.z && p.z <= box.maximum.z;
            });
            if (!within)
            {
                kept.push_back(piece);
                continue;
            }
            // Peel off what lies beyond each side of the box; what remains
            // is inside it and goes.
            Piece rest = piece;
            // The order matters: side / 2 selects the axis and an odd side is a maximum. Side 3 is
            // therefore y beyond the box's maximum.
            const float bounds[4] = {box.minimum.x, box.maximum.x, box.minimum.y, box.maximum.y};
            for (int side = 0; side < 4 && rest.size() >= 3; ++side)
            {
                const int axis = side / 2;
                const bool beyondIsGreater = side % 2 == 1;
                Piece beyond = clipHalf(rest, axis, bounds[side], beyondIsGreater);
                // A corner that merely touches the side can yield three identical points, so the
                // corner count alone does not rule out empty pieces.
                if (beyond.size() >= 3 && std::abs(planArea(beyond)) > 1e-9f)
                    kept.push_back(beyond);
                // Narrowing the rest before the next side keeps the peeled pieces from
                // overlapping.
                rest = clipHalf(rest, axis, bounds[side], !beyondIsGreater);
            }
        }
        pieces.swap(kept);
    }
    triangles.clear();
    for (const Piece& piece : pieces)
    {
        // A fan from the first corner, valid because the pieces are convex: four corners give two
        // triangles.
        for (size_t i = 1; i + 1 < piece.size(); ++i)
        {
            triangles.push_back(piece[0]);
            triangles.push_back(piece[i]);
            triangles.push_back(piece[i + 1]);
        }
    }
}
} // namespace arch_test
