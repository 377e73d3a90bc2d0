#pragma once

#include "Core/Application/ApplicationListener.h"
#include "Core/Camera/CameraState.h"
#include "Core/EEditionModeState.h"
#include "Core/Camera/PerspectiveCameraState.h"
#include "Core/Settings/SettingsListener.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/ViewportListener.h"
#include "Math/EasingCurves.h"
#include "Math/Transform3.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"
#include "Utilities/Stopwatch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class Camera;
class SceneNode;
class GUIGestureEvent;
class GUIGestureRotateEvent;
class GUIKeyEvent;
class GUIWheelEvent;
} // namespace engine3D

namespace proto::core
{
class CameraManager;
}

namespace core
{
class CameraManagerHost;
class CameraManagerListener;

// Decides where the main camera is and how it gets there. It owns the camera
// the main viewport renders with and the scene node that camera hangs on, a
// perspective frustum for the 3D views and an orthographic one for the plan,
// the view parameters of every mode, one preset transform per stable 3D mode
// and a two-level state machine: the camera state (plan, 3D view and the
// passages between them) follows the application's edition mode; the
// perspective state says which 3D view is active.
//
// There is one instance, reachable through instance() from its construction
// to its destruction. Everything runs on the GUI thread. Units: metres and
// radians, world z up; the plan lies in z = 0 and is seen from above.
class CameraManager : public engine3D::ViewportListener, public SettingsListener, public ApplicationListener
{
public:
    using V3 = math::Vector3<float>;

    // The host answers what the application knows (edition mode, tools,
    // viewport, storey); without one the manager takes the "nothing known"
    // answers and logs one ERROR line the first time it asks.
    explicit CameraManager(CameraManagerHost* host = nullptr);
    ~CameraManager() override;
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    static CameraManager* instance();

    // Listeners are called in registration order, over a copy of the list; a
    // listener removed during a notification is not called any more by it.
    void addListener(CameraManagerListener* listener);
    void removeListener(CameraManagerListener* listener);

    // Replaces the time source of the four stopwatches (nanoseconds; empty:
    // the steady clock) and restarts the two input clocks on it.
    void setClock(const utilities::Stopwatch::TimeSource& source);

    // Reading.
    CameraState getCameraState() const;
    PerspectiveCameraState getPerspectiveCameraState() const;
    engine3D::Camera* currentCamera() const;
    // The node the manager's camera hangs on; what hangs under it moves with
    // the camera (the GUI layer does).
    engine3D::SceneNode* cameraNode() const { return mCameraNode.get(); }
    bool isMoving() const;
    // A camera-state passage or a perspective passage other than the way out
    // of the preview is running.
    bool isTransiting() const;
    const math::Transform3& getCameraTransform() const;
    const V3& getPosition() const { return mPosition; }
    float getPerspectiveYaw() const { return mPerspectiveYaw; }
    float getOrbitPitch() const { return mOrbitPitch; }
    float getOrbitDistance() const { return mOrbitDistance; }
    float getFpsPitch() const { return mFpsPitch; }
    float getPrint3DPreviewYaw() const { return mPrint3DPreviewYaw; }
    float getPrint3DPreviewPitch() const { return mPrint3DPreviewPitch; }
    float getPrint3DPreviewDistance() const { return mPrint3DPreviewDistance; }
    float getPrint3DPreviewMaxDistance() const { return mPrint3DPreviewMaxDistance; }
    float getOrthoZoom() const;
    float getFieldOfView() const;
    float getOrthoHeight() const;
    float getOrthoWidth() const;
    float getOrthoExtentMax() const;
    float getOrthoExtentMin() const;
    // The stable perspective mode last entered (0 to 4).
    int32_t getPresetIndex() const { return mPresetIndex; }
    // The camera transform of a stable perspective mode; index 0 to 4.
    const math::Transform3& getPreset(int32_t index) const;
    const math::Transform3& getTransform2D() const { return mTransform2D; }
    // Seconds of the running passage (0: it ends at the next frame).
    float getTransitionDuration() const { return mTransitionDuration; }
    const engine3D::Frustum& getPerspectiveFrustum() const { return mPerspectiveFrustum; }
    const engine3D::Frustum& getOrthoFrustum() const { return mOrthoFrustum; }
    // The target at the walker's eye height: on the current storey while the
    // camera is locked and a site is current, else the target itself.
    V3 getEyeLevelPosition() const;
    // The world size of one pixel of the main viewport at a view distance, as
    // (horizontal, vertical, horizontal); (0, 0, 0) for a viewport without area.
    V3 getSizeAtDistance(float distance) const;
    // The world size that keeps a grip or a label at a constant size on
    // screen at that point; base 1 gives the world size of one point.
    float getWorldScale(const V3& point, float base) const;

