/*
 * Turns the view parameters (target, yaw, pitch, distance, zoom) and the state changes into the
 * transform and frustum of the main camera. The angle, distance and target setters only store
 * checked values; computePerspectiveTransform builds a preset from them, and the view changes when
 * that preset reaches the camera node. Control comes down from the edition mode: its handler
 * writes cameraState, whose own handler swaps the frustum, starts a passage or lands on the plan
 * or on the preset mPresetIndex names. perspectiveCameraState chooses that index and prepares the
 * passages between 3D views. Both state machines share one transition clock and one duration, so
 * the handler that runs last decides how long a passage takes.
 */
#include "Core/Camera/CameraManager.h"

#include "Core/Camera/CameraManagerHost.h"
#include "Core/Camera/CameraManagerListener.h"
#include "Core/Camera/NothingKnownCameraManagerHost.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/Camera.h"
#include "Engine3D/SceneNode.h"
#include "Math/Constants.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>

namespace core
{
namespace
{
// The instance built last; a destructor clears it only while it still points to the object being
// destroyed.
CameraManager* gCameraManager = nullptr;

constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesToRadians = 0.017453292f;
// Pitch limits: a hair short of straight up or down, so that a look-at never
// degenerates; the orbit stays above the horizon unless the camera is unlocked.
constexpr float kMaxPitch = 1.5207964f;
// Pitch is negative when the eye is above the target. This bound is 30 degrees down, so a locked
// orbit at distance 20 keeps its eye at least 20 * sin(30 degrees) = 10 m above the target.
constexpr float kOrbitHighestPitch = -0.5235988f;
// Half the width of the area a locked camera may look at.
constexpr float kPositionLimit = 50.0f;
constexpr float kMinOrthoZoom = 5.0f;
constexpr float kMaxOrthoZoom = 100.0f;
constexpr float kMinDistance = 2.0f;
// Bounds the orbit only; the print preview has its own upper limit, mPrint3DPreviewMaxDistance,
// which can change at run time.
constexpr float kMaxOrbitDistance = 25.0f;
constexpr int32_t kToolState3DKeepsBrowser = 4;

const math::Vector3<float> kAxisX(1.0f, 0.0f, 0.0f);
const math::Vector3<float> kAxisZ(0.0f, 0.0f, 1.0f);

// Differs from clampLowerFirst only when low exceeds high, which a changeable upper limit makes
// possible. With low 2 and high 1, the value 1.5 gives 1 here and 2 there. NaN fails both
// comparisons and comes back unchanged, so callers filter it first.
float clampUpperFirst(float value, float low, float high)
{
    if (value > high)
        return high;
    return value < low ? low : value;
}

float clampLowerFirst(float value, float low, float high)
{
    if (value < low)
        return low;
    return value > high ? high : value;
}
} // namespace

CameraManager::CameraManager(CameraManagerHost* host) : mHost(host)
{
    gCameraManager = this;

    mCameraNode = std::make_unique<engine3D::SceneNode>();
    mOwnedCamera = std::make_unique<engine3D::Camera>();
    // A plain pointer beside the owning mOwnedCamera: a viewport may later put its own camera here
    // without ownership changing hands.
    camera.set(mOwnedCamera.get());
    engine3D::Camera::setCurrent(mOwnedCamera.get());
    mCameraNode->attachObject(mOwnedCamera.get());

    mPerspectiveFrustum.assign(mOwnedCamera->getFrustum());
    Settings* settings = Settings::instance();
    // The setting is in degrees, the frustum in radians: 60 becomes about 1.047.
    if (settings)
        mPerspectiveFrustum.setFieldOfView(settings->getFov() * kDegreesToRadians);
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Camera manager created without settings: the camera keeps its own field of view");

    // Takes its aspect ratio from the perspective frustum, so it has to come after the assign
    // above.
    mOrthoFrustum.assign(
        engine3D::Frustum(1.0f, orthoZoom.value(), mPerspectiveFrustum.aspectRatio.value(), 0.4f, 200.0f));

    // The view direction is straight down, parallel to z, so the up vector has to be y here; the
    // 3D presets can use z.
    mTransform2D.lookAt(V3(0.0f, 0.0f, 100.0f), V3(0.0f, 0.0f, 0.0f), V3(0.0f, 1.0f, 0.0f));
    const V3 above(-10.0f, 10.0f, 10.0f);
    const V3 level(-10.0f, 10.0f, 0.0f);
    // Starting values, so that getPreset has a real view to return before
    // computePerspectiveTransform first runs. First person (2) and thumbnail (4) start with a
    // level view, the others look down at the origin.
    for (int32_t i = 0; i < static_cast<int32_t>(mPresets.size()); ++i)
        mPresets[i].lookAt(i == 2 || i == 4 ? level : above, V3(0.0f, 0.0f, 0.0f), kAxisZ);

    mEasing = math::easingCurve(math::eEasingCurveInOutCubic);
    mLeftStickClock.start();
    mRightStickClock.start();
    mAutoRotateDelayMs = 3000;

    // Paired with removeListener in the destructor; in between, a changed field of view arrives
    // through onFovChanged.
    if (settings)
        settings->addListener(this);
}

CameraManager::~CameraManager()
{
    if (Settings* settings = Settings::instance())
        settings->removeListener(this);
    // The node goes before the camera attached to it, and the global current camera is cleared
    // before the camera is deleted, so neither is left holding a dangling pointer.
    mCameraNode.reset();
    engine3D::Camera::setCurrent(nullptr);
    mOwnedCamera.reset();
    camera.set(nullptr);
    if (gCameraManager == this)
        gCameraManager = nullptr;
}

math::Quaternion CameraManager::rotationAbout(const V3& axis, float angle)
{
    // A unit quaternion carries half the angle: a half turn about z gives w = cos(pi/2), about 0,
    // and z = sin(pi/2) = 1. An axis that is not of length 1 would give a quaternion that is no
    // pure rotation.
    const float half = angle / 2.0f;
    const float s = static_cast<float>(std::sin(static_cast<double>(half)));
    return math::Quaternion(static_cast<float>(std::cos(static_cast<double>(half))), axis.x * s, axis.y * s,
                            axis.z * s);
}

// Yaw 0 faces +y with +x to the right, and a positive yaw turns counterclockwise seen from above.
// For yaw pi/2, forward is (-1, 0, 0) and right is (0, 1, 0).
void CameraManager::headingAxes(float yaw, V3& forward, V3& right)
{
    const math::Quaternion q = rotationAbout(kAxisZ, yaw);
    forward = q.rotate(V3(0.0f, 1.0f, 0.0f));
    right = q.rotate(V3(1.0f, 0.0f, 0.0f));
}

CameraManager* CameraManager::instance()
{
    return gCameraManager;
}

// Returns a reference in every case, so callers need no null check. The fallback object is shared
// by all managers, while the flag that limits the log to one line belongs to each manager, and is
// mutable because the const getters come through here.
CameraManagerHost& CameraManager::host() const
{
    if (mHost)
        return *mHost;
    static NothingKnownCameraManagerHost nothingKnown;
    if (!mReportedNoHost)
    {
        mReportedNoHost = true;
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Camera manager has no application host: plan mode, locked camera and no viewport assumed");
    }
    return nothingKnown;
}

// Stores the bare pointer without a duplicate check: a listener must unregister before it is
// destroyed, and one added twice is called twice.
void CameraManager::addListener(CameraManagerListener* listener)
{
    mListeners.push_back(listener);
}

void CameraManager::removeListener(CameraManagerListener* listener)
{
    // Removes the first match only, so a listener added twice needs two removals. An unknown
    // pointer is ignored.
    const auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
}

template <typename Call>
void CameraManager::notify(Call call)
{
    // Over a copy, so a listener may register or unregister from its callback;
    // one that has unregistered meanwhile may already be gone and is skipped.
    const std::vector<CameraManagerListener*> listeners = mListeners;
    // The membership test runs just before each call, because an earlier callback may have changed
    // the list. A listener added during the loop is not in the copy and hears only the next
    // notification.
    for (CameraManagerListener* listener : listeners)
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            call(*listener);
}

void CameraManager::notifyTransiting()
{
    // Read once, so that listeners of one notification get the same answer even if a callback
    // changes the state.
    const bool transiting = isTransiting();
    notify([this, transiting](CameraManagerListener& l) { l.onTransitingChanged(this, transiting); });
}

void CameraManager::notifyCameraMoved()
{
    const math::Transform3 transform = mCameraNode->transform.value();
    notify([&transform](CameraManagerListener& l) { l.onCameraMoved(transform); });
}

void CameraManager::setClock(const utilities::Stopwatch::TimeSource& source)
{
    mRightStickClock = utilities::Stopwatch(source);
    mLeftStickClock = utilities::Stopwatch(source);
    mTransitionClock = utilities::Stopwatch(source);
    mPreviewIdleClock = utilities::Stopwatch(source);
    // Only the stick clocks start here; the transition and preview clocks are restarted by the
    // state handlers. Replacing them discards their elapsed time, so a passage that is running
    // loses its progress.
    mLeftStickClock.start();
    mRightStickClock.start();
}

CameraState CameraManager::getCameraState() const
{
    return cameraState.get();
}

PerspectiveCameraState CameraManager::getPerspectiveCameraState() const
{
    return perspectiveCameraState.get();
}

engine3D::Camera* CameraManager::currentCamera() const
{
    return camera.get();
}

bool CameraManager::isMoving() const
{
    return moving.get();
}

bool CameraManager::isTransiting() const
{
    const CameraState state = cameraState.value();
    if (state == CameraStateMove2D || state == CameraStateTransition3DTo2D || state == CameraStateTransition2DTo3D)
        return true;
    const PerspectiveCameraState perspective = perspectiveCameraState.value();
    // Relies on the order of the enumerators: a value inserted between these two counts as a
    // passage. TransitionPrint3DPreviewTo2D is left out, but on the usual route the camera state
    // is already CameraStateTransition3DTo2D and answers true above.
    return perspective >= TransitionToOrbital && perspective <= TransitionPrint3DPreviewToPrint3DPreview;
}

const math::Transform3& CameraManager::getCameraTransform() const
{
    return mCameraNode->transform.get();
}

float CameraManager::getOrthoZoom() const
{
    return orthoZoom.get();
}

float CameraManager::getFieldOfView() const
{
    return mPerspectiveFrustum.fieldOfView.value();
}

float CameraManager::getOrthoHeight() const
{
    return mOrthoFrustum.orthoHeight.value();
}

float CameraManager::getOrthoWidth() const
{
    return getOrthoHeight() * mOrthoFrustum.aspectRatio.value();
}

float CameraManager::getOrthoExtentMax() const
{
    return std::max(getOrthoHeight(), getOrthoWidth());
}

float CameraManager::getOrthoExtentMin() const
{
    return std::min(getOrthoHeight(), getOrthoWidth());
}

const math::Transform3& CameraManager::getPreset(int32_t index) const
{
    // An index out of range gives the nearest preset: -1 gives preset 0 and 9 gives preset 4.
    return mPresets[static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(mPresets.size()) - 1))];
}

