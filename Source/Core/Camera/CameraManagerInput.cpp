// The camera manager's navigation input: movement keys, the on-screen
// sticks, pan and pinch gestures, the rotate gesture, the wheel, double taps
// and edge panning.
#include "Core/Camera/CameraManager.h"

#include "Core/Camera/CameraManagerHost.h"
#include "Engine3D/Camera.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIGestureRotateEvent.h"
#include "Engine3D/GUIKeyEvent.h"
#include "Engine3D/GUIWheelEvent.h"
#include "Engine3D/SceneNode.h"
#include "Math/Constants.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <cmath>

namespace core
{
namespace
{
using V3 = math::Vector3<float>;

constexpr int32_t kKeyC = 0x43;

enum EKeyDirection : int32_t
{
    eKeyForward = 1,
    eKeyLeft = 2,
    eKeyRight = 3,
    eKeyBack = 4,
};

// Several keys can share one direction. An entry's index in the table below is also its bit number
// in mPressedMoveKeys, so the table can hold at most 32 keys.
struct MoveKey
{
    int32_t key;
    EKeyDirection direction;
};

// W, Z, Up; A, Q, Left; D, Right; S, Down (Qt key codes).
constexpr MoveKey kMoveKeys[] = {
    {0x57, eKeyForward},      {0x5A, eKeyForward}, {0x01000013, eKeyForward}, {0x41, eKeyLeft},
    {0x51, eKeyLeft},         {0x01000012, eKeyLeft}, {0x44, eKeyRight},      {0x01000014, eKeyRight},
    {0x53, eKeyBack},         {0x01000015, eKeyBack},
};

// Returns the key's table index, which callers use as a bit number, or -1 for a key that does not
// move the camera. Test for -1 before shifting by it.
int moveKeyIndex(int32_t key)
{
    for (size_t i = 0; i < sizeof kMoveKeys / sizeof kMoveKeys[0]; ++i)
        if (kMoveKeys[i].key == key)
            return static_cast<int>(i);
    return -1;
}

// Unit step in stick space, with x to the right and y forward. Opposite directions are exact
// negatives, so holding both cancels out. Any value other than the first three directions counts
// as back.
V3 directionStep(int32_t direction)
{
    switch (direction)
    {
    case eKeyForward:
        return V3(0.0f, 1.0f, 0.0f);
    case eKeyLeft:
        return V3(-1.0f, 0.0f, 0.0f);
    case eKeyRight:
        return V3(1.0f, 0.0f, 0.0f);
    default:
        return V3(0.0f, -1.0f, 0.0f);
    }
}

// Screen dots per inch times the device pixel ratio; 96 and 1 without a platform.
double pixelDensity()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform ? platform->dpi() * platform->devicePixelRatio() : 96.0;
}

// The plan target that brings the grabbed ground point back under the pointer.
V3 planPosition(const V3& grabbed, const V3& now, const V3& position, float height)
{
    // The camera moves against the drag. With grabbed x 10, current x 12 and position x 50, the
    // new x is 48, which puts ground point 10 under the pointer again. The height is replaced, not
    // shifted.
    return V3(grabbed.x - now.x + position.x, grabbed.y - now.y + position.y, height);
}
} // namespace

// True while at least one key of the direction is down. W is bit 0 and Up is bit 2, so forward
// stays held until both bits are clear.
bool CameraManager::isKeyDirectionHeld(int32_t direction) const
{
    for (size_t i = 0; i < sizeof kMoveKeys / sizeof kMoveKeys[0]; ++i)
        if (kMoveKeys[i].direction == direction && (mPressedMoveKeys & (1u << i)))
            return true;
    return false;
}

// Adds the step on press and takes the same step off on release, so two held directions sum to a
// diagonal such as (1, 1, 0). Call it only when a direction changes between held and not held, or
// the stick will not return to rest.
void CameraManager::changeKeyDirection(int32_t direction, bool down)
{
    const V3 step = directionStep(direction);
    setLeftStick(down ? mLeftStick + step : mLeftStick - step);
}

