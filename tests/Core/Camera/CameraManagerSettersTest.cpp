// The camera manager's view parameters: clamped setters locked and unlocked,
// silence on unchanged values, the settings and viewport slots and its life
// cycle around the settings, the current camera and the instance pointer.
#include "CameraManagerFixture.h"

#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/SceneNode.h"
#include "LogCapture.h"

#include <cmath>
#include <functional>
#include <limits>

using cameratest::CameraManagerFixture;
using cameratest::expectVectorNear;
using cameratest::V3;
using core::CameraManager;

namespace
{
// At namespace scope so that the lambdas of the table can use them without a capture. A NaN
// compares false with any bound and unequal even to itself, so neither an ordinary clamp nor an
// equality check is enough to stop it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// One call on a new manager and the value it must leave, for a locked and an unlocked camera. The
// reader returns a vector for every parameter, so one loop can check positions and single numbers
// alike.
struct SetterCase
{
    const char* name;
    std::function<void(CameraManager&)> apply;
    std::function<V3(const CameraManager&)> read;
    V3 locked;
    V3 unlocked;
};

// Carries a single number in x and leaves y and z at 0 on both the expected and the read side, so
// those two always match.
V3 scalar(float value)
{
    return V3(value, 0.0f, 0.0f);
}

// Pairs each setter with the getter of the same parameter. The readers take a const manager, so
// reading cannot be what changes the value.
std::vector<SetterCase> setterCases()
{
    const auto position = [](const CameraManager& m) { return m.getPosition(); };
    const auto orbitPitch = [](const CameraManager& m) { return scalar(m.getOrbitPitch()); };
    const auto zoom = [](const CameraManager& m) { return scalar(m.getOrthoZoom()); };
    const auto yaw = [](const CameraManager& m) { return scalar(m.getPerspectiveYaw()); };
    const auto previewYaw = [](const CameraManager& m) { return scalar(m.getPrint3DPreviewYaw()); };
    const auto distance = [](const CameraManager& m) { return scalar(m.getOrbitDistance()); };
    const auto fpsPitch = [](const CameraManager& m) { return scalar(m.getFpsPitch()); };
    const auto previewPitch = [](const CameraManager& m) { return scalar(m.getPrint3DPreviewPitch()); };
    const auto previewDistance = [](const CameraManager& m) { return scalar(m.getPrint3DPreviewDistance()); };
    // Locking narrows x and y to 50 either way, leaves z alone, and keeps the orbit pitch at or
    // below -30 degrees (-0.5235988). The outer pitch limit, 1.5207964, is a quarter turn less
    // 0.05. Yaws are brought back by whole turns: 7 - 6.2831855 = 0.7168145, while 13 needs two
    // turns and gives about 0.4336. The plain zoom setter keeps 5 to 100; the unclamped one
    // accepts 3 but still refuses 0.
    return {
        {"setPosition (60, -70, 3)", [](CameraManager& m) { m.setPosition(V3(60, -70, 3)); }, position,
         V3(50, -50, 3), V3(60, -70, 3)},
        {"setPosition (-80, 20, -9)", [](CameraManager& m) { m.setPosition(V3(-80, 20, -9)); }, position,
         V3(-50, 20, -9), V3(-80, 20, -9)},
        {"setOrbitPitch (0)", [](CameraManager& m) { m.setOrbitPitch(0.0f); }, orbitPitch, scalar(-0.5235988f),
         scalar(0.0f)},
        {"setOrbitPitch (-2)", [](CameraManager& m) { m.setOrbitPitch(-2.0f); }, orbitPitch, scalar(-1.5207964f),
         scalar(-1.5207964f)},
        {"setOrbitPitch (2)", [](CameraManager& m) { m.setOrbitPitch(2.0f); }, orbitPitch, scalar(-0.5235988f),
         scalar(1.5207964f)},
        {"setOrthoZoom (3)", [](CameraManager& m) { m.setOrthoZoom(3.0f); }, zoom, scalar(5.0f), scalar(5.0f)},
        {"setOrthoZoom (200)", [](CameraManager& m) { m.setOrthoZoom(200.0f); }, zoom, scalar(100.0f),
         scalar(100.0f)},
        {"setOrthoZoomUnclamped (3)", [](CameraManager& m) { m.setOrthoZoomUnclamped(3.0f); }, zoom, scalar(3.0f),
         scalar(3.0f)},
        {"setPerspectiveYaw (7)", [](CameraManager& m) { m.setPerspectiveYaw(7.0f); }, yaw, scalar(0.7168145f),
         scalar(0.7168145f)},
        {"setPerspectiveYaw (-7)", [](CameraManager& m) { m.setPerspectiveYaw(-7.0f); }, yaw, scalar(-0.7168145f),
         scalar(-0.7168145f)},
        {"setPrint3DPreviewYaw (13)", [](CameraManager& m) { m.setPrint3DPreviewYaw(13.0f); }, previewYaw,
         scalar(13.0f - 2.0f * 6.2831855f), scalar(13.0f - 2.0f * 6.2831855f)},
        {"setOrbitDistance (1)", [](CameraManager& m) { m.setOrbitDistance(1.0f); }, distance, scalar(2.0f),
         scalar(2.0f)},
        {"setOrbitDistance (30)", [](CameraManager& m) { m.setOrbitDistance(30.0f); }, distance, scalar(25.0f),
         scalar(25.0f)},
        {"setFpsPitch (2)", [](CameraManager& m) { m.setFpsPitch(2.0f); }, fpsPitch, scalar(1.5207964f),
         scalar(1.5207964f)},
        {"setPrint3DPreviewPitch (-2)", [](CameraManager& m) { m.setPrint3DPreviewPitch(-2.0f); }, previewPitch,
         scalar(-1.5207964f), scalar(-1.5207964f)},
        {"setPrint3DPreviewDistance (50)", [](CameraManager& m) { m.setPrint3DPreviewDistance(50.0f); },
         previewDistance, scalar(40.0f), scalar(40.0f)},
        {"a lower maximum leaves the preview distance",
         [](CameraManager& m) {
             // The order matters: 30 is accepted under the starting maximum of 40, and the lower
             // maximum that follows does not clamp it again. Set the other way round, the two
             // calls would not show this.
             m.setPrint3DPreviewDistance(30.0f);
             m.setPrint3DPreviewMaxDistance(10.0f);
         },
         previewDistance, scalar(30.0f), scalar(30.0f)},
        // Values without a number leave what was stored.
        {"setOrbitPitch (NaN)", [](CameraManager& m) { m.setOrbitPitch(kNaN); }, orbitPitch, scalar(-0.5235988f),
         scalar(-0.5235988f)},
        {"setPerspectiveYaw (infinity)", [](CameraManager& m) { m.setPerspectiveYaw(kInfinity); }, yaw,
         scalar(-0.7853982f), scalar(-0.7853982f)},
        {"setOrthoZoomUnclamped (0)", [](CameraManager& m) { m.setOrthoZoomUnclamped(0.0f); }, zoom, scalar(5.0f),
         scalar(5.0f)},
        {"setOrthoZoom (NaN)", [](CameraManager& m) { m.setOrthoZoom(kNaN); }, zoom, scalar(5.0f), scalar(5.0f)},
        {"setPosition (NaN, 1, 1)", [](CameraManager& m) { m.setPosition(V3(kNaN, 1, 1)); }, position,
         V3(0, 0, 0), V3(0, 0, 0)},
        {"setOrbitDistance (NaN)", [](CameraManager& m) { m.setOrbitDistance(kNaN); }, distance, scalar(20.0f),
         scalar(20.0f)},
    };
}

// Every matrix and plane of a frustum once brought up to date.
bool frustumIsFinite(const engine3D::Frustum& frustum)
{
    // Works on a copy because updatePlanes writes to the frustum, and the one passed in belongs to
    // the manager or its camera and is const here.
    engine3D::Frustum copy(frustum);
    copy.updatePlanes();
    for (size_t i = 0; i < 16; ++i)
        if (!std::isfinite(copy.projectionMatrix[i]) || !std::isfinite(copy.getViewProjectionMatrix()[i]))
            return false;
    // A zero width or height that reached a division would show up here as an infinite or NaN
    // normal or distance, even where the aspect ratio itself looked right.
    for (const math::Plane& plane : copy.planes)
        if (!std::isfinite(plane.normal.x) || !std::isfinite(plane.normal.y) || !std::isfinite(plane.normal.z) ||
            !std::isfinite(plane.d))
            return false;
    return std::isfinite(copy.aspectRatio.value()) && std::isfinite(copy.orthoHeight.value());
}
} // namespace

