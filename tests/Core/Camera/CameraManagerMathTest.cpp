// The quaternion arithmetic the camera manager turns and blends its camera
// with (the Hamilton product and the non-spherical blend of transforms), and
// its world scale.
#include "CameraManagerFixture.h"

#include "Math/Quaternion.h"
#include "Math/Transform3.h"
#include "Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

using math::Quaternion;
using math::Transform3;
using V3 = math::Vector3<float>;

namespace
{
void expectQuaternionNear(const Quaternion& actual, const Quaternion& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
} // namespace

TEST(CameraManagerMath, HamiltonProduct)
{
    const Quaternion q(0.5f, -0.5f, 0.5f, 0.5f);
    EXPECT_EQ(Quaternion::IDENTITY * q, q);
    EXPECT_EQ(q * Quaternion::IDENTITY, q);

    // The basis units: i j = k but j i = -k, so the product is not commutative.
    const Quaternion i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    EXPECT_EQ(i * j, k);
    EXPECT_EQ(j * i, -k);
    EXPECT_EQ(i * i, Quaternion(-1, 0, 0, 0));

    // Two general factors, worked out by hand term by term.
    const Quaternion a(1, 2, 3, 4), b(5, 6, 7, 8);
    EXPECT_EQ(a * b, Quaternion(-60, 12, 30, 24));
    EXPECT_EQ(b * a, Quaternion(-60, 20, 14, 32));

    // Turning a quarter about z, then a quarter about x (the right factor
    // applies first): the x axis ends on the z axis.
    const Quaternion aboutZ = Quaternion::fromAxisAngle(V3(0, 0, 1), 1.5707963f);
    const Quaternion aboutX = Quaternion::fromAxisAngle(V3(1, 0, 0), 1.5707963f);
    const V3 turned = (aboutX * aboutZ).rotate(V3(1, 0, 0));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 1.0f, 1e-6f);
}

TEST(CameraManagerMath, NonSphericalBlendOfOppositeSignsStaysOnTheRotation)
{
    // q and -q are one rotation: the blend follows the sign of the dot
    // product, so every step is q itself, where a plain blend would pass
    // through zero halfway.
    const Quaternion q = Quaternion::fromAxisAngle(V3(0.0f, 0.6f, 0.8f), 2.0f);
    const Transform3 from(V3(0, 0, 0), q, V3(1, 1, 1));
    const Transform3 to(V3(4, -2, 10), -q, V3(1, 1, 1));
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        const Transform3 blend = from.interpolate(to, t, false);
        expectQuaternionNear(blend.rotation, q, 1e-6f, "rotation");
        EXPECT_FLOAT_EQ(blend.position.x, 4.0f * t);
        EXPECT_FLOAT_EQ(blend.position.z, 10.0f * t);
    }
}

TEST(CameraManagerMath, WorldScaleWithBaseOneIsTheSizeOfOnePoint)
{
    cameratest::CameraManagerFixture f;
    f.host.viewport = {800, 600};
    f.host.points = 2.0f;
    f.platform.ratio = 1.5;
    f.manager->onViewportSizeChanged(800, 600);
    f.switchEditionMode(core::eEditionModeState3D);
    const V3 eye = f.manager->getCameraTransform().position;
    const float fov = f.manager->getFieldOfView();
    for (const float distance : {1.0f, 7.5f, 40.0f})
    {
        // One pixel of an 800 x 600 view at that distance, from the field of
        // view alone; a point is 2 x 1.5 pixels.
        const double pixel = 2.0 * distance * std::tan(fov / 2.0) * (800.0 / 600.0) / 800.0;
        const V3 point = eye + V3(0.6f, -0.8f, 0.0f) * distance;
        EXPECT_NEAR(f.manager->getSizeAtDistance(distance).x, pixel, pixel * 1e-4) << distance;
        EXPECT_NEAR(f.manager->getWorldScale(point, 1.0f), 3.0 * pixel, 3.0 * pixel * 1e-4) << distance;
    }
    // Without a viewport there is no pixel to measure.
    f.host.viewport = {800, 0};
    EXPECT_EQ(f.manager->getWorldScale(eye + V3(0, 0, 5), 1.0f), 0.0f);
}
