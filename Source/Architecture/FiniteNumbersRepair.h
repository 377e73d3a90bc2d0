#pragma once

#include "Math/Transform3.h"

namespace proto::arch
{
class Storey;
}

namespace arch
{
// Checks the numbers of a storey's message before the storey is built from
// it. A value that is not a finite number would reach the geometry and the
// spatial indexes, which can neither hold nor remove an invalid box; a huge
// one overflows the geometry library's integer arithmetic or leaves nothing
// but rounding in float. So coordinates, thicknesses and heights must also
// lie within the model's range. Meta data, which no geometry reads, is left
// as it is.
class FiniteNumbersRepair
{
public:
    // The model's range, in metres. Coordinates (altitudes included) within
    // twenty times the site's half side of 50 m, where float still resolves
    // a tenth of a millimetre; thicknesses within ten times the thickest wall
    // the tools make (1 m); heights within ten times the tallest (10 m).
    static constexpr float kMaxCoordinate = 1000.0f;
    static constexpr float kMaxThickness = 10.0f;
    static constexpr float kMaxHeight = 100.0f;

    // A finite number within the range of its kind.
    static bool usableCoordinate(float value);
    static bool usableThickness(float value);
    static bool usableHeight(float value);
    // A transform whose position is made of usable coordinates and whose
    // rotation and scale are finite: what a loaded record keeps.
    static bool usableTransform(const math::Transform3& t);

    // False, with repaired untouched, when every number of message is usable:
    // finite, and within the range of its kind for a coordinate (a field of
    // a position or a point, an altitude), a thickness or a height. Otherwise
    // repaired is message with each unusable number repaired or its element
    // dropped, one ERROR line naming each element:
    // - a node at an unusable position is dropped, and the lists and control
    //   points naming it forget it; its sides' heights and thicknesses take
    //   the defaults given;
    // - a wire, a comment or a plan holding one is dropped;
    // - an object's transform component takes the identity's (position 0, no
    //   rotation, scale 1); its records holding one are dropped;
    // - any other value is cleared when optional (the loader's default), 0
    //   when required.
    static bool repair(const proto::arch::Storey& message, float defaultHeight, float defaultThickness,
                       proto::arch::Storey& repaired);
};
} // namespace arch
