// Where a pixel lands: projection on a plane (checked against GLU's own
// unprojection), the surfaces a trace may start on, and the trace start.
#include "SceneManagerFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Camera/CameraManagerHost.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/SceneNode.h"
#include "PlanBuilder.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace sceneprojectiontest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Planes = std::vector<core::SceneManager::ProjectionPlane>;
constexpr int kW = scenetest::SceneManagerHarness::kWidth;
constexpr int kH = scenetest::SceneManagerHarness::kHeight;

// Puts the scene's current camera at eye looking at target, with a
// perspective (orthoHeight 0) or an orthographic frustum.
engine3D::Camera& poseCamera(core::SceneManager& manager, const V3& eye, const V3& target, float orthoHeight = 0.0f)
{
    engine3D::Camera* camera = manager.cameraManager()->currentCamera();
    EXPECT_NE(camera, nullptr);
    const float aspect = static_cast<float>(kW) / static_cast<float>(kH);
    if (orthoHeight > 0.0f)
        camera->setFrustum(engine3D::Frustum(1.0f, orthoHeight, aspect, 0.1f, 200.0f));
    else
        camera->setFrustum(engine3D::Frustum(1.0f, aspect, 0.1f, 200.0f));
    const V3 view = target - eye;
    const V3 up = std::fabs(view.z) > 0.99f * view.length() ? V3(0.0f, 1.0f, 0.0f) : V3(0.0f, 0.0f, 1.0f);
    camera->sceneNode.get()->lookAt(eye, target, up);
    return *camera;
}

arch::Wall* drawProjectionWall(core::Application& application, core::ArchitectureSite& site)
{
    return scenetest::drawWallAlongX(application, site, "SceneProjection::drawWall");
}

// The index of each face record's face in the wall's outline.
std::vector<int> faceIndices(const Planes& planes, const arch::Wall& wall)
{
    std::vector<int> faces;
    const math::Ring2<float>& outline = wall.getGeometry().outer;
    for (const core::SceneManager::ProjectionPlane& plane : planes)
    {
        if (plane.wall != &wall)
            continue;
        for (size_t i = 0; i < outline.size(); ++i)
            if (outline[i] == plane.segment[0] && outline[(i + 1) % outline.size()] == plane.segment[1])
                faces.push_back(static_cast<int>(i));
    }
    return faces;
}
} // namespace sceneprojectiontest

using SceneProjection = scenetest::SceneManagerTest;
using namespace sceneprojectiontest;

// The centre pixel of a top view lands under the camera; a plane that holds
// the ray gives the point 100 m along the view and the distance FLT_MAX.
TEST_F(SceneProjection, TopViewCentreAndAPlaneAlongTheRay)
{
    core::SceneManager& manager = harness().sceneManager();
    poseCamera(manager, V3(3.0f, -2.0f, 50.0f), V3(3.0f, -2.0f, 0.0f), 20.0f);
    V3 point(9.0f, 9.0f, 9.0f);
    float distance = 0.0f;
    manager.projectScreenPoint(point, {kW / 2, kH / 2}, math::Plane(V3(0.0f, 0.0f, 1.0f), 0.0f), &distance);
    EXPECT_NEAR(point.x, 3.0f, 1e-4f);
    EXPECT_NEAR(point.y, -2.0f, 1e-4f);
    EXPECT_NEAR(point.z, 0.0f, 1e-4f);
    EXPECT_GT(distance, 0.0f);

    // The plane x = 3 holds the vertical ray through the centre.
    manager.projectScreenPoint(point, {kW / 2, kH / 2}, math::Plane(V3(1.0f, 0.0f, 0.0f), -3.0f), &distance);
    EXPECT_EQ(distance, 3.4028235e38f);
    EXPECT_NEAR(point.x, 3.0f, 1e-4f);
    EXPECT_NEAR(point.y, -2.0f, 1e-4f);
    EXPECT_NEAR(point.z, 50.0f - 100.0f, 1e-3f);
}