TEST(CameraManagerSetters, ClampedValuesLockedAndUnlocked)
{
    for (const bool unlocked : {false, true})
    {
        for (const SetterCase& row : setterCases())
        {
            // A new manager for each row, because the rows with NaN, infinity or 0 expect the
            // starting values, and others depend on the starting limits.
            CameraManagerFixture f;
            // Set before the setter runs, so that the clamping is done under the lock state the
            // expected value was written for.
            f.host.unlocked = unlocked;
            row.apply(*f.manager);
            const std::string what = std::string(row.name) + (unlocked ? " unlocked" : " locked");
            expectVectorNear(row.read(*f.manager), unlocked ? row.unlocked : row.locked, 1e-6f, what);
        }
    }
}

// First the silent calls, then one real change of each kind made twice: the second call finds the
// value already stored, so the journal must hold a single set of entries.
TEST(CameraManagerSetters, OnlyChangesNotifyAndRepaint)
{
    CameraManagerFixture f;
    // The values passed down to the orbit distance are the ones a new manager already holds: zoom
    // 5, the orbital state, its own transform and distance 20. An entry in the journal would mean
    // that a setter notifies without comparing first.
    f.manager->setOrthoZoom(5.0f);
    f.manager->setOrthoZoomUnclamped(5.0f);
    f.manager->setPerspectiveCameraState(core::OrbitalCamera);
    f.manager->setCameraTransform(f.manager->getCameraTransform());
    f.manager->setOrbitDistance(20.0f);
    EXPECT_EQ(f.journalText(), "");

    // A zoom change in the plan reaches the camera's frustum and every
    // listener, once; the argument is always 1.
    f.manager->setOrthoZoom(12.0f);
    f.manager->setOrthoZoom(12.0f);
    EXPECT_EQ(f.journalText(), "orthoZoom");
    EXPECT_EQ(f.listener.lastZoomFactor, 1.0f);
    engine3D::Camera* camera = f.manager->currentCamera();
    // The zoom is the visible width, while the frustum stores a height, so the product with the
    // aspect ratio must give 12 back whatever the viewport's shape.
    EXPECT_FLOAT_EQ(camera->getFrustum().orthoHeight.value() * camera->getFrustum().aspectRatio.value(), 12.0f);

    f.journal.clear();
    math::Transform3 moved = f.manager->getCameraTransform();
    moved.position = V3(1, 2, 3);
    f.manager->setCameraTransform(moved);
    // The same transform again: only the first call may add "moved repaint".
    f.manager->setCameraTransform(moved);
    EXPECT_EQ(f.journalText(), "moved repaint");
    expectVectorNear(f.listener.lastMoved.position, V3(1, 2, 3), 0.0f, "told transform");

    // A rotation that differs only in the sign of a zero is a change.
    f.journal.clear();
    // Floating-point comparison treats -0 and 0 as equal, so a comparison by == on the components
    // would find no change here and the journal would stay empty.
    moved.rotation = math::Quaternion(1.0f, -0.0f, 0.0f, 0.0f);
    f.manager->setCameraTransform(moved);
    EXPECT_EQ(f.journalText(), "moved repaint");
}

