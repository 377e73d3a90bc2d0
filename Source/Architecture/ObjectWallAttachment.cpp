// The legacy record of an object computed from a world transform: the
// nearest wall side or object side that holds it (with a second support in
// a corner), the room under it, or only its position; and the transform
// moved back onto such a record.
#include "Architecture/AltitudeRanges.h"
#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/ShallowObjectConstraint.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Math/AABB2.h"
#include "Math/AABB3.h"
#include "Math/GeometryQueries.h"
#include "Math/PolygonBooleans.h"
#include "Math/Ring2.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace arch
{
namespace
{
using V2 = math::Vector2<float>;

// Two attachments whose distances differ by no more than this tie.
constexpr float DISTANCE_TIE = 0.001f;
// Walls and object sides this far in front of or behind a Wall object are
// still found.
constexpr float WALL_OBJECT_REACH = 0.6f;
constexpr float FOOTPRINT_MARGIN = 0.01f;
constexpr float OUTLINE_TOLERANCE = 1.1920929e-07f;
constexpr float MIN_WALL_LENGTH = 0.1f;
// The altitude a ceiling object's free record keeps.
constexpr float CEILING_ALTITUDE = 2.7f;

bool acceptAll(const ObjectConstraint&)
{
    return true;
}

float yawAngle(const math::Quaternion& r)
{
    return std::atan2(2.0f * (r.w * r.z + r.x * r.y), 1.0f - 2.0f * (r.y * r.y + r.z * r.z));
}

math::Quaternion yawRotation(const math::Quaternion& r)
{
    const float angle = yawAngle(r);
    return math::Quaternion(std::cos(angle / 2.0f), 0.0f, 0.0f, std::sin(angle / 2.0f));
}

// A divisor that is never zero: a flat scale keeps the unscaled reach.
float reachScale(float scale)
{
    const float magnitude = std::fabs(scale);
    return magnitude > 1e-6f ? magnitude : 1.0f;
}

// Plan points of an object's frame: scaled, turned by the yaw, moved.
struct PlanFrame
{
    PlanFrame(const math::Transform3& t, bool absoluteScale)
        : position(t.position.x, t.position.y),
          scale(absoluteScale ? std::fabs(t.scale.x) : t.scale.x, absoluteScale ? std::fabs(t.scale.y) : t.scale.y)
    {
        const float yaw = yawAngle(t.rotation);
        cosine = std::cos(yaw);
        sine = std::sin(yaw);
    }
    V2 turn(const V2& v) const { return V2(cosine * v.x - sine * v.y, sine * v.x + cosine * v.y); }
    V2 apply(const V2& local) const { return position + turn(V2(local.x * scale.x, local.y * scale.y)); }

    V2 position;
    V2 scale;
    float cosine = 1.0f;
    float sine = 0.0f;
};

math::AABB2 planBox(const math::AABB3& box)
{
    return math::AABB2(V2(box.minimum.x, box.minimum.y), V2(box.maximum.x, box.maximum.y));
}

// The rectangle's corners in the frame, counter-clockwise.
math::Ring2<float> placedRectangle(const math::AABB2& box, const PlanFrame& frame)
{
    math::Ring2<float> ring;
    ring.push_back(frame.apply(box.minimum));
    ring.push_back(frame.apply(V2(box.maximum.x, box.minimum.y)));
    ring.push_back(frame.apply(box.maximum));
    ring.push_back(frame.apply(V2(box.minimum.x, box.maximum.y)));
    if (math::signedArea(ring) < -1.0000001e-06f)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

float pointSegmentDistance(const V2& p, const V2& a, const V2& b)
{
    return math::segmentDistance2(p, p, a, b);
}

// The two outlines share a point: an edge of one comes within the tolerance
// of an edge of the other, or one lies inside the other.
bool outlinesMeet(const math::Ring2<float>& a, const math::Ring2<float>& b, float tolerance)
{
    if (a.empty() || b.empty())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const V2& a0 = a[i];
        const V2& a1 = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j)
            if (math::segmentDistance2(a0, a1, b[j], b[(j + 1) % b.size()]) <= tolerance)
                return true;
    }
    return a.containsPoint(b.front()) || b.containsPoint(a.front());
}

// The offset from a segment's middle, kept so that an object of that
// extent along the segment stays on it; one longer than the segment is
// centred. An offset that is not a number centres the object too.
float clampedOffset(float offset, float segmentLength, float extent)
{
    if (std::isnan(offset))
        return 0.0f;
    const float limit = std::max(0.0f, 0.5f * (segmentLength - extent));
    return std::min(std::max(offset, -limit), limit);
}

bool leansOnObjects(EConstraintType type)
{
    return type == ConstraintTypeWallCollision || type == ConstraintTypeWallSideOriented ||
           type == ConstraintTypeWallAttached || type == ConstraintTypeFlyingAllowed;
}

bool isWallSideType(EConstraintType type)
{
    return leansOnObjects(type) || type == ConstraintTypeWall;
}

// The first chunk of the node's segment that is not a slab and whose band
// overlaps [bottom, top]; null when none does.
Wall* chunkAt(const Node& node, float bottom, float top)
{
    std::vector<Wall*> walls;
    node.collectWallsToNextNode(walls, false);
    for (Wall* wall : walls)
        if (!wall->isSlab() &&
            std::min(top, wall->getAltitude() + wall->getHeight()) - std::max(bottom, wall->getAltitude()) > 0.0f)
            return wall;
    return nullptr;
}

// A side of another object's box in the plan, counter-clockwise around it.
struct ObjectSideSegment
{
    V2 start;
    V2 direction;
    float length = 0.0f;
};

ObjectSideSegment objectSide(const Object& other, int code)
{
    const PlanFrame frame(other.transform(), true);
    const math::Segment2<float> local = planBox(other.localBox()).sideSegment(code);
    ObjectSideSegment side;
    side.start = frame.apply(local.start);
    const V2 delta = frame.apply(local.end) - side.start;
    side.length = delta.length();
    side.direction = side.length > 1e-6f ? delta * (1.0f / side.length) : V2(1.0f, 0.0f);
    return side;
}

// The side point of the object's own face, scaled like the object.
V2 ownSidePoint(const math::AABB3& box, const math::Transform3& t, EObjectSide side)
{
    const V2 point = planBox(box).axisPoint(side);
    return V2(point.x * std::fabs(t.scale.x), point.y * std::fabs(t.scale.y));
}

// Moves the plan position onto the other object's side at the offset from
// the side's middle; the rotation becomes the identity.
void placeOnObjectSide(const Object& other, EObjectSide otherSide, const math::AABB3& box, EObjectSide ownSide,
                       float offset, math::Transform3& t)
{
    const ObjectSideSegment side = objectSide(other, otherSide);
    const V2 middle = side.start + side.direction * (0.5f * side.length);
    const V2 xy = middle + side.direction * (std::isnan(offset) ? 0.0f : offset) - ownSidePoint(box, t, ownSide);
    t.position.x = xy.x;
    t.position.y = xy.y;
    t.rotation = math::Quaternion::IDENTITY;
}

// The offset of the plan position from the middle of the other object's
// side, as placeOnObjectSide takes it.
float offsetOnObjectSide(const Object& other, EObjectSide otherSide, const math::AABB3& box, EObjectSide ownSide,
                         const math::Transform3& t)
{
    const ObjectSideSegment side = objectSide(other, otherSide);
    const V2 middle = side.start + side.direction * (0.5f * side.length);
    const V2 xy = V2(t.position.x, t.position.y) + ownSidePoint(box, t, ownSide);
    return (xy - middle).dot(side.direction);
}
} // namespace

