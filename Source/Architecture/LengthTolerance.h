#pragma once

namespace arch
{

// Lengths and altitudes of the model closer than this (a millimetre) are one:
// plan positions, wall heights and the bands of a wall's chunk stack.
constexpr float kTolerance = 0.001f;

}  // namespace arch