void CameraManager::onKeyPressed(engine3D::GUIKeyEvent& event)
{
    // Control combinations are left unaccepted and set no key bit, so the matching release is
    // ignored as well.
    if (event.modifiers() & engine3D::eGUIModifierControl)
        return;
    host().hideCotation();
    const int index = moveKeyIndex(event.key());
    if (index >= 0)
    {
        // Keys count per direction: a second key of a held direction adds
        // nothing, so releasing both brings the input back to rest.
        const EKeyDirection direction = kMoveKeys[index].direction;
        // Must be read before the bit is set. Afterwards the direction would always look held and
        // the step would never be added. This also makes auto-repeated presses harmless.
        const bool wasHeld = isKeyDirectionHeld(direction);
        mPressedMoveKeys |= 1u << index;
        if (!wasHeld)
            changeKeyDirection(direction, true);
        event.setAccepted(true);
        return;
    }
    if (event.key() != kKeyC)
        return;
    // The toggle starts only from the settled orbit or first-person state. In the preview or
    // during a transition the key is accepted but changes nothing.
    if (cameraState.value() == CameraState3D)
    {
        if (perspectiveCameraState.value() == OrbitalCamera)
            setPerspectiveCameraState(TransitionToFPS);
        else if (perspectiveCameraState.value() == FPSCamera)
            setPerspectiveCameraState(TransitionToOrbital);
    }
    event.setAccepted(true);
}

void CameraManager::onKeyReleased(engine3D::GUIKeyEvent& event)
{
    const int index = moveKeyIndex(event.key());
    // A release without a recorded press must not subtract a step, or the stick would be left
    // pushed the opposite way. Control is not checked here, so a key pressed before Control went
    // down is still released.
    if (index < 0 || !(mPressedMoveKeys & (1u << index)))
        return;
    mPressedMoveKeys &= ~(1u << index);
    const EKeyDirection direction = kMoveKeys[index].direction;
    // The bit is already cleared, so this asks about the other keys. With W and Up down, releasing
    // W keeps the forward step and releasing Up then removes it.
    if (!isKeyDirectionHeld(direction))
        changeKeyDirection(direction, false);
    event.setAccepted(true);
}

// Shared by the movement keys and the on-screen stick. Only leaving or reaching rest switches the
// moving flag and asks for a repaint; a change between two non-zero values just replaces the
// stick.
void CameraManager::setLeftStick(const V3& stick)
{
    if (stick == mLeftStick)
        return;
    // Tests the old value, so it must come before the assignment. The clock starts once per
    // movement and is not restarted when the direction changes midway.
    if (mLeftStick == V3(0.0f, 0.0f, 0.0f))
    {
        mLeftStickClock.start();
        moving.set(true);
        host().requestRepaint();
    }
    mLeftStick = stick;
    // An unchanged stick has already returned above, so zero here means the movement has just
    // ended.
    if (stick == V3(0.0f, 0.0f, 0.0f))
    {
        moving.set(false);
        host().requestRepaint();
    }
}

// Works like the left stick's setter but touches neither the moving flag nor repaints. Only the
// clock starts when the stick leaves rest.
void CameraManager::setRightStick(const math::Vector2<float>& stick)
{
    if (stick == mRightStick)
        return;
    if (mRightStick == math::Vector2<float>(0.0f, 0.0f))
        mRightStickClock.start();
    mRightStick = stick;
}

// A press puts the stick at rest, and deflection arrives only through leftStickMoved.
void CameraManager::leftStickPressed()
{
    setLeftStick(V3(0.0f, 0.0f, 0.0f));
}

void CameraManager::leftStickReleased()
{
    setLeftStick(V3(0.0f, 0.0f, 0.0f));
}