// The answer depends on both states together, so the table varies one while holding the other.
TEST(CameraManagerSetters, IsTransitingByState)
{
    struct Row
    {
        core::CameraState camera;
        core::PerspectiveCameraState perspective;
        bool transiting;
    };
    // The three moving camera states count as a passage even with the perspective at rest in the
    // orbital mode. With the camera at rest, the perspective passages listed count too, except the
    // one from the preview to the plan: that one gives false in both the 2D and the 3D state.
    const Row rows[] = {
        {core::CameraState2D, core::TransitionPrint3DPreviewTo2D, false},
        {core::CameraState3D, core::TransitionPrint3DPreviewTo2D, false},
        {core::CameraState2D, core::TransitionPrint3DPreviewToPrint3DPreview, true},
        {core::CameraState2D, core::TransitionToOrbital, true},
        {core::CameraState2D, core::TransitionToFPSTarget, true},
        {core::CameraState2D, core::TransitionToPrint3DPreview, true},
        {core::CameraState2D, core::ThumbnailCamera, false},
        {core::CameraState3D, core::FreeCamera, false},
        {core::CameraStateMove2D, core::OrbitalCamera, true},
        {core::CameraStateTransition3DTo2D, core::OrbitalCamera, true},
        {core::CameraStateTransition2DTo3D, core::OrbitalCamera, true},
    };
    for (const Row& row : rows)
    {
        CameraManagerFixture f;
        // Written directly and not through an edition mode, so that the table can build any pair
        // of states it needs.
        f.manager->cameraState.set(row.camera);
        f.manager->setPerspectiveCameraState(row.perspective);
        EXPECT_EQ(f.manager->isTransiting(), row.transiting)
            << "camera state " << row.camera << ", perspective state " << row.perspective;
    }
}

