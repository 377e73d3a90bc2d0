// The scale handles' drags: each step stretches the selected objects and
// plans from their state at the press.
#include "Core/Scene/ObjectGrips.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Architecture/Plan.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Scene/BoxSurfaceSnapping.h"
#include "Core/Scene/ScaleGrip.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/Camera.h"
#include "Engine3D/SceneNode.h"
#include "Math/AABB3.h"
#include "Math/Constants.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace core
{
namespace
{
using ScaleV3 = math::Vector3<float>;

// A catalogue box thinner than this on an axis is widened to kWidenedExtent,
// so that it can be scaled at all.
constexpr float kThinExtent = 0.001f;
constexpr float kWidenedExtent = 0.1f;
// Outside the plan a corner handle also lifts the top: its direction leans
// upwards and the pointer's sideways move becomes a height change.
constexpr float kCornerPlanFactor = 0.6666666f;
constexpr float kCornerHeight = 0.33333334f;
// The largest angle between a surface's normal and the handle's backward
// direction for the surface to take part in snapping.
constexpr double kCornerSnapAngle = 1.3962634;
constexpr double kAxisSnapAngle = 0.001;

bool isCornerGrip(int index)
{
    return index >= 4 && index <= 7;
}

// +1 or -1 by the sign bit, so that -0 counts as negative.
float signOf(float value)
{
    return std::signbit(value) ? -1.0f : 1.0f;
}

// The element's box in its own frame, scaled, with the face each axis moves.
struct StretchedBox
{
    ScaleV3 minimum{0.0f, 0.0f, 0.0f};
    ScaleV3 maximum{0.0f, 0.0f, 0.0f};
    // The catalogue extents and centre.
    ScaleV3 extent{0.0f, 0.0f, 0.0f};
    ScaleV3 centre{0.0f, 0.0f, 0.0f};
    bool movesMaximum[3] = {true, true, true};

    // Moves each axis's face by the delta, then keeps the extent between the
    // smallest scale and the largest extent by taking the shortfall or the
    // excess off that face.
    void moveFaces(const ScaleV3& delta)
    {
        for (size_t axis = 0; axis < 3; ++axis)
        {
            float& moved = movesMaximum[axis] ? maximum[axis] : minimum[axis];
            moved += delta[axis];
            const float length = maximum[axis] - minimum[axis];
            const float kept = std::min(std::max(length, SceneManager::ObjectGrips::kMinimumScale * extent[axis]),
                                        SceneManager::ObjectGrips::kMaximumExtent);
            if (kept == length)
                continue;
            if (movesMaximum[axis])
                maximum[axis] = minimum[axis] + kept;
            else
                minimum[axis] = maximum[axis] - kept;
        }
    }
    // The scale factors, all positive.
    ScaleV3 factors() const
    {
        ScaleV3 result;
        for (size_t axis = 0; axis < 3; ++axis)
            result[axis] = (maximum[axis] - minimum[axis]) / extent[axis];
        return result;
    }
    // The transform that puts the box where it stands, from the one at the
    // press: the faces that did not move stay in place; mirror is -1 for a
    // mirrored element.
    math::Transform3 placed(const math::Transform3& atPress, float mirror) const
    {
        const ScaleV3 scale = factors();
        const ScaleV3 middle = (minimum + maximum) * 0.5f;
        math::Transform3 result = atPress;
        result.position = atPress.position + atPress.rotation.rotate(middle - scale * centre);
        result.scale = ScaleV3(scale.x * mirror, scale.y, scale.z);
        return result;
    }
};

math::AABB3 widenedBox(math::AABB3 box)
{
    for (size_t axis = 0; axis < 3; ++axis)
        if (box.maximum[axis] - box.minimum[axis] < kThinExtent)
            box.maximum[axis] = box.minimum[axis] + kWidenedExtent;
    return box;
}

// The angle between the normal, normalised, and the direction (unit length);
// a vanishing normal makes a right angle.
double angleBetween(const ScaleV3& normal, const ScaleV3& direction)
{
    const double length = normal.length();
    if (length <= math::LENGTH_THRESHOLD)
        return 1.5707963267948966;
    const double cosine = normal.dot(direction) / length;
    return std::acos(std::min(1.0, std::max(-1.0, cosine)));
}

ScaleV3 currentCameraPosition()
{
    const CameraManager* cameras = CameraManager::instance();
    engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr;
    return camera ? camera->worldTransform.get().position : ScaleV3(0.0f);
}
} // namespace

void SceneManager::ObjectGrips::scaleGripMoved(ScaleGrip* grip, const math::Vector3<float>& projectedDelta,
                                               const math::Vector3<float>& rawDelta)
{
    std::vector<Selected> selected;
    if (!grip || !selectedObjectsAndPlans(selected))
        return;
    Application* application = Application::instance();
    // Every step starts again from the state at the press: the delta is the
    // pointer's move since the press, so a transform read before the undo
    // would stretch the element once more per step.
    application->commandGroupController().undoCurrentCommandGroup();

    const bool in3D = application->getEditionModeState() != eEditionModeState2D;
    const Settings* settings = application->settings();
    const bool snapOn = settings && settings->getSnap();
    const bool corner = isCornerGrip(grip->index());
    SceneManager* scene = SceneManager::instance();

    for (const Selected& entry : selected)
    {
        const math::Transform3 atPress = entry.object ? entry.object->transform() : entry.plan->transform();
        const math::AABB3 box = widenedBox(entry.object ? entry.object->localBox() : entry.plan->box());
        const float mirror = atPress.scale.x < 0.0f ? -1.0f : 1.0f;
        ScaleV3 direction = grip->computeScaleDirection();

        const bool roofObject = entry.object && entry.object->constraintType() == arch::ConstraintTypeRoof;
        ScaleV3 delta = projectedDelta;
        bool coupled = false;
        if (corner && roofObject)
        {
            delta = rawDelta;
        }
        else if (corner)
        {
            coupled = true;
            if (in3D)
            {
                direction = ScaleV3(direction.x * kCornerPlanFactor, direction.y * kCornerPlanFactor, kCornerHeight);
                delta.z = std::fabs(delta.x);
            }
        }

        const math::Quaternion toElement = atPress.rotation.inverse();
        const ScaleV3 d = toElement.rotate(direction);
        ScaleV3 step = toElement.rotate(delta);

        StretchedBox stretched;
        const ScaleV3 magnitude(std::fabs(atPress.scale.x), atPress.scale.y, atPress.scale.z);
        stretched.minimum = box.minimum * magnitude;
        stretched.maximum = box.maximum * magnitude;
        stretched.extent = box.maximum - box.minimum;
        stretched.centre = box.center();
        const ScaleV3 size = stretched.maximum - stretched.minimum;
        // A flattened width (a zero scale read from a project) couples nothing.
        if (coupled && size.x > 0.0f)
        {
            const float lead = step.x * signOf(d.x);
            step.y = (size.y / size.x) * lead * signOf(d.y);
            if (in3D)
                step.z = (size.z / size.x) * lead * signOf(d.z);
        }
        for (size_t axis = 0; axis < 3; ++axis)
        {
            const float face = std::signbit(d[axis]) ? stretched.minimum[axis] : stretched.maximum[axis];
            stretched.movesMaximum[axis] = !std::signbit(face);
        }
        stretched.moveFaces(step);
        math::Transform3 result = stretched.placed(atPress, mirror);

        arch::Storey* storey = entry.object ? entry.object->storey() : nullptr;
        if (entry.object && snapOn && storey && scene)
        {
            // The wall sides in the plan as in 3D (a stretched face meets a
            // wall from either side), the gables, the floors and, for ceiling
            // objects, the ceilings; a roof only its floors.
            const arch::EConstraintType type = entry.object->constraintType();
            const bool notRoof = type != arch::ConstraintTypeRoof;
            std::vector<arch::ConstraintSurface> candidates;
            storey->collectConstraintSurfaces(notRoof, false, false, false, notRoof, false, false, false, false,
                                              false, false, false, true, type == arch::ConstraintTypeRoomCeiling,
                                              false, currentCameraPosition(), true, entry.object, candidates);
            const double directionLength = direction.length();
            const ScaleV3 backwards =
                directionLength > math::LENGTH_THRESHOLD ? direction * static_cast<float>(-1.0 / directionLength)
                                                  : ScaleV3(0.0f);
            const double limit = corner ? kCornerSnapAngle : kAxisSnapAngle;
            std::vector<arch::ConstraintSurface> facing;
            for (const arch::ConstraintSurface& surface : candidates)
                if (angleBetween(surface.plane.normal, backwards) < limit)
                    facing.push_back(surface);
            std::vector<arch::ConstraintSurface> used;
            const ScaleV3 snapped = BoxSurfaceSnapping::snap(box, result, facing,
                                                             scene->snapDistance(result.position), used);
            scene->setConstraintSurfaces(used);
            stretched.moveFaces(toElement.rotate(snapped - result.position));
            result = stretched.placed(atPress, mirror);
        }

        if (entry.object)
            entry.object->setTransformWithConstraints(result);
        else
            entry.plan->setTransform(result);
    }
}

void SceneManager::ObjectGrips::scaleGripReleased(ScaleGrip*)
{
    std::vector<Selected> selected;
    Application* application = Application::instance();
    if (application && application->hasCommandGroup() && selectedObjectsAndPlans(selected))
        settleRelease(selected, &Application::notifyObjectsTranslated);
    // The surfaces shown during the drag go whatever the selection became.
    if (SceneManager* scene = SceneManager::instance())
        scene->setConstraintSurfaces({});
}
} // namespace core
