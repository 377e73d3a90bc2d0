#pragma once

#include "Math/Constants.h"
#include "Math/MessageTypes.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace math
{
// A 2D point or direction. Plain value with public components and no gaps:
// arrays of it are read as contiguous x, y sequences.
template <typename T>
struct Vector2
{
    T x;
    T y;

    Vector2() = default;
    constexpr Vector2(T xValue, T yValue) : x(xValue), y(yValue) {}
    constexpr explicit Vector2(T s) : x(s), y(s) {}
    explicit Vector2(const T* values) : x(values[0]), y(values[1]) {}

    T& operator[](size_t i) { return (&x)[i]; }
    const T& operator[](size_t i) const { return (&x)[i]; }
    T* data() { return &x; }
    const T* data() const { return &x; }
    static constexpr size_t byteSize() { return 2 * sizeof(T); }

    Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(const Vector2& o) const { return Vector2(x * o.x, y * o.y); }
    Vector2 operator*(T s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(const Vector2& o) const { return Vector2(x / o.x, y / o.y); }
    Vector2 operator/(T s) const
    {
        if (s == T(0))
            return Vector2(T(DIVISION_BY_ZERO_VALUE));
        const T inv = T(1) / s;
        return Vector2(x * inv, y * inv);
    }
    Vector2& operator+=(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(T s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(T s)
    {
        const T f = s != T(0) ? T(1) / s : T(DIVISION_BY_ZERO_VALUE);
        x *= f;
        y *= f;
        return *this;
    }

    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }
    bool operator<(const Vector2& o) const { return x < o.x || (x == o.x && y < o.y); }
    bool equals(const Vector2& o, T eps) const
    {
        return o.x <= x + eps && o.x >= x - eps && o.y <= y + eps && o.y >= y - eps;
    }

    T dot(const Vector2& o) const { return x * o.x + y * o.y; }
    // z of the 3D cross product: positive when o lies counter-clockwise of this.
    T cross(const Vector2& o) const { return x * o.y - y * o.x; }
    T squaredLength() const { return x * x + y * y; }
    T length() const { return static_cast<T>(std::sqrt(static_cast<double>(x * x + y * y))); }
    T distance(const Vector2& o) const { return (*this - o).length(); }

    // In place: falls back to (0, 1) with result 1 when the length is below eps.
    T normalize(T eps)
    {
        const T len = length();
        if (len >= eps)
        {
            const T inv = T(1) / len;
            x *= inv;
            y *= inv;
            return len;
        }
        x = T(0);
        y = T(1);
        return T(1);
    }
    // A copy: the zero vector when the length does not exceed eps.
    Vector2 normalized(T eps) const
    {
        const T len = length();
        if (len > eps)
            return *this * (T(1) / len);
        return Vector2(T(0), T(0));
    }

    // The angle in (-pi, pi] turning a onto b, positive counter-clockwise;
    // both are normalised first. Directions within a cosine of 0.99999988
    // count as equal (0) or opposite (pi).
    static T signedAngle(const Vector2& a, const Vector2& b)
    {
        const Vector2 u = a.normalized(T(LENGTH_THRESHOLD));
        const Vector2 v = b.normalized(T(LENGTH_THRESHOLD));
        const T cosine = u.dot(v);
        T angle;
        if (cosine >= T(0.99999988))
            angle = T(0);
        else if (cosine <= T(-0.99999988))
            angle = Constants<T>::PI;
        else
            angle = static_cast<T>(std::acos(cosine));
        return u.cross(v) < T(0) ? -angle : angle;
    }

    void toMessage(typename MessageTypes<T>::Vector2& message) const;
    void fromMessage(const typename MessageTypes<T>::Vector2& message);
    // "Point[{x,y}]" with nine decimals: a point command of the geometry viewer.
    std::string toGeoGebraString() const;
};

template <typename T>
Vector2<T> operator*(T s, const Vector2<T>& v)
{
    return v * s;
}

template <>
void Vector2<float>::toMessage(proto::math::Vector2f& message) const;
template <>
void Vector2<float>::fromMessage(const proto::math::Vector2f& message);
} // namespace math