CameraManager::V3 CameraManager::getEyeLevelPosition() const
{
    const CameraManagerHost& h = host();
    if (h.isCameraUnlocked())
        return mPosition;
    // Only the height is replaced: on a storey at 3 m the result lies at 4.7 m, with x and y still
    // those of the target.
    if (const std::optional<float> altitude = h.currentStoreyAltitude())
        return V3(mPosition.x, mPosition.y, *altitude + kEyeHeight);
    return mPosition;
}

CameraManager::V3 CameraManager::getSizeAtDistance(float distance) const
{
    const CameraManagerHost::ViewportSize size = host().mainViewportSize();
    engine3D::Camera* current = camera.value();
    // A viewport without area has no pixel to measure.
    if (!current || size.width <= 0 || size.height <= 0)
        return V3(0.0f, 0.0f, 0.0f);
    return current->getFrustum().getSizeAtDistance(size.width, size.height, distance);
}

float CameraManager::getWorldScale(const V3& point, float base) const
{
    const float distance = point.distance(mCameraNode->transform.value().position);
    const float pixel = getSizeAtDistance(distance).x;
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const double ratio = platform ? platform->devicePixelRatio() : 1.0;
    const float g = static_cast<float>(static_cast<double>(host().pointsToPixels()) * ratio) * pixel;
    const double grown = std::pow(static_cast<double>(base), static_cast<double>(g) / 0.001353);
    return static_cast<float>((grown + (1.0 - static_cast<double>(base))) * static_cast<double>(g));
}

