/*
 * A template of four components that can be built from separate values or one repeated value, read
 * by name, by index or through a pointer to the first, and converted to and from a message type
 * chosen by T.
 */
#pragma once

#include "Math/MessageTypes.h"

#include <cstddef>

namespace math
{
// Four components, mainly RGBA colours in [0, 1]. A plain holder.
template <typename T>
struct Vector4
{
    T x;
    T y;
    T z;
    T w;

    // Leaves the components unset in "Vector4<float> v;", while "Vector4<float>()" zeroes them.
    Vector4() = default;
    constexpr Vector4(T xValue, T yValue, T zValue, T wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}
    constexpr explicit Vector4(T s) : x(s), y(s), z(s), w(s) {}

    T& operator[](size_t i) { return (&x)[i]; }
    const T& operator[](size_t i) const { return (&x)[i]; }
    T* data() { return &x; }
    const T* data() const { return &x; }

    // Exact comparison with no tolerance, so a NaN component makes a vector unequal even to
    // itself.
    bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vector4& o) const { return !(*this == o); }

    void toMessage(typename MessageTypes<T>::Vector4& message) const;
    void fromMessage(const typename MessageTypes<T>::Vector4& message);
};

template <>
void Vector4<float>::toMessage(proto::math::Vector4f& message) const;
template <>
void Vector4<float>::fromMessage(const proto::math::Vector4f& message);
} // namespace math
