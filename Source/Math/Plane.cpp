/*
 * Builds planes from a normal or three points, moves them by a matrix and meets them with lines,
 * all on the form normal . p + d = 0.
 */
#include "Math/Plane.h"

#include <cmath>

#include "Math/Matrix4.h"
#include "Utilities/Log.h"

#include <cstdio>

namespace math
{
// d is computed from the normalised member, which works only because normal is declared before d.
Plane::Plane(const Vector3<float>& normalValue, const Vector3<float>& point)
    : normal(normalValue.normalized(LENGTH_THRESHOLD)), d(-normal.dot(point))
{
}

Plane::Plane(const Vector3<float>& a, const Vector3<float>& b, const Vector3<float>& c)
    : normal((b - a).cross(c - a).normalized(LENGTH_THRESHOLD)), d(-normal.dot(a))
{
}

void Plane::transform(const Matrix4& m)
{
    // Normals transform by the inverse transpose; a point of the plane by M.
    const Matrix4 inverse = m.inverse(0.0f);
    Vector3<float> n = inverse.transposed().transformDirection(normal);
    // normal * -d lies on the plane only while normal has unit length.
    const Vector3<float> p0 = m.transformPoint(normal * -d);
    float dist = -p0.dot(n);
    const float len = n.length();
    if (len > 0.0f)
    {
        // Scaling both keeps the same plane: doubling space takes z = 3 to n.z = 0.5 and dist =
        // -3, then to 1 and -6.
        n = n * (1.0f / len);
        dist = dist * (1.0f / len);
    }
    normal = n;
    d = dist;
}

std::string Plane::toString() const
{
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "normal = %s distance = %.9f", normal.toString().c_str(),
                  static_cast<double>(-d));
    return buffer;
}

void Plane::print(const std::string& prefix) const
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s %s\n", prefix.c_str(), toString().c_str());
}
bool Plane::intersectLine(const Vector3<float>& point, const Vector3<float>& direction, Vector3<float>& out) const
{
    const float along = normal.dot(direction);
    // Negated so that a NaN also returns false.
    if (!(std::fabs(along) > 1e-12f))
        return false;
    const float t = -(normal.dot(point) + d) / along;
    out = point + direction * t;
    return true;
}
} // namespace math