// The setters below ignore NaN: it passes every clamp (each comparison is
// false) and would reach the camera's transform.
void CameraManager::setPosition(const V3& position)
{
    if (std::isnan(position.x) || std::isnan(position.y) || std::isnan(position.z))
        return;
    // Clamped in a copy, so mPosition never holds a target outside the limits, not even briefly.
    V3 clamped = position;
    clampPosition(clamped);
    mPosition = clamped;
}

// Leaves z alone, and leaves the whole vector alone while the camera is unlocked. Locked, x = 73
// becomes 50 and y = -60 becomes -50.
void CameraManager::clampPosition(V3& position) const
{
    if (host().isCameraUnlocked())
        return;
    position.x = clampLowerFirst(position.x, -kPositionLimit, kPositionLimit);
    position.y = clampLowerFirst(position.y, -kPositionLimit, kPositionLimit);
}

namespace
{
// Within (-2 pi, 2 pi), truncated towards zero; a yaw without a finite
// value keeps the current one.
float wrapYaw(float yaw, float current)
{
    if (!std::isfinite(yaw))
        return current;
    // The sign is kept: 7.0 becomes about 0.717 and -7.0 about -0.717. The same heading can
    // therefore be stored as two values a full turn apart, such as -0.785 and 5.498, so comparing
    // two yaws needs more than a subtraction.
    return yaw - std::trunc(yaw / kTwoPi) * kTwoPi;
}
} // namespace

