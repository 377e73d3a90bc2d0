/*
 * Measures how an opening or wall-hung object lies against the wall segment between a node and its
 * next node, and uses that to find, keep or shift its place on a wall. openingWallReachAt does the
 * measuring from a start node, a local box and a transform, and openingWallReach feeds it an
 * object's primary constraint. The resulting numbers are judged by standsIn for one segment, by
 * wallStoodIn across many candidates and by heldByItsWall for an object's current constraint.
 * centreRecords and slideAlongItsWall work on constraint records instead, going through world
 * transforms.
 */
#include "Architecture/OpeningWallReach.h"

#include "Architecture/ENodeAnchor.h"
#include "Architecture/FiniteNumbersRepair.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Math/GeometryQueries.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace arch
{
namespace
{
// How far past a wall's side a wall-hung object's footprint may reach and
// still stand against that wall.
constexpr float OFF_THE_WALL_TOLERANCE = 0.002f;
// Roundings of the altitudes.
constexpr float ALTITUDE_TOLERANCE = 0.001f;

float thickerSide(const NodeAnchor& anchor)
{
    return std::max(anchor.side(eNodeAnchorSideLeft)->thickness(), anchor.side(eNodeAnchorSideRight)->thickness());
}

float higherSide(const NodeAnchor& anchor)
{
    return std::max(anchor.side(eNodeAnchorSideLeft)->height(), anchor.side(eNodeAnchorSideRight)->height());
}
} // namespace

// Needs a real segment first, then tests the box's centre across and along it, and its bottom
// against the height band. The top is not tested, so an object taller than the band can still
// pass. A NaN in any measure fails its comparison and gives false.
bool OpeningWallReach::standsIn() const
{
    return onSegment() && across <= acrossLimit && along >= -OPENING_CENTRE_SLACK &&
           along <= length + OPENING_CENTRE_SLACK && bottom >= bandLow - ALTITUDE_TOLERANCE &&
           bottom <= bandHigh + ALTITUDE_TOLERANCE;
}

OpeningWallReach openingWallReach(const Object& opening)
{
    const ObjectConstraint2* primary = opening.getPrimaryConstraint2();
    const Node* start = primary && primary->element ? primary->element->asNode() : nullptr;
    return openingWallReachAt(start, opening.localBox(), opening.transform());
}

OpeningWallReach openingWallReachAt(const Node* start, const math::AABB3& localBox, const math::Transform3& at)
{
    OpeningWallReach reach;
    const Node* end = start ? start->nextNode() : nullptr;
    // The last node of an open list has no next one, and a node that follows itself spans no
    // segment. Both return the untouched defaults.
    if (!start || !end || end == start)
        return reach;
    reach.start = start;
    reach.end = end;
    const math::Vector2<float> a = start->position();
    const math::Vector2<float> b = end->position();
    math::AABB3 box = localBox;
    box.transform(at);
    // The footprint: the box's bottom rectangle under the transform.
    math::Ring2<float> footprint;
    // This order walks round the rectangle: min-min, max-min, max-max, min-max. Counting 0, 1, 2,
    // 3 would turn two of the edges below into diagonals.
    for (int corner : {0, 1, 3, 2})
    {
        const math::Vector3<float> local((corner & 1) ? localBox.maximum.x : localBox.minimum.x,
                                         (corner & 2) ? localBox.maximum.y : localBox.minimum.y, localBox.minimum.z);
        footprint.push_back(at.transformPoint(local).xy());
    }
    for (size_t i = 0; i < footprint.size(); ++i)
        reach.distance = std::min(reach.distance,
                                  math::segmentDistance2(a, b, footprint[i], footprint[(i + 1) % footprint.size()]));
    // The thicker side: an opening centred in its wall reaches either face.
    const NodeAnchor& startAnchor = *start->anchor(eNodeAnchorNext);
    const NodeAnchor& endAnchor = *end->anchor(eNodeAnchorPrev);
    const float side = thickerSide(startAnchor);
    reach.limit = side + OFF_THE_WALL_TOLERANCE;

    // The centre of its box.
    const math::Vector2<float> centre((box.minimum.x + box.maximum.x) * 0.5f, (box.minimum.y + box.maximum.y) * 0.5f);
    reach.length = a.distance(b);
    const math::Vector2<float> along =
        reach.length > 0.0f ? (b - a) * (1.0f / reach.length) : math::Vector2<float>(0.0f, 0.0f);
    // For a wall from (0, 0) to (4, 0) and a centre at (1, 0.05), along becomes 1 and across 0.05.
    // On a zero-length segment the direction is zero, so along is 0 and across falls back to the
    // plain distance from the start.
    const math::Vector2<float> offset = centre - a;
    reach.along = offset.dot(along);
    reach.low = FLT_MAX;
    reach.high = -FLT_MAX;
    // Bits 1, 2 and 4 pick the maximum of x, y and z, so corner 5 is max x, min y, max z.
    // Projecting the turned corners themselves keeps the span tight for a rotated object, where
    // the world-aligned box would overstate it.
    for (int corner = 0; corner < 8; ++corner)
    {
        const math::Vector3<float> local((corner & 1) ? localBox.maximum.x : localBox.minimum.x,
                                         (corner & 2) ? localBox.maximum.y : localBox.minimum.y,
                                         (corner & 4) ? localBox.maximum.z : localBox.minimum.z);
        const float way = (at.transformPoint(local).xy() - a).dot(along);
        reach.low = std::min(reach.low, way);
        reach.high = std::max(reach.high, way);
    }
    reach.across = reach.length > 0.0f ? std::fabs(offset.x * along.y - offset.y * along.x) : offset.length();
    reach.acrossLimit = std::max(side, thickerSide(endAnchor)) + OPENING_CENTRE_SLACK;
    reach.bottom = box.minimum.z;
    reach.bandLow = start->nodeList() ? start->nodeList()->altitude() : 0.0f;
    // The highest of the four sides at both ends sets the top, so a wall of uneven height counts
    // at its tallest.
    reach.bandHigh = reach.bandLow + std::max(higherSide(startAnchor), higherSide(endAnchor));
    return reach;
}

// The strict comparison lets the earlier start win a tie. Entries must not be null, and the result
// is null when no segment qualifies.
Node* wallStoodIn(const std::vector<Node*>& starts, const math::AABB3& localBox, const math::Transform3& at)
{
    Node* best = nullptr;
    float nearest = FLT_MAX;
    for (Node* start : starts)
    {
        if (!start->nodeList())
            continue;
        const OpeningWallReach reach = openingWallReachAt(start, localBox, at);
        if (reach.standsIn() && reach.across < nearest)
        {
            nearest = reach.across;
            best = start;
        }
    }
    return best;
}

std::vector<ObjectConstraint2> centreRecords(Node* start, const math::AABB3& localBox, const math::Transform3& at)
{
    std::vector<ObjectConstraint2> records;
    for (const char* side : NODE_ANCHOR_SIDE_NAMES)
    {
        ObjectConstraint2 record(start, std::string(side) + "_center", math::Transform3());
        record.setWorldTransform(localBox, at);
        // A side is dropped when its record resolves to no surface or its transform is unusable,
        // so the result may be empty.
        if (!record.getSurface(localBox).id.empty() && FiniteNumbersRepair::usableTransform(record.transform))
            records.push_back(record);
    }
    return records;
}

void slideAlongItsWall(Object& object, float way)
{
    const ObjectConstraint2* primary = object.getPrimaryConstraint2();
    const Node* start = primary && primary->element ? primary->element->asNode() : nullptr;
    const Node* end = start ? start->nextNode() : nullptr;
    if (!end || end == start)
        return;
    const math::Vector2<float> step = end->position() - start->position();
    const float length = step.length();
    // Written as a negation so that a NaN length also leaves here, before the divisions.
    if (!(length > 0.0f))
        return;
    const math::AABB3& box = object.localBox();
    math::Transform3 moved = primary->computeWorldTransform(box);
    // With a step of (3, 4) the length is 5, so a way of 2 moves the object by (1.2, 1.6). A
    // negative way moves it towards the start, and nothing clamps it to the segment's ends.
    moved.position.x += step.x / length * way;
    moved.position.y += step.y / length * way;
    ObjectConstraint2 kept = *primary;
    kept.setWorldTransform(box, moved);
    // The list is replaced by this one record, so any secondary constraints are dropped.
    object.setConstraints2(std::vector<ObjectConstraint2>{kept});
}

bool heldByItsWall(const Object& object)
{
    const EConstraintType type = object.constraintType();
    if (type != ConstraintTypeWall && type != ConstraintTypeWallAttached)
        return true;
    const OpeningWallReach reach = openingWallReach(object);
    // Without a segment standsIn is false, so an object of this type counts as not held, unlike
    // the wall-hung case below.
    if (type == ConstraintTypeWall)
        return reach.standsIn();
    // A wall-hung object hung on anything else than a segment is left to it.
    return !reach.onSegment() || reach.reachesFaces();
}
} // namespace arch
