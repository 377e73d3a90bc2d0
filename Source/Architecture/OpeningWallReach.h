#pragma once

#include <cfloat>

namespace arch
{
class Node;
class Object;

// How a door or window stands against the wall segment its first record
// names: the segment's two nodes (none when the record names no segment), the
// plan distance from its footprint to the segment, and how far that distance
// may go, a side of the wall's thickness plus a small tolerance. An opening
// whose footprint is farther than that stands past the end of its wall.
struct OpeningWallReach
{
    const Node* start = nullptr;
    const Node* end = nullptr;
    float distance = FLT_MAX;
    float limit = 0.0f;

    bool onSegment() const { return start != nullptr; }
};

// The reach of `opening` (a wall-held object) against its record's segment.
OpeningWallReach openingWallReach(const Object& opening);
} // namespace arch