void CameraManager::setPerspectiveYaw(float yaw)
{
    mPerspectiveYaw = wrapYaw(yaw, mPerspectiveYaw);
}

void CameraManager::setPrint3DPreviewYaw(float yaw)
{
    mPrint3DPreviewYaw = wrapYaw(yaw, mPrint3DPreviewYaw);
}

void CameraManager::setOrbitPitch(float pitch)
{
    if (std::isnan(pitch))
        return;
    const float lowered = pitch < -kMaxPitch ? -kMaxPitch : pitch;
    // The lock is looked up at each call: a pitch of 0 is stored as -0.5235988 while locked and as
    // 0 while unlocked. A stored pitch is not clamped again when the lock changes, only at the
    // next call.
    const float highest = host().isCameraUnlocked() ? kMaxPitch : kOrbitHighestPitch;
    mOrbitPitch = lowered > highest ? highest : lowered;
}

void CameraManager::setFpsPitch(float pitch)
{
    if (std::isnan(pitch))
        return;
    mFpsPitch = clampUpperFirst(pitch, -kMaxPitch, kMaxPitch);
}

void CameraManager::setPrint3DPreviewPitch(float pitch)
{
    if (std::isnan(pitch))
        return;
    mPrint3DPreviewPitch = clampLowerFirst(pitch, -kMaxPitch, kMaxPitch);
}

void CameraManager::setOrbitDistance(float distance)
{
    if (std::isnan(distance))
        return;
    mOrbitDistance = clampUpperFirst(distance, kMinDistance, kMaxOrbitDistance);
}

void CameraManager::setPrint3DPreviewDistance(float distance)
{
    if (std::isnan(distance))
        return;
    // The upper bound is the current limit, so setPrint3DPreviewMaxDistance has to be called first
    // when both change. With the initial limit of 40, a distance of 50 becomes 40.
    mPrint3DPreviewDistance = clampUpperFirst(distance, kMinDistance, mPrint3DPreviewMaxDistance);
}

void CameraManager::setPrint3DPreviewMaxDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    mPrint3DPreviewMaxDistance = distance;
}