ObjectConstraint Object::computeConstraintFromTransform(bool searchWalls, bool includeHiddenWalls,
                                                        const math::Transform3& t) const
{
    return computeConstraintForTransform(searchWalls, includeHiddenWalls, t, acceptAll);
}

ObjectConstraint Object::computeConstraintForTransform(bool searchWalls, bool includeHiddenWalls,
                                                       const math::Transform3& t,
                                                       const ConstraintFilter& filter) const
{
    const EConstraintType type = mConstraintType;
    if (type == eConstraintTypeChimney || type == eConstraintTypeDormer)
        return ObjectConstraint();
    if (type == ConstraintTypeRoof)
        return computeFreeConstraint(t, filter);
    if (isWallSideType(type) && (searchWalls || type == ConstraintTypeWall))
    {
        ObjectConstraint onWall = computeWallConstraint(t, includeHiddenWalls, filter);
        if (onWall.prevNode || onWall.object)
            return onWall;
    }
    return computeConstraintFromPosition(t, filter);
}

void Object::updateConstraintFromTransform(bool searchWalls, bool includeHiddenWalls)
{
    const ObjectConstraint computed = computeConstraintFromTransform(searchWalls, includeHiddenWalls, transform());
    if (computed != constraint())
        setConstraint(computed);
}

