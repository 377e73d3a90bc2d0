#include "Core/Entities/ObjectCotationEntity.h"

#include "Architecture/Node.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Settings/Settings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/SceneNode.h"
#include "Math/AABB2.h"
#include "Math/Constants.h"
#include "Math/Segment2.h"
#include "Math/Transform3.h"
#include "Math/Vector4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Colour = math::Vector4<float>;

constexpr float kHalfPi = 1.5707964f;
// Directions shorter than this have no direction at all (2^-23).
constexpr float kDirectionEpsilon = 1.1920929e-7f;
// Rays whose direction and edge are closer to parallel than this miss it.
constexpr float kParallelTolerance = 0.001f;
// The slack on the edge and ray parameters of a hit.
constexpr float kHitSlack = 0.001f;
// Footprints thinner than this are widened to it for the exit point.
constexpr float kMinimumFootprint = 0.01f;
constexpr float kRayReach = 100000.0f;
constexpr float kLabelTextSize = 20.0f;
// Lines up to this long hide their label (as CotationEntity does).
constexpr float kCollapsedLength = 0.001f;
// Where the wall-mounted measuring point sits, in wall thicknesses from the
// object's axis.
constexpr float kWallMeasureOffset = 0.8f;

float dot2(const V2& a, const V2& b)
{
    return a.x * b.x + a.y * b.y;
}

V2 plan(const V3& p)
{
    return V2(p.x, p.y);
}

bool isDistanceKind(int kind)
{
    return kind >= ObjectCotationEntity::eKindTowardsMinusX && kind <= ObjectCotationEntity::eKindTowardsMinusY;
}

// The world direction a distance kind measures towards.
V2 rayDirection(int kind)
{
    switch (kind)
    {
    case ObjectCotationEntity::eKindTowardsMinusX:
        return V2(-1.0f, 0.0f);
    case ObjectCotationEntity::eKindTowardsPlusY:
        return V2(0.0f, 1.0f);
    case ObjectCotationEntity::eKindTowardsPlusX:
        return V2(1.0f, 0.0f);
    default:
        return V2(0.0f, -1.0f);
    }
}

int oppositeKind(int kind)
{
    switch (kind)
    {
    case ObjectCotationEntity::eKindTowardsMinusX:
        return ObjectCotationEntity::eKindTowardsPlusX;
    case ObjectCotationEntity::eKindTowardsPlusX:
        return ObjectCotationEntity::eKindTowardsMinusX;
    case ObjectCotationEntity::eKindTowardsPlusY:
        return ObjectCotationEntity::eKindTowardsMinusY;
    default:
        return ObjectCotationEntity::eKindTowardsPlusY;
    }
}

// The ray from v along d meets the segment a-b: the hit point, or false
// when the two are parallel, the hit lies off the segment or behind v.
bool rayHitsSegment(const V2& v, const V2& d, const V2& a, const V2& b, V2& hit)
{
    const V2 e = b - a;
    const float denominator = d.x * e.y - d.y * e.x;
    if (std::abs(denominator) <= kParallelTolerance)
        return false;
    const float u = ((v.x - a.x) * -d.y + (v.y - a.y) * d.x) / denominator;
    if (u < -kHitSlack || u > 1.0f + kHitSlack)
        return false;
    const float lambda = ((v.y - a.y) * e.x - (v.x - a.x) * e.y) / denominator;
    if (lambda < -kHitSlack)
        return false;
    hit = v + d * lambda;
    return true;
}

// The corners of the rectangle of half sizes (hw, hd) around the origin,
// placed by the transform: (-,-), (-,+), (+,+), (+,-).
std::array<V2, 4> rectangleCorners(float hw, float hd, const math::Transform3& placement)
{
    return {plan(placement.transformPoint(V3(-hw, -hd, 0.0f))), plan(placement.transformPoint(V3(-hw, hd, 0.0f))),
            plan(placement.transformPoint(V3(hw, hd, 0.0f))), plan(placement.transformPoint(V3(hw, -hd, 0.0f)))};
}

// The hit point is on the measured side of the start point.
bool onRaySide(int kind, const V2& hit, const V2& start)
{
    switch (kind)
    {
    case ObjectCotationEntity::eKindTowardsMinusX:
        return hit.x <= start.x;
    case ObjectCotationEntity::eKindTowardsPlusY:
        return hit.y >= start.y;
    case ObjectCotationEntity::eKindTowardsPlusX:
        return hit.x >= start.x;
    default:
        return hit.y <= start.y;
    }
}

