// The camera manager's frame step: move and look inputs in the stable modes,
// the animation of every passage and its end.
#include "Core/Camera/CameraManager.h"

#include "Core/Camera/CameraManagerHost.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/SceneNode.h"

#include <algorithm>
#include <cmath>

namespace core
{
namespace
{
// Divides in double because a float holds whole numbers exactly only up to 16,777,216, under five
// hours of milliseconds; 1500 gives 1.5.
float seconds(int64_t milliseconds)
{
    return static_cast<float>(static_cast<double>(milliseconds) / 1000.0);
}
} // namespace

// Stick and edge pan add up before the length is capped, so using both at once is no faster than a
// full stick: (3, 4) has length 5 and becomes (0.6, 0.8).
CameraManager::V3 CameraManager::getMoveVector() const
{
    V3 move = mLeftStick + mEdgePanVector;
    const float length = move.length();
    // Shorter vectors stay as they are: a stick pushed half way moves at half speed.
    if (length > 1.0f)
        move = move / length;
    return move;
}

// Returns the eased progress of the running passage. `over` comes from the clock and not from the
// eased value, so the shape of the curve cannot end a passage early or late.
float CameraManager::passageFraction(bool& over) const
{
    const float t = seconds(mTransitionClock.elapsedMs());
    over = t >= mTransitionDuration;
    // A passage of no time is at its end at once.
    if (!(mTransitionDuration > 0.0f))
        return 1.0f;
    return static_cast<float>(mEasing(static_cast<double>(t / mTransitionDuration)));
}

// Moves `base` along the heading: move.y goes forward and move.x to the right, each with its own
// speed, both scaled by `k`. The height of `base` is discarded and the result lies at eye height.
CameraManager::V3 CameraManager::groundMove(const V3& base, float yaw, const V3& move, float k, float dtMove) const
{
    V3 forward, right;
    headingAxes(yaw, forward, right);
    const V3& s = mMoveSpeed3D;
    return V3(base.x + (forward.x * move.y * k * s.y + right.x * move.x * k * s.x) * dtMove,
              base.y + (forward.y * move.y * k * s.y + right.y * move.x * k * s.x) * dtMove, kEyeHeight);
}

// The easing curve is shared by the passages through passageFraction, so a glide that changed it
// must put the in-out cubic back. The flag makes the call harmless at the end of a passage that
// was no edge-pan glide.
void CameraManager::endGlide()
{
    if (!mEdgePanGlide)
        return;
    mEdgePanGlide = false;
    mEasing = math::easingCurve(math::eEasingCurveInOutCubic);
}

// Runs one frame: reads the inputs, then lets the current camera state move the camera or advance
// its passage. Moves and looks are timed by the stick clocks; `dt` serves only the self-turning
// preview.
void CameraManager::update(float dt)
{
    // Sampled before anything else runs, so a request made later in this frame is not mistaken for
    // an old one and dropped at the end.
    const bool passageAtItsEndAsked = mNextPassageAtItsEnd;
    // The result is discarded. The read stands ahead of the switch, so the switch works on
    // whatever camera state it leaves behind.
    editionModeState.get();
    // Asked before the switch can end the passage, so its last frame still requests one more,
    // which shows the stable state.
    if (isTransiting())
        host().requestRepaint();
    // Both laps are taken in every frame, so a stick that starts moving
    // integrates only the time since it left rest.
    const float dtMove = seconds(mLeftStickClock.lapMs());
    const float dtLook = seconds(mRightStickClock.lapMs());
    const V3 move = getMoveVector();

    switch (cameraState.value())
    {
    case CameraState2D:
        updatePlan(move, dtMove);
        break;
    case CameraState3D:
        updatePerspective(move, dtMove, dtLook, dt);
        break;
    case CameraStateMove2D:
    {
        bool over = false;
        const float f = passageFraction(over);
        if (over)
        {
            // The exact end point is set, free of rounding in the blend. endGlide comes after
            // passageFraction, which still needed the glide's curve.
            setPosition(mRetargetEnd);
            endGlide();
            cameraState.set(CameraState2D);
        }
        else
            setPosition(mRetargetStart + (mRetargetEnd - mRetargetStart) * f);
        // Reached by both branches, so the final frame shows the end point too. The height is
        // forced here, whatever height the glide's end points carry.
        mTransform2D.position = V3(mPosition.x, mPosition.y, kPlanHeight);
        setCameraTransform(mTransform2D);
        break;
    }
    case CameraStateTransition3DTo2D:
        updateTransition3DTo2D();
        break;
    case CameraStateTransition2DTo3D:
        updateTransition2DTo3D();
        break;
    default:
        break;
    }
    // A request made before this frame that no passage took is dropped: a
    // passage the user starts later keeps its duration. One made during the
    // frame waits for the next frame's reading of the edition mode.
    if (passageAtItsEndAsked)
        mNextPassageAtItsEnd = false;
}

// Runs without input as well: a zero move still brings the position to the plan's height and hands
// the transform to the camera.
void CameraManager::updatePlan(const V3& move, float dtMove)
{
    // Panning speed grows in proportion to the zoom: at 5 the configured speed applies as it is,
    // at 10 it doubles.
    const float k = orthoZoom.value() / 5.0f;
    setPosition(V3(mPosition.x + move.x * k * mMoveSpeed2D.x * dtMove,
                   mPosition.y + move.y * k * mMoveSpeed2D.y * dtMove, kPlanHeight));
    mTransform2D.position = V3(mPosition.x, mPosition.y, kPlanHeight);
    setCameraTransform(mTransform2D);
}

// The modes steered by input apply the look before the move, so the move follows this frame's
// heading, and then rebuild their preset from the new values. Most passages blend from the preset
// of the mode being left, which mPresetIndex still names, towards the preset of the mode to come.
void CameraManager::updatePerspective(const V3& move, float dtMove, float dtLook, float dt)
{
    bool over = false;
    switch (perspectiveCameraState.value())
    {
    case OrbitalCamera:
    {
        setOrbitPitch(mOrbitPitch + mRightStick.y * mOrbitLookSpeed.y * dtLook);
        setPerspectiveYaw(mPerspectiveYaw + mRightStick.x * mOrbitLookSpeed.x * dtLook);
        // The target moves faster when the camera is farther.
        const float k = (mOrbitDistance - 2.0f) * 0.2f + 1.0f;
        // With an orbit distance of 2 the factor k is 1, and with 12 it is 3. The position moved
        // here is the orbit target, not the camera itself.
        setPosition(groundMove(mPosition, mPerspectiveYaw, move, k, dtMove));
        computePerspectiveTransform(OrbitalCamera);
        setCameraTransform(mPresets[OrbitalCamera]);
        break;
    }
    case FPSCamera:
        setFpsPitch(mFpsPitch + mRightStick.y * mFpsLookSpeed.y * dtLook);
        setPerspectiveYaw(mPerspectiveYaw + mRightStick.x * mFpsLookSpeed.x * dtLook);
        // Unlocked, the move is turned by pitch as well as yaw, so a tilted view gives it a
        // vertical part. Locked, groundMove keeps the walker at eye height whatever the pitch.
        if (host().isCameraUnlocked())
        {
            // Free flight along the view direction, altitude included.
            const V3 d = (rotationAbout(V3(0.0f, 0.0f, 1.0f), mPerspectiveYaw) *
                          rotationAbout(V3(1.0f, 0.0f, 0.0f), mFpsPitch))
                             .rotate(move);
            const V3& s = mMoveSpeed3D;
            setPosition(mPosition + V3(d.x * s.x * dtMove, d.y * s.y * dtMove, d.z * s.z * dtMove));
        }
        else
            setPosition(groundMove(getEyeLevelPosition(), mPerspectiveYaw, move, 1.0f, dtMove));
        computePerspectiveTransform(FPSCamera);
        setCameraTransform(mPresets[FPSCamera]);
        break;
    case Print3DPreview:
    {
        if (anyMoveKeyHeld())
            mPreviewIdleClock.restart();
        // An idle preview turns by itself at 1/6 radian per second.
        const float spin = static_cast<uint64_t>(std::max<int64_t>(0, mPreviewIdleClock.elapsedMs())) >
                                   mAutoRotateDelayMs
                               ? dt
                               : 0.0f;
        // Pitch and yaw of the preview are kept apart from those of the other modes, so turning
        // the preview leaves the orbital and first-person angles alone.
        setPrint3DPreviewPitch(mPrint3DPreviewPitch + mRightStick.y * mOrbitLookSpeed.y * dtLook);
        setPrint3DPreviewYaw(mPrint3DPreviewYaw + mRightStick.x * mOrbitLookSpeed.x * dtLook + spin / 6.0f);
        const float k = (mPrint3DPreviewDistance - 2.0f) * 0.2f + 1.0f;
        // When the camera stands below the eye-level target, the forward part of the move is
        // reversed. The camera height compared is the one left by the previous transform, before
        // this frame's is computed.
        const V3 base = getEyeLevelPosition();
        V3 steered = move;
        if (base.z - mCameraNode->transform.value().position.z > 0.0f)
            steered.y = -steered.y;
        const V3 moved = groundMove(base, mPrint3DPreviewYaw, steered, k, dtMove);
        // The centre is put at eye height, where groundMove also puts the moved point, so the
        // distance test measures the horizontal offset alone.
        const V3 centre(mPrint3DPreviewCentre.x, mPrint3DPreviewCentre.y, kEyeHeight);
        // A move that would leave the preview sphere is dropped for this frame.
        if (moved.distance(centre) <= mPrint3DPreviewRadius)
            setPosition(moved);
        computePerspectiveTransform(Print3DPreview);
        setCameraTransform(mPresets[Print3DPreview]);
        break;
    }
    case ThumbnailCamera:
        // Rebuilt from the stored eye and target with z up; stick and key input has no effect in
        // this mode.
        mPresets[ThumbnailCamera].lookAt(mThumbnailEye, mThumbnailTarget, V3(0.0f, 0.0f, 1.0f));
        setCameraTransform(mPresets[ThumbnailCamera]);
        break;
    case TransitionToOrbital:
    case TransitionToFPS:
    case TransitionToFree:
    {
        const PerspectiveCameraState state = perspectiveCameraState.value();
        const PerspectiveCameraState end =
            state == TransitionToOrbital ? OrbitalCamera : (state == TransitionToFPS ? FPSCamera : FreeCamera);
        // The end preset is used as it stands and is not recomputed during the passage, so it must
        // be up to date when the passage begins.
        const float f = passageFraction(over);
        if (over)
            setPerspectiveCameraState(end);
        else
            setCameraTransform(getPreset(mPresetIndex).interpolate(mPresets[end], f, false));
        break;
    }
    case TransitionToOrbitalTarget:
    {
        const float f = passageFraction(over);
        if (over)
        {
            setPosition(mRetargetEnd);
            endGlide();
            setPerspectiveCameraState(OrbitalCamera);
            // Computed after the mode change, because entering a stable mode updates mPresetIndex,
            // and the preset wanted is that of the mode just entered.
            computePerspectiveTransform(mPresetIndex);
        }
        else
        {
            // The target glides and the preset is rebuilt around it, so the camera keeps its
            // angles and distance on the way, which a blend of two transforms would not express.
            setPosition(mRetargetStart + (mRetargetEnd - mRetargetStart) * f);
            computePerspectiveTransform(mPresetIndex);
            setCameraTransform(getPreset(mPresetIndex));
        }
        break;
    }
    // Position and angles are themselves the state of this passage: no start point is kept. With
    // 10 units to go, a c of 0.1 leaves 9, and a following c of 0.2 leaves 7.2.
    case TransitionToFPSTarget:
    {
        // Each frame covers the fraction c of the remaining way.
        const float c = std::min(1.0f, std::max(0.0f, passageFraction(over)));
        if (c == 1.0f)
        {
            // The mode is entered first so that the end values set below have the last word over
            // anything the entry sets.
            setPerspectiveCameraState(FPSCamera);
            // The end point and orientation exactly, not within a rounding of them.
            setPosition(mRetargetEnd);
            setFpsPitch(mFlyToPitch);
            setPerspectiveYaw(mFlyToYaw);
        }
        else
        {
            setPosition(mPosition + (mRetargetEnd - mPosition) * c);
            setFpsPitch(mFpsPitch + (mFlyToPitch - mFpsPitch) * c);
            // Wraps the yaw difference into -pi to pi so the walker turns the short way round.
            // From 3.0 to -3.0 the plain difference is -6.0; adding 3 pi gives about 3.42, and
            // taking off pi leaves a turn of about 0.28.
            const double twoPi = 2.0 * static_cast<double>(kPi);
            const double delta =
                std::fmod(std::fmod(static_cast<double>(mFlyToYaw) - mPerspectiveYaw, twoPi) + 3.0 * kPi, twoPi) - kPi;
            setPerspectiveYaw(mPerspectiveYaw + static_cast<float>(delta) * c);
        }
        computePerspectiveTransform(FPSCamera);
        setCameraTransform(mPresets[FPSCamera]);
        break;
    }
    case TransitionToPrint3DPreview:
    case TransitionPrint3DPreviewTo2D:
    {
        // Both passages blend towards the preview preset and differ in how they end, which the
        // state read here decides.
        const PerspectiveCameraState state = perspectiveCameraState.value();
        const float f = passageFraction(over);
        if (!over)
            setCameraTransform(getPreset(mPresetIndex).interpolate(mPresets[Print3DPreview], f, false));
        else if (state == TransitionToPrint3DPreview)
            host().hideGridAndRestoreLighting();
        else
            setPerspectiveCameraState(OrbitalCamera);
        break;
    }
    case TransitionPrint3DPreviewToPrint3DPreview:
    {
        // Both ends are the same mode and share one preset slot, which holds the new framing, so
        // the old one has to come from mTransitionStart.
        const float f = passageFraction(over);
        if (over)
            setPerspectiveCameraState(Print3DPreview);
        else
            setCameraTransform(mTransitionStart.interpolate(mPresets[Print3DPreview], f, false));
        break;
    }
    default:
        break;
    }
}

void CameraManager::updateTransition3DTo2D()
{
    bool over = false;
    const float f = passageFraction(over);
    // A passage of no time has no frame to show: blending by t / 0 would hand
    // a non-finite frustum and transform to the camera and the listeners.
    if (mTransitionDuration > 0.0f)
    {
        // Frustum and transform are blended by the same fraction, so projection and viewpoint stay
        // in step.
        engine3D::Frustum blend;
        blend.interpolate(mPerspectiveFrustum, mOrthoFrustum, f);
        if (engine3D::Camera* current = camera.value())
            current->setFrustum(blend);
        setCameraTransform(getPreset(mPresetIndex).interpolate(mTransform2D, f, false));
    }
    if (!over)
        return;
    // The state is already the plan when the host learns the new edition mode, so a reaction to
    // that change does not find the passage still running. The comparison avoids setting a mode
    // the host already has.
    cameraState.set(CameraState2D);
    CameraManagerHost& h = host();
    if (h.editionModeState() != eEditionModeState2D)
        h.setEditionModeState(eEditionModeState2D);
}

void CameraManager::updateTransition2DTo3D()
{
    bool over = false;
    const float f = passageFraction(over);
    if (over)
    {
        cameraState.set(CameraState3D);
        // The same passage leads to the 3D view and to the print view; the edition mode tells
        // which of the two was asked for.
        const EEditionModeState mode = editionModeState.get() == eEditionModeStateTransition2DToPrint3D
                                           ? eEditionModeStatePrint3D
                                           : eEditionModeState3D;
        CameraManagerHost& h = host();
        if (h.editionModeState() != mode)
            h.setEditionModeState(mode);
        return;
    }
    // Reached only while the passage runs. A passage of no time is over at once and has returned
    // above, so the fraction here comes from a positive duration.
    engine3D::Frustum blend;
    blend.interpolate(mOrthoFrustum, mPerspectiveFrustum, f);
    if (engine3D::Camera* current = camera.value())
        current->setFrustum(blend);
    setCameraTransform(mTransform2D.interpolate(getPreset(mPresetIndex), f, false));
}
} // namespace core
