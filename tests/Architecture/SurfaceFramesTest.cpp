#include "Architecture/ConstraintSurface.h"

#include <gtest/gtest.h>

using arch::ConstraintSurface;
using V3 = math::Vector3<float>;

namespace
{
ConstraintSurface facing(const V3& normal, const V3& center)
{
    ConstraintSurface surface;
    surface.plane = math::Plane(normal, -normal.dot(center));
    surface.center = center;
    return surface;
}

TEST(SurfaceFrames, HorizontalSurfacesHaveTheIdentityFrame)
{
    for (const V3& normal : {V3(0, 0, 1), V3(0, 0, -1), V3(0.0009f, -0.0009f, 1.0f)})
    {
        const math::Quaternion q = facing(normal, V3(3, -2, 1.5f)).frameRotation();
        EXPECT_EQ(q, math::Quaternion::IDENTITY) << normal.toString();
    }
}

TEST(SurfaceFrames, SlopedFramesRunAlongTheSurfaceAndLookIntoIt)
{
    // X along the surface (up x normal), Y against the normal, Z the
    // surface's up; the frame's origin does not change its rotation.
    const V3 up(0, 0, 1);
    for (const V3& normal : {V3(1, 0, 0), V3(0, -1, 0), V3(0.6f, 0.8f, 0), V3(0.6f, 0, 0.8f), V3(0, -0.8f, -0.6f)})
    {
        SCOPED_TRACE(normal.toString());
        const math::Quaternion q = facing(normal, V3(5, 7, 2)).frameRotation();
        const V3 x = up.cross(normal).normalized(1e-6f);
        EXPECT_TRUE(q.rotate(V3(1, 0, 0)).equals(x, 1e-5f)) << q.rotate(V3(1, 0, 0)).toString();
        EXPECT_TRUE(q.rotate(V3(0, 1, 0)).equals(-normal, 1e-5f)) << q.rotate(V3(0, 1, 0)).toString();
        EXPECT_TRUE(q.rotate(V3(0, 0, 1)).equals(x.cross(-normal), 1e-5f)) << q.rotate(V3(0, 0, 1)).toString();
    }
    // On a wall facing +X an upright object looks into the wall.
    const math::Quaternion wall = facing(V3(1, 0, 0), V3(0, 0, 0)).frameRotation();
    EXPECT_TRUE(wall.rotate(V3(0, 1, 0)).equals(V3(-1, 0, 0), 1e-6f));
    EXPECT_TRUE(wall.rotate(V3(0, 0, 1)).equals(V3(0, 0, 1), 1e-6f));
}
} // namespace
