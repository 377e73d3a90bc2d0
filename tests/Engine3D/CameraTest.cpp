#include "Engine3D/Camera.h"
#include "Engine3D/SceneNode.h"
#include "Expectations.h"

#include <gtest/gtest.h>

#include <cstring>

using engine3D::Camera;
using engine3D::Frustum;
using engine3D::SceneNode;
using math::Matrix4;
using math::Quaternion;
using Vec = math::Vector3<float>;
using Vec2 = math::Vector2<float>;

namespace
{
// A camera hung on its own node, as the camera manager sets it up.
struct Rig
{
    Rig() { node.attachObject(&camera); }
    SceneNode node{"camera"};
    Camera camera;
};
} // namespace

TEST(Camera, DefaultsDifferFromABareFrustum)
{
    Camera camera;
    EXPECT_FLOAT_EQ(camera.getFieldOfView(), 1.2217305f);
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(camera.getNearPlane(), 0.1f);
    EXPECT_FLOAT_EQ(camera.getFarPlane(), 150.0f);
    const Frustum bare;
    EXPECT_FLOAT_EQ(bare.fieldOfView.get(), 1.0471976f);
    EXPECT_FLOAT_EQ(bare.aspectRatio.get(), 1.33f);
}

TEST(Camera, DerivedMatricesFollowThePose)
{
    const Quaternion turn = Quaternion::fromAxisAngle(Vec(0, 1, 0), 1.5707964f);
    struct Case
    {
        const char* name;
        Vec position;
        Quaternion rotation;
        Vec direction;
    };
    const Case cases[] = {
        {"identity", Vec(0, 0, 0), Quaternion::IDENTITY, Vec(0, 0, -1)},
        {"translated", Vec(1, 2, 3), Quaternion::IDENTITY, Vec(0, 0, -1)},
        {"turned left", Vec(0, 0, 0), turn, Vec(-1, 0, 0)},
        {"turned and moved", Vec(-4, 5, 6), turn, Vec(-1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        EXPECT_TRUE(sameBits(rig.camera.frustum.viewMatrix, Matrix4::ZERO)); // until the first getter
        rig.node.setPosition(c.position);
        rig.node.setRotation(c.rotation);

        expectNear(rig.camera.getDirection(), c.direction);
        EXPECT_EQ(rig.camera.position.get(), c.position);
        const Matrix4& view = rig.camera.getViewMatrix();
        // The view matrix undoes the node's placement.
        const math::Transform3 place(c.position, c.rotation, Vec(1, 1, 1));
        expectMatrixNear(view * place.toMatrix(), Matrix4::IDENTITY);
        EXPECT_TRUE(sameBits(rig.camera.frustum.viewMatrix, view));
        Matrix4 rotationOnly = view;
        rotationOnly[12] = rotationOnly[13] = rotationOnly[14] = 0.0f;
        EXPECT_TRUE(sameBits(rig.camera.getViewRotationMatrix(), rotationOnly));
        if (c.rotation == Quaternion::IDENTITY)
        {
            EXPECT_EQ(view[12], -c.position.x);
            EXPECT_EQ(view[13], -c.position.y);
            EXPECT_EQ(view[14], -c.position.z);
            EXPECT_TRUE(sameBits(rig.camera.getViewRotationMatrix(), Matrix4::IDENTITY));
        }
    }
}

TEST(Camera, RebuildsOnlyWhenAGetterAsks)
{
    Rig rig;
    rig.camera.getViewMatrix();
    const unsigned int first = rig.camera.transformDirty.get();

    rig.node.setPosition(Vec(0, 0, 5));
    EXPECT_EQ(rig.camera.viewMatrix[14], 0.0f);
    EXPECT_EQ(rig.camera.frustum.viewMatrix[14], 0.0f);
    EXPECT_EQ(rig.camera.getViewMatrix()[14], -5.0f);
    EXPECT_EQ(rig.camera.frustum.viewMatrix[14], -5.0f);

    // A projection change re-evaluates with the same matrices, and the count
    // still moves on so that every dependent hears of it.
    const unsigned int second = rig.camera.transformDirty.get();
    EXPECT_NE(second, first);
    rig.camera.setNearPlane(0.5f);
    rig.camera.getDirection();
    EXPECT_NE(rig.camera.transformDirty.get(), second);
}

TEST(Camera, FrustumSetters)
{
    Camera camera;
    Frustum& frustum = camera.getFrustum();
    frustum.updatePlanes();

    camera.setNearPlane(0.1f);
    EXPECT_EQ(frustum.dirtyFlags & Frustum::kAllDirty, 0);
    const Matrix4 before = frustum.projectionMatrix;
    camera.setNearPlane(0.4f);
    camera.setFarPlane(60.0f);
    EXPECT_EQ(frustum.dirtyFlags & Frustum::kAllDirty, Frustum::kAllDirty);
    EXPECT_TRUE(sameBits(frustum.projectionMatrix, before));
    EXPECT_FLOAT_EQ(camera.getNearPlane(), 0.4f);
    EXPECT_FLOAT_EQ(camera.getFarPlane(), 60.0f);

    // The aspect ratio refreshes at once.
    camera.setAspectRatio(2.0f);
    EXPECT_EQ(frustum.dirtyFlags & Frustum::kAllDirty, 0);
    EXPECT_FLOAT_EQ(frustum.projectionMatrix[0] * 2.0f, frustum.projectionMatrix[5]);

    camera.setFieldOfView(1.0f);
    EXPECT_FLOAT_EQ(camera.getFieldOfView(), 1.0f);

    const Frustum orthographic(1.0f, 20.0f, 1.0f, 0.1f, 100.0f);
    camera.setFrustum(orthographic);
    EXPECT_EQ(camera.getFrustum().type.get(), Frustum::Orthographic);
    EXPECT_FLOAT_EQ(camera.getAspectRatio(), 1.0f);
}

TEST(Camera, UnprojectGivesAWorldRay)
{
    Rig rig;
    const Quaternion turn = Quaternion::fromAxisAngle(Vec(0, 1, 0), 1.5707964f);
    rig.node.setPosition(Vec(1, 2, 3));
    rig.node.setRotation(turn);

    const math::Ray centre = rig.camera.unproject(Vec2(0, 0));
    expectNear(centre.origin, Vec(1, 2, 3));
    expectNear(centre.direction, turn.rotate(Vec(0, 0, -1)));

    // Orthographic: parallel rays from the view plane.
    rig.camera.setFrustum(Frustum(1.0f, 10.0f, 2.0f, 0.1f, 100.0f));
    const math::Ray corner = rig.camera.unproject(Vec2(1, 1));
    expectNear(corner.direction, Vec(-1, 0, 0));
    expectNear(corner.origin, Vec(1, 2, 3) + turn.rotate(Vec(10, 5, 0)));

    // Without a node the ray stays in view space.
    Camera loose;
    expectNear(loose.unproject(Vec2(0, 0)).direction, Vec(0, 0, -1));
}

TEST(Camera, ProjectToPlane)
{
    Rig rig;
    rig.camera.setFrustum(Frustum(1.0f, 20.0f, 1.0f, 0.1f, 100.0f));
    rig.node.setPosition(Vec(5, 7, 10));
    rig.camera.getViewMatrix(); // as a frame would, before labels are placed

    const Vec2 centre = rig.camera.projectToPlane(Vec(5, 7, 0));
    EXPECT_FLOAT_EQ(centre.x, 0.0f);
    EXPECT_FLOAT_EQ(centre.y, 0.0f);
    const Vec2 corner = rig.camera.projectToPlane(Vec(15, -3, 0));
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, -1.0f);
}

TEST(Camera, CurrentCamera)
{
    EXPECT_EQ(Camera::getCurrent(), nullptr);
    Camera camera;
    Camera::setCurrent(&camera);
    EXPECT_EQ(Camera::getCurrent(), &camera);
    Camera::setCurrent(nullptr);
    EXPECT_EQ(Camera::getCurrent(), nullptr);
}
