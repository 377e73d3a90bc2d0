/*
 * Turns a pointer drag on an arrow handle into a move along the node's local z axis and reports it
 * to the owner. The nested entity extracts the pixel from each pointer event and passes it on. A
 * press fixes the drag plane and the point under the pixel; each later drag projects its own pixel
 * onto that same plane and measures from the press point, so every report is the total move and
 * not a step. Release clears the point, and moves are refused until the next press.
 */
#include "Core/Scene/ScaleGrip.h"

#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/IObjectGrips.h"
#include "Engine3D/GUILocatedEvent.h"
#include "Engine3D/SceneNode.h"
#include "Math/Constants.h"
#include "Utilities/Log.h"

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

const char* const kScaleGripImage = "gripWall.webp";
const char* const kRenderablePrefix = "scaleGrip2D_";

GripParts::Quad scaleQuad()
{
    const float w = ScaleGrip::kQuadHalfWidth;
    const float l = ScaleGrip::kQuadLength;
    const float y = ScaleGrip::kQuadOffset;
    // The image lies turned by a quarter: its first texture coordinate runs along local z, the
    // second along local x. The corner (w, y, 0) therefore takes (0, 1), not (1, 0).
    return {{V3(-w, y, 0.0f), V3(w, y, 0.0f), V3(w, y, l), V3(-w, y, l)},
            {V2(0.0f, 0.0f), V2(0.0f, 1.0f), V2(1.0f, 1.0f), V2(1.0f, 0.0f)}};
}

// The pixel the event happened at, or null for an event without one.
const math::Vector2<int32_t>* pixelOf(const engine3D::GUIEvent* event)
{
    // A null event also ends up as null here, since dynamic_cast of a null pointer gives null.
    const auto* located = dynamic_cast<const engine3D::GUILocatedEvent*>(event);
    return located ? &located->position() : nullptr;
}
} // namespace

ScaleGrip::ScaleGripEntity::ScaleGripEntity(ScaleGrip* grip) : Entity(eKindGrip), mGrip(grip)
{
}

void ScaleGrip::ScaleGripEntity::pressed(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent* event)
{
    const math::Vector2<int32_t>* pixel = pixelOf(event);
    if (!pixel)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "ScaleGrip: a press without a screen position\n");
        return;
    }
    mGrip->pressed(*pixel, point);
}

bool ScaleGrip::ScaleGripEntity::released(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*)
{
    return mGrip->released();
}

bool ScaleGrip::ScaleGripEntity::dragged(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent* event)
{
    const math::Vector2<int32_t>* pixel = pixelOf(event);
    // An event without a pixel reports nothing and counts as not handled.
    return pixel && mGrip->moved(*pixel);
}

ScaleGrip::ScaleGrip(int index, IObjectGrips* owner) : GripHandle(owner), mIndex(index)
{
    auto* gripEntity = new ScaleGripEntity(this);
    adoptEntity(gripEntity);

    const std::string name = directionName(index);
    mHandleSubEntity = GripParts::createTexturedPart(*gripEntity, name, kRenderablePrefix + name, kScaleGripImage, scaleQuad());
    mHandleSubEntity->setVisible(false);
    GripParts::disableFaceCulling(*mHandleSubEntity);
    GripParts::showInOverlay(*mHandleSubEntity, kOverlayOrder);
    // The selection tool hands pans on highlighted entities to their
    // pressed, dragged and released operations.
    gripEntity->setHighlighted(true);
}

ScaleGrip::~ScaleGrip() = default;

std::string ScaleGrip::directionName(int index)
{
    switch (index)
    {
    case 0:
    case 1:
        return "horizontal";
    case 2:
    case 3:
    case 8:
    case 17:
        return "vertical";
    default:
        return "corner";
    }
}

engine3D::SceneNode* ScaleGrip::parentNode() const
{
    return sceneNode()->parent.get();
}

V3 ScaleGrip::worldAxis(const V3& localAxis) const
{
    const math::Matrix4 m = sceneNode()->worldTransform.get().toMatrix();
    // Subtracting the transformed origin cancels the node's translation; its scale is still in the
    // result and is divided out below. An unrotated node at (10, 0, 0) with scale 2 maps local z
    // to (10, 0, 2) - (10, 0, 0) = (0, 0, 2), which becomes (0, 0, 1).
    V3 axis = m.transformPoint(localAxis) - m.transformPoint(V3(0.0f, 0.0f, 0.0f));
    const float length = axis.length();
    return length < math::LENGTH_THRESHOLD ? V3(0.0f, 0.0f, 1.0f) : axis * (1.0f / length);
}

V3 ScaleGrip::computeScaleDirection() const
{
    return worldAxis(V3(0.0f, 0.0f, 1.0f));
}

math::Plane ScaleGrip::computeDragPlane() const
{
    const V3 x = worldAxis(V3(1.0f, 0.0f, 0.0f));
    const V3 z = worldAxis(V3(0.0f, 0.0f, 1.0f));
    // For an unrotated node z x x is (0, 1, 0); with the node at y = 5 the plane's constant is -5,
    // so that the node's position lies on the plane.
    const V3 normal = z.cross(x);
    return math::Plane(normal, -normal.dot(sceneNode()->worldTransform.get().position));
}

V3 ScaleGrip::projectOnDragPlane(const math::Vector2<int32_t>& screenPosition, V3 from) const
{
    const Application* application = Application::instance();
    if (ISceneManager* scene = application ? application->sceneManager() : nullptr)
        scene->projectScreenPoint(from, screenPosition, mDragPlane);
    return from;
}

void ScaleGrip::update(EEditionModeState state, float dt, int flags)
{
    visibleDirty.get();
    scaleProperty.get();
    entity()->updateApplicationEditionModeState(state, dt, flags);
}

void ScaleGrip::pressed(const math::Vector2<int32_t>& screenPosition, const V3& fallback)
{
    // The plane must be set before the projection, which reads it. It then stays as it is for the
    // whole drag, even when the node moves along with the selection.
    mDragPlane = computeDragPlane();
    mPressPoint = projectOnDragPlane(screenPosition, fallback);
    if (IObjectGrips* grips = owner())
        grips->scaleGripPressed(this);
}

bool ScaleGrip::moved(const math::Vector2<int32_t>& screenPosition)
{
    // A drag without its press would measure from the far-away idle point
    // and stretch the selection beyond any size.
    if (mPressPoint == GripParts::kNoDrag)
        return false;
    const V3 raw = projectOnDragPlane(screenPosition, mPressPoint) - mPressPoint;
    const math::Quaternion rotation = sceneNode()->worldTransform.get().rotation;
    // Dropping x and y in the node's frame leaves only the part along the handle's axis, which is
    // then turned back to world space. For an unrotated node a raw move of (30, 0, 40) gives (0,
    // 0, 40).
    V3 local = rotation.inverse().rotate(raw);
    local.x = 0.0f;
    local.y = 0.0f;
    const V3 projected = rotation.rotate(local);
    if (IObjectGrips* grips = owner())
        grips->scaleGripMoved(this, projected, raw);
    return true;
}

bool ScaleGrip::released()
{
    // The owner is told first, while pressPoint() still gives the start of the drag.
    if (IObjectGrips* grips = owner())
        grips->scaleGripReleased(this);
    mPressPoint = GripParts::kNoDrag;
    return true;
}

V3 ScaleGrip::scaleBinding()
{
    const float s = GripParts::keepScreenSize(*sceneNode());
    return V3(s, s, s);
}
} // namespace core
