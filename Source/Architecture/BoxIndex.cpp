/*
 * Implements the box index on a Boost R-tree, kept behind a private struct so that the header
 * needs no Boost. Boxes are converted to Boost's type on the way in, and queries append the
 * element pointers of the matching entries to the caller's vector.
 */
#include "Architecture/BoxIndex.h"

#include "Math/BoostGeometryRegistration.h"

#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <utility>

namespace arch
{
// Declarations are enough: the index stores and compares pointers and never looks inside an
// element.
class Node;
class NodeList;
class Object;

namespace
{
namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Box = math::BoostBox2;
} // namespace

template <typename T>
struct BoxIndex<T>::Tree
{
    using Entry = std::pair<Box, T*>;
    bgi::rtree<Entry, bgi::quadratic<16, 4>> entries;

    // The iterator keeps a reference to the vector, so it must not outlive it.
    auto appender(std::vector<T*>& out)
    {
        return boost::make_function_output_iterator([&out](const Entry& entry) { out.push_back(entry.second); });
    }
};

template <typename T>
BoxIndex<T>::BoxIndex() : mTree(new Tree)
{
}

// Defined here, where Tree is complete, since unique_ptr needs the full type to delete it.
template <typename T>
BoxIndex<T>::~BoxIndex() = default;

// Inserting the same pair twice makes two entries, and remove() takes away one at a time.
template <typename T>
void BoxIndex<T>::insert(const math::AABB2& key, T* element)
{
    mTree->entries.insert(typename Tree::Entry(math::toBoostBox(key), element));
}

template <typename T>
void BoxIndex<T>::remove(const math::AABB2& key, T* element)
{
    mTree->entries.remove(typename Tree::Entry(math::toBoostBox(key), element));
}

template <typename T>
std::size_t BoxIndex<T>::size() const
{
    return mTree->entries.size();
}

template <typename T>
void BoxIndex<T>::query(const math::AABB2& box, std::vector<T*>& out) const
{
    if (box.isEmpty())
        return;
    mTree->entries.query(bgi::intersects(math::toBoostBox(box)), mTree->appender(out));
}

template <typename T>
void BoxIndex<T>::queryInRing(const math::Ring2<float>& ring, std::vector<T*>& out) const
{
    // Fewer than three points bound nothing.
    if (ring.size() < 3)
        return;
    mTree->entries.query(bgi::intersects(ring), mTree->appender(out));
}

// The template bodies exist only in this file, so another element type needs its own line here to
// link.
template class BoxIndex<Node>;
template class BoxIndex<NodeList>;
template class BoxIndex<Object>;
} // namespace arch
