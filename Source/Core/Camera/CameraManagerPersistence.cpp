// The camera manager's part of a saved project: the stable mode, the 2D zoom,
// the target and the orbital and first-person angles.
#include "Core/Camera/CameraManager.h"

#include "Core/core.pb.h"
#include "Math/math.pb.h"

#include <cmath>

namespace core
{
namespace
{
// Projects of a format version below this stored the yaw a quarter turn off
// and the target with its axes rotated.
constexpr uint32_t kFirstCurrentVersion = 4;
constexpr float kPreviewDistance = 20.0f;
} // namespace

void CameraManager::save(proto::core::CameraManager& message) const
{
    writeView(message);
    mSavedView = message.SerializePartialAsString();
}

void CameraManager::writeView(proto::core::CameraManager& message) const
{
    // The preset index is the stable mode last entered, so a project saved
    // during a passage stores the mode it started from; the preview is not kept.
    message.set_perspective_camera_state(mPresetIndex == Print3DPreview ? OrbitalCamera : mPresetIndex);
    message.set_ortho_zoom(orthoZoom.value());
    message.set_perspective_yaw(mPerspectiveYaw);
    message.set_orbit_pitch(mOrbitPitch);
    message.set_orbit_distance(mOrbitDistance);
    message.set_fps_pitch(mFpsPitch);
    // On the plan every frame holds the camera at the plan's height, so
    // that is the height a plan view has: a load's own height would
    // otherwise read as a move once the first frame has run, and leaving the
    // untouched project would write it again.
    const int32_t state = cameraState.value();
    const bool onThePlan = state == CameraState2D || state == CameraStateMove2D;
    V3(mPosition.x, mPosition.y, onThePlan ? kPlanHeight : mPosition.z).toMessage(*message.mutable_position());
}

bool CameraManager::hasUnsavedView() const
{
    proto::core::CameraManager message;
    writeView(message);
    return message.SerializePartialAsString() != mSavedView;
}

void CameraManager::load(const proto::core::CameraManager& message, uint32_t protoVersion)
{
    const bool old = protoVersion < kFirstCurrentVersion;
    // Only the orbital and first-person modes survive a load. Anything else
    // becomes orbital before it is set, so a stored passage or preview never
    // runs its side effects (grid, lighting, selection) while loading.
    const int32_t stored = message.perspective_camera_state();
    const PerspectiveCameraState state = stored == FPSCamera ? FPSCamera : OrbitalCamera;
    setPerspectiveCameraState(state);
    mPresetIndex = state;

    // Values that are not finite keep the current ones.
    if (std::isfinite(message.ortho_zoom()))
        setOrthoZoom(message.ortho_zoom());
    const float yaw = message.perspective_yaw() + (old ? 1.5707964f : 0.0f);
    if (std::isfinite(yaw) && yaw != mPerspectiveYaw)
        setPerspectiveYaw(yaw);
    mPrint3DPreviewYaw = -0.7853982f;
    if (std::isfinite(message.orbit_pitch()))
        setOrbitPitch(message.orbit_pitch());
    mPrint3DPreviewPitch = -0.5235988f;
    if (std::isfinite(message.orbit_distance()))
        setOrbitDistance(message.orbit_distance());
    if (mPrint3DPreviewDistance != kPreviewDistance)
        setPrint3DPreviewDistance(kPreviewDistance);
    if (std::isfinite(message.fps_pitch()))
        setFpsPitch(message.fps_pitch());
    if (message.has_position())
    {
        const proto::math::Vector3f& p = message.position();
        if (std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()))
            setPosition(old ? V3(p.z(), p.x(), p.y()) : V3(p.x(), p.y(), p.z()));
    }
    // A loaded project always opens on the plan.
    cameraState.set(CameraState2D);
    // What the project holds now, as a save would write it (clamped and
    // converted): a view that no one moves is not written again.
    proto::core::CameraManager loaded;
    save(loaded);
}
} // namespace core