    // Setting: each does nothing when the value is unchanged; clamped values
    // take the bound they pass.
    void setPosition(const V3& position);
    // The x/y clamp of setPosition applied to a caller's vector.
    void clampPosition(V3& position) const;
    void setPerspectiveYaw(float yaw);
    void setPrint3DPreviewYaw(float yaw);
    void setOrbitPitch(float pitch);
    void setFpsPitch(float pitch);
    void setPrint3DPreviewPitch(float pitch);
    void setOrbitDistance(float distance);
    void setPrint3DPreviewDistance(float distance);
    // The current distance is not clamped again.
    void setPrint3DPreviewMaxDistance(float distance);
    // The preview's pans keep the target within `distance` of `target` (on
    // the ground plane): the printed selection stays in view.
    void setPrint3DPreviewReference(float distance, const V3& target);
    float getPrint3DPreviewReferenceDistance() const { return mPrint3DPreviewRadius; }
    const V3& getPrint3DPreviewReferenceTarget() const { return mPrint3DPreviewCentre; }
    // Visible width of the plan in metres, kept within [5, 100].
    void setOrthoZoom(float zoom);
    void setOrthoZoomUnclamped(float zoom);
    void setPerspectiveCameraState(PerspectiveCameraState state);
    // Eye and target of the thumbnail view (perspective state 4).
    void setThumbnailView(const V3& eye, const V3& target);
    // Moves the camera node; an unchanged transform neither notifies nor
    // asks for a repaint.
    void setCameraTransform(const math::Transform3& transform);

    // The state machine.
    void onEditionModeStateChanged();
    void onCameraStateChanged();
    void onPerspectiveCameraStateChanged();
    // Starts camera-state passage index (0: towards the plan or a 2D move,
    // 1: towards the 3D view); no time at all from the preview.
    void startTransition(int32_t index);
    // The camera-state passage that starts by the end of the next frame
    // takes no time and puts the camera in its end state at once: a project
    // opened with no view shown before has nothing to pass from, and its
    // view takes input from its first frame. Passages that start later keep
    // their durations.
    void startNextPassageAtItsEnd() { mNextPassageAtItsEnd = true; }
    // Recomputes preset `mode` (1 orbital, 2 first person, 3 preview,
    // 4 thumbnail) from the view parameters; other modes are left alone.
    void computePerspectiveTransform(int32_t mode);
    // Frames the 3D-print preview and switches to it.
    void enterPrint3DPreview();

    // The frame step, dt the frame time in seconds: reads the edition mode,
    // integrates the move and look inputs in the stable modes, animates the
    // running passage and ends it when its time is up.
    void update(float dt);

    // Navigation input.
    void onKeyPressed(engine3D::GUIKeyEvent& event);
    void onKeyReleased(engine3D::GUIKeyEvent& event);
    void setLeftStick(const V3& stick);
    void setRightStick(const math::Vector2<float>& stick);
    void leftStickPressed();
    void leftStickReleased();
    void leftStickMoved(const math::Vector2<float>& value);
    void rightStickPressed();
    void rightStickReleased();
    void rightStickMoved(const math::Vector2<float>& value);
    void onPanBegan(const engine3D::GUIGestureEvent& event);
    void onPanUpdated(const engine3D::GUIGestureEvent& event);
    void onPanEnded(const engine3D::GUIGestureEvent& event);
    void onPinchBegan(const engine3D::GUIGestureEvent& event);
    void onPinchUpdated(const engine3D::GUIGestureEvent& event);
    void onPinchEnded(const engine3D::GUIGestureEvent& event);
    void onRotateGesture(const engine3D::GUIGestureRotateEvent& event);
    void onWheel(const engine3D::GUIWheelEvent& event);
    void onDoubleTap(const engine3D::GUIGestureEvent& event);
    // Edge-pan direction: each of x and y is -1, 0 or +1 (screen axes).
    struct EdgePanDirection
    {
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const EdgePanDirection& o) const { return x == o.x && y == o.y; }
        bool operator!=(const EdgePanDirection& o) const { return !(*this == o); }
    };
    // Edge panning while something is dragged near a border of the view.
    void updateEdgePan(int32_t x, int32_t y, bool invert, bool allow3D);
    void endEdgePan(int32_t x, int32_t y, bool apply);
    EdgePanDirection computeEdgePan(int32_t x, int32_t y, bool invert);
    // Set by an editing tool when its drag begins: no edge panning until the
    // pointer has left every border zone.
    void setEdgePanHold(bool hold) { mEdgePanHold = hold; }
    // Border zones in pixels.
    void setBorderZones(float left, float right, float top, float bottom);
    float getLeftBorderZone() const { return mLeftBorderZone; }
    float getRightBorderZone() const { return mRightBorderZone; }
    float getTopBorderZone() const { return mTopBorderZone; }
    float getBottomBorderZone() const { return mBottomBorderZone; }
    const V3& getLeftStick() const { return mLeftStick; }
    const math::Vector2<float>& getRightStick() const { return mRightStick; }
    const V3& getEdgePanVector() const { return mEdgePanVector; }
    // The move input of a frame: sticks, keys and edge panning, shortened
    // to length 1 when longer.
    V3 getMoveVector() const;
    math::EasingFunction getEasing() const { return mEasing; }

