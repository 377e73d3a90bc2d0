#pragma once

#include <utility>
#include <vector>

namespace arch
{
class Node;

// Altitude bands in which an object may stand: (minimum, maximum) in metres.
// A normalised list is sorted by minimum and holds no two bands that overlap
// or touch.
class AltitudeRanges
{
public:
    using Range = std::pair<float, float>;

    // The range that sets no limit.
    static Range noLimit();
    // Sorts the ranges by minimum and merges every two that overlap or
    // touch (their common length is 0 or more) into one spanning both.
    static void sortAndMerge(std::vector<Range>& ranges);
    // The last range whose band meets [bottom, top] (touching counts); the
    // no-limit range when none does.
    static Range lastMeeting(const std::vector<Range>& ranges, float bottom, float top);
    // The range whose common length with [bottom, top] is the largest (the
    // first of equals); false for an empty list.
    // The vertical move that brings [bottom, top] into the range: down until
    // its top meets the maximum, then up until its bottom meets the minimum,
    // so the floor wins over the ceiling.
    static float shiftInto(const Range& range, float bottom, float top);
    static bool mostOverlapping(const std::vector<Range>& ranges, float bottom, float top, Range& result);
    // Appends the bands of the chunks between the node's control point and
    // its next node's, a chunk starting where the last band ends (within
    // 1 mm) extending that band. The bottom slab chunk never counts; slabs
    // count neither for a Wall object (wallObject) nor where they line up
    // with the room on the attachment's side: left (leftSide) or right of
    // the node list, seen along the chunk from the node's control point.
    static void appendSegmentBands(const Node& node, bool leftSide, bool wallObject, std::vector<Range>& ranges);
};
} // namespace arch