void CameraManager::setPrint3DPreviewReference(float distance, const V3& target)
{
    // One bad component rejects the whole call, so the radius and the centre always belong to the
    // same reference.
    if (!std::isfinite(distance) || !std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return;
    mPrint3DPreviewRadius = distance;
    mPrint3DPreviewCentre = target;
}

void CameraManager::setOrthoZoom(float zoom)
{
    if (std::isnan(zoom))
        return;
    setOrthoZoomUnclamped(std::min(kMaxOrthoZoom, std::max(kMinOrthoZoom, zoom)));
}

void CameraManager::setOrthoZoomUnclamped(float zoom)
{
    // A width that is not a positive number has no orthographic projection.
    if (!std::isfinite(zoom) || zoom <= 0.0f)
        return;
    // An unchanged zoom stops here, without a notification and without handing the frustum over
    // again.
    if (zoom == orthoZoom.value())
        return;
    orthoZoom.set(zoom);
    mOrthoFrustum.setOrthoWidth(zoom);
    // Only the resting plan shows the new frustum at once. In the other states it is stored, and
    // the camera receives it when CameraState2D is entered.
    if (cameraState.value() == CameraState2D)
        if (engine3D::Camera* current = camera.value())
            current->setFrustum(mOrthoFrustum);
    notify([](CameraManagerListener& l) { l.onOrthoZoomChanged(1.0f); });
}

void CameraManager::setPerspectiveCameraState(PerspectiveCameraState state)
{
    perspectiveCameraState.set(state);
}

// Only stores the two points; the view follows when computePerspectiveTransform(ThumbnailCamera)
// rebuilds preset 4.
void CameraManager::setThumbnailView(const V3& eye, const V3& target)
{
    mThumbnailEye = eye;
    mThumbnailTarget = target;
}

void CameraManager::setCameraTransform(const math::Transform3& transform)
{
    // Breaks the cycle of repaint, same transform, repaint: a camera at rest asks for no further
    // frames.
    if (mCameraNode->transform.value() == transform)
        return;
    mCameraNode->transform.set(transform);
    notify([&transform](CameraManagerListener& l) { l.onCameraMoved(transform); });
    host().requestRepaint();
}

EEditionModeState CameraManager::editionModeStateBinding()
{
    return host().editionModeState();
}

void CameraManager::onEditionModeStateChanged()
{
    switch (editionModeState.cachedValue())
    {
    case eEditionModeState2D:
        cameraState.set(CameraState2D);
        break;
    case eEditionModeState3D:
    case eEditionModeStatePrint3D:
        cameraState.set(CameraState3D);
        break;
    case eEditionModeStateTransition2DTo3D:
    case eEditionModeStateTransition2DToPrint3D:
        cameraState.set(CameraStateTransition2DTo3D);
        break;
    case eEditionModeStateTransition3DTo2D:
        cameraState.set(CameraStateTransition3DTo2D);
        break;
    case eEditionModeStateTransitionPrint3DTo2D:
        // The order matters: this starts the camera-state passage, then the perspective state
        // below sets its duration to 0 and refreshes the orbital preset.
        cameraState.set(CameraStateTransition3DTo2D);
        setPerspectiveCameraState(TransitionPrint3DPreviewTo2D);
        break;
    default:
        // The passage into the print preview keeps the current view.
        break;
    }
}

// Called from both state handlers, so that these steps run whether first person is chosen inside
// the 3D view (finishSelection true) or was already chosen when the 3D view is reached (false).
void CameraManager::enterVisitorMode(bool finishSelection)
{
    CameraManagerHost& h = host();
    if (finishSelection)
        h.finishSelectionTool();
    h.clearSelection();
    if (h.toolState3D() != kToolState3DKeepsBrowser)
        h.setSelectedBrowser(0);
    h.updateToolsForVisitorMode();
}

void CameraManager::onCameraStateChanged()
{
    // A passage advances frame by frame, so one has to be requested for it to get going.
    if (isTransiting())
        host().requestRepaint();
    engine3D::Camera* current = camera.value();
    switch (cameraState.value())
    {
    case CameraState2D:
        // The frustum goes in before the transform, so that listeners told of the move already
        // find the plan's projection. The 3D case keeps the same order.
        if (current)
            current->setFrustum(mOrthoFrustum);
        setCameraTransform(mTransform2D);
        notifyTransiting();
        break;
    case CameraState3D:
    {
        const PerspectiveCameraState perspective = perspectiveCameraState.value();
        if (perspective == FPSCamera)
            enterVisitorMode(false);
        if (current)
            current->setFrustum(mPerspectiveFrustum);
        setCameraTransform(getPreset(mPresetIndex));
        notify([this, perspective](CameraManagerListener& l) { l.onPerspectiveCameraStateChanged(this, perspective); });
        notifyTransiting();
        break;
    }
    case CameraStateMove2D:
        startTransition(0);
        notifyTransiting();
        break;
    case CameraStateTransition3DTo2D:
    {
        // Read before startTransition, which clears the flag; read afterwards it would always be
        // false.
        const bool atItsEnd = mNextPassageAtItsEnd;
        startTransition(0);
        if (atItsEnd)
            // The plan as its frames show it, over the target: the passage
            // ends at the next frame on this transform.
            mTransform2D.position = V3(mPosition.x, mPosition.y, kPlanHeight);
        else if (mTransitionDuration != 0.0f)
            mTransform2D.position = V3(mPosition.x, mPosition.y, mOrthoFrustum.orthoHeight.value());
        notifyTransiting();
        break;
    }
    case CameraStateTransition2DTo3D:
    {
        const bool atItsEnd = mNextPassageAtItsEnd;
        startTransition(1);
        // The 3D view from the loaded angles and target: the passage ends at
        // the next frame on this preset.
        if (atItsEnd)
            computePerspectiveTransform(mPresetIndex);
        else if (mTransitionDuration != 0.0f)
        {
            // The plan's projection does not depend on the camera's height, but a perspective view
            // does. The passage therefore starts at a height equal to the visible height of the
            // plan, so a closer zoom starts lower, and mTransform2D takes the same position to
            // agree with the camera.
            math::Transform3 start = mCameraNode->transform.value();
            start.position.z = mOrthoFrustum.orthoHeight.value();
            setCameraTransform(start);
            mTransform2D.position = start.position;
            computePerspectiveTransform(mPresetIndex);
        }
        notifyTransiting();
        // Comes after startTransition, since the handler of this state sets the duration to 0 and
        // startTransition would overwrite it.
        if (editionModeState.get() == eEditionModeStateTransition2DToPrint3D)
            setPerspectiveCameraState(TransitionToPrint3DPreview);
        break;
    }
    default:
        break;
    }
}

void CameraManager::logAnalyticsEvent(const char* event)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->analyticsLogEvent(event, false);
}