void CameraManager::rightStickPressed()
{
    setRightStick(math::Vector2<float>(0.0f, 0.0f));
}

void CameraManager::rightStickReleased()
{
    setRightStick(math::Vector2<float>(0.0f, 0.0f));
}

void CameraManager::leftStickMoved(const math::Vector2<float>& value)
{
    const PerspectiveCameraState state = perspectiveCameraState.value();
    // Transitions ignore the stick, so it keeps its last value until a move in one of these
    // states, a press or a release.
    if (state != OrbitalCamera && state != Print3DPreview && state != FPSCamera)
        return;
    setLeftStick(V3(value.x, value.y, 0.0f));
    // Restarted even when the value is unchanged, so a stick held still in the preview also counts
    // as activity as long as move events arrive.
    if (state == Print3DPreview)
        mPreviewIdleClock.restart();
}

// Orbit and preview flip y, while first person flips x. An input of (0.5, 0.25) becomes (0.5,
// -0.25) in orbit and (-0.5, 0.25) in first person.
void CameraManager::rightStickMoved(const math::Vector2<float>& value)
{
    const PerspectiveCameraState state = perspectiveCameraState.value();
    if (state == OrbitalCamera || state == Print3DPreview)
        setRightStick(math::Vector2<float>(value.x, -value.y));
    else if (state == FPSCamera)
        setRightStick(math::Vector2<float>(-value.x, value.y));
    if (state == Print3DPreview)
        mPreviewIdleClock.restart();
}

// Radians turned per pixel when the given angle is spread over 4/3 of the GUI height. For 320
// degrees and a height of 900 that is 5.585 / 1200, about 0.0047. A view without height gets a
// fixed 0.1 instead of a division by zero.
float CameraManager::turnPerPixel(float radians) const
{
    const float h = static_cast<float>(host().guiReferenceSize().height);
    return h > 0.0f ? radians / (h * 4.0f / 3.0f) : 0.1f;
}

void CameraManager::onPanBegan(const engine3D::GUIGestureEvent& /*event*/)
{
    moving.set(true);
    host().requestRepaint();
    host().hideCotation();
}

void CameraManager::onPanEnded(const engine3D::GUIGestureEvent& /*event*/)
{
    moving.set(false);
    host().requestRepaint();
}