ObjectConstraint Object::computeFreeConstraint(const math::Transform3& t, const ConstraintFilter& filter) const
{
    ObjectConstraint record;
    if (mConstraintType == ConstraintTypeRoof)
    {
        record.valid = false;
        return record;
    }
    record.positionFromCenter = V2(t.position.x, t.position.y);
    record.altitude = mConstraintType == ConstraintTypeRoomCeiling ? CEILING_ALTITUDE : t.position.z;
    record.valid = filter(record);
    return record;
}

ObjectConstraint Object::computeConstraintFromPosition(const math::Transform3& t,
                                                       const ConstraintFilter& filter) const
{
    if (mConstraintType == ConstraintTypeRoof || !mStorey)
        return mConstraintType == ConstraintTypeRoof ? ObjectConstraint() : computeFreeConstraint(t, filter);

    math::AABB3 box = mLocalBox;
    box.transform(t);
    math::AABB2 searchBox = planBox(box);
    const float widening = WALL_OBJECT_REACH / reachScale(t.scale.x);
    searchBox.minimum.x -= widening;
    searchBox.maximum.x += widening;
    std::vector<NodeList*> lists;
    mStorey->queryNodeLists(searchBox, lists);

    const V2 point(t.position.x, t.position.y);
    const float h = std::max(t.position.z, box.minimum.z);
    ObjectConstraint result;
    bool found = false;
    float bestSlabTop = -FLT_MAX;
    for (NodeList* list : lists)
    {
        const Room* room = list->room();
        if (!room || !room->containsPoint(point))
            continue;
        const float floor = list->altitude();
        const float top = floor + room->getHeight();
        const float slabTop = top + room->topSlabThickness();
        const bool inside = h > floor - 0.001f && (h < top + 0.001f || !room->isCeilingVisible());
        const bool overTopSlab = !inside && slabTop < h + 0.001f;
        if (!inside && !overTopSlab)
            continue;
        if (found && !(result.isOverTopSlab && slabTop > bestSlabTop))
            continue;
        ObjectConstraint candidate;
        candidate.nodeList = room->contour();
        candidate.positionFromCenter = point - room->getContourCentroid();
        candidate.isOverTopSlab = overTopSlab;
        candidate.valid = true;
        if (overTopSlab)
            candidate.altitude = t.position.z - slabTop;
        else if (mConstraintType == ConstraintTypeRoomCeiling)
            candidate.altitude = 0.0f;
        else
            candidate.altitude = t.position.z - floor;
        if (!filter(candidate))
            continue;
        result = candidate;
        found = true;
        bestSlabTop = slabTop;
        if (inside)
            break;
    }
    return found ? result : computeFreeConstraint(t, filter);
}