// Stable states set mPresetIndex, passages leave it alone. During a passage it therefore still
// names the mode being left, which the duration choices below depend on.
void CameraManager::onPerspectiveCameraStateChanged()
{
    if (isTransiting())
        host().requestRepaint();
    const PerspectiveCameraState state = perspectiveCameraState.value();
    switch (state)
    {
    case FreeCamera:
        mPresetIndex = 0;
        break;
    case OrbitalCamera:
        logAnalyticsEvent("Switch_to_Aerial_view");
        mPresetIndex = 1;
        break;
    case FPSCamera:
        logAnalyticsEvent("Switch_to_Visit_view");
        // Outside the 3D view these steps wait: onCameraStateChanged runs them once CameraState3D
        // is reached.
        if (cameraState.value() == CameraState3D)
            enterVisitorMode(true);
        mPresetIndex = 2;
        break;
    case Print3DPreview:
        host().clearSelection();
        host().updateToolsForVisitorMode();
        mPresetIndex = 3;
        // The preview waits for its idle time before it turns by itself.
        mPreviewIdleClock.restart();
        break;
    case ThumbnailCamera:
        mPresetIndex = 4;
        break;
    case TransitionToOrbital:
        mTransitionClock.restart();
        // Coming from the free camera (0) or the preview (3) the change takes no time; from
        // another mode it takes one second. The destination preset is computed now so that the
        // frames have an end to move to.
        mTransitionDuration = mPresetIndex == 0 || mPresetIndex == 3 ? 0.0f : 1.0f;
        computePerspectiveTransform(OrbitalCamera);
        host().restoreSceneLighting();
        break;
    case TransitionToFPS:
        mTransitionClock.restart();
        mTransitionDuration = 1.0f;
        computePerspectiveTransform(FPSCamera);
        host().restoreSceneLighting();
        break;
    case TransitionToFree:
        mTransitionClock.restart();
        // The counterpart of the passage to the orbit: from orbital (1) the switch is immediate.
        // No preset is computed, because computePerspectiveTransform has no case for the free
        // camera.
        mTransitionDuration = mPresetIndex == 1 ? 0.0f : 1.0f;
        break;
    case TransitionToOrbitalTarget:
    case TransitionToFPSTarget:
        mTransitionClock.restart();
        mTransitionDuration = 1.0f;
        break;
    case TransitionToPrint3DPreview:
        host().clearSelection();
        host().updateToolsForVisitorMode();
        mTransitionDuration = 0.0f;
        computePerspectiveTransform(Print3DPreview);
        break;
    case TransitionPrint3DPreviewToPrint3DPreview:
        mTransitionClock.restart();
        // Has to be saved before computePerspectiveTransform, which turns the camera node at once;
        // saved later, the start would already have the new direction.
        mTransitionStart = mCameraNode->transform.value();
        mTransitionDuration = 1.0f;
        computePerspectiveTransform(Print3DPreview);
        break;
    case TransitionPrint3DPreviewTo2D:
        mTransitionClock.restart();
        mTransitionDuration = 0.0f;
        computePerspectiveTransform(OrbitalCamera);
        break;
    default:
        // Stored for whoever reads it, but nothing starts and nobody is told.
        return;
    }
    // The glides towards a picked point are internal: the user interface does
    // not hear of them.
    if (state != TransitionToOrbitalTarget && state != TransitionToFPSTarget)
        notify([this, state](CameraManagerListener& l) { l.onPerspectiveCameraStateChanged(this, state); });
    notifyTransiting();
}

