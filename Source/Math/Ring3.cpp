#include "Math/Ring3.h"

#include "Math/Constants.h"

#include <cmath>

namespace math
{
template <typename T>
void Ring3<T>::offset(T d)
{
    this->removeDuplicatePoints(std::abs(d) + T(0.001));
    const Ring3& r = *this;
    const size_t n = r.size();
    if (n == 0)
        return;

    // The plane normal from the first corner that is not degenerate; without
    // one the normal stays zero and every point keeps its place.
    Vector3<T> normal(T(0), T(0), T(0));
    for (size_t i = 2; i < n; ++i)
    {
        const Vector3<T> c = (r[i - 1] - r[0]).cross(r[i] - r[0]);
        if (c.squaredLength() > T(1.0000001e-6))
        {
            normal = c / c.length();
            break;
        }
    }

    const auto unit = [](const Vector3<T>& e) {
        const T len = e.length();
        return len > T(LENGTH_THRESHOLD) ? e / len : Vector3<T>(T(0), T(0), T(0));
    };
    Ring3 moved;
    moved.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3<T>& c = r[i];
        const Vector3<T> e1 = unit(c - r[(i + n - 1) % n]);
        const Vector3<T> e2 = unit(r[(i + 1) % n] - c);
        moved.push_back(c - (e1.cross(normal) + e2.cross(normal)) * d);
    }
    this->swap(moved);
}

namespace
{
using V3 = Vector3<float>;

// The unit normal of the plane through the first three points (the zero
// vector when they are degenerate).
V3 planeNormal(const std::vector<V3>& p)
{
    const V3 e1 = (p[1] - p[0]).normalized(LENGTH_THRESHOLD);
    const V3 e2 = (p[2] - p[1]).normalized(LENGTH_THRESHOLD);
    return e1.cross(e2).normalized(LENGTH_THRESHOLD);
}

// Whether points has points strictly on both sides of the plane of other.
bool straddles(const std::vector<V3>& points, const std::vector<V3>& other, float eps)
{
    const V3 n = planeNormal(other);
    const float offset = n.dot(other[0]);
    int firstSide = 0;
    for (const V3& p : points)
    {
        const float w = n.dot(p) - offset;
        const int side = w < -eps ? -1 : (w > eps ? 1 : 0);
        if (side == 0)
            continue;
        if (firstSide == 0)
            firstSide = side;
        else if (side != firstSide)
            return true;
    }
    return false;
}
} // namespace

bool planarPolygonsIntersect(const std::vector<V3>& a, const std::vector<V3>& b, float eps)
{
    if (a.size() < 3 || b.size() < 3)
        return false;
    return straddles(a, b, eps) && straddles(b, a, eps);
}

template class Ring3<float>;
} // namespace math
