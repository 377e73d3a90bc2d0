/*
 * Tests a view frustum along the path its data takes: parameters make a projection, the projection
 * and a view matrix make a view-projection, and from that come the planes that boxes are culled
 * against. Projections and unprojected rays are compared with GLM, while culling, pixel sizes and
 * blends use volumes small enough to work out by hand. Several tests also pin down when the work
 * happens, by reading the dirty flags or by planting a value that a rebuild would overwrite. Each
 * test builds its own frustums, so their order does not matter.
 */
#include "Engine3D/Frustum.h"
#include "Expectations.h"
#include "GlmOracle.h"
#include "LogCapture.h"
#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using engine3D::Frustum;
using math::AABB3;
using math::Matrix4;
using Vec = math::Vector3<float>;
using Vec2 = math::Vector2<float>;

namespace
{
// A world-to-view matrix: the inverse of the camera's placement.
Matrix4 viewOf(const math::Transform3& camera)
{
    return camera.toMatrix().inverse(0.0f);
}
} // namespace

TEST(Frustum, Defaults)
{
    const Frustum frustum;
    EXPECT_EQ(frustum.type.get(), Frustum::Perspective);
    // Pi / 3, which is 60 degrees.
    EXPECT_FLOAT_EQ(frustum.fieldOfView.get(), 1.0471976f);
    EXPECT_FLOAT_EQ(frustum.aspectRatio.get(), 1.33f);
    EXPECT_FLOAT_EQ(frustum.nearPlane.get(), 0.1f);
    EXPECT_FLOAT_EQ(frustum.farPlane.get(), 150.0f);
    EXPECT_FLOAT_EQ(frustum.orthoHeight.get(), 1000.0f);
    // Construction builds the projection only.
    EXPECT_EQ(frustum.dirtyFlags & Frustum::kProjectionDirty, 0);
    // The planes need a view matrix, and none has been given yet: the stored one is all zeros, not
    // identity.
    EXPECT_NE(frustum.dirtyFlags & Frustum::kPlanesDirty, 0);
    EXPECT_TRUE(sameBits(frustum.viewMatrix, Matrix4::ZERO));

    // Five arguments make an orthographic frustum, with the height second and the aspect ratio
    // third. Four make a perspective one, with the angle first and the aspect ratio second.
    const Frustum orthographic(1.0f, 20.0f, 2.0f, 0.5f, 80.0f);
    EXPECT_EQ(orthographic.type.get(), Frustum::Orthographic);
    EXPECT_FLOAT_EQ(orthographic.orthoHeight.get(), 20.0f);
    EXPECT_FLOAT_EQ(orthographic.aspectRatio.get(), 2.0f);
}