void CameraManager::startTransition(int32_t index)
{
    // Held within the duration table, so an index out of range uses its first or last entry.
    const size_t entry = static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(mTransitionDurations.size()) - 1));
    const bool atItsEnd = mNextPassageAtItsEnd;
    // Cleared by whichever camera-state passage starts first, so the request shortens one passage
    // only.
    mNextPassageAtItsEnd = false;
    mTransitionDuration = mPresetIndex == Print3DPreview || atItsEnd ? 0.0f : mTransitionDurations[entry];
    mTransitionClock.restart();
}

void CameraManager::computePerspectiveTransform(int32_t mode)
{
    switch (mode)
    {
    case OrbitalCamera:
    {
        // Adding pi puts the eye behind the target, opposite to the heading, and the negated pitch
        // lifts it. With yaw -pi/4, pitch -30 degrees and distance 20, the eye lies at about
        // (-12.25, -12.25, +10) from the target.
        const math::Quaternion q = rotationAbout(kAxisZ, mPerspectiveYaw + kPi) * rotationAbout(kAxisX, -mOrbitPitch);
        const V3 target = getEyeLevelPosition();
        const V3 eye = target + q.rotate(V3(0.0f, mOrbitDistance, 0.0f));
        mPresets[OrbitalCamera].lookAt(eye, target, kAxisZ);
        break;
    }
    case FPSCamera:
        mPresets[FPSCamera].position = getEyeLevelPosition();
        // The added quarter turn lifts the local -z axis from straight down to the horizon: with
        // yaw 0 and pitch 0 it points along +y, the same forward that headingAxes gives.
        mPresets[FPSCamera].rotation =
            rotationAbout(kAxisZ, mPerspectiveYaw) * rotationAbout(kAxisX, mFpsPitch + 1.5707964f);
        break;
    case Print3DPreview:
    {
        const math::Quaternion q =
            rotationAbout(kAxisZ, mPrint3DPreviewYaw + kPi) * rotationAbout(kAxisX, -mPrint3DPreviewPitch);
        V3 target = getEyeLevelPosition();
        // The preview orbits a point at eye height above z = 0, whatever storey
        // getEyeLevelPosition took into account.
        target.z = kEyeHeight;
        const V3 offset = q.rotate(V3(0.0f, mPrint3DPreviewDistance, 0.0f));
        const V3 eye(target.x + offset.x, target.y + offset.y, offset.z + kEyeHeight);
        mPresets[Print3DPreview].lookAt(eye, target, kAxisZ);
        // The camera turns towards the new framing at once, where it stands;
        // the frame update then brings it there.
        math::Transform3 turned = mCameraNode->transform.value();
        const V3 p = turned.position;
        // Aims one unit ahead along the preset's own view direction, so the camera takes the new
        // orientation without leaving its place.
        turned.lookAt(p, p + (target - eye).normalized(math::LENGTH_THRESHOLD), kAxisZ);
        // Written straight to the node, not through setCameraTransform, so this turn neither
        // notifies listeners nor asks for a repaint.
        mCameraNode->transform.set(turned);
        break;
    }
    case ThumbnailCamera:
        mPresets[ThumbnailCamera].lookAt(mThumbnailEye, mThumbnailTarget, kAxisZ);
        break;
    default:
        break;
    }
}