ObjectConstraint Object::computeWallConstraint(const math::Transform3& t, bool includeHiddenWalls,
                                               const ConstraintFilter& filter) const
{
    ObjectConstraint record = findNearestWallOrObjectSide(t, includeHiddenWalls, nullptr, nullptr,
                                                          eObjectSideInvalid, filter);
    if (!(record.prevNode || record.object) || mConstraintType == ConstraintTypeWall)
        return record;

    // The second support is searched from where the first one puts the
    // object, without the first one's chunks or object.
    math::Transform3 onPrimary = t;
    applyConstraintToTransform(record, onPrimary);
    const ObjectConstraint second = findNearestWallOrObjectSide(onPrimary, includeHiddenWalls, record.prevNode,
                                                                record.object, record.thisSide, acceptAll);
    record.secondaryNodeList = second.nodeList;
    record.secondaryPrevNode = second.prevNode;
    record.secondaryNodeAnchorSide = second.nodeAnchorSide;
    record.secondaryThisSide = second.thisSide;
    record.secondaryObject = second.object;
    record.secondaryObjectSide = second.objectSide;
    if (!record.secondaryPrevNode)
        return record;

    // Pushed into the corner, the object must still find the same first wall.
    math::Transform3 onBoth = t;
    applyConstraintToTransform(record, onBoth);
    const ObjectConstraint check =
        findNearestWallOrObjectSide(onBoth, includeHiddenWalls, nullptr, nullptr, eObjectSideInvalid, filter);
    if (check.prevNode != record.prevNode)
        return ObjectConstraint();
    return record;
}

