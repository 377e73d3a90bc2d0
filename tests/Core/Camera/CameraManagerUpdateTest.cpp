// The camera manager's frame step on a fake clock: the move input, every
// kind of passage from its start to its end, the idle turn of the preview.
#include "CameraManagerFixture.h"

#include "Engine3D/Camera.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Math/EasingCurves.h"

#include <cmath>
#include <string>

using cameratest::CameraManagerFixture;
using cameratest::expectVectorNear;
using cameratest::V3;
using cameratest::viewDirection;

namespace
{
bool isFinite(const math::Transform3& t)
{
    const float values[] = {t.position.x, t.position.y, t.position.z, t.rotation.w, t.rotation.x,
                            t.rotation.y, t.rotation.z, t.scale.x,    t.scale.y,    t.scale.z};
    for (const float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

void expectTransformNear(const math::Transform3& actual, const math::Transform3& expected, float tolerance,
                         const std::string& what)
{
    expectVectorNear(actual.position, expected.position, tolerance, what + " position");
    EXPECT_NEAR(actual.rotation.w, expected.rotation.w, tolerance) << what;
    EXPECT_NEAR(actual.rotation.x, expected.rotation.x, tolerance) << what;
    EXPECT_NEAR(actual.rotation.y, expected.rotation.y, tolerance) << what;
    EXPECT_NEAR(actual.rotation.z, expected.rotation.z, tolerance) << what;
}
} // namespace

TEST(CameraManagerUpdate, PlanAtRestRequestsNothing)
{
    CameraManagerFixture f;
    f.frame();
    expectVectorNear(f.manager->getCameraTransform().position, V3(0, 0, 100), 0.0f, "plan eye");
    f.journal.clear();
    f.frame(16);
    f.frame(16);
    EXPECT_EQ(f.journalText(), "");
}

TEST(CameraManagerUpdate, TransitionToFirstPersonFollowsTheEasedBlend)
{
    CameraManagerFixture f;
    f.enterOrbitalView();
    const math::Transform3 orbital = f.manager->getPreset(core::OrbitalCamera);
    f.manager->setPerspectiveCameraState(core::TransitionToFPS);
    EXPECT_EQ(f.manager->getTransitionDuration(), 1.0f);
    const math::Transform3 walker = f.manager->getPreset(core::FPSCamera);

    // A quarter of the time: the cubic in-out curve gives 4 x 0.25^3.
    f.frame(250);
    expectTransformNear(f.manager->getCameraTransform(), orbital.interpolate(walker, 0.0625f, false), 1e-6f,
                        "at 0.25 s");
    f.frame(749);
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToFPS);
    f.frame(1);
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::FPSCamera);
    f.frame(16);
    EXPECT_EQ(f.manager->getCameraTransform(), walker);
}

TEST(CameraManagerUpdate, PassagesOfNoTimeEndAtTheNextFrame)
{
    {
        CameraManagerFixture f;
        f.enterOrbitalView();
        f.manager->setPerspectiveCameraState(core::FreeCamera);
        f.manager->setPerspectiveCameraState(core::TransitionToOrbital);
        f.frame();
        EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::OrbitalCamera);
    }
    {
        // Out of the preview into the plan: the camera-state passage has no
        // time, so no blended frame is shown and nothing non-finite is told.
        CameraManagerFixture f;
        f.manager->onViewportSizeChanged(800, 600);
        f.enterOrbitalView();
        f.manager->setPerspectiveCameraState(core::Print3DPreview);
        f.frame(16);
        f.listener.moves.clear();
        f.journal.clear();
        f.host.mode.set(core::eEditionModeStateTransitionPrint3DTo2D);
        f.frame(16);
        EXPECT_EQ(f.manager->getCameraState(), core::CameraState2D);
        EXPECT_EQ(f.host.mode.value(), core::eEditionModeState2D);
        EXPECT_NE(f.journalText().find("setEditionModeState:0"), std::string::npos) << f.journalText();
        ASSERT_FALSE(f.listener.moves.empty());
        for (const math::Transform3& move : f.listener.moves)
            EXPECT_TRUE(isFinite(move)) << move.toString();
        EXPECT_EQ(f.manager->getCameraTransform(), f.manager->getTransform2D());
        engine3D::Frustum& frustum = f.manager->currentCamera()->getFrustum();
        for (size_t i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(frustum.getViewProjectionMatrix()[i])) << i;
    }
}

TEST(CameraManagerUpdate, CameraStatePassagesMoveTheEditionModeOn)
{
    // The plan to the 3D view on the way to the print preview: the preview
    // passage set when it started takes no time, so the application is in
    // Print3D after the first frame.
    CameraManagerFixture f;
    f.switchEditionMode(core::eEditionModeStateTransition2DToPrint3D);
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToPrint3DPreview);
    f.frame(16);
    EXPECT_EQ(f.manager->getCameraState(), core::CameraState3D);
    EXPECT_EQ(f.host.mode.value(), core::eEditionModeStatePrint3D);
    // The preview passage is over at once and keeps its state.
    f.journal.clear();
    f.frame(16);
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToPrint3DPreview);
    EXPECT_NE(f.journalText().find("hideGridAndRestoreLighting"), std::string::npos) << f.journalText();

    // From the 3D view back to the plan.
    CameraManagerFixture g;
    g.enterOrbitalView();
    g.switchEditionMode(core::eEditionModeStateTransition3DTo2D);
    g.frame(400);
    EXPECT_EQ(g.manager->getCameraState(), core::CameraStateTransition3DTo2D);
    g.frame(600);
    EXPECT_EQ(g.manager->getCameraState(), core::CameraState2D);
    EXPECT_EQ(g.host.mode.value(), core::eEditionModeState2D);
}

