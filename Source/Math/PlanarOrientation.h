#pragma once

namespace math
{
namespace tritri
{
// Orientation value of three planar points, with c as the base point:
// (a.x - c.x)(b.y - c.y) - (a.y - c.y)(b.x - c.x). Positive when a, b, c run
// counter-clockwise, negative when clockwise, zero when collinear.
//
// The triangle tests compare this value with exact zero, so its rounding is part
// of their results: the four differences are taken from c, then the two products,
// then the second product is subtracted from the first. Rotating a, b, c gives the
// same exact value but can round to another sign near a tie, so callers keep the
// base point they are given. The library is compiled with -ffp-contract=off so
// that no fused multiply-add changes the rounding.
inline double planarOrientation(const double* a, const double* b, const double* c)
{
    const double acx = a[0] - c[0];
    const double acy = a[1] - c[1];
    const double bcx = b[0] - c[0];
    const double bcy = b[1] - c[1];
    const double first = acx * bcy;
    const double second = acy * bcx;
    return first - second;
}
} // namespace tritri
} // namespace math