// Whether an object of the type stands in the way of one of the measured
// type: ceiling objects meet only ceiling objects; carpets meet nothing.
bool isObstacleFor(arch::EConstraintType measured, arch::EConstraintType other)
{
    if (measured == arch::ConstraintTypeRoomCeiling)
        return other == arch::ConstraintTypeRoomCeiling;
    return other != arch::ConstraintTypeRoomCeiling && other != arch::ConstraintTypeCarpet;
}

// The transform with the object's position and rotation, scale 1.
math::Transform3 placementOf(const arch::Object& object)
{
    const math::Transform3& t = object.transform();
    return math::Transform3(t.position, t.rotation, V3(1.0f, 1.0f, 1.0f));
}

// Half the box's plan sizes times the object's scale.
V2 scaledHalfSizes(const arch::Object& object)
{
    const math::AABB3& box = object.localBox();
    const V3& scale = object.transform().scale;
    return V2(std::abs((box.maximum.x - box.minimum.x) * scale.x) / 2.0f,
              std::abs((box.maximum.y - box.minimum.y) * scale.y) / 2.0f);
}

} // namespace

// What every measurement reads of the object.
struct ObjectCotationEntity::Footprint
{
    float width = 0.0f;
    float depth = 0.0f;
    // The depth, or the wall's thickness for a wall-mounted object.
    float thickness = 0.0f;
    float yaw = 0.0f;
    V2 centre{0.0f, 0.0f};
    math::Transform3 placement;
    arch::Wall* wall = nullptr;
};

ObjectCotationEntity::ObjectCotationEntity()
    : CotationEntity({"WallArrowLine", "WallArrows", "WallBorder", "WallBorderLine"})
{
}

ObjectCotationEntity::~ObjectCotationEntity()
{
    // The application would otherwise keep a deleted line in its editor.
    Application* app = Application::instance();
    if (app && app->shownCotation().entity == this)
        app->showCotation(nullptr, 0.0f, 0.0f, V3(0.0f, 0.0f, 0.0f), false);
}

void ObjectCotationEntity::createSubEntities(int kind, int colourScheme)
{
    mColourScheme = colourScheme;
    mKind = kind;
    CotationEntity::createSubEntities();
    mFrameFill->setPickable(true);
}

void ObjectCotationEntity::setObjectEntity(ObjectEntity* objectEntity)
{
    if (measuredEntity.value() != objectEntity)
        measuredEntity.set(objectEntity);
}

void ObjectCotationEntity::setFramePickable(bool pickable)
{
    if (mFrameFill)
        mFrameFill->setPickable(pickable);
}

void ObjectCotationEntity::setSubEntitiesVisible(bool on)
{
    if (on == isVisible())
        return;
    CotationEntity::setSubEntitiesVisible(on);
    if (TextEntity* label = labelText())
        label->setSubEntitiesVisible(on);
    // A hidden line closes its own editor. Only its own: every hidden line
    // taking the application's shown line would leave the editor of the line
    // the user opened pointing at another, hidden one.
    if (!on)
    {
        Application* app = Application::instance();
        if (app && app->shownCotation().entity == this)
            app->showCotation(this, length(), 0.0f, V3(0.0f, 0.0f, 0.0f), false);
    }
}

void ObjectCotationEntity::updateGeometry()
{
    ObjectEntity* entity = measuredEntity.get();
    TextEntity* label = labelText();
    if (!canBuildGeometry() || !entity || !label || !label->sceneNode.get())
        return;
    mOverhangsWallEnd = false;
    const arch::Object* object = entity->getObject();
    if (!object)
        return;

    Footprint footprint;
    const V2 half = scaledHalfSizes(*object);
    footprint.width = half.x * 2.0f;
    footprint.depth = half.y * 2.0f;
    footprint.thickness = footprint.depth;
    const bool wallMounted = object->constraintType() == arch::ConstraintTypeWall;
    if (wallMounted)
        footprint.wall = object->getAttachedWall();
    if (footprint.wall)
        footprint.thickness = footprint.wall->getThickness();
    const math::Quaternion& q = object->transform().rotation;
    footprint.yaw = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    footprint.centre = plan(object->transform().position);
    footprint.placement = placementOf(*object);

    if (mKind == eKindWidth || mKind == eKindDepth)
        measureSize(footprint);
    else if (isDistanceKind(mKind) && wallMounted)
        measureAlongWall(*object, footprint);
    else if (isDistanceKind(mKind))
        measureFreeDistance(*object, footprint);
    else
        buildMeshes(V2(0.0f, 0.0f), V2(0.0f, 0.0f));
}