void CameraManager::onPanUpdated(const engine3D::GUIGestureEvent& event)
{
    // Each update applies only the movement since the previous event, so no drag start has to be
    // stored.
    const int32_t dx = event.position().x - event.previousPosition().x;
    const int32_t dy = event.position().y - event.previousPosition().y;
    const CameraManagerHost::ViewportSize reference = host().guiReferenceSize();
    // A view without a size moves nothing (rather than by an infinite amount).
    const float nx = reference.width > 0 ? static_cast<float>(dx) / static_cast<float>(reference.width) : 0.0f;
    const float ny = reference.height > 0 ? static_cast<float>(dy) / static_cast<float>(reference.height) : 0.0f;

    const bool rotation = event.pointerCount() == 1 && event.modifiers() == 0 &&
                          (event.buttons() == 0 || (event.buttons() & engine3D::eGUIMouseButtonLeft));
    // Rotation wins when both could match, as with left and middle held together by one pointer
    // without modifiers. Control with the left button translates, because rotation requires that
    // no modifier is down.
    const bool translation =
        !rotation && (event.pointerCount() == 2 || (event.buttons() & engine3D::eGUIMouseButtonMiddle) ||
                      (event.modifiers() & engine3D::eGUIModifierControl));
    // This also applies to the plan view below, which otherwise treats both kinds of drag alike.
    if (!rotation && !translation)
        return;

    const CameraState state = cameraState.value();
    const PerspectiveCameraState perspective = perspectiveCameraState.value();
    if (state == CameraState3D && (perspective == OrbitalCamera || perspective == Print3DPreview ||
                                   perspective == FPSCamera))
    {
        const bool preview = perspective == Print3DPreview;
        const bool walker = perspective == FPSCamera;
        if (preview)
            mPreviewIdleClock.restart();
        if (rotation && walker)
        {
            const float k = turnPerPixel(3.8397243f); // 220 degrees over 4/3 of the height
            setFpsPitch(mFpsPitch - static_cast<float>(dy) * k);
            setPerspectiveYaw(mPerspectiveYaw - static_cast<float>(dx) * k);
            return;
        }
        if (rotation)
        {
            const float k = turnPerPixel(5.5850534f); // 320 degrees over 4/3 of the height
            // The preview has its own yaw and pitch, so turning it leaves the orbit's orientation
            // untouched.
            if (preview)
            {
                setPrint3DPreviewPitch(mPrint3DPreviewPitch - static_cast<float>(dy) * k);
                setPrint3DPreviewYaw(mPrint3DPreviewYaw - static_cast<float>(dx) * k);
            }
            else
            {
                setOrbitPitch(mOrbitPitch - static_cast<float>(dy) * k);
                setPerspectiveYaw(mPerspectiveYaw - static_cast<float>(dx) * k);
            }
            return;
        }
        V3 forward, right;
        headingAxes(preview ? mPrint3DPreviewYaw : mPerspectiveYaw, forward, right);
        const V3 base = getEyeLevelPosition();
        // World distance for a drag across the whole view. At a density of 96 it is 9.6 in orbit
        // and preview and 2.88 in first person, so dragging a quarter of the width in orbit moves
        // 2.4. Dragging right moves the position left, and dragging down moves it forward.
        const float f = static_cast<float>(pixelDensity() * 0.01 * (walker ? 3.0 : 10.0));
        V3 moved(base.x + forward.x * ny * f - right.x * nx * f, base.y + forward.y * ny * f - right.y * nx * f,
                 kEyeHeight);
        if (preview)
        {
            // Pulled back onto the preview sphere along the line from its centre.
            const V3 centre(mPrint3DPreviewCentre.x, mPrint3DPreviewCentre.y, kEyeHeight);
            // With a radius of 10 and a distance of 12.5, the offset from the centre is scaled by
            // 0.8 and the position lands on the edge. Positions inside the radius are left alone.
            const float distance = moved.distance(centre);
            if (distance > mPrint3DPreviewRadius)
                moved = centre + (moved - centre) * (mPrint3DPreviewRadius / distance);
        }
        setPosition(moved);
        return;
    }
    if (state == CameraState2D &&
        (event.buttons() == 0 || (event.buttons() & (engine3D::eGUIMouseButtonLeft | engine3D::eGUIMouseButtonMiddle))))
    {
        // The ground point under the pointer stays under it.
        const V3 grabbed = host().projectScreenPoint(event.previousPosition().x, event.previousPosition().y);
        const V3 now = host().projectScreenPoint(event.position().x, event.position().y);
        setPosition(planPosition(grabbed, now, mPosition, kPlanHeight));
    }
}

void CameraManager::onPinchBegan(const engine3D::GUIGestureEvent& /*event*/)
{
    // Updates divide these start values by the gesture's scale instead of changing the current
    // ones, so successive updates do not compound.
    mPinchStartDistance =
        perspectiveCameraState.value() == Print3DPreview ? mPrint3DPreviewDistance : mOrbitDistance;
    mPinchStartZoom = orthoZoom.value();
    moving.set(true);
    host().requestRepaint();
}

void CameraManager::onPinchEnded(const engine3D::GUIGestureEvent& /*event*/)
{
    moving.set(false);
    host().requestRepaint();
}

