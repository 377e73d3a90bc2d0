#include "Math/ConvexDecomposition.h"

#include "Math/BoostGeometryRegistration.h"
#include "Math/MathFunctions.h"
#include "Math/Polygon.h"
#include "Math/PolygonBooleans.h"

namespace bg = boost::geometry;

namespace math
{
namespace
{
constexpr float kAreaThreshold = 1.0000001e-6f;

// The segment from p[j] to p[r] meets the closed outline only at its ends
// (or not at all), and lies inside the ring. The second test matters for a
// ring with an opening: a segment across the opening touches the outline
// only at its ends too, but runs outside.
bool isDiagonal(const Ring2<float>& ring, const LineString2<float>& outline, const Vector2<float>& from,
                const Vector2<float>& to)
{
    LineString2<float> segment;
    segment.push_back(from);
    segment.push_back(to);
    // DE-9IM of outline against segment: no shared interior points, and the
    // outline's interior or boundary meets the segment's ends. A segment the
    // library cannot compute is no diagonal.
    const bool crosses = detail::guardedQuery("isDiagonal", true, [&] {
        if (!bg::intersects(outline, segment))
            return false;
        const std::string m = bg::relation(outline, segment).str();
        return !(m[0] == 'F' && (m[1] != 'F' || m[3] != 'F' || m[4] != 'F'));
    });
    if (crosses)
        return false;
    return ring.containsPoint((from + to) * 0.5f);
}

void decompose(const Ring2<float>& ring, std::vector<Ring2<float>>& pieces)
{
    const size_t n = ring.size();
    if (n < 3)
        return;
    const int orientation = signedArea(ring) > kAreaThreshold ? 1 : -1;

    // Vertices in the order p[n-1], p[0], ..., p[n-2].
    size_t reflex = n;
    for (size_t step = 0; step < n && reflex == n; ++step)
    {
        const size_t i = (step + n - 1) % n;
        const Vector2<float>& prev = ring[(i + n - 1) % n];
        const Vector2<float>& cur = ring[i];
        const Vector2<float>& next = ring[(i + 1) % n];
        if (sign((cur - prev).cross(next - cur)) != orientation)
            reflex = i;
    }
    if (reflex == n)
    {
        pieces.push_back(ring);
        return;
    }

    LineString2<float> outline(ring.begin(), ring.end());
    outline.push_back(ring.front());
    size_t best = n;
    float bestDistance = 0.0f;
    for (size_t j = 0; j < n; ++j)
    {
        // The two neighbours only give edges of the ring, never a diagonal.
        if (j == reflex || j == (reflex + 1) % n || j == (reflex + n - 1) % n)
            continue;
        const float distance = (ring[j] - ring[reflex]).squaredLength();
        if (best != n && !(distance > bestDistance))
            continue;
        if (isDiagonal(ring, outline, ring[j], ring[reflex]))
        {
            best = j;
            bestDistance = distance;
        }
    }
    if (best == n)
        return;

    const size_t lo = std::min(reflex, best);
    const size_t hi = std::max(reflex, best);
    Ring2<float> first(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(lo) + 1);
    first.insert(first.end(), ring.begin() + static_cast<std::ptrdiff_t>(hi), ring.end());
    const Ring2<float> second(ring.begin() + static_cast<std::ptrdiff_t>(lo),
                              ring.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
    decompose(first, pieces);
    decompose(second, pieces);
}
} // namespace

void decomposeConvex(const Ring2<float>& ring, std::vector<Ring2<float>>& pieces)
{
    decompose(ring, pieces);
}
} // namespace math
