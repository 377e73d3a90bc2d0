#pragma once

#include <utility>
#include <vector>

namespace arch
{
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
};
} // namespace arch