void CameraManager::onPinchUpdated(const engine3D::GUIGestureEvent& event)
{
    const float scale = event.scale();
    // A scale of no size would divide by zero.
    if (!std::isfinite(scale) || scale <= 0.0f)
        return;
    const CameraState state = cameraState.value();
    if (state == CameraState3D)
    {
        // Spreading the fingers brings the camera closer: a start distance of 20 at scale 2 gives
        // 10. In first person a pinch changes nothing.
        if (perspectiveCameraState.value() == OrbitalCamera)
            setOrbitDistance(mPinchStartDistance / scale);
        else if (perspectiveCameraState.value() == Print3DPreview)
            setPrint3DPreviewDistance(mPinchStartDistance / scale);
    }
    else if (state == CameraState2D)
    {
        // The ground point under the pinch centre stays under it.
        const V3 grabbed = host().projectScreenPoint(event.position().x, event.position().y);
        // The zoom must change between the two projections. The first finds the ground point at
        // the old zoom, the second at the new one, and their difference is the shift that keeps
        // the point in place.
        setOrthoZoom(mPinchStartZoom / scale);
        const V3 now = host().projectScreenPoint(event.position().x, event.position().y);
        setPosition(planPosition(grabbed, now, mPosition, kPlanHeight));
    }
}

void CameraManager::onRotateGesture(const engine3D::GUIGestureRotateEvent& event)
{
    if (!camera.value() || host().editionModeState() != eEditionModeState3D ||
        cameraState.value() != CameraState3D)
        return;
    // Uses the same rate as a one-pointer orbit drag, with the event's value taking the place of
    // the pixel count.
    const float turn = turnPerPixel(5.5850534f) * static_cast<float>(event.value());
    switch (perspectiveCameraState.value())
    {
    case OrbitalCamera:
        setPerspectiveYaw(mPerspectiveYaw + turn);
        break;
    case Print3DPreview:
        setPrint3DPreviewYaw(mPrint3DPreviewYaw + turn);
        break;
    case FPSCamera:
        // First person turns the opposite way from orbit and preview for the same gesture.
        setPerspectiveYaw(mPerspectiveYaw - turn);
        break;
    default:
        break;
    }
}

void CameraManager::onWheel(const engine3D::GUIWheelEvent& event)
{
    if (!camera.value())
        return;
    const float delta = static_cast<float>(event.delta()) / 100.0f;
    // The change is split into 20 small steps, each computed from the previous result. A delta of
    // 120 gives s = 0.06.
    const float s = delta / 20.0f;
    if (host().editionModeState() == eEditionModeState2D)
    {
        // A running plan glide ignores the wheel.
        if (cameraState.value() == CameraStateMove2D)
            return;
        float zoom = orthoZoom.value();
        // With s = 0.06 each step multiplies the zoom by 0.988, about 0.79 after all 20. A
        // negative delta enlarges it instead.
        for (int i = 0; i < 20; ++i)
            zoom = zoom - (zoom / 5.0f) * s;
        setOrthoZoom(zoom);
        return;
    }
    const bool preview = perspectiveCameraState.value() == Print3DPreview;
    float distance = preview ? mPrint3DPreviewDistance : mOrbitDistance;
    // The step grows with distance: at 12 and s = 0.06 the first one is 7 * 0.06 * 0.25 = 0.105.
    // It shrinks to nothing at a distance of 1/3, so with ordinary deltas zooming in slows down
    // towards that value without crossing it.
    for (int i = 0; i < 20; ++i)
        distance = distance - static_cast<float>((static_cast<double>(distance) - 2.0) * 0.6 + 1.0) * s * 0.25f;
    // First person changes the orbit distance too; it shows when the orbit returns.
    if (preview)
        setPrint3DPreviewDistance(distance);
    else
        setOrbitDistance(distance);
}

