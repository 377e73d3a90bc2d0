#include "Core/Scene/RotateGrip.h"

#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/IObjectGrips.h"
#include "Engine3D/SceneNode.h"
#include "Math/Constants.h"

#include <cmath>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

const char* const kGripName = "rotateGrip";
const char* const kOverlayName = "rotateGripOverlay";
const char* const kRotateGripImage = "controlPoint_arrowCircle.webp";
// Lengths at or below this count as zero.
constexpr double kTurnLengthEpsilon = 1.1920929e-7;
// Cosines this close to 1 or -1 are taken as exactly 0 or pi turned.
constexpr double kCosineSnap = 0.9999999;

// The vector at unit length, or zero when it is not longer than the epsilon.
template <typename Vector>
Vector unitOrZero(const Vector& v, double length)
{
    return length > kTurnLengthEpsilon ? v * (1.0 / length) : v * 0.0;
}

struct Flat
{
    double x;
    double y;
    Flat operator*(double s) const { return {x * s, y * s}; }
};

// The direction normalised in 3D, flattened onto the ground and normalised
// again.
Flat groundDirection(const V3& v)
{
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    const Flat flat = unitOrZero(Flat{x, y}, length);
    return unitOrZero(flat, std::sqrt(flat.x * flat.x + flat.y * flat.y));
}

GripParts::Quad rotateQuad()
{
    const float n = RotateGrip::kQuadNear;
    const float f = RotateGrip::kQuadFar;
    const float h = RotateGrip::kQuadHeight;
    return {{V3(-n, -f, h), V3(f, -f, h), V3(f, n, h), V3(-n, n, h)},
            {V2(0.0f, 0.0f), V2(1.0f, 0.0f), V2(1.0f, 1.0f), V2(0.0f, 1.0f)}};
}
} // namespace

RotateGrip::RotateGripEntity::RotateGripEntity(RotateGrip* grip) : Entity(eKindGrip), mGrip(grip)
{
}

void RotateGrip::RotateGripEntity::pressed(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent*)
{
    mGrip->pressed(point);
}

bool RotateGrip::RotateGripEntity::released(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*)
{
    return mGrip->released();
}

bool RotateGrip::RotateGripEntity::dragged(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent*)
{
    return mGrip->moved(point);
}

RotateGrip::RotateGrip(IObjectGrips* owner) : GripHandle(owner)
{
    auto* gripEntity = new RotateGripEntity(this);
    adoptEntity(gripEntity);

    const GripParts::Quad quad = rotateQuad();
    mGripSubEntity = GripParts::createTexturedPart(*gripEntity, kGripName, kGripName, kRotateGripImage, quad);
    mOverlaySubEntity = GripParts::createTexturedPart(*gripEntity, kOverlayName, kOverlayName, kRotateGripImage, quad);
    GripParts::disableFaceCulling(*mGripSubEntity);
    GripParts::showInOverlay(*mOverlaySubEntity, kOverlayOrder);
    // The selection tool hands pans on highlighted entities to their
    // pressed, dragged and released operations.
    gripEntity->setHighlighted(true);
}

RotateGrip::~RotateGrip() = default;

void RotateGrip::setNodePosition(const math::Vector3<float>& position)
{
    math::Transform3 placed = sceneNode()->transform.value();
    placed.position = position;
    sceneNode()->transform.set(placed);
}

void RotateGrip::setNodeRotation(const math::Quaternion& rotation)
{
    math::Transform3 placed = sceneNode()->transform.value();
    placed.rotation = rotation;
    sceneNode()->transform.set(placed);
}

bool RotateGrip::isActive() const
{
    return mPosition.get() != GripParts::kNoDrag;
}

void RotateGrip::update(EEditionModeState state, float dt, int flags)
{
    visibleDirty.get();
    scaleDirty.get();
    entity()->updateApplicationEditionModeState(state, dt, flags);
}

void RotateGrip::pressed(const math::Vector3<float>& point)
{
    mPosition.set(point);
    if (IObjectGrips* grips = owner())
        grips->rotateGripPressed(this);
}

bool RotateGrip::moved(const math::Vector3<float>& point)
{
    // A drag without its press would measure from the far-away idle
    // position and turn the selection by a meaningless angle.
    if (mPosition.value() == GripParts::kNoDrag)
        return false;
    const float angle = turnAngle(mPosition.value(), point, mPivot);
    if (IObjectGrips* grips = owner())
        grips->rotateGripMoved(this, angle);
    return true;
}

bool RotateGrip::released()
{
    mPosition.set(GripParts::kNoDrag);
    if (IObjectGrips* grips = owner())
        grips->rotateGripReleased(this);
    return true;
}

float RotateGrip::turnAngle(const math::Vector3<float>& start, const math::Vector3<float>& point,
                            const math::Vector3<float>& pivot)
{
    // Worked in double: a float cosine loses the small angles to rounding
    // long before the snap below takes them.
    const Flat a = groundDirection(start - pivot);
    const Flat b = groundDirection(point - pivot);
    const double d = a.x * b.x + a.y * b.y;
    double angle = d >= kCosineSnap ? 0.0 : d <= -kCosineSnap ? math::Constants<double>::PI : std::acos(d);
    if (a.x * b.y - a.y * b.x < 0.0)
        angle = -angle;
    return static_cast<float>(angle);
}

unsigned int RotateGrip::scaleDirtyBinding()
{
    GripParts::keepScreenSize(*sceneNode());
    return nextRebuildCount(scaleDirty);
}
} // namespace core
