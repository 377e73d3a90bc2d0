#pragma once

#include "Math/Vector2.h"
#include "Math/Vector3.h"

namespace arch
{
// The plan vector expressed in the frame of a wall side surface whose
// horizontal normal is given (not necessarily of unit length; a normal
// within 0.001 of zero gives the identity frame). A record moved from a
// node to another node of the same straight segment keeps its object in
// place when its relative translation changes by the move of the surface
// origin, expressed so.
math::Vector3<float> toWallSideFrame(const math::Vector2<float>& normal, const math::Vector2<float>& vector);
} // namespace arch
