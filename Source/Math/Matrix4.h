#pragma once

#include "Math/Vector3.h"

#include <cstddef>

namespace math
{
// A 4x4 matrix in column-major order: element (row r, column c) at index
// c*4 + r; a transform's translation sits in 12, 13, 14. Points are column
// vectors multiplied on the right (p' = M p).
struct Matrix4
{
    float m[16];

    static const Matrix4 ZERO;
    static const Matrix4 IDENTITY;

    float& operator[](size_t i) { return m[i]; }
    float operator[](size_t i) const { return m[i]; }
    float& at(size_t row, size_t column) { return m[column * 4 + row]; }
    float at(size_t row, size_t column) const { return m[column * 4 + row]; }
    float* data() { return m; }
    const float* data() const { return m; }

    bool operator==(const Matrix4& o) const;
    bool operator!=(const Matrix4& o) const { return !(*this == o); }

    // The product this * b.
    Matrix4 operator*(const Matrix4& b) const;
    // ZERO when not (eps < |det|), so a singular matrix never divides.
    Matrix4 inverse(float eps) const;
    Matrix4 transposed() const;
    // M (p, 1), without the projective division.
    Vector3<float> transformPoint(const Vector3<float>& p) const;
    // The upper 3x3 part times v.
    Vector3<float> transformDirection(const Vector3<float>& v) const;
};
} // namespace math
