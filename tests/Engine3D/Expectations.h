#pragma once

#include "Math/Matrix4.h"
#include "Math/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>

// Comparisons shared by the scene-graph, frustum and camera tests.
inline void expectNear(const math::Vector3<float>& actual, const math::Vector3<float>& expected,
                       float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expectMatrixNear(const math::Matrix4& actual, const math::Matrix4& expected, float tolerance = 1e-5f)
{
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry " << i;
}

// Bit for bit, so that -0 differs from +0.
inline bool sameBits(const math::Matrix4& a, const math::Matrix4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}