TEST(CameraManagerUpdate, GlidesToAPickedPointEndExactly)
{
    {
        CameraManagerFixture f;
        f.enterOrbitalView();
        f.host.picked = V3(10.3f, 5.7f, 0.4f);
        f.manager->onDoubleTap(engine3D::GUIGestureEvent());
        ASSERT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToOrbitalTarget);
        const float z = f.manager->getEyeLevelPosition().z;
        f.frame(500);
        EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToOrbitalTarget);
        f.frame(500);
        EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::OrbitalCamera);
        EXPECT_EQ(f.manager->getPosition(), V3(10.3f, 5.7f, z));
    }
    {
        CameraManagerFixture f;
        f.enterOrbitalView();
        f.manager->setPerspectiveCameraState(core::FPSCamera);
        f.frame(16);
        const V3 hit(9.1f, -4.3f, 0.5f);
        f.host.picked = hit;
        f.manager->onDoubleTap(engine3D::GUIGestureEvent());
        ASSERT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToFPSTarget);
        const V3 start = f.manager->getPosition();
        f.frame(500);
        // Half way in time the eased fraction is 0.5: half the remaining way.
        EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToFPSTarget);
        f.frame(500);
        EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::FPSCamera);
        // The walker stops 2 m short of the point on its own side, facing it.
        const V3 end = f.manager->getPosition();
        EXPECT_NEAR(V3(end.x - hit.x, end.y - hit.y, 0).length(), 2.0f, 1e-5f);
        EXPECT_LT(V3(end.x - start.x, end.y - start.y, 0).length(), V3(hit.x - start.x, hit.y - start.y, 0).length());
        f.frame(16);
        const V3 facing = viewDirection(f.manager->getCameraTransform());
        const V3 towards = (hit - end).normalized(1e-7f);
        expectVectorNear(facing, towards, 1e-5f, "facing the picked point");
    }
}

TEST(CameraManagerUpdate, IdlePreviewTurnsByItself)
{
    CameraManagerFixture f;
    f.enterOrbitalView();
    f.manager->setPerspectiveCameraState(core::Print3DPreview);
    float yaw = f.manager->getPrint3DPreviewYaw();
    for (int i = 0; i < 3; ++i)
        f.frame(1000, 0.5f);
    EXPECT_EQ(f.manager->getPrint3DPreviewYaw(), yaw) << "within the first 3 s";
    f.frame(1, 0.5f);
    EXPECT_NEAR(f.manager->getPrint3DPreviewYaw(), yaw + 0.5f / 6.0f, 1e-6f);
    yaw = f.manager->getPrint3DPreviewYaw();
    f.frame(100, 0.25f);
    EXPECT_NEAR(f.manager->getPrint3DPreviewYaw(), yaw + 0.25f / 6.0f, 1e-6f);

    // A held movement key restarts the idle time in every frame.
    engine3D::GUIKeyEvent w(engine3D::eGUIEventTypeKeyPressed, 0, 0x57, 0, false);
    f.manager->onKeyPressed(w);
    yaw = f.manager->getPrint3DPreviewYaw();
    for (int i = 0; i < 5; ++i)
        f.frame(1000, 0.5f);
    EXPECT_EQ(f.manager->getPrint3DPreviewYaw(), yaw);
}

// Held sticks move and turn the view at their speeds in every frame, whatever
// the frame's length: the orbital target at 2.5 m/s scaled by
// (distance - 2) x 0.2 + 1 and turning at 0.5 rad/s, the walker at 2.5 m/s
// turning at 0.6283185 rad/s; each step goes along the heading of its frame.
TEST(CameraManagerUpdate, HeldSticksMoveAndTurnAtTheirSpeeds)
{
    struct Case
    {
        const char* what;
        core::PerspectiveCameraState state;
        float metresPerSecond;
        float radiansPerSecond;
    };
    const Case cases[] = {{"orbital", core::OrbitalCamera, 2.5f * ((20.0f - 2.0f) * 0.2f + 1.0f), 0.5f},
                          {"walking", core::FPSCamera, 2.5f, 0.6283185f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CameraManagerFixture f;
        f.enterOrbitalView();
        f.manager->setPerspectiveCameraState(c.state);
        f.frame(16);
        ASSERT_EQ(f.manager->getPerspectiveCameraState(), c.state);
        ASSERT_FLOAT_EQ(f.manager->getOrbitDistance(), 20.0f);
        f.manager->setLeftStick(V3(0.0f, 1.0f, 0.0f));
        f.manager->setRightStick(math::Vector2<float>(1.0f, 0.0f));
        for (int64_t ms : {100, 40, 250, 100})
        {
            const V3 before = f.manager->getPosition();
            const float yawBefore = f.manager->getPerspectiveYaw();
            f.frame(ms, float(ms) / 1000.0f);
            const float seconds = float(ms) / 1000.0f;
            const float yaw = f.manager->getPerspectiveYaw();
            EXPECT_NEAR(std::remainder(yaw - yawBefore, 6.2831853f), c.radiansPerSecond * seconds, 1e-5f)
                << ms << " ms";
            const V3 step = f.manager->getPosition() - before;
            const V3 heading(-std::sin(yaw), std::cos(yaw), 0.0f);
            expectVectorNear(V3(step.x, step.y, 0.0f), heading * (c.metresPerSecond * seconds), 1e-4f,
                             std::to_string(ms) + " ms step");
        }
        f.manager->setLeftStick(V3(0.0f, 0.0f, 0.0f));
        f.manager->setRightStick(math::Vector2<float>(0.0f, 0.0f));
        const V3 rest = f.manager->getPosition();
        f.frame(100, 0.1f);
        EXPECT_EQ(f.manager->getPosition(), rest);
    }
}