// For random camera poses, pixels and planes, the point (within 30 m of the
// camera) agrees with GLU's unprojection of the pixel intersected with the
// plane; a plane behind the
// camera gives a negative distance and the point along the view.
TEST_F(SceneProjection, AgreesWithGluUnprojection)
{
    core::SceneManager& manager = harness().sceneManager();
    std::mt19937 random(143);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int compared = 0;
    int behind = 0;
    for (int sample = 0; sample < 200; ++sample)
    {
        const V3 target(unit(random) * 10.0f, unit(random) * 10.0f, unit(random));
        const V3 eye = target + V3(unit(random) * 15.0f, unit(random) * 15.0f, 3.0f + 10.0f * std::fabs(unit(random)));
        const bool ortho = sample % 4 == 0;
        engine3D::Camera& camera = poseCamera(manager, eye, target, ortho ? 25.0f : 0.0f);
        const math::Vector2<int32_t> pixel(static_cast<int32_t>((unit(random) * 0.5f + 0.5f) * (kW - 1)),
                                           static_cast<int32_t>((unit(random) * 0.5f + 0.5f) * (kH - 1)));
        const V3 normal = V3(unit(random), unit(random), unit(random) + 1.5f).normalized(1e-6f);
        const V3 onPlane = target + V3(unit(random), unit(random), unit(random)) * 3.0f;
        const math::Plane plane(normal, -normal.dot(onPlane));

        // GLU: the pixel's points on the near and far planes.
        engine3D::Frustum& frustum = camera.getFrustum();
        frustum.updateProjection();
        const math::Matrix4& view = camera.getViewMatrix();
        GLdouble model[16];
        GLdouble projection[16];
        for (int i = 0; i < 16; ++i)
        {
            model[i] = view[i];
            projection[i] = frustum.projectionMatrix[i];
        }
        const GLint viewport[4] = {0, 0, kW, kH};
        GLdouble nearPoint[3];
        GLdouble farPoint[3];
        const GLdouble winY = kH - pixel.y;
        ASSERT_EQ(gluUnProject(pixel.x, winY, 0.0, model, projection, viewport, &nearPoint[0], &nearPoint[1],
                               &nearPoint[2]),
                  GL_TRUE);
        ASSERT_EQ(gluUnProject(pixel.x, winY, 1.0, model, projection, viewport, &farPoint[0], &farPoint[1],
                               &farPoint[2]),
                  GL_TRUE);
        double direction[3];
        for (int i = 0; i < 3; ++i)
            direction[i] = farPoint[i] - nearPoint[i];
        const double facing = normal.x * direction[0] + normal.y * direction[1] + normal.z * direction[2];
        const double s = -(normal.x * nearPoint[0] + normal.y * nearPoint[1] + normal.z * nearPoint[2] + plane.d) /
                         facing;

        V3 point(0.0f, 0.0f, 0.0f);
        float distance = 0.0f;
        manager.projectScreenPoint(point, pixel, plane, &distance);
        const double expected[3] = {nearPoint[0] + s * direction[0], nearPoint[1] + s * direction[1],
                                    nearPoint[2] + s * direction[2]};
        const bool inFront = ortho ? s > -1.0 : s > 0.0;
        const V3 fromEye = V3(static_cast<float>(expected[0]), static_cast<float>(expected[1]),
                              static_cast<float>(expected[2])) -
                           eye;
        // Single precision holds 1e-4 over the distances of a room's view;
        // grazing rays that meet the plane kilometres away are left out.
        if (inFront && distance >= 0.0f && fromEye.length() > 30.0f)
            continue;
        if (inFront && distance >= 0.0f)
        {
            ++compared;
            EXPECT_NEAR(point.x, expected[0], 1e-4) << "sample " << sample;
            EXPECT_NEAR(point.y, expected[1], 1e-4) << "sample " << sample;
            EXPECT_NEAR(point.z, expected[2], 1e-4) << "sample " << sample;
        }
        else if (!ortho)
        {
            ++behind;
            EXPECT_LT(distance, 0.0f) << "sample " << sample;
            const V3 fallback = camera.position.get() + camera.getDirection() * 100.0f;
            EXPECT_NEAR((point - fallback).length(), 0.0f, 1e-3f) << "sample " << sample;
        }
    }
    EXPECT_GT(compared, 120);
    EXPECT_GT(behind, 0);
}