void CameraManager::enterPrint3DPreview()
{
    mPrint3DPreviewPitch = -0.5235988f;
    computePerspectiveTransform(Print3DPreview);
    // A preview passage that is already running starts over from the camera's present transform
    // towards the recomputed preset. Writing the stable state here would cut it short.
    if (perspectiveCameraState.value() == TransitionPrint3DPreviewToPrint3DPreview)
    {
        mTransitionClock.restart();
        mTransitionStart = mCameraNode->transform.value();
        return;
    }
    setPerspectiveCameraState(Print3DPreview);
    CameraManagerHost& h = host();
    // Skipped when the application is already in this mode, which is the case when the edition
    // mode itself led to the preview.
    if (h.editionModeState() != eEditionModeStatePrint3D)
        h.setEditionModeState(eEditionModeStatePrint3D);
}

// Keeps both stored frusta at the same ratio, so that a switch between plan and 3D does not
// distort the picture. The rendering camera is the caller's to update.
void CameraManager::applyAspectRatio(float aspectRatio)
{
    mPerspectiveFrustum.setAspectRatio(aspectRatio);
    mOrthoFrustum.setAspectRatio(aspectRatio);
}

void CameraManager::onViewportSizeChanged(int width, int height)
{
    // A viewport without area would give an infinite or NaN projection; it
    // gets the ratio 1, as the viewport gives its own camera.
    const float aspect =
        width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    applyAspectRatio(aspect);
    engine3D::Camera* current = camera.value();
    if (current)
        current->setAspectRatio(aspect);
    if (cameraState.value() == CameraState2D)
    {
        // orthoZoom is a width, so it is applied again after the ratio has changed: the plan keeps
        // its visible width and the height adapts.
        mOrthoFrustum.setOrthoWidth(orthoZoom.value());
        if (current)
            current->setFrustum(mOrthoFrustum);
    }
    // The transform is the same as before, but what listeners derive from the view also depends on
    // the projection, so they are told anyway.
    notifyCameraMoved();
}

void CameraManager::onViewportCameraChanged(engine3D::Camera* newCamera)
{
    camera.set(newCamera);
    if (newCamera)
    {
        const float aspect = newCamera->getAspectRatio();
        // A ratio that is zero, negative or not finite is not taken over; the stored frusta then
        // keep their last one. The pointer itself may be null, which is why users of the camera
        // property test it.
        if (std::isfinite(aspect) && aspect > 0.0f)
            applyAspectRatio(aspect);
    }
    notifyCameraMoved();
}

void CameraManager::onFovChanged(Settings* /*settings*/, float degrees)
{
    const float radians = degrees * kDegreesToRadians;
    mPerspectiveFrustum.setFieldOfView(radians);
    // Only the resting 3D view changes at once; from other states the camera gets the new angle
    // with mPerspectiveFrustum when CameraState3D is entered.
    if (cameraState.value() == CameraState3D)
        if (engine3D::Camera* current = camera.value())
            current->setFieldOfView(radians);
}
} // namespace core