// Checked in both edition modes because the manager keeps two frusta, and a resize must update the
// one not in use as well as the current camera.
TEST(CameraManagerSetters, ViewportSizeGivesFiniteFrustaAndTellsListeners)
{
    struct Row
    {
        int width;
        int height;
        float aspect;
    };
    // Only the first size has a usable shape, 800 / 600 = 1.3333334. A zero or negative side falls
    // back to a ratio of 1, so 800 x 0 must neither divide by zero nor keep an earlier ratio.
    const Row rows[] = {{800, 600, 1.3333334f}, {800, 0, 1.0f}, {0, 600, 1.0f}, {0, 0, 1.0f}, {-5, 400, 1.0f}};
    for (const core::EEditionModeState mode : {core::eEditionModeState2D, core::eEditionModeState3D})
    {
        for (const Row& row : rows)
        {
            CameraManagerFixture f;
            f.switchEditionMode(mode);
            f.journal.clear();
            f.manager->onViewportSizeChanged(row.width, row.height);
            const std::string what =
                std::to_string(row.width) + " x " + std::to_string(row.height) + " in mode " + std::to_string(mode);
            // One notification even for a size without area, and no repaint request from the
            // manager.
            EXPECT_EQ(f.journalText(), "moved") << what;
            EXPECT_FLOAT_EQ(f.manager->getPerspectiveFrustum().aspectRatio.value(), row.aspect) << what;
            EXPECT_FLOAT_EQ(f.manager->getOrthoFrustum().aspectRatio.value(), row.aspect) << what;
            EXPECT_TRUE(frustumIsFinite(f.manager->getPerspectiveFrustum())) << what;
            EXPECT_TRUE(frustumIsFinite(f.manager->getOrthoFrustum())) << what;
            engine3D::Camera* camera = f.manager->currentCamera();
            EXPECT_FLOAT_EQ(camera->getAspectRatio(), row.aspect) << what;
            EXPECT_TRUE(frustumIsFinite(camera->getFrustum())) << what;
            // The plan's frustum is the orthographic one, and a resize changes its height, not its
            // width: at 800 x 600 a width of 5 gives a height of 5 / 1.3333 = 3.75.
            if (mode == core::eEditionModeState2D)
            {
                // The plan keeps its visible width.
                EXPECT_FLOAT_EQ(f.manager->getOrthoWidth(), 5.0f) << what;
                EXPECT_EQ(camera->getFrustum().type.value(), engine3D::Frustum::Orthographic) << what;
            }
        }
    }
}

// Follows one manager from construction to destruction. The order of the steps is part of the
// check: the settings are changed in the plan, then in the 3D view, then once more after the
// manager is gone.
TEST(CameraManagerSetters, LifeCycleAroundSettingsCameraAndInstance)
{
    CameraManagerFixture f;
    CameraManager* manager = f.manager.get();
    engine3D::Camera* camera = manager->currentCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(CameraManager::instance(), manager);
    EXPECT_EQ(engine3D::Camera::getCurrent(), camera);
    EXPECT_NE(camera->sceneNode.value(), nullptr);
    // The settings' field of view (degrees) as radians.
    EXPECT_NEAR(manager->getFieldOfView(), f.settings.getFov() * 0.017453292f, 1e-6f);
    // The starting zoom of 5 is a width, and at an aspect ratio of 1 the height is the same.
    EXPECT_FLOAT_EQ(manager->getOrthoHeight(), 5.0f);

    // Nothing is called on the manager between this change and the check, so the new angle can
    // reach it only through its connection to the settings: 90 degrees is 1.5707963 radians.
    f.settings.setFov(90.0f);
    EXPECT_NEAR(manager->getFieldOfView(), 1.5707963f, 1e-6f);
    // The plan's camera keeps its field of view; the 3D camera follows.
    EXPECT_NE(camera->getFieldOfView(), manager->getFieldOfView());
    // The pointer taken at the start is still used after the switch: both modes work on the same
    // camera object, which takes the settings' angle in the 3D view.
    f.switchEditionMode(core::eEditionModeState3D);
    f.settings.setFov(80.0f);
    EXPECT_NEAR(camera->getFieldOfView(), 80.0f * 0.017453292f, 1e-6f);

    // A camera given by a viewport is used, never deleted by the manager.
    engine3D::Camera viewportCamera;
    // The ratio is set before the camera is handed over, so the 2 found in the perspective frustum
    // afterwards must have been read from this camera. The camera lives on the stack, so deleting
    // it would be an error the sanitizer reports.
    viewportCamera.setAspectRatio(2.0f);
    f.journal.clear();
    manager->onViewportCameraChanged(&viewportCamera);
    EXPECT_EQ(manager->currentCamera(), &viewportCamera);
    EXPECT_FLOAT_EQ(manager->getPerspectiveFrustum().aspectRatio.value(), 2.0f);
    EXPECT_EQ(f.journalText(), "moved");

    // Taken off while the manager still exists; the reset below then destroys the manager before
    // the viewport camera goes out of scope.
    manager->removeListener(&f.listener);
    f.manager.reset();
    EXPECT_EQ(CameraManager::instance(), nullptr);
    // The viewport camera is still alive at this point, so a null here means that the manager
    // withdrew it as the current camera, not that the camera's own destruction did.
    EXPECT_EQ(engine3D::Camera::getCurrent(), nullptr);
    // The settings no longer call the destroyed manager (the sanitizer would
    // report the use of freed memory).
    f.settings.setFov(70.0f);
}