void ObjectCotationEntity::placeLabel(const V3& up, const V3& position)
{
    engine3D::SceneNode& node = *labelNode();
    node.lookAt(V3(0.0f, 0.0f, 1.0f), V3(0.0f, 0.0f, -1.0f), up);
    node.setPosition(position);
}

void ObjectCotationEntity::measureSize(const Footprint& footprint)
{
    const float w = footprint.width;
    const float t = footprint.thickness;
    if (mKind == eKindWidth)
    {
        mLabelSign = kHalfPi >= std::abs(footprint.yaw) ? 1.0f : -1.0f;
        placeLabel(V3(0.0f, mLabelSign, 0.0f), V3(0.0f, -t / 2.0f, kLabelAltitude));
        buildMeshes(V2(-w / 2.0f, -t / 2.0f), V2(w / 2.0f, -t / 2.0f));
        return;
    }
    mLabelSign = footprint.yaw >= 0.0f ? 1.0f : -1.0f;
    placeLabel(V3(mLabelSign, 0.0f, 0.0f), V3(-w / 2.0f, 0.0f, kLabelAltitude));
    buildMeshes(V2(-w / 2.0f, t / 2.0f), V2(-w / 2.0f, -t / 2.0f), depthLabelSlide(footprint));
}

// The width line's box lies inside the front edge, centred on it; the depth
// line's inside the left edge, centred on it. On a small footprint the two
// meet near the front-left corner, so the depth box slides back along its
// edge until it clears the width box: the slide along the depth line (which
// runs from back to front), 0 when they do not meet. Both boxes are computed
// here from the same font and pixel size, so the result does not depend on
// which line was built first. The box may then reach past the back edge,
// still beside its own line. The distance lines start at the edges' middles
// and run outwards, so the slid box stays off them unless the footprint is
// narrower than two box heights, where it may touch the one leaving the back.
float ObjectCotationEntity::depthLabelSlide(const Footprint& footprint) const
{
    const TextEntity* label = labelText();
    const Localizer* localizer = Localizer::instance();
    const float s = trackedPixelSize().x;
    const float w = footprint.width;
    const float t = footprint.thickness;
    // A width line this short hides its label.
    if (!label || !localizer || s <= 0.0f || w <= kCollapsedLength)
        return 0.0f;
    const bool metric = localizer->isInMeters();
    const V2 widthText = label->layoutSize(localizer->localizeDimensions(w, metric));
    const V2 depthText = label->layoutSize(localizer->localizeDimensions(t, metric));
    const float margin = CotationGeometry::kLabelMarginPixels;
    const float halfWidthBox = (widthText.x + margin) * s / 2.0f;
    const float halfDepthBox = (depthText.x + margin) * s / 2.0f;
    // The width box's extent into the footprint from the front edge, and the
    // depth box's from the left edge.
    const float widthBoxHeight = (widthText.y + margin) * s;
    const float depthBoxHeight = (depthText.y + margin) * s;
    const bool meetAcross = -w / 2.0f + depthBoxHeight > -halfWidthBox;
    const float overlapAlong = (-t / 2.0f + widthBoxHeight) - (-halfDepthBox);
    if (!meetAcross || overlapAlong <= 0.0f)
        return 0.0f;
    return -overlapAlong;
}

