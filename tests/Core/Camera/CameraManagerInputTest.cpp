// The camera manager's navigation input: movement keys, sticks, pans and
// pinches (with the ground point kept under the pointer), the wheel, double
// taps and edge panning.
#include "CameraManagerFixture.h"

#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Engine3D/GUIWheelEvent.h"
#include "LogCapture.h"
#include "Math/EasingCurves.h"

#include <cmath>
#include <string>
#include <vector>

using cameratest::CameraManagerFixture;
using cameratest::expectVectorNear;
using cameratest::V3;
using engine3D::GUIGestureEvent;

namespace
{
constexpr int32_t kW = 0x57, kD = 0x44, kUp = 0x01000013, kC = 0x43, kA = 0x41, kDown = 0x01000015;
constexpr int32_t kControl = engine3D::eGUIModifierControl;

// One key event: '+' presses, '-' releases.
struct Key
{
    // The modifiers default to 0, so a table row names them just for a key pressed together with
    // Control.
    char action;
    int32_t key;
    int32_t modifiers = 0;
};

// Plays the keys and returns whether each was accepted ("1" or "0").
std::string play(CameraManagerFixture& f, const std::vector<Key>& keys)
{
    std::string accepted;
    for (const Key& k : keys)
    {
        engine3D::GUIKeyEvent event(k.action == '+' ? engine3D::eGUIEventTypeKeyPressed
                                                    : engine3D::eGUIEventTypeKeyReleased,
                                    k.modifiers, k.key, 0, false);
        if (k.action == '+')
            f.manager->onKeyPressed(event);
        else
            f.manager->onKeyReleased(event);
        // Read after the manager has handled the event, so the string holds one digit per key in
        // playing order: W pressed and released gives "11", and a refused Control+W between them
        // gives "101".
        accepted += event.isAccepted() ? '1' : '0';
    }
    return accepted;
}

// A single pan event carrying both ends of the movement: from is the pointer's previous position
// and to the current one, so one call to onPanUpdated covers the whole drag.
GUIGestureEvent drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t buttons, int32_t pointers = 1)
{
    GUIGestureEvent event;
    event.setPreviousPosition({fromX, fromY});
    event.setPosition({toX, toY});
    event.setButtons(buttons);
    event.setPointerCount(pointers);
    return event;
}

// One vertical wheel turn at the origin.
engine3D::GUIWheelEvent wheel(int32_t delta)
{
    return engine3D::GUIWheelEvent(engine3D::eGUIEventTypeWheelTurned, 0, 0, engine3D::eGUIOrientationVertical, delta,
                                   {0, 0});
}
} // namespace