ObjectConstraint Object::findNearestWallOrObjectSide(const math::Transform3& t, bool includeHiddenWalls,
                                                     const Node* skipNode, const Object* skipObject,
                                                     EObjectSide pairing, const ConstraintFilter& filter) const
{
    ObjectConstraint best;
    if (!mStorey)
        return best;
    const EConstraintType type = mConstraintType;
    const bool wallObject = type == ConstraintTypeWall || type == ConstraintTypeWallAttached;

    // The footprint: the plan box, reaching in front of and behind a wall
    // object, with a small margin all round.
    math::AABB2 local = planBox(mLocalBox);
    if (wallObject && pairing == eObjectSideInvalid)
    {
        const float reach = WALL_OBJECT_REACH / reachScale(t.scale.y);
        local.minimum.y -= reach;
        local.maximum.y += reach;
    }
    local.minimum -= V2(FOOTPRINT_MARGIN, FOOTPRINT_MARGIN);
    local.maximum += V2(FOOTPRINT_MARGIN, FOOTPRINT_MARGIN);
    const PlanFrame frame(t, false);
    const math::Ring2<float> footprint = placedRectangle(local, frame);
    const math::AABB2 footprintBox = math::AABB2::fromPoints(footprint);
    math::AABB3 worldBox = mLocalBox;
    worldBox.transform(t);
    const float bottom = worldBox.minimum.z;
    const float top = worldBox.maximum.z;
    const V2 reference = pairing <= eObjectSideBack ? frame.apply(planBox(mLocalBox).axisPoint(pairing))
                                                    : V2(t.position.x, t.position.y);

    bool found = false;
    float bestDistance = FLT_MAX;
    float bestOverlap = -FLT_MAX;
    // Nearest first; at a tie the larger vertical overlap.
    const auto offer = [&](const ObjectConstraint& candidate, float distance, float overlap) {
        if (!filter(candidate))
            return false;
        const bool wins = !found || (std::fabs(distance - bestDistance) <= DISTANCE_TIE ? overlap > bestOverlap
                                                                                         : distance < bestDistance);
        if (wins)
        {
            best = candidate;
            found = true;
            bestDistance = distance;
            bestOverlap = overlap;
        }
        return true;
    };

    // A candidate records no face of this object, so the pairing side never
    // refuses one.
    std::vector<Node*> nodes;
    std::vector<Wall*> walls;
    std::vector<Wall*> seen;
    if (skipNode)
        skipNode->collectWallsToNextNode(seen, false);
    mStorey->queryNodes(footprintBox, nodes);
    for (const Node* node : nodes)
    {
        walls.clear();
        node->collectWallsToNextNode(walls, false);
        for (Wall* wall : walls)
        {
            // Several lists may run along one chunk: it is weighed once.
            if (std::find(seen.begin(), seen.end(), wall) != seen.end())
                continue;
            seen.push_back(wall);
            const bool visible = wall->isVisible();
            if (!includeHiddenWalls && wallObject && !visible)
                continue;
            const float overlap = std::min(top, wall->getAltitude() + wall->getHeight()) -
                                  std::max(bottom, wall->getAltitude());
            if (overlap <= 0.001f)
                continue;
            const math::Segment2<float> axis = wall->getSegment();
            const V2 along = axis.end - axis.start;
            const float length = along.length();
            if (length < MIN_WALL_LENGTH)
                continue;
            const math::Ring2<float>& outline = pairing == eObjectSideInvalid && visible
                                                    ? wall->getGeometry().outer
                                                    : wall->getVirtualGeometryWithInvisible();
            if (!outlinesMeet(outline, footprint, OUTLINE_TOLERANCE))
                continue;

            const V2 direction = along * (1.0f / length);
            float u = (reference - axis.start).dot(direction) / length;
            const V2 foot = axis.start + direction * (u * length);
            const V2 toWall = foot - reference;
            int side = 0;
            if (toWall.length() > 0.001f)
                side = direction.x * toWall.y - direction.y * toWall.x > 0.0f ? 1 : 0;
            else
            {
                const V2 front = frame.turn(V2(0.0f, -1.0f));
                side = direction.y * front.x - direction.x * front.y > 0.0f ? 1 : 0;
            }
            const EWallSide wallSide = side == 1 ? eWallSideRight : eWallSideLeft;

            // The list along that side names the segment; a list running
            // from the chunk's end to its start sees the side mirrored.
            const NodeAnchorSide* anchorSide = wall->getNodeAnchorSide(eControlPointStart, wallSide);
            if (!anchorSide || anchorSide->anchor()->index() != eNodeAnchorNext)
            {
                anchorSide = wall->getNodeAnchorSide(eControlPointEnd, wallSide);
                if (!anchorSide || anchorSide->anchor()->index() != eNodeAnchorNext)
                    continue;
                side = 1 - side;
                u = 1.0f - u;
            }
            Node* prevNode = anchorSide->anchor()->node();
            if (!prevNode || !prevNode->nodeList() || !prevNode->nextNode())
                continue;

            ObjectConstraint candidate;
            candidate.nodeList = prevNode->nodeList();
            candidate.prevNode = prevNode;
            candidate.nodeAnchorSide = side;
            candidate.positionFromCenter = V2((u - 0.5f) * length, 0.0f);
            candidate.altitude = t.position.z - candidate.nodeList->altitude();
            candidate.valid = true;
            // Moved onto the candidate the object keeps within the segment
            // (applyConstraintToTransform clamps it there), so it always
            // overlaps the side along the wall.
            const math::Segment2<float> face = wall->getSideSegment(wallSide);
            const float distance = face.start == face.end ? toWall.length()
                                                          : pointSegmentDistance(reference, face.start, face.end);
            offer(candidate, distance, overlap);
        }
    }

    if (!leansOnObjects(type))
        return best;
    std::vector<Object*> objects;
    mStorey->queryObjects(footprintBox, bottom, top - bottom, objects);
    for (Object* other : objects)
    {
        if (other == this || other == skipObject || !leansOnObjects(other->constraintType()) || !other->isVisible())
            continue;
        const ObjectConstraint& theirs = other->constraint();
        if (theirs.object == this || theirs.secondaryObject == this)
            continue;
        const math::Transform3& otherTransform = other->transform();
        math::AABB3 otherBox = other->localBox();
        otherBox.transform(otherTransform);
        const float overlap =
            std::min(top, otherBox.maximum.z) - std::max(bottom, otherBox.minimum.z);
        if (overlap <= 0.001f)
            continue;
        if (!outlinesMeet(placedRectangle(planBox(other->localBox()), PlanFrame(otherTransform, false)), footprint,
                          OUTLINE_TOLERANCE))
            continue;

        // A side is weighed only when the footprint lies further out of it
        // than out of the last side taken.
        float lastTaken = -9999.0f;
        for (int code = eObjectSideLeft; code <= eObjectSideBack; ++code)
        {
            const ObjectSideSegment side = objectSide(*other, code);
            if (side.length <= 1e-6f)
                continue;
            const V2 outward(side.direction.y, -side.direction.x);
            float e = FLT_MAX;
            for (const V2& corner : footprint)
                e = std::min(e, (corner - side.start).dot(outward));
            if (e <= lastTaken)
                continue;
            const float u = (reference - side.start).dot(side.direction) / side.length;
            const V2 foot = side.start + side.direction * (u * side.length);

            ObjectConstraint candidate;
            candidate.object = other;
            candidate.objectSide = static_cast<EObjectSide>(code);
            candidate.positionFromCenter = V2((u - 0.5f) * side.length, 0.0f);
            candidate.altitude = t.position.z - otherTransform.position.z;
            candidate.valid = true;

            // Moved onto the candidate (unturned, its centre on the foot),
            // the object must reach the side along it.
            const float width = (mLocalBox.maximum.x - mLocalBox.minimum.x) * std::fabs(t.scale.x);
            const float depth = (mLocalBox.maximum.y - mLocalBox.minimum.y) * std::fabs(t.scale.y);
            const float halfExtent =
                0.5f * (std::fabs(side.direction.x) * width + std::fabs(side.direction.y) * depth);
            const float centre = (foot - side.start).dot(side.direction);
            const float from = (centre - halfExtent) / side.length;
            const float to = (centre + halfExtent) / side.length;
            if (std::min(to, 1.0f) - std::max(from, 0.0f) < 0.0f)
                continue;
            if (offer(candidate, (reference - foot).length(), overlap))
                lastTaken = e;
        }
    }
    return best;
}