void ObjectCotationEntity::measureFreeDistance(const arch::Object& object, const Footprint& footprint)
{
    const V2 d = rayDirection(mKind);
    const V2 c = footprint.centre;

    // The start point: where the ray from the centre leaves the footprint.
    const float hw = std::max(footprint.width, kMinimumFootprint) / 2.0f;
    const float hd = std::max(footprint.depth, kMinimumFootprint) / 2.0f;
    const std::array<V2, 4> corners = rectangleCorners(hw, hd, footprint.placement);
    // Left, top, right, bottom, each from its first corner to its second.
    const std::array<std::array<V2, 2>, 4> exitEdges = {{{corners[0], corners[1]},
                                                         {corners[1], corners[2]},
                                                         {corners[3], corners[2]},
                                                         {corners[0], corners[3]}}};
    V2 s = c;
    for (const auto& edge : exitEdges)
    {
        V2 hit;
        if (rayHitsSegment(c, d, edge[0], edge[1], hit))
        {
            s = hit;
            break;
        }
    }

    arch::Storey* storey = object.storey();
    const float baseAltitude = object.getConstraintBaseAltitude();
    bool hasHit = false;
    V2 best(0.0f, 0.0f);
    float bestDistance = 0.0f;
    if (storey)
    {
        const V2 far = s + d * kRayReach;
        std::vector<arch::Node*> nodes;
        storey->queryNodes(math::AABB2(V2(std::min(s.x, far.x), std::min(s.y, far.y)),
                                       V2(std::max(s.x, far.x), std::max(s.y, far.y))),
                           nodes);
        for (const arch::Node* node : nodes)
        {
            for (const arch::Wall* wall : node->wallsToNextNode(true))
            {
                if (!wall || !wall->isVisible() || std::abs(wall->getAltitude() - baseAltitude) > kAltitudeTolerance)
                    continue;
                const math::Ring2<float>& ring = wall->getGeometry().outer;
                for (size_t n = 0; n < ring.size(); ++n)
                {
                    const V2& a = ring[n == 0 ? ring.size() - 1 : n - 1];
                    const V2 e = ring[n] - a;
                    const float denominator = d.x * e.y - d.y * e.x;
                    if (std::abs(denominator) <= kParallelTolerance)
                        continue;
                    const float u = ((s.x - a.x) * -d.y + (s.y - a.y) * d.x) / denominator;
                    if (!(u > -kHitSlack && u < 1.0f + kHitSlack))
                        continue;
                    const V2 hit = a + e * u;
                    if (!onRaySide(mKind, hit, s))
                        continue;
                    const float distance = hit.distance(s);
                    if (!hasHit || distance < bestDistance)
                    {
                        hasHit = true;
                        best = hit;
                        bestDistance = distance;
                    }
                }
            }
        }

        for (const arch::Object* other : storey->objects())
        {
            if (!other || other == &object || !isObstacleFor(object.constraintType(), other->constraintType()) ||
                std::abs(other->getConstraintBaseAltitude() - baseAltitude) > kAltitudeTolerance)
                continue;
            // Scaled like the measured object's own footprint: an unscaled
            // box would put a scaled neighbour's edge in the wrong place.
            const V2 otherHalf = scaledHalfSizes(*other);
            const std::array<V2, 4> o = rectangleCorners(otherHalf.x, otherHalf.y, placementOf(*other));
            // Right, bottom, left, top.
            const std::array<std::array<V2, 2>, 4> edges = {
                {{o[3], o[2]}, {o[0], o[3]}, {o[0], o[1]}, {o[1], o[2]}}};
            for (const auto& edge : edges)
            {
                V2 hit;
                if (!rayHitsSegment(s, d, edge[0], edge[1], hit))
                    continue;
                if (!hasHit || hit.distance(c) < best.distance(c))
                {
                    hasHit = true;
                    best = hit;
                }
            }
        }
    }

    if (!hasHit)
    {
        buildMeshes(V2(0.0f, 0.0f), V2(0.0f, 0.0f));
        return;
    }
    const V2 p1 = best - c;
    const V2 p2 = s - c;
    if (mKind == eKindTowardsMinusX || mKind == eKindTowardsPlusX)
        placeLabel(V3(0.0f, 1.0f, 0.0f), V3((p1.x + p2.x) / 2.0f, 0.0f, kLabelAltitude));
    else
        placeLabel(V3(1.0f, 0.0f, 0.0f), V3(0.0f, (p1.y + p2.y) / 2.0f, kLabelAltitude));
    buildMeshes(p1, p2);
}