TEST(CameraManagerInput, MovementKeys)
{
    // The expectations hold after the last key of a row: stick is the resulting left stick,
    // accepted has one digit per key, and hidesCotation tells whether the journal contains that
    // call at all.
    struct Row
    {
        const char* name;
        std::vector<Key> keys;
        V3 stick;
        const char* accepted;
        bool hidesCotation;
    };
    // W and Up push the same way, so releasing one while the other is held must leave y at 1.
    // Control+W is refused and does not move the stick, yet a W already held can still be released
    // afterwards. An unrelated key is refused too, but its press still hides the cotation, unlike
    // Control+W or a stray release.
    const Row rows[] = {
        {"W", {{'+', kW}}, V3(0, 1, 0), "1", true},
        {"W released", {{'+', kW}, {'-', kW}}, V3(0, 0, 0), "11", true},
        {"W and D", {{'+', kW}, {'+', kD}}, V3(1, 1, 0), "11", true},
        {"A and Down", {{'+', kA}, {'+', kDown}}, V3(-1, -1, 0), "11", true},
        {"W and Up, both released", {{'+', kW}, {'+', kUp}, {'-', kW}, {'-', kUp}}, V3(0, 0, 0), "1111", true},
        {"W and Up, W released", {{'+', kW}, {'+', kUp}, {'-', kW}}, V3(0, 1, 0), "111", true},
        {"Control+W", {{'+', kW, kControl}}, V3(0, 0, 0), "0", false},
        {"release of a key never pressed", {{'-', kW}}, V3(0, 0, 0), "0", false},
        {"Control+W after W, then W released", {{'+', kW}, {'+', kW, kControl}, {'-', kW}}, V3(0, 0, 0), "101",
         true},
        {"another key", {{'+', 0x46}}, V3(0, 0, 0), "0", true},
    };
    for (const Row& row : rows)
    {
        // A new manager for each row, because held keys and journal entries would otherwise carry
        // over into the next one.
        CameraManagerFixture f;
        EXPECT_EQ(play(f, row.keys), row.accepted) << row.name;
        expectVectorNear(f.manager->getLeftStick(), row.stick, 0.0f, row.name);
        EXPECT_EQ(f.journalText().find("hideCotation") != std::string::npos, row.hidesCotation) << row.name;
        EXPECT_EQ(f.manager->isMoving(), row.stick != V3(0, 0, 0)) << row.name;
    }

    // The frame normalises a diagonal; half a stick stays half.
    CameraManagerFixture f;
    play(f, {{'+', kW}, {'+', kD}});
    // The stick is (1, 1), of length 1.4142, and dividing by that length gives 0.7071 on each
    // axis, so a diagonal is no faster than a straight move. The half stick below is shorter than
    // 1 and must not be stretched to full length.
    expectVectorNear(f.manager->getMoveVector(), V3(0.7071068f, 0.7071068f, 0), 1e-6f, "diagonal");
    CameraManagerFixture g;
    g.enterOrbitalView();
    g.manager->leftStickMoved(math::Vector2<float>(0.5f, 0.0f));
    expectVectorNear(g.manager->getMoveVector(), V3(0.5f, 0, 0), 0.0f, "half stick");
}

TEST(CameraManagerInput, KeyCSwitchesBetweenOrbitAndFirstPerson)
{
    CameraManagerFixture f;
    EXPECT_EQ(play(f, {{'+', kC}}), "1");
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::OrbitalCamera) << "the plan changes nothing";
    f.enterOrbitalView();
    EXPECT_EQ(play(f, {{'+', kC}}), "1");
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToFPS);
    // The fake clock jumps a whole second before the update, which is enough for this one frame to
    // complete the passage. Without a frame, as after the last key press, the state stays in
    // transition.
    f.frame(1000);
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::FPSCamera);
    play(f, {{'+', kC}});
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToOrbital);
}

TEST(CameraManagerInput, WheelPinchAndRightButtonDrag)
{
    {
        CameraManagerFixture f;
        f.manager->setOrthoZoom(20.0f);
        const engine3D::GUIWheelEvent notch = wheel(120);
        f.manager->onWheel(notch);
        // 20 x 0.988^20 = 15.7097.
        EXPECT_NEAR(f.manager->getOrthoZoom(), 20.0 * std::pow(0.988, 20.0), 1e-3);
    }
    {
        CameraManagerFixture f;
        f.enterOrbitalView();
        GUIGestureEvent pinch;
        f.manager->onPinchBegan(pinch);
        pinch.setScale(0.5f);
        f.manager->onPinchUpdated(pinch);
        EXPECT_EQ(f.manager->getOrbitDistance(), 25.0f);
        pinch.setScale(0.0f); // no size: ignored
        f.manager->onPinchUpdated(pinch);
        EXPECT_EQ(f.manager->getOrbitDistance(), 25.0f);
        f.manager->onPinchEnded(pinch);
        EXPECT_FALSE(f.manager->isMoving());
        // One notch back in 3D from distance 2: twenty steps, each 0.25 s of
        // a speed that grows with the distance, e(n+1) = 1.009 e(n) + 0.015.
        f.manager->setOrbitDistance(2.0f);
        const engine3D::GUIWheelEvent back = wheel(-120);
        f.manager->onWheel(back);
        // Here e is the distance gained beyond 2, starting from 0. After twenty steps it is 0.015
        // * (1.009^20 - 1) / 0.009, about 0.327, so the distance ends near 2.327.
        EXPECT_NEAR(f.manager->getOrbitDistance(), 2.0 + 0.015 * (std::pow(1.009, 20) - 1.0) / 0.009, 1e-4);
    }
    // One finger with the right button does nothing, in the plan or the orbit.
    for (const bool orbit : {false, true})
    {
        CameraManagerFixture f;
        if (orbit)
            f.enterOrbitalView();
        // One frame runs before the camera is recorded, so that the exact comparison below sees
        // the effect of the drag and not that of a first update.
        f.frame();
        const math::Transform3 before = f.manager->getCameraTransform();
        const V3 position = f.manager->getPosition();
        f.manager->onPanUpdated(drag(100, 100, 300, 250, engine3D::eGUIMouseButtonRight));
        f.frame();
        EXPECT_EQ(f.manager->getCameraTransform(), before) << (orbit ? "orbit" : "plan");
        EXPECT_EQ(f.manager->getPosition(), position);
    }
}

