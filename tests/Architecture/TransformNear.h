#pragma once

#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace arch_test
{
// Expects the two transforms to place an object alike within the
// tolerance: position and scale by component, the rotation up to its sign
// (q and -q are the same rotation).
inline void expectSamePlace(const math::Transform3& expected, const math::Transform3& actual, float tolerance,
                            const std::string& what = std::string())
{
    for (size_t axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(expected.position[axis], actual.position[axis], tolerance) << what << " axis " << axis;
        EXPECT_NEAR(expected.scale[axis], actual.scale[axis], tolerance) << what << " axis " << axis;
    }
    const float dot = expected.rotation.w * actual.rotation.w + expected.rotation.x * actual.rotation.x +
                      expected.rotation.y * actual.rotation.y + expected.rotation.z * actual.rotation.z;
    EXPECT_NEAR(1.0f, std::fabs(dot), tolerance) << what;
}
} // namespace arch_test
