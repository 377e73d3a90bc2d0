#pragma once

#include "Math/AABB3.h"
#include "Math/Transform3.h"

#include <cfloat>
#include <vector>

namespace arch
{
class Node;
class Object;
class ObjectConstraint2;

// How a door or window stands against the wall segment its first record
// names: the segment's two nodes (none when the record names no segment),
// and two measures against it.
//
// Its centre (the measure of a door or window): the plan distance from the
// centre of its box to the segment's axis, at most half the wall's thickness
// (its thicker side) plus 0.05 m; the way along the axis to the centre's
// projection, from 0.05 m before the segment's start to 0.05 m past its end;
// and the bottom of its box within the wall's altitude band, from the list's
// altitude to the top of its highest side. A door or window that meets all
// three stands in the wall (standsIn).
//
// Its footprint (the measure of a wall-hung object, a shelf against a face):
// the plan distance from its footprint to the segment, at most a side of the
// wall's thickness plus a small tolerance (reachesFaces).
struct OpeningWallReach
{
    const Node* start = nullptr;
    const Node* end = nullptr;
    // The footprint's distance and its limit.
    float distance = FLT_MAX;
    float limit = 0.0f;
    // The centre's distance across the axis and its limit.
    float across = FLT_MAX;
    float acrossLimit = 0.0f;
    // The way along the axis to the centre's projection, and the segment's
    // length.
    float along = 0.0f;
    float length = 0.0f;
    // The extent of its box along the axis, from the segment's start.
    float low = 0.0f;
    float high = 0.0f;
    // The bottom of the box, and the wall's altitude band.
    float bottom = 0.0f;
    float bandLow = 0.0f;
    float bandHigh = 0.0f;

    bool onSegment() const { return start != nullptr; }
    // By the centre measure.
    bool standsIn() const;
    // By the footprint measure.
    bool reachesFaces() const { return onSegment() && distance <= limit; }
};

// How far the centre of a door or window may lie across its wall's axis
// beyond half the wall's thickness, and past the segment's ends along it.
constexpr float OPENING_CENTRE_SLACK = 0.05f;
// How far a door, window or wall-hung object may reach past an end of its
// segment before it is brought back within it.
constexpr float OPENING_OVERHANG_TOLERANCE = 0.001f;

// The reach of `opening` (a wall-held object) against its record's segment.
OpeningWallReach openingWallReach(const Object& opening);
// The reach of an object of that box at that place against the segment that
// starts at `start` (none when no segment starts there).
OpeningWallReach openingWallReachAt(const Node* start, const math::AABB3& localBox, const math::Transform3& at);

// Of the segments starting at the nodes, the one whose wall a door or window
// of that box at that place stands in by its centre (standsIn), the one whose
// axis runs nearest its centre; null when it stands in none of them.
Node* wallStoodIn(const std::vector<Node*>& starts, const math::AABB3& localBox, const math::Transform3& at);
// The records that hold an object of that box where it stands on the
// segment starting at `start`, one per side's centre plane that can express
// the place.
std::vector<ObjectConstraint2> centreRecords(Node* start, const math::AABB3& localBox, const math::Transform3& at);

// Moves the object by the way along the segment of its first record; that
// record alone holds it then (the others would hold it where it stood).
void slideAlongItsWall(Object& object, float way);

// Whether the wall its first record names holds the object: a door or
// window by its centre (standsIn), a wall-hung object by its footprint
// (reachesFaces). Any other object is held by what it stands on: true.
bool heldByItsWall(const Object& object);
} // namespace arch
