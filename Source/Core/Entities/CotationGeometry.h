#pragma once

#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <array>

namespace core
{
// The vertices of a dimension line between two end points, in the plan
// (z up, every vertex at z = kLineAltitude): two line segments with a gap for
// the label box, a dart-shaped arrowhead at each end and the four corners of
// the box. Screen-constant sizes are pixel counts times the pixel size S, so
// that the line keeps its size on screen at every zoom.
struct CotationGeometry
{
    static constexpr float kLineAltitude = 11.0f;
    // Each segment starts this many pixels inside its end, at the notch of
    // the arrowhead.
    static constexpr float kNotchPixels = 8.0f;
    static constexpr float kBarbBackPixels = 12.0f;
    static constexpr float kBarbSidePixels = 4.0f;
    // Pixels added to the label's width and height for the box.
    static constexpr float kLabelMarginPixels = 5.0f;

    // p1 and p2 are the end points (z ignored); pixelSize is S; labelWidth
    // and labelHeight are the label's laid-out size in pixels. shiftBox moves
    // the box by its half height to the line's left, off the line. boxSlide
    // moves the box and the line's gap along the line, in metres from the
    // middle towards p2; the line's segments then stop at the arrowheads'
    // notches rather than run past the ends.
    static CotationGeometry build(const math::Vector2<float>& p1, const math::Vector2<float>& p2, float pixelSize,
                                  float labelWidth, float labelHeight, bool shiftBox, float boxSlide = 0.0f);
    // (p2 - p1) normalised, or (0, 0) when its length is at most 2^-23.
    static math::Vector2<float> unitDirection(const math::Vector2<float>& p1, const math::Vector2<float>& p2);

    // d, the line's direction, and p, its left normal.
    math::Vector2<float> direction{0.0f, 0.0f};
    math::Vector2<float> normal{0.0f, 0.0f};
    // Half the box's length along the line and half its height, in metres.
    float halfLabelLength = 0.0f;
    float halfLabelHeight = 0.0f;
    // Two GL_LINES segments: from 8 pixels inside each end to the gap.
    std::array<math::Vector3<float>, 4> line{};
    // The box corners, in drawing order around the box.
    std::array<math::Vector3<float>, 4> box{};
    // Four triangles, two per arrowhead.
    std::array<math::Vector3<float>, 12> arrows{};
};
} // namespace core