    // Persistence: the stable mode, the 2D zoom, the target and the orbital
    // and first-person angles. A project of format version below 4 stored
    // the yaw a quarter turn off and the target's axes rotated.
    void save(proto::core::CameraManager& message) const;
    void load(const proto::core::CameraManager& message, uint32_t protoVersion);
    // Whether what a save would write differs from what the last save wrote
    // or the last load left. Moving the camera is no edit, so no frame saves
    // it: leaving the project asks this to keep the view the user left.
    bool hasUnsavedView() const;

    // Viewport and settings slots.
    void onViewportSizeChanged(int width, int height) override;
    void onViewportCameraChanged(engine3D::Camera* camera) override;
    void onFovChanged(Settings* settings, float degrees) override;

    void emptySlot() {}
    EEditionModeState editionModeStateBinding();

private:
    static constexpr float kPi = 3.1415927f;
    // Eye height of the walker and height of the orbit centre, in metres.
    static constexpr float kEyeHeight = 1.7f;
    // Height of the camera above the plan, in metres.
    static constexpr float kPlanHeight = 100.0f;

    // The rotation by angle about a unit axis, sine and cosine of the
    // single-precision half angle taken in double.
    static math::Quaternion rotationAbout(const V3& axis, float angle);
    // The forward and right axes on the ground for a yaw.
    static void headingAxes(float yaw, V3& forward, V3& right);

    CameraManagerHost& host() const;
    // Fills the message with the view a save writes.
    void writeView(proto::core::CameraManager& message) const;
    template <typename Call>
    void notify(Call call);
    void notifyTransiting();
    void notifyCameraMoved();
    // Applies an aspect ratio to both frusta and to the camera; a size
    // without area gives 1.
    void applyAspectRatio(float aspectRatio);
    // The selection and browser steps of entering first person in the 3D view.
    void enterVisitorMode(bool finishSelection);
    static void logAnalyticsEvent(const char* event);
    // The eased fraction of the running passage and whether its time is up.
    float passageFraction(bool& over) const;
    void updatePlan(const V3& move, float dtMove);
    void updatePerspective(const V3& move, float dtMove, float dtLook, float dt);
    void updateTransition3DTo2D();
    void updateTransition2DTo3D();
    // The ground move of the 3D modes from base b with speed factor k (z 1.7).
    V3 groundMove(const V3& base, float yaw, const V3& move, float k, float dtMove) const;
    // Ends an edge pan's glide: later passages take the usual curve again.
    void endGlide();
    // Keys: the direction a movement key drives (0 none), and the stick
    // change of that direction.
    void changeKeyDirection(int32_t direction, bool down);
    bool isKeyDirectionHeld(int32_t direction) const;
    bool anyMoveKeyHeld() const { return mPressedMoveKeys != 0; }
    EdgePanDirection edgePanDirection(int32_t x, int32_t y, bool invert);
    // The pan's reference height in pixels, for the turn per pixel.
    float turnPerPixel(float radians) const;

