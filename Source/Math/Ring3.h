#pragma once

#include "Math/Ring2.h"
#include "Math/Vector3.h"

#include <string>
#include <vector>

namespace math
{
// A closed planar outline of 3D points, stored open like Ring2.
template <typename T>
class Ring3 : public std::vector<Vector3<T>>
{
public:
    using Base = std::vector<Vector3<T>>;
    using Base::Base;
    Ring3() = default;
    explicit Ring3(const Base& points) : Base(points) {}

    bool operator==(const Ring3& o) const { return static_cast<const Base&>(*this) == o; }
    bool operator!=(const Ring3& o) const { return !(*this == o); }

    void removeDuplicatePoints(T tol) { removeDuplicatePointsOf(*this, tol); }
    // The planar counterpart of Ring2::offset, in the ring's own plane: in
    // the plane z = 0 of a counter-clockwise ring it gives the same points.
    void offset(T d);

    // "{}" without points, otherwise "Polygon[(x,y,z),...]" with nine
    // decimals (GeometryText.cpp).
    std::string toString() const;
};

// A quick separation test of two planar polygons: true when A has points
// strictly on both sides of B's plane and B strictly on both sides of A's
// (eps away). Coplanar polygons never intersect here.
bool planarPolygonsIntersect(const std::vector<Vector3<float>>& a, const std::vector<Vector3<float>>& b, float eps);

extern template class Ring3<float>;
} // namespace math
