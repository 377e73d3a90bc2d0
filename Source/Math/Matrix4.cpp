/*
 * Implements comparison, product, inverse, transpose and point mapping for the column-major 4x4
 * matrix. The operations that return a matrix read their operands and fill a local result, so
 * assigning it back to an operand, as in a = a * a, is sound. That local starts uninitialised, so
 * the loops and the inverse must write all 16 elements.
 */
#include "Math/Matrix4.h"

#include <cmath>

namespace math
{
const Matrix4 Matrix4::ZERO = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const Matrix4 Matrix4::IDENTITY = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

bool Matrix4::operator==(const Matrix4& o) const
{
    // Exact comparison without tolerance: 0 equals -0, and a matrix holding a NaN differs even
    // from itself.
    for (size_t i = 0; i < 16; ++i)
    {
        if (m[i] != o.m[i])
            return false;
    }
    return true;
}

Matrix4 Matrix4::operator*(const Matrix4& b) const
{
    Matrix4 r;
    // The product applies b first, then this. For translations by 2 and by 3 along x, row 0 of the
    // last column sums 1*3 + 0*0 + 0*0 + 2*1 = 5.
    for (size_t c = 0; c < 4; ++c)
    {
        for (size_t row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (size_t k = 0; k < 4; ++k)
                sum += at(row, k) * b.at(k, c);
            r.at(row, c) = sum;
        }
    }
    return r;
}

Matrix4 Matrix4::inverse(float eps) const
{
    // Laplace expansion by complementary minors: the 2x2 minors of the two
    // upper rows (s) and of the two lower rows (c) give the determinant and
    // every cofactor.
    const Matrix4& a = *this;
    // Both sets of minors number their column pairs alike: 01, 02, 03, 12, 13, 23. The determinant
    // therefore pairs index i with 5 - i, the two columns left over.
    const float s0 = a.at(0, 0) * a.at(1, 1) - a.at(1, 0) * a.at(0, 1);
    const float s1 = a.at(0, 0) * a.at(1, 2) - a.at(1, 0) * a.at(0, 2);
    const float s2 = a.at(0, 0) * a.at(1, 3) - a.at(1, 0) * a.at(0, 3);
    const float s3 = a.at(0, 1) * a.at(1, 2) - a.at(1, 1) * a.at(0, 2);
    const float s4 = a.at(0, 1) * a.at(1, 3) - a.at(1, 1) * a.at(0, 3);
    const float s5 = a.at(0, 2) * a.at(1, 3) - a.at(1, 2) * a.at(0, 3);

    const float c0 = a.at(2, 0) * a.at(3, 1) - a.at(3, 0) * a.at(2, 1);
    const float c1 = a.at(2, 0) * a.at(3, 2) - a.at(3, 0) * a.at(2, 2);
    const float c2 = a.at(2, 0) * a.at(3, 3) - a.at(3, 0) * a.at(2, 3);
    const float c3 = a.at(2, 1) * a.at(3, 2) - a.at(3, 1) * a.at(2, 2);
    const float c4 = a.at(2, 1) * a.at(3, 3) - a.at(3, 1) * a.at(2, 3);
    const float c5 = a.at(2, 2) * a.at(3, 3) - a.at(3, 2) * a.at(2, 3);

    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The negated test also turns away a NaN determinant. eps must not be negative, or a zero
    // determinant would pass. It bounds the raw determinant, which shrinks with scale: a uniform
    // scale of 0.01 gives about 1e-6, so an eps of 1e-5 returns ZERO.
    if (!(eps < std::abs(det)))
        return ZERO;
    const float k = 1.0f / det;

    Matrix4 r;
    // Each element is the cofactor of the mirrored position, over the determinant. Columns 0 and 1
    // use the lower minors, columns 2 and 3 the upper ones. For the diagonal 2, 4, 5, 1: s0 = 8,
    // c5 = 5, det = 40, and this element is 4 * 5 / 40 = 0.5.
    r.at(0, 0) = (a.at(1, 1) * c5 - a.at(1, 2) * c4 + a.at(1, 3) * c3) * k;
    r.at(0, 1) = (-a.at(0, 1) * c5 + a.at(0, 2) * c4 - a.at(0, 3) * c3) * k;
    r.at(0, 2) = (a.at(3, 1) * s5 - a.at(3, 2) * s4 + a.at(3, 3) * s3) * k;
    r.at(0, 3) = (-a.at(2, 1) * s5 + a.at(2, 2) * s4 - a.at(2, 3) * s3) * k;

    r.at(1, 0) = (-a.at(1, 0) * c5 + a.at(1, 2) * c2 - a.at(1, 3) * c1) * k;
    r.at(1, 1) = (a.at(0, 0) * c5 - a.at(0, 2) * c2 + a.at(0, 3) * c1) * k;
    r.at(1, 2) = (-a.at(3, 0) * s5 + a.at(3, 2) * s2 - a.at(3, 3) * s1) * k;
    r.at(1, 3) = (a.at(2, 0) * s5 - a.at(2, 2) * s2 + a.at(2, 3) * s1) * k;

    r.at(2, 0) = (a.at(1, 0) * c4 - a.at(1, 1) * c2 + a.at(1, 3) * c0) * k;
    r.at(2, 1) = (-a.at(0, 0) * c4 + a.at(0, 1) * c2 - a.at(0, 3) * c0) * k;
    r.at(2, 2) = (a.at(3, 0) * s4 - a.at(3, 1) * s2 + a.at(3, 3) * s0) * k;
    r.at(2, 3) = (-a.at(2, 0) * s4 + a.at(2, 1) * s2 - a.at(2, 3) * s0) * k;

    r.at(3, 0) = (-a.at(1, 0) * c3 + a.at(1, 1) * c1 - a.at(1, 2) * c0) * k;
    r.at(3, 1) = (a.at(0, 0) * c3 - a.at(0, 1) * c1 + a.at(0, 2) * c0) * k;
    r.at(3, 2) = (-a.at(3, 0) * s3 + a.at(3, 1) * s1 - a.at(3, 2) * s0) * k;
    r.at(3, 3) = (a.at(2, 0) * s3 - a.at(2, 1) * s1 + a.at(2, 2) * s0) * k;
    return r;
}

Matrix4 Matrix4::transposed() const
{
    // A translation moves from indices 12, 13, 14 to 3, 7, 11, which transformPoint does not read.
    Matrix4 r;
    for (size_t row = 0; row < 4; ++row)
    {
        for (size_t c = 0; c < 4; ++c)
            r.at(c, row) = at(row, c);
    }
    return r;
}

Vector3<float> Matrix4::transformPoint(const Vector3<float>& p) const
{
    return Vector3<float>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

Vector3<float> Matrix4::transformDirection(const Vector3<float>& v) const
{
    return Vector3<float>(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                          m[2] * v.x + m[6] * v.y + m[10] * v.z);
}
} // namespace math
