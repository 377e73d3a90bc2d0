#pragma once

#include "Math/Vector3.h"

namespace math
{
// A half-line: the points origin + t * direction for t >= 0. The direction
// comes first, as the picking code stores it.
struct Ray
{
    Vector3<float> direction{0.0f, 0.0f, 0.0f};
    Vector3<float> origin{0.0f, 0.0f, 0.0f};

    Ray() = default;
    Ray(const Vector3<float>& directionValue, const Vector3<float>& originValue)
        : direction(directionValue), origin(originValue)
    {
    }
};
} // namespace math
