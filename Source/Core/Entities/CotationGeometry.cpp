/*
 * Computes, from two plan points and a label's pixel size, the vertices needed to draw a dimension
 * line. The direction and its left normal come first, then the two edges of the label's gap, and
 * the segments, box and arrowheads are built from these. Pixel counts are multiplied by the pixel
 * size before they are added to plan coordinates. No state is kept between calls.
 */
#include "Core/Entities/CotationGeometry.h"

#include <algorithm>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// Directions shorter than this have no direction at all (2^-23).
constexpr float kDirectionEpsilon = 1.1920929e-7f;

V3 atLineAltitude(const V2& point)
{
    return V3(point.x, point.y, CotationGeometry::kLineAltitude);
}
} // namespace

V2 CotationGeometry::unitDirection(const V2& p1, const V2& p2)
{
    const V2 delta = p2 - p1;
    const float length = delta.length();
    // A zero direction avoids the division by zero; every vertex that build() derives from it then
    // falls on p1 or p2.
    if (length <= kDirectionEpsilon)
        return V2(0.0f, 0.0f);
    return V2(delta.x / length, delta.y / length);
}

CotationGeometry CotationGeometry::build(const V2& p1, const V2& p2, float pixelSize, float labelWidth,
                                         float labelHeight, bool shiftBox, float boxSlide)
{
    CotationGeometry result;
    const float s = pixelSize;
    const V2 d = unitDirection(p1, p2);
    // The left normal: the direction turned a quarter turn about +z.
    const V2 p(-d.y, d.x);
    result.direction = d;
    result.normal = p;

    const float length = (p2 - p1).length();
    result.halfLabelLength = (labelWidth + kLabelMarginPixels) * s / 2.0f;
    result.halfLabelHeight = (labelHeight + kLabelMarginPixels) * s / 2.0f;
    const float hh = result.halfLabelHeight;
    // Distance from each end to a centred box. Length 10, pixel size 0.01 and label width 95 give
    // a half length of 0.5 and a gap of 4.5; a label longer than the line makes it negative.
    const float gap = length / 2.0f - result.halfLabelLength;
    const V2 lift = p * (0.01f * s);
    const V2 a1 = p1 + d * (gap + boxSlide) + lift;
    // The slide is subtracted because this edge is measured back from p2: with that gap of 4.5, a
    // slide of 1 puts the edges 5.5 and 6.5 from p1.
    const V2 a2 = p2 - d * (gap - boxSlide) + lift;

    result.line = {atLineAltitude(p1 + d * (kNotchPixels * s) + lift), atLineAltitude(a1),
                   atLineAltitude(p2 - d * (kNotchPixels * s) + lift), atLineAltitude(a2)};
    if (boxSlide != 0.0f)
    {
        // A box slid towards an end would otherwise draw its gap's segment
        // past that end, outside the measured length.
        const float notch = kNotchPixels * s;
        // The max keeps the upper bound from falling below the notch on a line shorter than two
        // notches.
        const float last = std::max(notch, length - notch);
        const float before = std::min(std::max(gap + boxSlide, notch), last);
        const float after = std::min(std::max(gap - boxSlide, notch), last);
        result.line[1] = atLineAltitude(p1 + d * before + lift);
        result.line[3] = atLineAltitude(p2 - d * after + lift);
    }

    const V2 shift = shiftBox ? p * hh : V2(0.0f, 0.0f);
    // Uses the unclamped edges, so the box keeps its full length. With the shift, the two lower
    // corners land on the line itself.
    result.box = {atLineAltitude(a2 + p * hh + shift), atLineAltitude(a2 - p * hh + shift),
                  atLineAltitude(a1 - p * hh + shift), atLineAltitude(a1 + p * hh + shift)};

    const V2 back = d * (kBarbBackPixels * s);
    const V2 side = p * (kBarbSidePixels * s);
    const V2 notch = d * (kNotchPixels * s);
    result.arrows = {atLineAltitude(p1),        atLineAltitude(p1 + back - side), atLineAltitude(p1 + notch),
                     atLineAltitude(p1 + back + side), atLineAltitude(p1),        atLineAltitude(p1 + notch),
                     atLineAltitude(p2),        atLineAltitude(p2 - back + side), atLineAltitude(p2 - notch),
                     atLineAltitude(p2 - back - side), atLineAltitude(p2),        atLineAltitude(p2 - notch)};
    return result;
}
} // namespace core