TEST(CameraManagerInput, PanAndPinchKeepTheGroundPointUnderThePointer)
{
    CameraManagerFixture f;
    f.manager->onViewportSizeChanged(800, 600);
    f.manager->setOrthoZoom(20.0f);
    f.frame();
    for (const int32_t buttons : {0, int32_t(engine3D::eGUIMouseButtonLeft), int32_t(engine3D::eGUIMouseButtonMiddle)})
    {
        // The ground point is taken again before each drag, since the previous pan has already
        // moved the camera. It lies under the pointer's old position and must be found under the
        // new one after the frame.
        const V3 grabbed = f.host.projectScreenPoint(300, 200);
        f.manager->onPanUpdated(drag(300, 200, 350, 260, buttons));
        f.frame();
        expectVectorNear(f.host.projectScreenPoint(350, 260), grabbed, 1e-4f, "pan");
    }

    GUIGestureEvent pinch;
    pinch.setPosition({620, 150});
    // The pinch lies away from the view's centre at (400, 300), so zooming alone would shift the
    // ground under it; the camera has to move as well.
    f.manager->onPinchBegan(pinch);
    for (const float scale : {1.6f, 0.7f})
    {
        const V3 grabbed = f.host.projectScreenPoint(pinch.position().x, pinch.position().y);
        pinch.setScale(scale);
        f.manager->onPinchUpdated(pinch);
        f.frame();
        // The scale counts from the start of the pinch, not from the last update: 1.6 gives 12.5,
        // then 0.7 gives 20 / 0.7 = 28.57 rather than 12.5 / 0.7.
        EXPECT_NEAR(f.manager->getOrthoZoom(), 20.0f / scale, 1e-4f);
        expectVectorNear(f.host.projectScreenPoint(pinch.position().x, pinch.position().y), grabbed, 1e-4f, "pinch");
    }
}

TEST(CameraManagerInput, DoubleTapDuringAPassageOnlyLogs)
{
    testing_support::LogCapture log;
    CameraManagerFixture f;
    f.enterOrbitalView();
    f.manager->setPerspectiveCameraState(core::TransitionToFPS);
    // Cleared after the state is set, so that the empty journal expected below speaks for the tap
    // alone.
    f.journal.clear();
    f.host.picked = V3(3, 3, 0);
    f.manager->onDoubleTap(GUIGestureEvent());
    EXPECT_EQ(log.count(eLogLevelInfo, "Received doubleTapped Event"), 1);
    EXPECT_EQ(f.journalText(), "");
    EXPECT_EQ(f.manager->getPerspectiveCameraState(), core::TransitionToFPS);

    // In the plan a tap glides the view to centre the tapped ground point.
    CameraManagerFixture g;
    g.manager->onViewportSizeChanged(800, 600);
    g.frame();
    GUIGestureEvent tap;
    tap.setPosition({600, 100});
    // Projected before the tap, because the same screen position shows another ground point once
    // the view has glided.
    const V3 tapped = g.host.projectScreenPoint(600, 100);
    g.manager->onDoubleTap(tap);
    EXPECT_EQ(g.manager->getCameraState(), core::CameraStateMove2D);
    g.frame(1000);
    EXPECT_EQ(g.manager->getCameraState(), core::CameraState2D);
    // (400, 300) is the middle of the 800 by 600 viewport.
    expectVectorNear(g.host.projectScreenPoint(400, 300), V3(tapped.x, tapped.y, 0), 1e-4f, "centred");
}