// The surfaces a trace may start on.
TEST_F(SceneProjection, ProjectionPlanesOfAStorey)
{
    core::SceneManager& manager = harness().sceneManager();
    core::ArchitectureSite& site = harness().createSite();
    const std::vector<V2> noRegion;

    // An empty upper level (a lone node at 3 m makes it): the ground alone,
    // at 0 in 3D and at the level's altitude in 2D.
    {
        harness().application().beginCommandGroup("SceneProjection::level", false);
        arch_test::PlanBuilder builder(*site.currentStoreyNode()->storey());
        arch_test::PlanBuilder::Line lone;
        lone.points = {{30.0f, 30.0f}};
        lone.altitude = 3.0f;
        builder.draw(lone);
        harness().application().endCommandGroup();
        harness().frame();
    }
    struct
    {
        core::EEditionModeState mode;
        float groundAltitude;
    } const emptyCases[] = {{core::eEditionModeState3D, 0.0f}, {core::eEditionModeState2D, 3.0f}};
    for (const auto& c : emptyCases)
    {
        site.setCurrentStoreyIndex(1);
        harness().frameIn(c.mode);
        ASSERT_FLOAT_EQ(site.currentStoreyAltitude(), 3.0f);
        Planes planes;
        manager.computeProjectionPlane(planes, true, true, true, false, true, noRegion);
        ASSERT_EQ(planes.size(), 1u);
        EXPECT_TRUE(planes[0].isGround);
        EXPECT_EQ(planes[0].normal, V3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(planes[0].d, -c.groundAltitude);
        EXPECT_EQ(planes[0].altitude, c.groundAltitude);
        ASSERT_EQ(planes[0].polygons.size(), 1u);
        EXPECT_EQ(planes[0].polygons[0].outer.size(), 4u);
        EXPECT_GE(planes.capacity(), 1000u);
    }
    site.setCurrentStoreyIndex(0);

    arch::Wall* wall = drawProjectionWall(harness().application(), site);
    ASSERT_NE(wall, nullptr);
    harness().frameIn(core::eEditionModeState2D);
    harness().frame();
    ASSERT_EQ(wall->getGeometry().outer.size(), 6u);

    // In 2D every face is kept, or only the two long sides; each record
    // carries the face's plane, the outline and the wall's heights.
    Planes planes;
    manager.computeProjectionPlane(planes, true, true, true, false, false, noRegion);
    ASSERT_FALSE(planes.empty());
    EXPECT_TRUE(planes[0].isGround);
    EXPECT_EQ(faceIndices(planes, *wall), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (size_t i = 1; i < planes.size(); ++i)
    {
        const core::SceneManager::ProjectionPlane& face = planes[i];
        EXPECT_EQ(face.wall, wall);
        EXPECT_FLOAT_EQ(face.altitude, wall->getAltitude());
        EXPECT_FLOAT_EQ(face.height, wall->getHeight());
        ASSERT_EQ(face.polygons.size(), 1u);
        for (const V2& end : face.segment)
            EXPECT_NEAR(face.normal.x * end.x + face.normal.y * end.y + face.d, 0.0f, 1e-5f);
        EXPECT_EQ(face.normal.z, 0.0f);
    }
    planes.clear();
    manager.computeProjectionPlane(planes, true, false, false, false, false, noRegion);
    EXPECT_EQ(faceIndices(planes, *wall), (std::vector<int>{1, 4}));
    for (const core::SceneManager::ProjectionPlane& plane : planes)
        EXPECT_TRUE(plane.polygons.empty());

    // A region limits the walls to those its nodes reach.
    const std::vector<V2> aroundStart = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const std::vector<V2> elsewhere = {{10.0f, 10.0f}, {12.0f, 10.0f}, {12.0f, 12.0f}, {10.0f, 12.0f}};
    planes.clear();
    manager.computeProjectionPlane(planes, true, false, false, false, false, aroundStart);
    EXPECT_EQ(faceIndices(planes, *wall), (std::vector<int>{1, 4}));
    planes.clear();
    manager.computeProjectionPlane(planes, true, false, false, false, false, elsewhere);
    EXPECT_EQ(planes.size(), 1u);

    // In 3D, of the two long sides only the one facing the camera stays:
    // the camera stands on the side of the face whose normal points to it.
    harness().frameIn(core::eEditionModeState3D);
    for (const float side : {-1.0f, 1.0f})
    {
        poseCamera(manager, V3(2.0f, 8.0f * side, 3.0f), V3(2.0f, 0.0f, 1.0f));
        planes.clear();
        manager.computeProjectionPlane(planes, true, false, true, false, false, noRegion);
        const std::vector<int> faces = faceIndices(planes, *wall);
        ASSERT_EQ(faces.size(), 1u) << "side " << side;
        const core::SceneManager::ProjectionPlane& kept = planes.back();
        EXPECT_GT(kept.normal.y * side, 0.0f) << "face " << faces[0];
    }
}

// The trace start: the ground under the pixel at the storey's altitude,
// and a wall face only where its point lies on the wall.
TEST_F(SceneProjection, TraceStartOnTheGroundAndOnWallFaces)
{
    core::SceneManager& manager = harness().sceneManager();
    core::ArchitectureSite& site = harness().createSite();
    harness().frameIn(core::eEditionModeState2D);
    poseCamera(manager, V3(1.0f, 1.0f, 50.0f), V3(1.0f, 1.0f, 0.0f), 20.0f);
    const V3 centre = manager.pickTracePoint({kW / 2, kH / 2});
    EXPECT_NEAR(centre.x, 1.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 1.0f, 1e-4f);
    EXPECT_EQ(centre.z, site.currentStoreyAltitude());

    arch::Wall* wall = drawProjectionWall(harness().application(), site);
    ASSERT_NE(wall, nullptr);
    harness().frameIn(core::eEditionModeState3D);
    harness().frame();

    // Looking at the wall's long side from the front: the centre pixel hits
    // the face within its height; the face's plane beyond the wall's end
    // (outside the outline) and above its top (outside the altitudes) are
    // passed over for the ground behind.
    struct
    {
        V3 eye;
        V3 target;
        bool onWall;
    } const cases[] = {
        {{2.0f, -6.0f, 1.0f}, {2.0f, 0.0f, 1.0f}, true},
        {{7.0f, -6.0f, 1.0f}, {7.0f, 0.0f, 0.5f}, false},
        {{2.0f, -6.0f, 4.0f}, {2.0f, 0.0f, 3.5f}, false},
    };
    for (const auto& c : cases)
    {
        engine3D::Camera& camera = poseCamera(manager, c.eye, c.target);
        const V3 start = manager.pickTracePoint({kW / 2, kH / 2});
        if (c.onWall)
        {
            EXPECT_NEAR(start.x, 2.0f, 1e-3f);
            EXPECT_LT(start.y, 0.0f);
            EXPECT_GT(start.y, -0.25f);
            EXPECT_FLOAT_EQ(start.z, wall->getAltitude());
        }
        else
        {
            V3 ground(0.0f, 0.0f, 0.0f);
            manager.projectScreenPoint(ground, {kW / 2, kH / 2}, math::Plane(V3(0.0f, 0.0f, 1.0f), 0.0f));
            EXPECT_NEAR(start.x, ground.x, 1e-3f) << c.eye.x << " " << c.eye.z;
            EXPECT_NEAR(start.y, ground.y, 1e-3f) << c.eye.x << " " << c.eye.z;
            EXPECT_EQ(start.z, 0.0f);
        }
        (void)camera;
    }
}

// Rooms give level records after the ground and before the object sides;
// an object gives its four sides, a roof or ceiling object none.
TEST_F(SceneProjection, RoomsAndObjectsAmongTheSurfaces)
{
    core::SceneManager& manager = harness().sceneManager();
    core::ArchitectureSite& site = harness().createSite();
    core::Application& application = harness().application();
    arch::Storey& storey = *site.currentStoreyNode()->storey();
    application.beginCommandGroup("SceneProjection::room", false);
    arch_test::PlanBuilder builder(storey);
    arch_test::PlanBuilder::Line square;
    square.points = {{0.0f, 5.0f}, {4.0f, 5.0f}, {4.0f, 9.0f}, {0.0f, 9.0f}};
    square.closed = true;
    arch::NodeList* contour = builder.draw(square);
    ASSERT_NE(contour, nullptr);
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    arch::Room* room = storey.createRoom(snapshot);
    application.endCommandGroup();
    ASSERT_NE(room, nullptr);
    const auto placeObject = [&storey](arch::EConstraintType type, float x, float y) {
        arch::ObjectSnapshot object;
        object.typeName = "thing";
        object.constraintType = type;
        object.localBox = math::AABB3(V3(-0.5f, -0.25f, 0.0f), V3(0.5f, 0.25f, 0.8f));
        object.transform.position = V3(x, y, 0.0f);
        return storey.createObjectWithoutCommand(object);
    };
    arch::Object* table = placeObject(arch::ConstraintTypeWallCollision, 10.0f, 10.0f);
    // A flat object, no wider than a point along x.
    arch::ObjectSnapshot flatObject;
    flatObject.typeName = "flat";
    flatObject.localBox = math::AABB3(V3(0.0f, -0.25f, 0.0f), V3(0.0f, 0.25f, 0.8f));
    flatObject.transform.position = V3(20.0f, 20.0f, 0.0f);
    arch::Object* flat = storey.createObjectWithoutCommand(flatObject);
    placeObject(arch::ConstraintTypeRoof, 12.0f, 12.0f);
    placeObject(arch::ConstraintTypeRoomCeiling, 14.0f, 14.0f);
    harness().frameIn(core::eEditionModeState2D);
    harness().frame();
    ASSERT_NE(site.getRoomEntity(room), nullptr);
    // Objects without a model show nothing; give each a visible part.
    for (arch::Object* object : storey.objects())
    {
        auto* entity = static_cast<core::ElementEntity*>(object->getEntity());
        ASSERT_NE(entity, nullptr);
        entity->createSubEntity("part");
    }

    Planes planes;
    manager.computeProjectionPlane(planes, false, false, true, false, true, {});
    ASSERT_GE(planes.size(), 6u);
    EXPECT_TRUE(planes[0].isGround);
    EXPECT_EQ(planes[1].room, room);
    EXPECT_EQ(planes[1].altitude, 0.0f);
    EXPECT_FALSE(planes[1].polygons.empty());
    std::vector<int> sides;
    for (size_t i = 1; i < planes.size(); ++i)
    {
        const core::SceneManager::ProjectionPlane& plane = planes[i];
        if (!plane.object)
        {
            EXPECT_TRUE(sides.empty()) << "a level after an object side";
            continue;
        }
        if (plane.object == flat)
        {
            // Its front and back have no length: recorded, with no normal.
            const bool zeroLength = plane.objectSide == 2 || plane.objectSide == 3;
            EXPECT_EQ(plane.normal == V3(0.0f, 0.0f, 0.0f), zeroLength) << int(plane.objectSide);
            continue;
        }
        EXPECT_EQ(plane.object, table);
        sides.push_back(plane.objectSide);
        EXPECT_FLOAT_EQ(plane.altitude, 0.0f);
        EXPECT_FLOAT_EQ(plane.height, 0.8f);
        ASSERT_EQ(plane.polygons.size(), 1u);
        EXPECT_EQ(plane.polygons[0].outer.size(), 4u);
    }
    EXPECT_EQ(sides, (std::vector<int>{0, 1, 2, 3}));
    const auto flatSides = std::count_if(planes.begin(), planes.end(),
                                         [flat](const core::SceneManager::ProjectionPlane& p) { return p.object == flat; });
    EXPECT_EQ(flatSides, 4);
    const auto tableFront =
        std::find_if(planes.begin(), planes.end(), [table](const core::SceneManager::ProjectionPlane& p) {
            return p.object == table && p.objectSide == 2;
        });
    ASSERT_NE(tableFront, planes.end());
    const core::SceneManager::ProjectionPlane& front = *tableFront;
    EXPECT_EQ(front.segment[0], V2(9.5f, 9.75f));
    EXPECT_EQ(front.segment[1], V2(10.5f, 9.75f));
    EXPECT_EQ(front.normal, V3(0.0f, -1.0f, 0.0f));
    EXPECT_FLOAT_EQ(front.d, 9.75f);

    // The ceiling of a room that crosses the storey sits at its top.
    planes.clear();
    manager.computeProjectionPlane(planes, false, false, false, true, false, {});
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(planes[1].room, room);
    EXPECT_FLOAT_EQ(planes[1].altitude, room->getHeight());
    EXPECT_FLOAT_EQ(planes[1].d, -room->getHeight());
}

// A pixel above the horizon meets no surface in front of the camera: the
// trace start is (0, 0, 0), not the point 100 m along the view that the
// projection falls back to.
TEST_F(SceneProjection, TraceStartAboveTheHorizonIsNotTheFallbackPoint)
{
    core::SceneManager& manager = harness().sceneManager();
    harness().createSite();
    harness().frameIn(core::eEditionModeState3D);
    poseCamera(manager, V3(0.0f, -10.0f, 2.0f), V3(0.0f, 10.0f, 4.0f));
    V3 fallback(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    manager.projectScreenPoint(fallback, {kW / 2, kH / 2}, math::Plane(V3(0.0f, 0.0f, 1.0f), 0.0f), &distance);
    ASSERT_LT(distance, 0.0f);
    ASSERT_GT(fallback.y, 50.0f);
    EXPECT_EQ(manager.pickTracePoint({kW / 2, kH / 2}), V3(0.0f, 0.0f, 0.0f));
}

// The camera manager's ground projection is the scene manager's on z = 0.
TEST_F(SceneProjection, CameraHostProjectsThroughTheSceneManager)
{
    core::SceneManager& manager = harness().sceneManager();
    harness().frameIn(core::eEditionModeState3D);
    poseCamera(manager, V3(1.0f, -6.0f, 5.0f), V3(1.0f, 2.0f, 0.0f));
    V3 expected(0.0f, 0.0f, 0.0f);
    manager.projectScreenPoint(expected, {300, 500}, math::Plane(V3(0.0f, 0.0f, 1.0f), 0.0f));
    EXPECT_EQ(harness().application().cameraManagerHost()->projectScreenPoint(300, 500), expected);
    EXPECT_NEAR(expected.z, 0.0f, 1e-4f);
}
