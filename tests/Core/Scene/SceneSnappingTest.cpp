// How near is near and where points snap: control-point alignment, the
// snap distance, wire ends, and the 2D view's screen measures.
#include "SceneManagerFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Storey.h"
#include "Architecture/Wire.h"
#include "Architecture/WireSnapshot.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/SceneNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace scenesnappingtest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
constexpr int kSnapWidth = scenetest::SceneManagerHarness::kWidth;
constexpr int kSnapHeight = scenetest::SceneManagerHarness::kHeight;

// One control point of its own at (x, y), standing on a list at the altitude.
arch::ControlPoint* standAlonePoint(core::Application& application, arch::Storey& storey, float x, float y,
                                    float altitude = 0.0f)
{
    application.beginCommandGroup("SceneSnapping::point", false);
    arch_test::PlanBuilder builder(storey);
    arch_test::PlanBuilder::Line line;
    line.points = {{x, y}};
    line.altitude = altitude;
    builder.draw(line);
    application.endCommandGroup();
    for (const auto& entry : storey.controlPoints())
        if (entry.second->position().x == x && entry.second->position().y == y)
            return entry.second;
    ADD_FAILURE() << "no control point at " << x << ", " << y;
    return nullptr;
}

// A top view of the plan over the point, 20 m of plan from bottom to top.
void topView(core::SceneManager& manager, const V3& over)
{
    engine3D::Camera* camera = manager.cameraManager()->currentCamera();
    ASSERT_NE(camera, nullptr);
    camera->setFrustum(engine3D::Frustum(1.0f, 20.0f, static_cast<float>(kSnapWidth) / kSnapHeight, 0.1f, 200.0f));
    camera->sceneNode.get()->lookAt(over + V3(0.0f, 0.0f, 50.0f), over, V3(0.0f, 1.0f, 0.0f));
}
} // namespace scenesnappingtest

using SceneSnapping = scenetest::SceneManagerTest;
using namespace scenesnappingtest;

