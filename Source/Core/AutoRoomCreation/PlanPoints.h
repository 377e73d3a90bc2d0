#pragma once

#include "Math/Vector2.h"

namespace AutoRoomCreation
{

// Two plan points coincide below this squared distance (0.001 apart).
constexpr float kCoincidentSquaredDistance = 1.0000001e-6f;

inline bool coincide(const math::Vector2<float>& a, const math::Vector2<float>& b)
{
    return (a - b).squaredLength() < kCoincidentSquaredDistance;
}

} // namespace AutoRoomCreation