bool Object::placeOnWall(const Node& prevNode, int anchorSide, float offset, float scratch, math::Transform3& t) const
{
    const Node* next = prevNode.nextNode();
    const V2 start = prevNode.position();
    const V2 delta = next->position() - start;
    const float length = delta.length();
    const V2 direction = length > 1e-6f ? delta * (1.0f / length) : V2(1.0f, 0.0f);

    // Extents of the turned box along and across the wall, so an object
    // square to the wall with its back against it spans its width along
    // the wall and its depth across it.
    t.rotation = yawRotation(t.rotation);
    const float width = std::fabs(mLocalBox.maximum.x - mLocalBox.minimum.x) * std::fabs(t.scale.x);
    const float depth = std::fabs(mLocalBox.maximum.y - mLocalBox.minimum.y) * std::fabs(t.scale.y);
    const PlanFrame frame(t, true);
    const V2 xAxis = frame.turn(V2(1.0f, 0.0f));
    const V2 yAxis = frame.turn(V2(0.0f, 1.0f));
    const V2 across(-direction.y, direction.x);
    const float alongExtent = width * std::fabs(xAxis.dot(direction)) + depth * std::fabs(yAxis.dot(direction));
    const float acrossExtent = width * std::fabs(xAxis.dot(across)) + depth * std::fabs(yAxis.dot(across));

    V2 xy = start + direction * (0.5f * length + clampedOffset(offset, length, alongExtent));
    const Wall* chunk = chunkAt(prevNode, getWorldBottom(t), getWorldTop(t));
    if (mConstraintType != ConstraintTypeWall)
    {
        float thickness = 0.0f;
        if (chunk && chunk->isVisible())
        {
            const bool sameWay = chunk->getControlPoint(eControlPointStart) == prevNode.controlPoint();
            const bool right = (anchorSide == eNodeAnchorSideRight) == sameWay;
            thickness = chunk->getThickness(right ? eWallSideRight : eWallSideLeft);
        }
        const V2 away = anchorSide == eNodeAnchorSideRight ? V2(direction.y, -direction.x)
                                                           : V2(-direction.y, direction.x);
        xy += away * (thickness + 0.5f * acrossExtent + scratch);
    }
    t.position.x = xy.x;
    t.position.y = xy.y;
    return chunk != nullptr;
}