void CameraManager::onDoubleTap(const engine3D::GUIGestureEvent& event)
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Received doubleTapped Event");
    const EEditionModeState mode = editionModeState.get();
    // The retarget points below are shared by the glides, so a tap during a passage or transition
    // must not overwrite them.
    if (mode == eEditionModeStateTransition2DTo3D || mode == eEditionModeStateTransition3DTo2D || isTransiting())
        return;
    const CameraState state = cameraState.value();
    if (state == CameraState2D)
    {
        // The plan glides to centre the tapped point; the zoom stays.
        mRetargetStart = V3(mPosition.x, mPosition.y, kPlanHeight);
        mRetargetEnd = host().projectScreenPoint(event.position().x, event.position().y);
        cameraState.set(CameraStateMove2D);
        return;
    }
    if (state != CameraState3D)
        return;
    const PerspectiveCameraState perspective = perspectiveCameraState.value();
    if (perspective == OrbitalCamera)
    {
        mRetargetStart = getEyeLevelPosition();
        // A tap on empty space retargets the orbit to the world origin. The height is then taken
        // from the start, so the glide stays level, and the target is clamped before the
        // transition begins.
        mRetargetEnd = host().pickSubEntity(event.position().x, event.position().y).value_or(V3(0.0f, 0.0f, 0.0f));
        mRetargetEnd.z = mRetargetStart.z;
        clampPosition(mRetargetEnd);
        setPerspectiveCameraState(TransitionToOrbitalTarget);
    }
    else if (perspective == FPSCamera)
    {
        // Unlike the orbit, first person ignores a tap on empty space.
        const std::optional<V3> hit = host().pickSubEntity(event.position().x, event.position().y);
        if (!hit)
            return;
        const V3 eye = getEyeLevelPosition();
        // The target is put at eye height so that the 2 m step back is purely horizontal. With the
        // eye at x = 0 and the hit at x = 10 the walker stops at 8; a walker already closer than 2
        // m backs away.
        mRetargetEnd = V3(hit->x, hit->y, eye.z);
        // The walker stops 2 m before the point, on its own side.
        mRetargetEnd += (eye - mRetargetEnd).normalized(math::LENGTH_THRESHOLD) * 2.0f;
        clampPosition(mRetargetEnd);
        // Taken after clamping, so the final view faces the hit point from where the walker really
        // stops. From 2 m away and 1.5 m above the hit, back.z is 0.6 and the pitch is about -0.64
        // radians, looking down.
        const V3 back = (mRetargetEnd - *hit).normalized(math::LENGTH_THRESHOLD);
        mFlyToPitch = static_cast<float>(std::asin(static_cast<double>(-back.z)));
        // Yaw 0 looks along +y, hence the quarter turn. Looking along +x, back points to -x: pi
        // plus pi/2 exceeds pi and wraps to -pi/2. The sum never exceeds 3 pi/2, so one
        // subtraction is enough.
        double yaw = std::atan2(static_cast<double>(back.y), static_cast<double>(back.x)) + 1.5707963267948966;
        if (yaw > 3.141592653589793)
            yaw -= 6.283185307179586;
        mFlyToYaw = static_cast<float>(yaw);
        setPerspectiveCameraState(TransitionToFPSTarget);
    }
}

// Gives -1, 0 or 1 per axis, with -1 at the left and top unless inverted. The right and bottom
// tests come last, so they win where zones overlap. It also updates the hold and panned flags, so
// it is not a pure query.
CameraManager::EdgePanDirection CameraManager::edgePanDirection(int32_t x, int32_t y, bool invert)
{
    const CameraManagerHost::ViewportSize size = host().renderTargetSize();
    const int32_t nearSign = invert ? 1 : -1;
    const int32_t farSign = -nearSign;
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    int32_t dx = px <= mLeftBorderZone ? nearSign : 0;
    int32_t dy = py <= mTopBorderZone ? nearSign : 0;
    if (px >= static_cast<float>(size.width) - mRightBorderZone)
        dx = farSign;
    if (py >= static_cast<float>(size.height) - mBottomBorderZone)
        dy = farSign;
    // While the hold is set, the zones report no direction. Leaving all of them clears it, and the
    // next entry pans again.
    if (dx == 0 && dy == 0)
        mEdgePanHold = false;
    else if (mEdgePanHold)
        dx = dy = 0;
    else
        mEdgePanned = true;
    return EdgePanDirection{dx, dy};
}

