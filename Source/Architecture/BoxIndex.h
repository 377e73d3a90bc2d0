#pragma once

#include "Math/AABB2.h"
#include "Math/Ring2.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace arch
{
// A tree of elements by the plan extent of their boxes: one entry {2D box,
// element} per indexed element. An entry is removed by its pointer and the
// box it was inserted under (compared with the tree's float tolerance),
// which is why each element remembers that box. Instantiated for the nodes
// (by their segments) and the node lists.
template <typename T>
class BoxIndex
{
public:
    BoxIndex();
    ~BoxIndex();
    BoxIndex(const BoxIndex&) = delete;
    BoxIndex& operator=(const BoxIndex&) = delete;

    void insert(const math::AABB2& key, T* element);
    // Removing an entry that is not in the tree changes nothing.
    void remove(const math::AABB2& key, T* element);
    std::size_t size() const;

    // Appends the elements whose key meets the box; boxes that only touch
    // count.
    void query(const math::AABB2& box, std::vector<T*>& out) const;
    // Appends the elements whose key meets the ring; nothing for a ring of
    // fewer than three points.
    void queryInRing(const math::Ring2<float>& ring, std::vector<T*>& out) const;

private:
    struct Tree;
    std::unique_ptr<Tree> mTree;
};
} // namespace arch