float Object::shiftIntoWallBand(const ObjectConstraint& c, const math::Transform3& t, float z) const
{
    // The box as it will stand: at that height, turned about Z only.
    math::Transform3 placed = t;
    placed.position.z = z;
    placed.rotation = yawRotation(placed.rotation);
    const float bottom = getWorldBottom(placed);
    const float top = getWorldTop(placed);
    AltitudeRanges::Range band;
    if (!AltitudeRanges::mostOverlapping(allowedAltitudeRangesFromConstraint(c), bottom, top, band))
        return 0.0f;
    return AltitudeRanges::shiftInto(band, bottom, top);
}

void Object::applyConstraintToTransform(const ObjectConstraint& c, math::Transform3& t) const
{
    math::Transform3 moved = t;
    if (c.object)
    {
        placeOnObjectSide(*c.object, c.objectSide, mLocalBox, c.thisSide, c.positionFromCenter.x, moved);
        moved.position.z = c.object->transform().position.z + c.altitude;
    }
    else if (c.prevNode && c.prevNode->nextNode())
    {
        // The height comes from the first support only: the record's
        // altitude is relative to it.
        float z = std::isnan(c.altitude) ? moved.position.z : c.altitude;
        switch (mConstraintType)
        {
        case ConstraintTypeWallCollision:
        case ConstraintTypeWallSideOriented:
            z = c.nodeList ? c.nodeList->altitude() : 0.0f;
            break;
        case ConstraintTypeWall:
        case ConstraintTypeWallAttached:
        case ConstraintTypeFlyingAllowed:
            if (!std::isnan(c.altitude) && c.prevNode->nodeList())
                z = c.prevNode->nodeList()->altitude() + c.altitude;
            z += shiftIntoWallBand(c, moved, z);
            break;
        default:
            break;
        }
        moved.position.z = z;
        // A chunk missing here leaves the object on the axis side without
        // a thickness to stand off.
        placeOnWall(*c.prevNode, c.nodeAnchorSide, c.positionFromCenter.x, c.scratchValue, moved);
    }

    // The second support keeps the object where it is along it and pushes it
    // against it.
    if (c.secondaryObject)
    {
        const float offset = offsetOnObjectSide(*c.secondaryObject, c.secondaryObjectSide, mLocalBox,
                                                c.secondaryThisSide, moved);
        placeOnObjectSide(*c.secondaryObject, c.secondaryObjectSide, mLocalBox, c.secondaryThisSide, offset, moved);
    }
    else if (c.secondaryPrevNode && c.secondaryPrevNode->nextNode())
    {
        const V2 start = c.secondaryPrevNode->position();
        const V2 delta = c.secondaryPrevNode->nextNode()->position() - start;
        const float length = delta.length();
        const V2 direction = length > 1e-6f ? delta * (1.0f / length) : V2(1.0f, 0.0f);
        const float offset = (V2(moved.position.x, moved.position.y) - start).dot(direction) - 0.5f * length;
        if (!placeOnWall(*c.secondaryPrevNode, c.secondaryNodeAnchorSide, offset, c.scratchValue, moved))
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "secondaryWall null");
            return;
        }
    }
    t = moved;
}
} // namespace arch
