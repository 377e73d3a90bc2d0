// Ranking of the objects under a touch from the triangle samples.

#include "Engine3D/PickLayer.h"

#include "Engine3D/AreaPickResult.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>

namespace engine3D
{
namespace
{
constexpr int kSide = PickRecord::kGridSide;
constexpr int kPoints = PickRecord::kGridPoints;
// Distances are measured from this grid point.
constexpr int kCentre = 30;
// Scores closer than this count as equal; nearestDistance decides then.
constexpr float kScoreTolerance = 0.001f;

// Who owns each grid point once nearer samples hide farther ones.
struct VisibleCell
{
    unsigned int key = 0; // 0: nothing
    float depth = FLT_MAX;
    float groupDepth = FLT_MAX;
};
using VisibleMap = std::array<VisibleCell, kPoints>;
using ResultMap = std::map<unsigned int, std::unique_ptr<AreaPickResult>>;

// Side of the largest square of grid points for which inside (index) holds.
template <typename Inside>
int largestSquare(Inside inside)
{
    std::array<int, kPoints> sides; // every entry is written before it is read
    int largest = 0;
    for (int row = 0; row < kSide; ++row)
    {
        for (int column = 0; column < kSide; ++column)
        {
            const int i = row * kSide + column;
            if (!inside(i))
            {
                sides[size_t(i)] = 0;
                continue;
            }
            int s = 1;
            if (row > 0 && column > 0)
                s = 1 + std::min({sides[size_t(i - kSide - 1)], sides[size_t(i - kSide)], sides[size_t(i - 1)]});
            sides[size_t(i)] = s;
            largest = std::max(largest, s);
        }
    }
    return largest;
}

// Closes the gaps of one object's visible area along one line of the grid
// (a row or a column): index (k) is the grid index of the k-th point. Points
// between two runs of the object's points closer than the limit are taken
// from the background, or from an object of which less than half shows,
// when they lie behind the line between the runs' ends. Rows close gaps
// strictly narrower than the limit and resume at the next run's first
// point; columns also close a gap of exactly the limit and resume after it.
template <typename Index>
void closeGaps(unsigned int key, AreaPickResult& result, VisibleMap& visible, const ResultMap& results, float step,
               float limit, bool alongColumn, Index index)
{
    int x = 0;
    while (x < kSide)
    {
        while (x < kSide && visible[size_t(index(x))].key != key)
            ++x;
        if (x >= kSide)
            return;
        int a = x;
        while (a + 1 < kSide && visible[size_t(index(a + 1))].key == key)
            ++a;
        int b = a + 1;
        while (b < kSide && visible[size_t(index(b))].key != key)
            ++b;
        if (b >= kSide)
            return;
        const float gap = float(b - a) * step;
        const bool narrow = alongColumn ? gap <= limit : gap < limit;
        if (narrow && b > a + 1)
        {
            const size_t ia = size_t(index(a));
            const size_t ib = size_t(index(b));
            const float depthA = visible[ia].depth;
            const float depthB = visible[ib].depth;
            for (int between = a + 1; between < b; ++between)
            {
                const float t = float(between - a) / float(b - a);
                const float d = (1.0f - t) * depthA + t * depthB;
                VisibleCell& cell = visible[size_t(index(between))];
                if (cell.key == key || !(cell.depth > d))
                    continue;
                if (cell.key != 0)
                {
                    const auto owner = results.find(cell.key);
                    if (owner != results.end() && !(owner->second->visibility < 0.5f))
                        continue;
                }
                AreaPickResult::Cell& taken = result.cells[size_t(index(between))];
                taken.cellDepth = d;
                taken.recordIndex = result.cells[t < 0.5f ? ia : ib].recordIndex;
                cell.depth = d;
                cell.key = key;
            }
        }
        x = alongColumn ? b + 1 : b;
    }
}

// A score for ordering: undefined counts as the lowest.
float orderScore(float score)
{
    return std::isnan(score) ? -std::numeric_limits<float>::infinity() : score;
}

float orderDistance(float distance)
{
    return std::isnan(distance) ? std::numeric_limits<float>::infinity() : distance;
}

// Higher score first; scores within the tolerance by smaller nearest
// distance. "Within the tolerance" is not transitive, so a comparator built
// on it is no strict weak order and may make a sort read outside the range.
// Instead the scores are grouped from the top: a group holds the scores
// within the tolerance of its highest one, and the order is by group, then
// by distance. Wherever the tolerance comparison is consistent (every two
// scores either within it or clearly apart) this is exactly its order.
void sortAreaResults(std::vector<std::unique_ptr<AreaPickResult>>& results)
{
    struct Entry
    {
        float score;
        float distance;
        size_t group;
        std::unique_ptr<AreaPickResult> result;
    };
    std::vector<Entry> entries;
    entries.reserve(results.size());
    for (std::unique_ptr<AreaPickResult>& result : results)
    {
        const float score = result ? orderScore(result->score) : -std::numeric_limits<float>::infinity();
        const float distance = result ? orderDistance(result->nearestDistance) : std::numeric_limits<float>::infinity();
        entries.push_back(Entry{score, distance, 0, std::move(result)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.score > b.score; });
    size_t group = 0;
    float top = entries.empty() ? 0.0f : entries.front().score;
    for (Entry& entry : entries)
    {
        if (!(entry.score >= top - kScoreTolerance))
        {
            ++group;
            top = entry.score;
        }
        entry.group = group;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.group != b.group ? a.group < b.group : a.distance < b.distance;
    });
    for (size_t i = 0; i < entries.size(); ++i)
        results[i] = std::move(entries[i].result);
}
} // namespace

void PickLayer::pickArea(const std::vector<PickRecordList>& lists, const std::function<unsigned int(Renderable*)>& key,
                         const TouchSize& touch, std::vector<std::unique_ptr<AreaPickResult>>* output)
{
    if (!output)
        return;
    const float limit = touch.limit;
    const float radius = float(touch.radius);
    const float diameter = float(2 * touch.radius);
    const float step = diameter / float(kSide);

    // Per-object samples: the nearest record of the object at each point,
    // within the current depth group.
    ResultMap results;
    for (const PickRecordList& list : lists)
    {
        if (list.startsDepthGroup)
        {
            for (auto& entry : results)
            {
                for (AreaPickResult::Cell& cell : entry.second->cells)
                    cell.groupDepth = FLT_MAX;
            }
        }
        for (const PickRecord& record : list.records)
        {
            std::unique_ptr<AreaPickResult>& result = results[key(record.renderable)];
            if (!result)
                result = std::make_unique<AreaPickResult>();
            result->records.push_back(record);
            const int recordIndex = int(result->records.size() - 1);
            for (size_t i = 0; i < size_t(kPoints); ++i)
            {
                AreaPickResult::Cell& cell = result->cells[i];
                if (record.depth[i] < cell.groupDepth)
                {
                    cell.groupDepth = record.depth[i];
                    cell.cellDepth = record.depth[i];
                    cell.recordIndex = recordIndex;
                }
            }
        }
    }

    // Footprint: the largest square of the object's own samples.
    for (auto& entry : results)
    {
        AreaPickResult& result = *entry.second;
        result.footprintSquare = largestSquare([&result](int i) { return result.cells[size_t(i)].cellDepth != FLT_MAX; });
        result.footprintSide = float(result.footprintSquare) * step;
    }

    // Visible map: which object shows at each point.
    VisibleMap visible;
    for (const PickRecordList& list : lists)
    {
        if (list.startsDepthGroup)
        {
            for (VisibleCell& cell : visible)
                cell.groupDepth = FLT_MAX;
        }
        for (const PickRecord& record : list.records)
        {
            const unsigned int recordKey = key(record.renderable);
            for (size_t i = 0; i < size_t(kPoints); ++i)
            {
                if (record.depth[i] < visible[i].groupDepth)
                {
                    visible[i].groupDepth = record.depth[i];
                    visible[i].depth = record.depth[i];
                    visible[i].key = recordKey;
                }
            }
        }
    }

    // Visible area and visibility.
    for (auto& entry : results)
    {
        AreaPickResult& result = *entry.second;
        const unsigned int resultKey = entry.first;
        result.visibleSquare = largestSquare([&visible, resultKey](int i) { return visible[size_t(i)].key == resultKey; });
        result.visibleSide = float(result.visibleSquare) * step;
        result.visibility = result.footprintSide < 0.001f ? 0.0f : result.visibleSide / result.footprintSide;
    }

    // Gap closing, rows first, then columns.
    for (auto& entry : results)
    {
        for (int row = 0; row < kSide; ++row)
            closeGaps(entry.first, *entry.second, visible, results, step, limit, false,
                      [row](int k) { return row * kSide + k; });
        for (int column = 0; column < kSide; ++column)
            closeGaps(entry.first, *entry.second, visible, results, step, limit, true,
                      [column](int k) { return k * kSide + column; });
    }

    for (auto& entry : results)
    {
        AreaPickResult& result = *entry.second;
        // Nearest visible sample and centroid within the limit.
        float sumX = 0.0f, sumY = 0.0f;
        int counted = 0;
        for (int row = 0; row < kSide; ++row)
        {
            for (int column = 0; column < kSide; ++column)
            {
                if (visible[size_t(row * kSide + column)].key != entry.first)
                    continue;
                const float dx = float(kCentre - column) * step;
                const float dy = float(kCentre - row) * step;
                const float q = std::sqrt(dx * dx + dy * dy);
                if (!(q <= limit))
                    continue;
                sumX += dx;
                sumY += dy;
                ++counted;
                if (q < result.nearestDistance)
                {
                    result.nearestDistance = q;
                    result.nearestColumn = column;
                    result.nearestRow = row;
                }
            }
        }
        if (counted > 0)
        {
            const float meanX = sumX / float(counted);
            const float meanY = sumY / float(counted);
            result.centroidDistance = std::sqrt(meanX * meanX + meanY * meanY);
        }

        // World point under the nearest sample. A record sampled with a
        // singular camera has zero inverses: the point is then undefined
        // (NaN), and the result still ranks.
        if (result.nearestColumn >= 0)
        {
            const AreaPickResult::Cell& cell = result.cells[size_t(result.nearestRow * kSide + result.nearestColumn)];
            if (cell.recordIndex >= 0 && size_t(cell.recordIndex) < result.records.size())
            {
                const PickRecord& record = result.records[size_t(cell.recordIndex)];
                const math::Matrix4& g = record.inverseGridProjection;
                const float c = float(result.nearestColumn), r = float(result.nearestRow), d = cell.cellDepth;
                float v[4];
                for (size_t k = 0; k < 4; ++k)
                    v[k] = g[k] * c + g[4 + k] * r + g[8 + k] * d + g[12 + k];
                result.viewDepth = -v[2] / v[3];
                const math::Matrix4& m = record.inverseView;
                float w[4];
                for (size_t k = 0; k < 4; ++k)
                    w[k] = m[k] * v[0] + m[4 + k] * v[1] + m[8 + k] * v[2] + m[12 + k] * v[3];
                result.worldPosition = math::Vector3<float>(w[0] / w[3], w[1] / w[3], w[2] / w[3]);
            }
        }
    }

    // Filter and score.
    for (auto& entry : results)
    {
        AreaPickResult& result = *entry.second;
        if (!(result.nearestDistance < limit && result.visibility > 0.05f))
            continue;
        result.visibleSideRatio = result.visibleSide / diameter;
        result.nearestOverRadius = result.nearestDistance / radius;
        result.nearestOverLimit = result.nearestDistance / limit;
        result.centroidOverLimit = result.centroidDistance / limit;
        result.distanceTerm = -result.nearestDistance / limit;
        result.sizeTerm = -std::min(std::max(result.visibleSideRatio, 0.0f), 0.35f) * 5.0f * 0.6f;
        result.visibilityTerm = std::min(std::max(result.visibility, 0.0f), 0.2f) * 5.0f;
        result.score = (result.sizeTerm + result.distanceTerm) + result.visibilityTerm;
        output->push_back(std::move(entry.second));
    }
    sortAreaResults(*output);
}
} // namespace engine3D