TEST(CameraManagerSetters, MissingHostAndSettingsAreReportedOnce)
{
    // Created before the manager, because the settings error is logged during construction and
    // would otherwise be missed.
    testing_support::LogCapture log;
    {
        // Built directly, without the fixture, which would have supplied the host and the
        // settings.
        CameraManager manager;
        EXPECT_EQ(log.count(eLogLevelError, "settings"), 1);
        // The camera's own field of view is kept.
        EXPECT_FLOAT_EQ(manager.getFieldOfView(), engine3D::Camera::kDefaultFieldOfView);
        // The "nothing known" answers: plan mode, locked camera, no site, no viewport.
        manager.editionModeState.get();
        // Asks the absent host whether the camera is unlocked: x is clamped from 60 to 50, so no
        // answer counts as locked.
        manager.setPosition(V3(60, 0, 9));
        EXPECT_EQ(manager.getCameraState(), core::CameraState2D);
        expectVectorNear(manager.getPosition(), V3(50, 0, 9), 0.0f, "locked without host");
        // With a site, a locked camera's eye level follows the storey; without one the stored
        // height of 9 stands.
        expectVectorNear(manager.getEyeLevelPosition(), V3(50, 0, 9), 0.0f, "no site");
        expectVectorNear(manager.getSizeAtDistance(10.0f), V3(0, 0, 0), 0.0f, "no viewport");
        // Two more steps that turn to the host, since entering first person in the 3D view acts on
        // the selection and the tools. The error must still be counted once after all of them.
        manager.setPerspectiveCameraState(core::FPSCamera);
        manager.cameraState.set(core::CameraState3D);
        EXPECT_EQ(log.count(eLogLevelError, "host"), 1);
    }
    // The block above ended the manager's life, so the instance pointer must be cleared even for a
    // manager that never had a host.
    EXPECT_EQ(CameraManager::instance(), nullptr);
}

// A listener may change the list while it is being told. The removed one must not be called, since
// its owner may destroy it right after, and an added one waits for the next notification.
TEST(CameraManagerSetters, ListenerRemovedDuringNotificationIsNotCalled)
{
    CameraManagerFixture f;
    // The name becomes the prefix of its journal entries, as in "third.moved", so the text tells
    // which listener was called.
    cameratest::RecordingCameraManagerListener second(f.journal, "second");
    cameratest::RecordingCameraManagerListener third(f.journal, "third");
    f.manager->addListener(&second);
    // The first listener takes the second off and puts the third on.
    f.listener.onMoved = [&] {
        f.manager->removeListener(&second);
        f.manager->addListener(&third);
    };
    // At the start of this notification the list holds the fixture's listener and the second one;
    // the first call changes it, so neither "second.moved" nor "third.moved" may appear.
    f.manager->onViewportSizeChanged(640, 480);
    EXPECT_EQ(f.journalText(), "moved");
    // Stops the callback from changing the list again, so the second round shows the list as the
    // first one left it.
    f.listener.onMoved = nullptr;
    f.journal.clear();
    f.manager->onViewportSizeChanged(640, 480);
    EXPECT_EQ(f.journalText(), "moved third.moved");
    // Needed because this listener is declared after the fixture and so is destroyed before it;
    // the manager would be left with a dangling pointer.
    f.manager->removeListener(&third);
}
