/*
 * Interval arithmetic on altitude bands, with no state beyond the caller's vector.
 * appendSegmentBands collects bands from the chunks between two neighbouring nodes, sortAndMerge
 * brings them into normal form, and lastMeeting or mostOverlapping picks one for a given vertical
 * extent. shiftInto then turns a band into the move that fits the extent to it.
 */
#include "Architecture/AltitudeRanges.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/Wall.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace arch
{
namespace
{
bool meet(float bottomA, float topA, float bottomB, float topB)
{
    // The difference is the common length, negative for a gap: [0, 1] and [1, 2] give 1 - 1 = 0
    // and meet, [0, 1] and [1.5, 2] give -0.5 and do not.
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
        // Compacts in place: kept never exceeds i, so no unread range is overwritten.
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

float AltitudeRanges::shiftInto(const Range& range, float bottom, float top)
{
    float shift = 0.0f;
    if (top > range.second)
        shift = range.second - top;
    // Tested with the downward shift applied. For the range (0, 2.5), the extent [1, 3] moves by
    // -0.5; [0, 3] would end up at -0.5, below the floor, so its shift becomes 0 and its top stays
    // above the maximum.
    if (bottom + shift < range.first)
        shift = range.first - bottom;
    return shift;
}

bool AltitudeRanges::mostOverlapping(const std::vector<Range>& ranges, float bottom, float top, Range& result)
{
    float best = -FLT_MAX;
    bool found = false;
    for (const Range& range : ranges)
    {
        // A negative overlap measures a gap, so when nothing meets the extent the nearest range is
        // still chosen. Only an empty list leaves the result untouched.
        const float overlap = std::min(top, range.second) - std::max(bottom, range.first);
        if (!found || overlap > best)
        {
            best = overlap;
            result = range;
            found = true;
        }
    }
    return found;
}

void AltitudeRanges::appendSegmentBands(const Node& node, bool leftSide, bool wallObject, std::vector<Range>& ranges)
{
    const ControlPoint* here = node.controlPoint();
    if (!node.nextNode() || !here)
        return;
    std::vector<Wall*> walls;
    node.collectWallsToNextNode(walls, true);
    for (const Wall* wall : walls)
    {
        const float bottom = wall->getAltitude();
        const float top = bottom + wall->getHeight();
        if (wall->isBottomSlabChunk())
            continue;
        if (wall->isSlab())
        {
            if (wallObject)
                continue;
            // The attachment's side of the list, seen along the chunk.
            bool left = leftSide;
            if (wall->getControlPoint(eControlPointStart) != here)
                left = !left;
            if (wall->isSlabAlignedWithRoom(left ? eWallSideLeft : eWallSideRight))
                continue;
        }
        // Only the last band is compared, so the order of the chunks matters, and a band left by
        // an earlier call can be extended too. A chunk from 2.5 to 2.7 after a band (0, 2.5) makes
        // it (0, 2.7).
        if (!ranges.empty() && std::fabs(bottom - ranges.back().second) <= 0.001f)
            ranges.back().second = top;
        else
            ranges.emplace_back(bottom, top);
    }
}
} // namespace arch
