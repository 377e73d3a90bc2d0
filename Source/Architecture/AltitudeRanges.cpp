#include "Architecture/AltitudeRanges.h"

#include <algorithm>
#include <cfloat>

namespace arch
{
namespace
{
bool meet(float bottomA, float topA, float bottomB, float topB)
{
    return std::min(topA, topB) - std::max(bottomA, bottomB) >= 0.0f;
}
} // namespace

AltitudeRanges::Range AltitudeRanges::noLimit()
{
    return Range(-FLT_MAX, FLT_MAX);
}

void AltitudeRanges::sortAndMerge(std::vector<Range>& ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Range& a, const Range& b) { return a.first < b.first; });
    // Sorted by minimum, a range can only meet the one merged just before
    // it, so one pass merges them all.
    size_t kept = 0;
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        if (kept > 0)
        {
            Range& last = ranges[kept - 1];
            if (meet(last.first, last.second, ranges[i].first, ranges[i].second))
            {
                last.first = std::min(last.first, ranges[i].first);
                last.second = std::max(last.second, ranges[i].second);
                continue;
            }
        }
        ranges[kept++] = ranges[i];
    }
    ranges.resize(kept);
}

AltitudeRanges::Range AltitudeRanges::lastMeeting(const std::vector<Range>& ranges, float bottom, float top)
{
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        if (meet(bottom, top, it->first, it->second))
            return *it;
    return noLimit();
}
} // namespace arch
