#pragma once

#include "Math/Constants.h"
#include "Math/MessageTypes.h"
#include "Math/Vector2.h"
#include "Math/Vector4.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace math
{
// A 3D point, direction, size or colour. Plain value with public components
// and no gaps: point arrays are read as contiguous x, y, z sequences.
// Instantiated for float (everywhere) and double.
template <typename T>
struct Vector3
{
    T x;
    T y;
    T z;

    static const Vector3 ZERO;
    static const Vector3 UNIT_X;
    static const Vector3 UNIT_Y;
    static const Vector3 UNIT_Z;
    static const Vector3 UNIT_SCALE;
    static const Vector3 MAX;
    static const Vector3 INVALID;

    Vector3() = default;
    constexpr Vector3(T xValue, T yValue, T zValue) : x(xValue), y(yValue), z(zValue) {}
    constexpr explicit Vector3(T s) : x(s), y(s), z(s) {}
    constexpr Vector3(const Vector2<T>& xy, T zValue) : x(xy.x), y(xy.y), z(zValue) {}
    explicit Vector3(const T* values) : x(values[0]), y(values[1]), z(values[2]) {}

    // No range check: the caller keeps i in 0..2.
    T& operator[](size_t i) { return (&x)[i]; }
    const T& operator[](size_t i) const { return (&x)[i]; }
    T* data() { return &x; }
    const T* data() const { return &x; }
    void setXY(const Vector2<T>& xy)
    {
        x = xy.x;
        y = xy.y;
    }
    Vector2<T> xy() const { return Vector2<T>(x, y); }
    Vector2<T> xz() const { return Vector2<T>(x, z); }
    static constexpr size_t byteSize() { return 3 * sizeof(T); }

    // Arithmetic
    Vector3 operator+(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
    Vector3 operator-(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(const Vector3& o) const { return Vector3(x * o.x, y * o.y, z * o.z); }
    Vector3 operator*(T s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(const Vector3& o) const { return Vector3(x / o.x, y / o.y, z / o.z); }
    // Division by zero yields FLT_MAX in every component (in double too).
    Vector3 operator/(T s) const
    {
        if (s == T(0))
            return Vector3(T(DIVISION_BY_ZERO_VALUE));
        const T inv = T(1) / s;
        return Vector3(x * inv, y * inv, z * inv);
    }
    Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(const Vector3& o)
    {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
    Vector3& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Unlike operator/, a zero divisor scales by FLT_MAX: zero components stay
    // zero and signs survive.
    Vector3& operator/=(T s)
    {
        const T f = s != T(0) ? T(1) / s : T(DIVISION_BY_ZERO_VALUE);
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }

    Vector3 abs() const { return Vector3(std::abs(x), std::abs(y), std::abs(z)); }
    Vector3 sign() const
    {
        return Vector3(std::copysign(T(1), x), std::copysign(T(1), y), std::copysign(T(1), z));
    }
    Vector3 clamp(const Vector3& lo, const Vector3& hi) const
    {
        return Vector3(std::min(std::max(x, lo.x), hi.x), std::min(std::max(y, lo.y), hi.y),
                       std::min(std::max(z, lo.z), hi.z));
    }
    void makeFloor(const Vector3& o)
    {
        x = std::min(x, o.x);
        y = std::min(y, o.y);
        z = std::min(z, o.z);
    }
    void makeCeil(const Vector3& o)
    {
        x = std::max(x, o.x);
        y = std::max(y, o.y);
        z = std::max(z, o.z);
    }

    // Comparison: exact. A NaN makes ==, < and <= false and, as the others are
    // their negations, !=, > and >= true.
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }
    bool operator<(const Vector3& o) const
    {
        return x < o.x || (x == o.x && (y < o.y || (y == o.y && z < o.z)));
    }
    bool operator<=(const Vector3& o) const { return *this == o || *this < o; }
    bool operator>(const Vector3& o) const { return !(*this < o) && !(*this == o); }
    bool operator>=(const Vector3& o) const { return *this == o || !(*this < o); }
    // Inclusive on both sides.
    bool equals(const Vector3& o, T eps) const
    {
        return o.x <= x + eps && o.x >= x - eps && o.y <= y + eps && o.y >= y - eps && o.z <= z + eps &&
               o.z >= z - eps;
    }
    // Meant for unit vectors.
    bool isSameDirection(const Vector3& o) const { return std::abs(dot(o) - T(1)) <= T(LENGTH_THRESHOLD); }

    // Metrics
    T dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    T absDot(const Vector3& o) const { return std::abs(x * o.x) + std::abs(y * o.y) + std::abs(z * o.z); }
    Vector3 cross(const Vector3& o) const
    {
        return Vector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    Vector3 unitCross(const Vector3& o) const
    {
        const Vector3 c = cross(o);
        const T len = c.length();
        if (len < T(LENGTH_THRESHOLD))
            return UNIT_Z;
        return c / len;
    }
    T squaredLength() const { return x * x + y * y + z * z; }
    // The sum is formed in the component precision, the root in double.
    T length() const { return static_cast<T>(std::sqrt(static_cast<double>(x * x + y * y + z * z))); }
    T distance(const Vector3& o) const { return (*this - o).length(); }
    // In [0, pi]; a zero vector gives pi/2. The clamp keeps rounding from
    // pushing the cosine out of acos's domain.
    T angle(const Vector3& o) const
    {
        const Vector3 a = normalized(T(LENGTH_THRESHOLD));
        const Vector3 b = o.normalized(T(LENGTH_THRESHOLD));
        T d = a.dot(b);
        d = std::max(d, T(-1));
        d = std::min(d, T(1));
        return static_cast<T>(std::acos(d));
    }
    // Positive when the turn from this to o is counter-clockwise about axis;
    // an exactly zero triple product counts as negative.
    T signedAngle(const Vector3& o, const Vector3& axis) const
    {
        const T a = angle(o);
        return cross(o).dot(axis) > T(0) ? a : -a;
    }

    // In place: below eps the vector becomes (0, 0, 1) and the result is 1.
    T normalize(T eps)
    {
        const T len = length();
        if (len >= eps)
        {
            const T inv = T(1) / len;
            x *= inv;
            y *= inv;
            z *= inv;
            return len;
        }
        *this = UNIT_Z;
        return T(1);
    }
    // A copy: ZERO unless the length exceeds eps (strictly).
    Vector3 normalized(T eps) const
    {
        const T len = length();
        if (len > eps)
            return *this * (T(1) / len);
        return ZERO;
    }

    // Frames and solids
    static void computeBounds(size_t count, const Vector3* points, Vector3& minimum, Vector3& maximum);
    static void makeBasis(Vector3& u, Vector3& v, const Vector3& n);
    static void makeBasisNormalizing(Vector3& u, Vector3& v, Vector3& n);
    static void orthonormalize(Vector3& a, Vector3& b, Vector3& c);
    static void orthonormalize(Vector3 (&axes)[3]) { orthonormalize(axes[0], axes[1], axes[2]); }
    // Perpendicular to this unless all three components are equal, where the
    // result is the zero vector.
    Vector3 orthogonal() const { return cross(Vector3(y, z, x)); }
    // Weights of this point against the tetrahedron a, b, c, d in weights.x..w.
    // False with zero weights when the tetrahedron is flat (|det| <= eps).
    bool barycentric(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                     Vector4<T>& weights, T eps) const;

    // Conversions
    void toMessage(typename MessageTypes<T>::Vector3& message) const;
    void fromMessage(const typename MessageTypes<T>::Vector3& message);
    std::string toString() const;
    // "(x,y,z)" with nine decimals: a point of the geometry viewer's commands.
    std::string toGeoGebraString() const;
    // Logs "prefix (x,y,z)" at INFO level.
    void print(const std::string& prefix) const;
};

template <typename T>
Vector3<T> operator*(T s, const Vector3<T>& v)
{
    return v * s;
}

template <typename T>
const Vector3<T> Vector3<T>::ZERO(T(0), T(0), T(0));
template <typename T>
const Vector3<T> Vector3<T>::UNIT_X(T(1), T(0), T(0));
template <typename T>
const Vector3<T> Vector3<T>::UNIT_Y(T(0), T(1), T(0));
template <typename T>
const Vector3<T> Vector3<T>::UNIT_Z(T(0), T(0), T(1));
template <typename T>
const Vector3<T> Vector3<T>::UNIT_SCALE(T(1), T(1), T(1));
template <typename T>
const Vector3<T> Vector3<T>::MAX(std::numeric_limits<T>::max());
template <typename T>
const Vector3<T> Vector3<T>::INVALID(std::numeric_limits<T>::quiet_NaN());

template <typename T>
void Vector3<T>::computeBounds(size_t count, const Vector3* points, Vector3& minimum, Vector3& maximum)
{
    if (count == 0)
        return;
    minimum = maximum = points[0];
    for (size_t i = 1; i < count; ++i)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            if (minimum[c] > points[i][c])
                minimum[c] = points[i][c];
            else if (points[i][c] > maximum[c])
                maximum[c] = points[i][c];
        }
    }
}

template <typename T>
void Vector3<T>::makeBasis(Vector3& u, Vector3& v, const Vector3& n)
{
    if (std::abs(n.x) >= std::abs(n.y))
    {
        const T sum = n.x * n.x + n.z * n.z;
        const T k = sum != T(0) ? T(1) / std::sqrt(sum) : T(0);
        u = Vector3(-n.z * k, T(0), n.x * k);
    }
    else
    {
        const T sum = n.y * n.y + n.z * n.z;
        const T k = sum != T(0) ? T(1) / std::sqrt(sum) : T(0);
        u = Vector3(T(0), n.z * k, -n.y * k);
    }
    v = n.cross(u);
}

template <typename T>
void Vector3<T>::makeBasisNormalizing(Vector3& u, Vector3& v, Vector3& n)
{
    n.normalize(T(LENGTH_THRESHOLD));
    makeBasis(u, v, n);
}

template <typename T>
void Vector3<T>::orthonormalize(Vector3& a, Vector3& b, Vector3& c)
{
    a.normalize(T(LENGTH_THRESHOLD));
    b -= a * a.dot(b);
    b.normalize(T(LENGTH_THRESHOLD));
    c -= a * a.dot(c) + b * b.dot(c);
    c.normalize(T(LENGTH_THRESHOLD));
}

template <typename T>
bool Vector3<T>::barycentric(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                             Vector4<T>& weights, T eps) const
{
    const Vector3 a1 = a - d;
    const Vector3 b1 = b - d;
    const Vector3 c1 = c - d;
    const Vector3 p1 = *this - d;
    const T det = a1.dot(b1.cross(c1));
    if (!(eps < std::abs(det)))
    {
        weights = Vector4<T>(T(0), T(0), T(0), T(0));
        return false;
    }
    const T r = T(1) / det;
    weights.x = p1.dot(b1.cross(c1)) * r;
    weights.y = p1.dot(c1.cross(a1)) * r;
    weights.z = p1.dot(a1.cross(b1)) * r;
    weights.w = T(1) - weights.x - weights.y - weights.z;
    return true;
}

template <>
void Vector3<float>::toMessage(proto::math::Vector3f& message) const;
template <>
void Vector3<float>::fromMessage(const proto::math::Vector3f& message);
template <>
void Vector3<double>::toMessage(proto::math::Vector3d& message) const;
template <>
void Vector3<double>::fromMessage(const proto::math::Vector3d& message);

extern template struct Vector3<float>;
extern template struct Vector3<double>;

// Appends (x, y) of every 3D point to the 2D list, in order.
template <typename T>
void toVector2List(const std::vector<Vector3<T>>& points, std::vector<Vector2<T>>& out)
{
    utilities::reserveForAppend(out, points.size());
    for (const Vector3<T>& p : points)
        out.emplace_back(p.x, p.y);
}
} // namespace math