void ObjectCotationEntity::measureAlongWall(const arch::Object&, const Footprint& footprint)
{
    const arch::Wall* wall = footprint.wall;
    const math::Ring2<float>* ring = wall ? &wall->getGeometry().outer : nullptr;
    // The faces need the six points of the outline.
    if (!ring || ring->size() < 6)
    {
        setSubEntitiesVisible(false);
        return;
    }
    const math::Transform3& m = footprint.placement;
    const math::Segment2<float> axis = wall->getSegment();
    const V2 a = CotationGeometry::unitDirection(axis.start, axis.end);

    const bool plusXSide = mKind == eKindTowardsMinusX || mKind == eKindTowardsPlusY;
    const float x = plusXSide ? footprint.width / 2.0f : -footprint.width / 2.0f;
    const float f = (mKind == eKindTowardsPlusY || mKind == eKindTowardsPlusX) ? 1.0f : -1.0f;
    const float t = footprint.thickness;
    const V2 measuring = plan(m.transformPoint(V3(x, kWallMeasureOffset * f * t, 0.0f)));
    const V2 corner = plan(m.transformPoint(V3(x, f * t / 2.0f, 0.0f)));
    const V2 faceMiddle = plan(m.transformPoint(V3(0.0f, f * t / 2.0f, 0.0f)));

    // Outline points: 1 start-right, 2 end-right, 4 end-left, 5 start-left.
    const V2 k = CotationGeometry::unitDirection(faceMiddle, corner);
    const bool alongX = mKind == eKindTowardsMinusX || mKind == eKindTowardsPlusX;
    const V2* first = nullptr;
    const V2* second = nullptr;
    if (dot2(a, k) >= 0.0f)
    {
        first = alongX ? &(*ring)[1] : &(*ring)[5];
        second = alongX ? &(*ring)[2] : &(*ring)[4];
    }
    else
    {
        first = alongX ? &(*ring)[4] : &(*ring)[2];
        second = alongX ? &(*ring)[5] : &(*ring)[1];
    }
    const V2 g = CotationGeometry::unitDirection(*first, *second);
    const float u = (*second - corner).length();
    const V2 c = footprint.centre;
    V2 p1;
    V2 p2;
    if (alongX)
    {
        p2 = measuring - c;
        p1 = p2 + g * u;
    }
    else
    {
        p1 = measuring - c;
        p2 = p1 + g * u;
    }

    V3 up(a.y, -a.x, 0.0f);
    const float upLength = up.length();
    up = upLength <= kDirectionEpsilon ? V3(0.0f, 0.0f, 0.0f) : up * (1.0f / upLength);
    const float cosine = std::max(-1.0f, std::min(1.0f, up.y));
    if (std::acos(cosine) > kHalfPi)
        up = up * -1.0f;
    const V2 middle = (p1 + p2) * 0.5f;
    placeLabel(up, V3(middle.x, middle.y, kLabelAltitude));
    mOverhangsWallEnd = dot2(*second - measuring, *second - *first) < 0.0f;
    buildMeshes(p1, p2);
}

void ObjectCotationEntity::buildMeshes(const V2& p1, const V2& p2, float boxSlide)
{
    mFirstPoint = p1;
    V2 end = p2;
    const CotationGeometry geometry = buildDimensionMeshes(p1, end, trackedPixelSize().x, true, boxSlide);
    mSecondPoint = end;
    // The label follows the box beside the line, on its left, and along it.
    engine3D::SceneNode& node = *labelNode();
    const V3 position = node.transform.value().position;
    const V2 offset = geometry.normal * geometry.halfLabelHeight + geometry.direction * boxSlide;
    node.setPosition(V3(position.x + offset.x, position.y + offset.y, position.z));
}

bool ObjectCotationEntity::released(SubEntity*, const V3&, engine3D::GUIEvent*)
{
    Application* app = Application::instance();
    if (!app)
        return true;
    app->showCotation(nullptr, 0.0f, 0.0f, V3(0.0f, 0.0f, 0.0f), false);
    const float value = length();
    float maximum = value;
    const ObjectEntity* entity = measuredEntity.value();
    if (isDistanceKind(mKind) && entity)
    {
        if (const ObjectCotationEntity* opposite = entity->getDistanceCotation(oppositeKind(mKind)))
            maximum = opposite->length() == 0.0f ? kOpenRangeMaximum : opposite->length() + value;
    }
    const V3 at = labelNode() ? labelNode()->worldTransform.get().position : V3(0.0f, 0.0f, 0.0f);
    app->showCotation(this, value, maximum, at, true);
    return true;
}