// Returns the direction without touching the stored direction or pan vector, but the hold and
// panned flags still change.
CameraManager::EdgePanDirection CameraManager::computeEdgePan(int32_t x, int32_t y, bool invert)
{
    return edgePanDirection(x, y, invert);
}

void CameraManager::updateEdgePan(int32_t x, int32_t y, bool invert, bool allow3D)
{
    if (cameraState.value() != CameraState2D && !allow3D)
        return;
    const EdgePanDirection old = mEdgePanDirection;
    const EdgePanDirection direction = edgePanDirection(x, y, invert);
    // Stored even when it is at rest, because endEdgePan uses it to tell whether the pointer was
    // still in a zone.
    mEdgePanDirection = direction;
    const EdgePanDirection rest;
    // The vector is rewritten only when the direction changes. In the top right corner without
    // inversion the direction is (1, -1), which gives a world vector of (1, 1) and keeps the old
    // z.
    if (direction == rest && old != rest)
        mEdgePanVector = V3(0.0f, 0.0f, 0.0f);
    else if (direction != rest && direction != old)
        // The current zone's direction (screen y grows downwards, world y
        // upwards); adding it to the previous one would accumulate.
        mEdgePanVector = V3(static_cast<float>(direction.x), static_cast<float>(-direction.y), mEdgePanVector.z);
}

void CameraManager::endEdgePan(int32_t x, int32_t y, bool apply)
{
    mEdgePanVector = V3(0.0f, 0.0f, 0.0f);
    // A glide follows only if the pan took effect and the last update was still inside a zone.
    // Otherwise the pan simply stops.
    if (apply && mEdgePanned && mEdgePanDirection != EdgePanDirection())
    {
        const CameraState state = cameraState.value();
        if (state == CameraState2D)
        {
            mRetargetStart = V3(mPosition.x, mPosition.y, kPlanHeight);
            mRetargetEnd = host().projectScreenPoint(x, y);
            // Along an axis the pan did not scroll, the view stays where it is.
            if (mEdgePanDirection.x == 0)
                mRetargetEnd.x = mRetargetStart.x;
            if (mEdgePanDirection.y == 0)
                mRetargetEnd.y = mRetargetStart.y;
            mRetargetEnd.z = kPlanHeight;
            // The curve and the glide flag are set before the state change that starts the glide,
            // as are its end points.
            mEasing = math::easingCurve(math::eEasingCurveOutCubic);
            mEdgePanGlide = true;
            cameraState.set(CameraStateMove2D);
        }
        else if (state == CameraState3D)
        {
            mRetargetStart = getEyeLevelPosition();
            mRetargetEnd = host().pickSubEntity(x, y).value_or(V3(0.0f, 0.0f, 0.0f));
            mRetargetEnd.z = mRetargetStart.z;
            // Only the orbit glides; first person would need an end
            // orientation, so it keeps the usual curve and stays put.
            if (perspectiveCameraState.value() == OrbitalCamera)
            {
                mEasing = math::easingCurve(math::eEasingCurveOutCubic);
                mEdgePanGlide = true;
                setPerspectiveCameraState(TransitionToOrbitalTarget);
            }
        }
    }
    // Reset on every path, with or without a glide, so that the next pan starts from rest.
    mEdgePanned = false;
    mEdgePanDirection = EdgePanDirection();
}

// Widths are measured in render target pixels, and the limits are inclusive. A left or top zone of
// 0 still matches pixel 0, while a right or bottom zone of 0 matches only once the pointer reaches
// the full width or height.
void CameraManager::setBorderZones(float left, float right, float top, float bottom)
{
    mLeftBorderZone = left;
    mRightBorderZone = right;
    mTopBorderZone = top;
    mBottomBorderZone = bottom;
}
} // namespace core
