/*
 * Finds control points by plan position through a Boost R-tree, which stays behind a pointer so
 * that the header needs no Boost. The tree copies each key on insertion, so a control point that
 * moves must be removed under its old key and inserted under the new one. Both queries append to
 * out without clearing it, in no promised order.
 */
#include "Architecture/ControlPointIndex.h"

#include "Math/BoostGeometryRegistration.h"

#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <utility>

namespace arch
{
namespace
{
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Entry = std::pair<math::Vector2<float>, ControlPoint*>;
using Box = math::BoostBox2;
} // namespace

struct ControlPointIndex::Tree
{
    // A tree node holds 4 to 16 entries; one that overflows is split by the quadratic algorithm.
    bgi::rtree<Entry, bgi::quadratic<16, 4>> entries;
};

ControlPointIndex::ControlPointIndex() : mTree(new Tree) {}

// Defined here because unique_ptr can only delete Tree where the type is complete.
ControlPointIndex::~ControlPointIndex() = default;

void ControlPointIndex::insert(const math::Vector2<float>& key, ControlPoint* controlPoint)
{
    mTree->entries.insert(Entry(key, controlPoint));
}

void ControlPointIndex::remove(const math::Vector2<float>& key, ControlPoint* controlPoint)
{
    // Takes out one matching entry at most, so a pair inserted twice stays once.
    mTree->entries.remove(Entry(key, controlPoint));
}

std::size_t ControlPointIndex::size() const
{
    return mTree->entries.size();
}

void ControlPointIndex::query(const math::AABB2& box, std::vector<ControlPoint*>& out) const
{
    if (box.isEmpty())
        return;
    const Box searched = math::toBoostBox(box);
    mTree->entries.query(bgi::covered_by(searched),
                         boost::make_function_output_iterator([&](const Entry& entry) { out.push_back(entry.second); }));
}

void ControlPointIndex::queryInRing(const math::Ring2<float>& ring, std::vector<ControlPoint*>& out) const
{
    if (ring.size() < 3)
        return;
    math::AABB2 bounds;
    for (const math::Vector2<float>& point : ring)
        bounds.merge(point);
    const Box searched = math::toBoostBox(bounds);
    // The box narrows the candidates; the ring test keeps points inside it
    // or on its boundary, whatever its orientation.
    mTree->entries.query(bgi::covered_by(searched) && bgi::satisfies([&](const Entry& entry) {
                             // For an L-shaped ring (0,0), (4,0), (4,1), (1,1), (1,4), (0,4), key
                             // (3,3) passes the box but is dropped here.
                             return bg::covered_by(entry.first, ring);
                         }),
                         boost::make_function_output_iterator([&](const Entry& entry) { out.push_back(entry.second); }));
}
} // namespace arch