math::Transform3 ObjectCotationEntity::editedTransform(float value) const
{
    const ObjectEntity* entity = measuredEntity.value();
    const arch::Object* object = entity ? entity->getObject() : nullptr;
    if (!object)
        return math::Transform3();
    math::Transform3 moved = object->transform();
    if (!isDistanceKind(mKind))
        return moved;

    const float delta = mOverhangsWallEnd ? length() + value : value - length();
    const float sign = (mKind == eKindTowardsPlusY || mKind == eKindTowardsPlusX) ? -1.0f : 1.0f;
    V3& p = moved.position;
    if (object->constraintType() == arch::ConstraintTypeWall)
    {
        const math::AABB3& box = object->localBox();
        const float depth = std::abs(box.maximum.y - box.minimum.y);
        const math::Transform3 m = placementOf(*object);
        const V2 q = CotationGeometry::unitDirection(plan(m.transformPoint(V3(0.0f, -depth / 2.0f, 0.0f))),
                                                     plan(m.transformPoint(V3(0.0f, depth / 2.0f, 0.0f))));
        float theta = 0.0f;
        if (q.x >= 0.9999999f)
            theta = 0.0f;
        else if (q.x <= -0.9999999f)
            theta = math::Constants<float>::PI;
        else
            theta = std::acos(q.x);
        if (q.y > 0.0f)
            theta = -theta;
        const float along = (mKind == eKindTowardsMinusX || mKind == eKindTowardsPlusX) ? 1.0f : -1.0f;
        p.x += std::sin(theta) * delta * sign * along;
        p.y += std::cos(theta) * delta * sign * along;
    }
    else if (mKind == eKindTowardsMinusX)
        p.x += delta;
    else if (mKind == eKindTowardsPlusX)
        p.x -= delta;
    else if (mKind == eKindTowardsPlusY)
        p.y -= delta;
    else
        p.y += delta;
    p.x = std::max(-kSiteHalfExtent, std::min(kSiteHalfExtent, p.x));
    p.y = std::max(-kSiteHalfExtent, std::min(kSiteHalfExtent, p.y));
    return moved;
}

void ObjectCotationEntity::cotationEdited(float value)
{
    Application* app = Application::instance();
    ObjectEntity* entity = measuredEntity.value();
    arch::Object* object = entity ? entity->getObject() : nullptr;
    // A size line has nothing to move: setting the same transform again
    // would only leave an empty step in the history.
    if (!app || !object || !isDistanceKind(mKind))
    {
        if (app)
            app->showCotation(this, 0.0f, 0.0f, V3(0.0f, 0.0f, 0.0f), false);
        return;
    }

    const math::Transform3 moved = editedTransform(value);
    entity->moveCommandGroup = app->beginCommandGroup(kEditGroupLabel, false);
    object->setTransformWithConstraints(moved);
    const Settings* settings = Settings::instance();
    object->updateConstraintFromTransform(settings && settings->getSnap(), false);
    app->endCommandGroup();
    entity->moveCommandGroup = nullptr;
    app->showCotation(this, 0.0f, 0.0f, V3(0.0f, 0.0f, 0.0f), false);
}

void ObjectCotationEntity::applyRenderingState()
{
    SkinManager* skin = SkinManager::instance();
    TextEntity* label = labelText();
    if (!skin || !label)
        return;
    if (mColourScheme == eColourSchemeSelected || mColourScheme == eColourSchemeDistance)
    {
        const bool selected = mColourScheme == eColourSchemeSelected;
        const Colour line = selected ? skin->dimensionLineSelectedColor.get() : skin->distanceLineColor.get();
        const Colour text = selected ? skin->dimensionTextSelectedColor.get() : skin->distanceTextColor.get();
        const Colour frame = selected ? skin->dimensionFrameSelectedColor.get() : skin->distanceFrameColor.get();
        mArrow->setDiffuseColour(line);
        mLine->setDiffuseColour(line);
        label->setColor(text);
        mFrameFill->setDiffuseColour(frame);
        mFrameBorder->setDiffuseColour(frame);
    }
    label->setFont(skin->guiFont.get(), kLabelTextSize);
}
} // namespace core