TEST(CameraManagerInput, EdgePanning)
{
    CameraManagerFixture f;
    f.manager->setBorderZones(20, 20, 20, 20);
    struct Step
    {
        int32_t x;
        int32_t y;
        V3 vector;
    };
    // A drag that begins in the left zone: nothing until it has left every zone.
    f.manager->setEdgePanHold(true);
    // The order matters, as each step continues from the state left by the one before. The first
    // is held back at x = 5, the second leaves the 20 wide zones and lifts the hold, and the third
    // pans at the same place as the first. Screen y grows downwards while the vector's y points
    // up, so the top edge gives 1 and the bottom -1. A corner pans along both axes.
    const Step steps[] = {
        {5, 300, V3(0, 0, 0)},   {400, 300, V3(0, 0, 0)}, {5, 300, V3(-1, 0, 0)}, {5, 5, V3(-1, 1, 0)},
        {5, 300, V3(-1, 0, 0)},  {5, 5, V3(-1, 1, 0)},    {400, 5, V3(0, 1, 0)},  {795, 595, V3(1, -1, 0)},
        {400, 300, V3(0, 0, 0)}, {795, 300, V3(1, 0, 0)},
    };
    for (const Step& step : steps)
    {
        f.manager->updateEdgePan(step.x, step.y, false, true);
        expectVectorNear(f.manager->getEdgePanVector(), step.vector, 0.0f,
                         std::to_string(step.x) + ", " + std::to_string(step.y));
    }
    // The step at (5, 5) gave (-1, 1); here x changes sign and y stays as it was.
    const core::CameraManager::EdgePanDirection inverted = f.manager->computeEdgePan(5, 5, true);
    EXPECT_EQ(inverted.x, 1);
    EXPECT_EQ(inverted.y, 1);

    // The glide at the end of the pan takes the cubic-out curve; once it is
    // over, passages take the usual curve again.
    f.frame();
    // The last step left the vector at (1, 0, 0), so a pan is still running, which the glide needs
    // in order to start.
    f.manager->endEdgePan(795, 300, true);
    EXPECT_EQ(f.manager->getCameraState(), core::CameraStateMove2D);
    EXPECT_EQ(f.manager->getEasing(), math::easingCurve(math::eEasingCurveOutCubic));
    // The vector is already zero before the next frame, so the pan does not go on during the
    // glide.
    expectVectorNear(f.manager->getEdgePanVector(), V3(0, 0, 0), 0.0f, "cleared");
    f.frame(1000);
    EXPECT_EQ(f.manager->getCameraState(), core::CameraState2D);
    EXPECT_EQ(f.manager->getEasing(), math::easingCurve(math::eEasingCurveInOutCubic));
    f.switchEditionMode(core::eEditionModeStateTransition2DTo3D);
    EXPECT_EQ(f.manager->getEasing(), math::easingCurve(math::eEasingCurveInOutCubic));

    // Without a pan, or with apply false, the end starts nothing.
    CameraManagerFixture g;
    g.manager->endEdgePan(795, 300, true);
    g.manager->updateEdgePan(795, 300, false, true);
    g.manager->endEdgePan(795, 300, false);
    // One check covers both calls: the first ended with no pan begun, the second ended a running
    // pan with apply false. Had either started a glide, the state would be CameraStateMove2D, as
    // no frame has run to finish it.
    EXPECT_EQ(g.manager->getCameraState(), core::CameraState2D);
}