    CameraManagerHost* mHost;
    mutable bool mReportedNoHost = false;
    // The bytes of the camera message last saved or left by a load.
    mutable std::string mSavedView;
    std::vector<CameraManagerListener*> mListeners;

public:
    utilities::Property<EEditionModeState, CameraManager, &CameraManager::editionModeStateBinding,
                        &CameraManager::onEditionModeStateChanged>
        editionModeState{this};
    utilities::BasicProperty<CameraState, CameraManager, &CameraManager::onCameraStateChanged> cameraState{
        this, CameraState2D};

private:
    int32_t mPresetIndex = 1;

public:
    utilities::BasicProperty<PerspectiveCameraState, CameraManager, &CameraManager::onPerspectiveCameraStateChanged>
        perspectiveCameraState{this, OrbitalCamera};

private:
    engine3D::Frustum mPerspectiveFrustum;
    engine3D::Frustum mOrthoFrustum;
    float mTransitionDuration = 0.0f;
    math::Transform3 mTransform2D;
    std::array<math::Transform3, 5> mPresets;
    std::array<float, 3> mTransitionDurations{1.0f, 1.0f, 1.0f};
    // The camera created here; `camera` may point to another one that a
    // viewport gave, which stays its owner's to delete.
    std::unique_ptr<engine3D::Camera> mOwnedCamera;

public:
    utilities::BasicProperty<engine3D::Camera*, CameraManager, &CameraManager::emptySlot> camera{this, nullptr};

private:
    std::unique_ptr<engine3D::SceneNode> mCameraNode;
    math::Vector2<float> mOrbitLookSpeed{0.5f, 0.5f};
    math::Vector2<float> mFpsLookSpeed{0.6283185f, 0.6283185f};
    math::Vector2<float> mRightStick{0.0f, 0.0f};
    utilities::Stopwatch mRightStickClock;
    V3 mLeftStick{0.0f, 0.0f, 0.0f};
    V3 mEdgePanVector{0.0f, 0.0f, 0.0f};
    utilities::Stopwatch mLeftStickClock;
    V3 mMoveSpeed2D{1.25f, 1.25f, 1.25f};
    V3 mMoveSpeed3D{2.5f, 2.5f, 2.5f};
    V3 mPosition{0.0f, 0.0f, 0.0f};

public:
    utilities::BasicProperty<float, CameraManager, &CameraManager::emptySlot> orthoZoom{this, 5.0f};

private:
    float mPerspectiveYaw = -0.7853982f;
    float mPrint3DPreviewYaw = -0.7853982f;
    float mOrbitPitch = -0.5235988f;
    float mPrint3DPreviewPitch = -0.5235988f;
    float mOrbitDistance = 20.0f;
    float mPrint3DPreviewDistance = 20.0f;
    float mPrint3DPreviewMaxDistance = 40.0f;
    float mFpsPitch = 0.0f;
    EdgePanDirection mEdgePanDirection;
    bool mEdgePanHold = false;
    bool mEdgePanned = false;
    V3 mRetargetStart{0.0f, 0.0f, 0.0f};
    V3 mRetargetEnd{0.0f, 0.0f, 0.0f};
    float mFlyToPitch = 0.0f;
    float mFlyToYaw = 0.0f;
    utilities::Stopwatch mTransitionClock;
    V3 mThumbnailEye{0.0f, 0.0f, 0.0f};
    V3 mThumbnailTarget{0.0f, 0.0f, 0.0f};
    math::EasingFunction mEasing = nullptr;
    float mPinchStartDistance = 0.0f;
    float mPinchStartZoom = 0.0f;
    float mLeftBorderZone = 0.0f;
    float mRightBorderZone = 0.0f;
    float mTopBorderZone = 0.0f;
    float mBottomBorderZone = 0.0f;
    // One bit per movement key held (W, Z, Up, A, Q, Left, D, Right, S,
    // Down): a direction stays held while any of its keys is.
    uint32_t mPressedMoveKeys = 0;
    // The easing was switched to cubic-out for an edge pan's glide.
    bool mEdgePanGlide = false;
    // Set by startNextPassageAtItsEnd until a passage starts or the next
    // frame ends.
    bool mNextPassageAtItsEnd = false;

public:
    // True while the user moves the camera.
    utilities::BasicProperty<bool, CameraManager, &CameraManager::emptySlot> moving{this, false};

    // The idle time in ms after which the print preview turns by itself.
    uint64_t previewRotationDelay() const { return mAutoRotateDelayMs; }
    void setPreviewRotationDelay(uint64_t milliseconds) { mAutoRotateDelayMs = milliseconds; }

private:
    utilities::Stopwatch mPreviewIdleClock;
    float mPrint3DPreviewRadius = 20.0f;
    V3 mPrint3DPreviewCentre{0.0f, 0.0f, 0.0f};
    math::Transform3 mTransitionStart;
    uint64_t mAutoRotateDelayMs = 3000;
};
} // namespace core