TEST(Frustum, ProjectionMatchesGlm)
{
    struct Case
    {
        const char* name;
        Frustum frustum;
    };
    const Case cases[] = {
        {"default perspective", Frustum()},
        {"wide perspective", Frustum(1.9f, 2.4f, 0.01f, 5000.0f)},
        {"narrow perspective", Frustum(0.2f, 0.75f, 3.0f, 40.0f)},
        {"orthographic", Frustum(1.0f, 24.0f, 1.5f, 0.5f, 300.0f)},
        {"orthographic, near 0", Frustum(1.0f, 3.0f, 0.5f, 0.0f, 10.0f)},
    };
    const math::Transform3 camera(Vec(3, -4, 12), math::Quaternion::fromAxisAngle(Vec(1, 1, 0).normalized(0), 0.6f),
                                  Vec(1, 1, 1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases are const, and setting the view matrix below changes the frustum, so each
        // round works on a copy.
        Frustum frustum(c.frustum);
        const float n = frustum.nearPlane.get();
        const float f = frustum.farPlane.get();
        const float aspect = frustum.aspectRatio.get();
        glm::mat4 expected;
        if (frustum.type.get() == Frustum::Perspective)
        {
            // Half the height of the near plane. The narrow case gives tan(0.1) * 3, about 0.301,
            // and a half width of 0.75 times that, about 0.226.
            const float top = std::tan(frustum.fieldOfView.get() * 0.5f) * n;
            expected = glm::frustum(-top * aspect, top * aspect, -top, top, n, f);
        }
        else
        {
            // No angle or distance enters here: height 24 and aspect 1.5 give a half height of 12
            // and a half width of 18.
            const float top = frustum.orthoHeight.get() * 0.5f;
            expected = glm::ortho(-top * aspect, top * aspect, -top, top, n, f);
        }
        expectMatrixNear(frustum.projectionMatrix, fromGlm(expected));

        // Points projected through the view-projection, against GLM's product.
        const Matrix4 view = viewOf(camera);
        frustum.setViewMatrix(view);
        const glm::mat4 viewProjection = expected * toGlm(view);
        for (const Vec& p : {Vec(3, -4, 0), Vec(10, 2, -30), Vec(-5, -9, 7)})
        {
            const glm::vec4 clip = viewProjection * glm::vec4(p.x, p.y, p.z, 1.0f);
            const Matrix4& m = frustum.getViewProjectionMatrix();
            // transformPoint is compared with clip coordinates before the division by w. These
            // grow with the distance from the camera, so the tolerance grows with w too.
            expectNear(m.transformPoint(p), Vec(clip.x, clip.y, clip.z), 1e-4f * (1.0f + std::abs(clip.w)));
        }
    }
}

TEST(Frustum, InfiniteFarPlane)
{
    // A far distance of 0 stands for no far plane.
    Frustum perspective(1.0f, 1.0f, 0.5f, 0.0f);
    // Slightly short of -1, so that depth approaches 0.99999 and stays below 1 however far away a
    // point is. At the near distance 0.5, clip z is 0.499995 - 0.999995 = -0.5 and w is 0.5, which
    // gives depth -1 as usual.
    EXPECT_FLOAT_EQ(perspective.projectionMatrix[10], -0.99999f);
    EXPECT_FLOAT_EQ(perspective.projectionMatrix[14], -1.99999f * 0.5f);
    EXPECT_FLOAT_EQ(perspective.projectionMatrix[15], 0.0f);

    // A box a million units ahead is visible with no far plane, culled with one.
    perspective.setViewMatrix(Matrix4::IDENTITY);
    const AABB3 distant(Vec(-1, -1, -1e6f), Vec(1, 1, -1e6f + 2));
    EXPECT_TRUE(perspective.updateAndIntersectsAABB(distant));
    // Asks again without the update step; the stored planes must give the same answer.
    EXPECT_TRUE(perspective.intersectsAABB(distant));
    Frustum finite(1.0f, 1.0f, 0.5f, 150.0f);
    finite.setViewMatrix(Matrix4::IDENTITY);
    EXPECT_FALSE(finite.updateAndIntersectsAABB(distant));

    // Orthographic: depth -1 at the near distance, w stays 1.
    const Frustum orthographic(1.0f, 10.0f, 1.0f, 2.0f, 0.0f);
    const Matrix4& m = orthographic.projectionMatrix;
    EXPECT_FLOAT_EQ(m[15], 1.0f);
    EXPECT_FLOAT_EQ(m.transformPoint(Vec(0, 0, -2.0f)).z, -1.0f);
    // A point 100000 units away must still fall short of the far limit of the depth range.
    EXPECT_LT(m.transformPoint(Vec(0, 0, -1e5f)).z, 1.0f);
}

TEST(Frustum, BoxTest)
{
    // Orthographic from the origin down -z: x and y in [-1, 1], z in [-3, -1];
    // every plane is exact in floats.
    Frustum frustum(1.0f, 2.0f, 1.0f, 1.0f, 3.0f);
    frustum.setViewMatrix(Matrix4::IDENTITY);
    struct Case
    {
        const char* name;
        AABB3 box;
        bool visible;
    };
    // Touching counts as visible: a box whose smallest x is 1 lies at distance 0 from the right
    // plane. The box around the whole volume has no corner inside it, so testing corners for
    // containment would wrongly cull it. The box inverted on one axis spans the volume if its
    // corners are taken in either order, so it is rejected only because its minimum exceeds its
    // maximum.
    const Case cases[] = {
        {"inside", AABB3(Vec(-0.5f, -0.5f, -2.5f), Vec(0.5f, 0.5f, -1.5f)), true},
        {"crossing the right plane", AABB3(Vec(0.5f, 0, -2), Vec(1.5f, 0.5f, -1.5f)), true},
        {"around the whole volume", AABB3(Vec(-10, -10, -10), Vec(10, 10, 10)), true},
        {"touching the right plane from outside", AABB3(Vec(1, 0, -2), Vec(2, 0.5f, -1.5f)), true},
        {"touching the far plane from outside", AABB3(Vec(0, 0, -4), Vec(0.5f, 0.5f, -3)), true},
        {"right of the volume", AABB3(Vec(1.5f, 0, -2), Vec(2, 0.5f, -1.5f)), false},
        {"behind the eye", AABB3(Vec(-0.5f, -0.5f, 1), Vec(0.5f, 0.5f, 2)), false},
        {"beyond the far plane", AABB3(Vec(-0.5f, -0.5f, -5), Vec(0.5f, 0.5f, -4)), false},
        {"below", AABB3(Vec(0, -3, -2), Vec(0.5f, -1.25f, -1.5f)), false},
        {"empty", AABB3(), false},
        {"inverted on one axis", AABB3(Vec(0.5f, 0, -2), Vec(-0.5f, 0.5f, -1.5f)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This runs before any updating call, so it relies on setViewMatrix having left the planes
        // current.
        EXPECT_EQ(frustum.intersectsAABB(c.box), c.visible);
        EXPECT_EQ(frustum.updateAndIntersectsAABB(c.box), c.visible);
    }

    // Perspective: the same answers after the camera turns round.
    Frustum perspective;
    // Half a turn about y makes the camera look down +z, so the box around z = 10 is now ahead and
    // the one around z = -10 is behind.
    perspective.setViewMatrix(viewOf(math::Transform3(
        Vec(0, 0, 0), math::Quaternion::fromAxisAngle(Vec(0, 1, 0), 3.14159265f), Vec(1, 1, 1))));
    EXPECT_TRUE(perspective.updateAndIntersectsAABB(AABB3(Vec(-1, -1, 9), Vec(1, 1, 11))));
    EXPECT_FALSE(perspective.updateAndIntersectsAABB(AABB3(Vec(-1, -1, -11), Vec(1, 1, -9))));
}

TEST(Frustum, WithoutViewMatrixNothingIsCulled)
{
    Frustum frustum;
    // The view matrix is still all zeros, so its product with the projection is zero as well and
    // the planes taken from it have no direction.
    frustum.updatePlanes();
    for (const math::Plane& plane : frustum.planes)
    {
        // The degenerate planes are stored as (0, 0, 1) with their distance...
        EXPECT_EQ(plane.normal, Vec(0, 0, 1));
        EXPECT_EQ(plane.d, 0.0f);
    }
    // ...but cull nothing: z = 0 is no boundary of any view volume.
    for (const AABB3& box : {AABB3(Vec(-1, -1, -20), Vec(1, 1, -10)), AABB3(Vec(5, 5, 5), Vec(6, 6, 6)),
                             AABB3(Vec(-1e6f, 0, -1e6f), Vec(-1e6f + 1, 1, -1e6f + 1))})
    {
        // The boxes lie on both sides of z = 0. If the stored normal and distance were used as a
        // real plane, one side or the other would be culled.
        EXPECT_TRUE(frustum.intersectsAABB(box));
        EXPECT_TRUE(Frustum().updateAndIntersectsAABB(box));
    }
    // An empty box is rejected whatever state the planes are in.
    EXPECT_FALSE(frustum.intersectsAABB(AABB3()));
}

TEST(Frustum, Setters)
{
    Frustum frustum;
    frustum.setViewMatrix(Matrix4::IDENTITY);

    // The same angle still rebuilds from the parameters as they are now.
    frustum.nearPlane.set(1.0f);
    // Taken after the near distance was set: writing the property alone leaves the projection as
    // it was.
    const Matrix4 before = frustum.projectionMatrix;
    frustum.setFieldOfView(frustum.fieldOfView.get());
    // Entry 14 is -2fn / (f - n). With far 150 it goes from about -0.2 at near 0.1 to about -2.01
    // at near 1.
    EXPECT_NE(frustum.projectionMatrix[14], before[14]);
    EXPECT_EQ(frustum.dirtyFlags & Frustum::kAllDirty, 0);

    // A bit-equal view matrix changes nothing; a -0 for a +0 does.
    frustum.planes[0].d = 42.0f;
    // The 42 planted in the first plane acts as a marker: it survives only if the planes are not
    // rebuilt.
    frustum.setViewMatrix(Matrix4::IDENTITY);
    EXPECT_EQ(frustum.planes[0].d, 42.0f);
    Matrix4 negativeZero = Matrix4::IDENTITY;
    // Entry 12 is the x translation. The two zeros compare equal as floats, so only a comparison
    // of the bits sees a change here.
    negativeZero[12] = -0.0f;
    frustum.setViewMatrix(negativeZero);
    EXPECT_NE(frustum.planes[0].d, 42.0f);
    EXPECT_TRUE(sameBits(frustum.viewMatrix, negativeZero));

    // The orthographic width becomes a height; nothing is recomputed yet.
    Frustum orthographic(1.0f, 10.0f, 2.0f, 1.0f, 100.0f);
    const Matrix4 projection = orthographic.projectionMatrix;
    // Width 40 at aspect ratio 2 gives height 20.
    orthographic.setOrthoWidth(40.0f);
    EXPECT_FLOAT_EQ(orthographic.orthoHeight.get(), 20.0f);
    EXPECT_TRUE(sameBits(orthographic.projectionMatrix, projection));
    EXPECT_EQ(orthographic.dirtyFlags & Frustum::kAllDirty, Frustum::kAllDirty);
    // Asking for the matrix is what triggers the postponed rebuild. The vertical scale is 2 /
    // height, so it drops from 0.2 to 2 / 20 = 0.1.
    orthographic.getViewProjectionMatrix();
    EXPECT_FLOAT_EQ(orthographic.projectionMatrix[5], 0.1f);
}

TEST(Frustum, AssignAndCopy)
{
    Frustum source(1.0f, 30.0f, 2.0f, 0.5f, 90.0f);
    source.setViewMatrix(viewOf(math::Transform3(Vec(1, 2, 3), math::Quaternion::IDENTITY, Vec(1, 1, 1))));
    // Set by hand so that the flags can be told apart from those of a freshly built frustum: they
    // must be carried over as they are, not reset or worked out again.
    source.dirtyFlags = Frustum::kPlanesDirty;

    Frustum target;
    target.assign(source);
    const Frustum copy(source);
    for (const Frustum* frustum : {static_cast<const Frustum*>(&target), &copy})
    {
        EXPECT_EQ(frustum->type.get(), Frustum::Orthographic);
        EXPECT_EQ(frustum->orthoHeight.get(), 30.0f);
        EXPECT_EQ(frustum->dirtyFlags, Frustum::kPlanesDirty);
        EXPECT_TRUE(sameBits(frustum->viewProjectionMatrix.get(), source.viewProjectionMatrix.get()));
        EXPECT_EQ(frustum->planes[3].d, source.planes[3].d);
        // The source sees x from -29 to 31, so the first box is visible and the second is culled;
        // both answers must carry over.
        for (const AABB3& box : {AABB3(Vec(0, 1, -5), Vec(1, 2, -4)), AABB3(Vec(100, 1, -5), Vec(101, 2, -4))})
            EXPECT_EQ(frustum->intersectsAABB(box), source.intersectsAABB(box));
    }
}

TEST(Frustum, UnprojectMatchesGlm)
{
    const glm::vec4 viewport(-1.0f, -1.0f, 2.0f, 2.0f); // window coordinates are then NDC
    const Vec2 points[] = {Vec2(0, 0), Vec2(0.5f, -0.25f), Vec2(-1, 1), Vec2(0.9f, 0.8f)};
    for (const Frustum& frustum : {Frustum(1.2f, 1.6f, 0.2f, 50.0f), Frustum(1.0f, 12.0f, 0.5f, 1.0f, 40.0f)})
    {
        const bool orthographic = frustum.type.get() == Frustum::Orthographic;
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        const glm::mat4 projection = toGlm(frustum.projectionMatrix);
        for (const Vec2& ndc : points)
        {
            const math::Ray ray = frustum.unproject(ndc);
            // Window depth 0 is the near plane and 1 the far plane. The identity model matrix
            // keeps the result in view space, which is where unproject gives its ray.
            const glm::vec3 nearPoint = glm::unProject(glm::vec3(ndc.x, ndc.y, 0.0f), glm::mat4(1.0f), projection,
                                                       viewport);
            const glm::vec3 farPoint = glm::unProject(glm::vec3(ndc.x, ndc.y, 1.0f), glm::mat4(1.0f), projection,
                                                      viewport);
            const glm::vec3 direction = glm::normalize(farPoint - nearPoint);
            expectNear(ray.direction, Vec(direction.x, direction.y, direction.z));
            // An orthographic ray starts level with the eye, at z = 0, not on the near plane: with
            // height 12 and aspect 0.5, the point (0.5, -0.25) gives the origin (1.5, -1.5, 0).
            // Perspective rays all start at the eye.
            if (orthographic)
                expectNear(ray.origin, Vec(nearPoint.x, nearPoint.y, 0.0f));
            else
                EXPECT_EQ(ray.origin, Vec(0, 0, 0));
        }
    }
    EXPECT_EQ(Frustum().unproject(Vec2(0, 0)).direction, Vec(0, 0, -1));
}

TEST(Frustum, SizeAtDistance)
{
    Frustum perspective(1.0f, 1.5f, 0.1f, 100.0f);
    EXPECT_EQ(perspective.getSizeAtDistance(800, 600, 0.0f), Vec(0, 0, 0));
    // A distance this small is treated like 0 and gives exactly zero, not a tiny size.
    EXPECT_EQ(perspective.getSizeAtDistance(800, 600, 0.0005f), Vec(0, 0, 0));
    // One pixel of an 800-pixel-wide view covers 2 d tan(fov/2) aspect / 800.
    const float d = 10.0f;
    const float expectedX = 2.0f * d * std::tan(0.5f) * 1.5f / 800.0f;
    const Vec size = perspective.getSizeAtDistance(800, 600, d);
    EXPECT_NEAR(size.x, expectedX, 1e-6f);
    EXPECT_NEAR(size.y, 2.0f * d * std::tan(0.5f) / 600.0f, 1e-6f);
    // Depth has no pixel size of its own, so z repeats x.
    EXPECT_EQ(size.z, size.x);
    EXPECT_NEAR(perspective.getSizeAtDistance(800, 600, 2 * d).x, 2 * expectedX, 1e-6f);

    Frustum orthographic(1.0f, 12.0f, 2.0f, 0.5f, 100.0f);
    // The view is 12 * 2 = 24 wide at any distance, so a pixel covers 24 / 800 = 0.03, and even
    // distance 0 gives that size, unlike in perspective.
    const Vec near = orthographic.getSizeAtDistance(800, 400, 1.0f);
    EXPECT_NEAR(near.x, 24.0f / 800.0f, 1e-6f);
    EXPECT_NEAR(near.y, 12.0f / 400.0f, 1e-6f);
    EXPECT_EQ(orthographic.getSizeAtDistance(800, 400, 0.0f), near);
    EXPECT_EQ(orthographic.getSizeAtDistance(800, 400, 70.0f), near);
}

TEST(Frustum, Interpolate)
{
    const Frustum from(1.0f, 1.5f, 0.1f, 100.0f);
    const Frustum to(1.0f, 40.0f, 2.0f, 1.0f, 300.0f);

    Frustum end;
    end.setViewMatrix(Matrix4::IDENTITY);
    end.interpolate(from, to, 1.0f);
    EXPECT_EQ(end.type.get(), Frustum::Orthographic);
    expectMatrixNear(end.projectionMatrix, to.projectionMatrix, 1e-7f);
    // The view-projection must be current on return, with the projection on the left.
    EXPECT_TRUE(sameBits(end.viewProjectionMatrix.get(), end.projectionMatrix * Matrix4::IDENTITY));

    Frustum half;
    half.setViewMatrix(Matrix4::IDENTITY);
    half.interpolate(from, to, 0.5f);
    EXPECT_EQ(half.type.get(), Frustum::Blended);
    // The perspective end adds nothing to the height: 40 * 0.5 = 20. Aspect ratio, near and far
    // are plain averages of the two ends.
    EXPECT_FLOAT_EQ(half.orthoHeight.get(), 20.0f);
    EXPECT_FLOAT_EQ(half.aspectRatio.get(), 1.75f);
    EXPECT_FLOAT_EQ(half.nearPlane.get(), 0.55f);
    EXPECT_FLOAT_EQ(half.farPlane.get(), 200.0f);
    // The matrices are blended entry by entry; the result is neither a perspective nor an
    // orthographic projection, so it cannot be rebuilt from the averaged parameters.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(half.projectionMatrix[i], (from.projectionMatrix[i] + to.projectionMatrix[i]) * 0.5f);
    // A blended frustum keeps its blended matrix when asked to rebuild.
    const Matrix4 blended = half.projectionMatrix;
    half.updateProjection();
    EXPECT_TRUE(sameBits(half.projectionMatrix, blended));

    // Towards a narrower volume the box blend has no meaning: empty.
    Frustum narrowing;
    narrowing.interpolate(Frustum(1.0f, 100.0f, 1.0f, 1.0f, 50.0f), Frustum(1.0f, 10.0f, 1.0f, 1.0f, 50.0f), 0.5f);
    EXPECT_TRUE(narrowing.bounds.isEmpty());
    Frustum widening;
    widening.interpolate(Frustum(1.0f, 10.0f, 1.0f, 1.0f, 50.0f), Frustum(1.0f, 30.0f, 1.0f, 1.0f, 50.0f), 0.5f);
    // Heights 10 and 30 have half extents 5 and 15, which meet at 10 halfway.
    expectNear(widening.bounds.maximum, Vec(10, 10, 0));
    // Same kinds: the angle and the height stay as they were.
    EXPECT_EQ(widening.orthoHeight.get(), Frustum().orthoHeight.get());
}

TEST(Frustum, PyramidText)
{
    Frustum frustum(1.0f, 2.0f, 1.0f, 1.0f, 3.0f);
    frustum.setViewMatrix(viewOf(math::Transform3(Vec(1, 2, 3), math::Quaternion::IDENTITY, Vec(1, 1, 1))));
    const std::string text = frustum.toString();
    // A search from the end limited to position 0 succeeds only if the text starts with this. The
    // eye is at (1, 2, 3) and the far distance is 3, so these first corners lie on the far plane
    // at z = 0, with x from 0 to 2 and y starting at 1.
    EXPECT_EQ(text.rfind("Pyramide[(0.000000000,1.000000000,0.000000000),(2.000000000,1.000000000,0.000000000),", 0),
              0u)
        << text;
    // The list ends with the position of the eye.
    EXPECT_NE(text.find(",(1.000000000,2.000000000,3.000000000)]"), std::string::npos) << text;

    testing_support::LogCapture log;
    frustum.logPyramid();
    // The log must hold the same text as toString, once and at info level.
    EXPECT_EQ(log.count(eLogLevelInfo, text), 1);
}