// Each axis snaps to its nearest control point within the distance; the
// first one stays on a tie; ignored points and points outside the altitude
// never attract; without the grid's snap only the given candidates count.
TEST_F(SceneSnapping, AlignmentToControlPoints)
{
    core::SceneManager& manager = harness().sceneManager();
    core::ArchitectureSite& site = harness().createSite();
    core::Application& application = harness().application();
    arch::Storey& storey = *site.currentStoreyNode()->storey();
    arch::ControlPoint* farX = standAlonePoint(application, storey, 1.3f, 9.0f);
    arch::ControlPoint* nearX = standAlonePoint(application, storey, 1.2f, 9.5f);
    arch::ControlPoint* tieA = standAlonePoint(application, storey, -8.0f, 1.25f);
    arch::ControlPoint* tieB = standAlonePoint(application, storey, 8.0f, 0.75f);
    arch::ControlPoint* upstairs = standAlonePoint(application, storey, 1.05f, 1.02f, 3.0f);
    ASSERT_TRUE(farX && nearX && tieA && tieB && upstairs);
    harness().frame();
    core::Settings& settings = *application.settings();

    using Points = std::vector<arch::ControlPoint*>;
    struct
    {
        const char* name;
        bool gridSnap;
        Points candidates;
        Points ignored;
        float distance;
        float x;
        float y;
        bool snappedX;
        bool snappedY;
    } const cases[] = {
        {"nearest per axis, first on a tie", false, {farX, nearX, tieA, tieB}, {}, 0.5f, 1.2f, 1.25f, true, true},
        {"the other tie order", false, {farX, nearX, tieB, tieA}, {}, 0.5f, 1.2f, 0.75f, true, true},
        {"ignored point", false, {farX, nearX, tieA, tieB}, {nearX, tieA}, 0.5f, 1.3f, 0.75f, true, true},
        {"above the altitude", false, {upstairs, tieA}, {}, 0.5f, 1.0f, 1.25f, false, true},
        {"too far", false, {farX, nearX, tieA, tieB}, {}, 0.1f, 1.0f, 1.0f, false, false},
        {"snap off: candidates only", false, {}, {}, 0.5f, 1.0f, 1.0f, false, false},
        {"snap on: the storey's bands", true, {}, {tieA, tieB}, 0.5f, 1.2f, 1.0f, true, false},
    };
    for (const auto& c : cases)
    {
        settings.setSnap(c.gridSnap);
        const core::SceneManager::AlignmentSnap snap =
            manager.snapToControlPoints(&storey, c.candidates, c.ignored, c.distance, V2(1.0f, 1.0f), 0.0f);
        EXPECT_FLOAT_EQ(snap.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(snap.y, c.y) << c.name;
        EXPECT_EQ(snap.snappedX, c.snappedX) << c.name;
        EXPECT_EQ(snap.snappedY, c.snappedY) << c.name;
        EXPECT_EQ(snap.offsetX, 0.0f) << c.name;
        EXPECT_EQ(snap.offsetY, 0.0f) << c.name;
    }
}

// A point moves onto another wire's end within the distance, only with the
// snap setting on; the wire being moved does not attract.
TEST_F(SceneSnapping, WirePointsSnapToOtherWiresEnds)
{
    core::SceneManager& manager = harness().sceneManager();
    core::ArchitectureSite& site = harness().createSite();
    arch::Storey& storey = *site.currentStoreyNode()->storey();
    arch::WireSnapshot snapshot;
    snapshot.startPoint = V3(0.0f, 0.0f, 0.0f);
    snapshot.endPoint = V3(2.0f, 0.0f, 0.0f);
    arch::Wire* wire = storey.createWireWithoutCommand(snapshot);
    ASSERT_NE(wire, nullptr);
    core::Settings& settings = *harness().application().settings();
    struct
    {
        const char* name;
        bool snap;
        const arch::Wire* ignored;
        V3 expected;
    } const cases[] = {
        {"snap on", true, nullptr, V3(2.0f, 0.0f, 0.0f)},
        {"snap off", false, nullptr, V3(2.1f, 0.05f, 0.0f)},
        {"own wire", true, wire, V3(2.1f, 0.05f, 0.0f)},
    };
    for (const auto& c : cases)
    {
        settings.setSnap(c.snap);
        V3 point(2.1f, 0.05f, 0.0f);
        manager.snapPoint(c.ignored, point, 0.3f);
        EXPECT_EQ(point, c.expected) << c.name;
    }
}

// The snap distance follows the world scale, half as wide again in 3D; the
// 2D view's screen measures follow the unit and the skin's point size, and
// the screen distance keeps the full-size factor (twice the pixels).
TEST_F(SceneSnapping, DistancesOnScreen)
{
    core::SceneManager& manager = harness().sceneManager();
    core::Application& application = harness().application();
    harness().createSite();
    harness().frameIn(core::eEditionModeState2D);
    topView(manager, V3(1.0f, 2.0f, 0.0f));
    const V3 at(1.0f, 2.0f, 0.0f);

    const float worldScale = manager.cameraManager()->getWorldScale(at, 1.0f);
    ASSERT_GT(worldScale, 0.0f);
    const float plan = manager.snapDistance(at);
    EXPECT_FLOAT_EQ(plan, worldScale * 40.0f);
    application.setEditionModeState(core::eEditionModeState3D);
    EXPECT_FLOAT_EQ(manager.snapDistance(at), 1.5f * plan);
    application.setEditionModeState(core::eEditionModeState2D);

    application.skinManager()->pointsToPixels = 2.0;
    core::Settings& settings = *application.settings();
    settings.setInMeters(true);
    const float metric = manager.pixelsPerUnit();
    EXPECT_FLOAT_EQ(metric, kSnapHeight / manager.cameraManager()->getOrthoHeight() / 2.0f);
    settings.setInMeters(false);
    EXPECT_FLOAT_EQ(manager.pixelsPerUnit(), 0.3048f * metric);
    settings.setInMeters(true);

    V3 a(0.0f, 0.0f, 0.0f);
    V3 b(0.0f, 0.0f, 0.0f);
    const math::Plane ground(V3(0.0f, 0.0f, 1.0f), 0.0f);
    manager.projectScreenPoint(a, {400, 300}, ground);
    manager.projectScreenPoint(b, {460, 380}, ground);
    EXPECT_NEAR(manager.screenDistance(a, b), 200.0f / 2.0f, 1e-2f);
}
