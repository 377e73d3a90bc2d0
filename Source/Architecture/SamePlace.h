#pragma once

#include "Math/Transform3.h"

namespace arch
{
// Whether two transforms place an object at the same spot, up to the
// rounding of recomputing one from the other: a tenth of a millimetre, and
// 1e-5 on each rotation (either sign) and scale component.
bool samePlace(const math::Transform3& a, const math::Transform3& b);
} // namespace arch
