/*
 * Chains loose 3D segments into polylines by greedy growth. The end points are first filed in a
 * hash grid, where a lookup reads the 27 cells around a point instead of the whole list. The main
 * loop seeds a line with the lowest unused segment, then asks the grid about both ends of the line
 * until neither finds a partner. The used flags and the grid describe the same set of segments, so
 * both must change together whenever a segment is taken.
 */
#include "Math/PolylineChaining.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace math
{
namespace
{
constexpr float kTolerance = 1e-5f;
// Grid cells are larger than the tolerance, so matching points lie in the
// same or a neighbouring cell on every axis.
constexpr double kCellSize = 1e-4;

// Matching is not transitive: x values 0, 0.000008 and 0.000016 match pairwise in sequence, yet
// the first and last do not. A NaN coordinate fails the comparison.
bool matches(const Vector3<float>& a, const Vector3<float>& b)
{
    return std::abs(a.x - b.x) <= kTolerance && std::abs(a.y - b.y) <= kTolerance &&
           std::abs(a.z - b.z) <= kTolerance;
}

struct CellKey
{
    int64_t x;
    int64_t y;
    int64_t z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Unsigned arithmetic lets negative cell numbers and overflow wrap harmlessly. Colliding keys cost
// time only, since the map still compares them with ==.
struct CellKeyHash
{
    size_t operator()(const CellKey& k) const
    {
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

// The unused segments' end points by grid cell. Entries are segment indices
// times two, plus one for the end point.
class EndPointGrid
{
public:
    explicit EndPointGrid(const std::vector<Segment3<float>>& segments) : mSegments(segments)
    {
        mCells.reserve(segments.size() * 2);
        for (size_t i = 0; i < segments.size(); ++i)
        {
            insert(segments[i].start, 2 * i);
            insert(segments[i].end, 2 * i + 1);
        }
    }

    void remove(size_t segment)
    {
        erase(mSegments[segment].start, 2 * segment);
        erase(mSegments[segment].end, 2 * segment + 1);
    }

    // The smallest index of an unused segment with an end point matching p,
    // or `limit` when none is below it.
    size_t firstMatch(const Vector3<float>& p, size_t limit) const
    {
        CellKey key;
        if (!cellOf(p, key))
            return limit;
        size_t best = limit;
        for (int64_t dx = -1; dx <= 1; ++dx)
        {
            for (int64_t dy = -1; dy <= 1; ++dy)
            {
                for (int64_t dz = -1; dz <= 1; ++dz)
                {
                    // Matching points can straddle a cell border: x = 0.000097 falls in cell 0 and
                    // x = 0.000104 in cell 1, though they are only 0.000007 apart.
                    const auto found = mCells.find(CellKey{key.x + dx, key.y + dy, key.z + dz});
                    if (found == mCells.end())
                        continue;
                    for (const size_t entry : found->second)
                    {
                        const size_t segment = entry / 2;
                        // The lowest index wins whatever the order of cells and entries, which
                        // keeps the result independent of hashing.
                        if (segment < best && matches(p, endPoint(entry)))
                            best = segment;
                    }
                }
            }
        }
        return best;
    }

private:
    // Points without a finite cell (NaN or infinite coordinates) match
    // nothing and stay out of the grid.
    static bool cellOf(const Vector3<float>& p, CellKey& key)
    {
        // Below this bound, 9e14, the quotient stays under 9e18 and fits int64_t, with room for
        // the neighbour offsets. The negated test also turns NaN away.
        const double limit = 9.0e18 * kCellSize;
        for (int c = 0; c < 3; ++c)
        {
            if (!(std::abs(static_cast<double>(p[static_cast<size_t>(c)])) < limit))
                return false;
        }
        key.x = static_cast<int64_t>(std::floor(p.x / kCellSize));
        key.y = static_cast<int64_t>(std::floor(p.y / kCellSize));
        key.z = static_cast<int64_t>(std::floor(p.z / kCellSize));
        return true;
    }

    const Vector3<float>& endPoint(size_t entry) const
    {
        const Segment3<float>& s = mSegments[entry / 2];
        return entry % 2 ? s.end : s.start;
    }

    void insert(const Vector3<float>& p, size_t entry)
    {
        CellKey key;
        if (cellOf(p, key))
            mCells[key].push_back(entry);
    }

    void erase(const Vector3<float>& p, size_t entry)
    {
        CellKey key;
        if (!cellOf(p, key))
            return;
        const auto found = mCells.find(key);
        if (found == mCells.end())
            return;
        std::vector<size_t>& entries = found->second;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (entries[i] == entry)
            {
                // Swapping with the last entry loses the order within the cell, which firstMatch
                // does not rely on.
                entries[i] = entries.back();
                entries.pop_back();
                break;
            }
        }
        if (entries.empty())
            mCells.erase(found);
    }

    // Held by reference: the segments must outlive the grid and stay unchanged, because erase
    // finds an entry's cell again from its coordinates.
    const std::vector<Segment3<float>>& mSegments;
    std::unordered_map<CellKey, std::vector<size_t>, CellKeyHash> mCells;
};
} // namespace

void chainSegments(const std::vector<Segment3<float>>& segments, std::vector<std::vector<Vector3<float>>>& polylines)
{
    const size_t n = segments.size();
    EndPointGrid grid(segments);
    std::vector<bool> used(n, false);
    size_t nextStart = 0;
    std::deque<Vector3<float>> line;
    while (true)
    {
        // Used segments never become free again, so this index only moves forward and all the seed
        // searches together cost one pass.
        while (nextStart < n && used[nextStart])
            ++nextStart;
        if (nextStart == n)
            break;
        const Segment3<float>& first = segments[nextStart];
        used[nextStart] = true;
        grid.remove(nextStart);
        line.assign({first.start, first.end});

        // Each round consumes a segment, so the loop ends. A line that has closed on itself is not
        // special: another segment touching its joint is still attached.
        while (true)
        {
            // The earliest unused segment touching either end of the line
            // wins; its tests then run in the fixed order below.
            const size_t atLast = grid.firstMatch(line.back(), n);
            // Passing atLast as the limit yields the lower index of the two ends. If the last
            // point finds segment 5 and the first point finds 3, the candidate is 3; if the first
            // finds 7, it stays 5.
            const size_t candidate = grid.firstMatch(line.front(), atLast);
            if (candidate == n)
                break;
            // The candidate is known to match one of the ends, so the final else needs no test: it
            // is the segment's end meeting the first point. The joint keeps the point already in
            // the line, and the segment's matching point is dropped.
            const Segment3<float>& s = segments[candidate];
            const Vector3<float> last = line.back();
            const Vector3<float> front = line.front();
            if (matches(last, s.start))
                line.push_back(s.end);
            else if (matches(last, s.end))
                line.push_back(s.start);
            else if (matches(front, s.start))
                line.push_front(s.end);
            else
                line.push_front(s.start);
            // Without the removal, the segment's own end points would match the line again and it
            // would be attached repeatedly.
            used[candidate] = true;
            grid.remove(candidate);
        }
        polylines.emplace_back(line.begin(), line.end());
    }
}
} // namespace math
