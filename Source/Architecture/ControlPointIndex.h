#pragma once

#include "Math/AABB2.h"
#include "Math/Ring2.h"
#include "Math/Vector2.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace arch
{
class ControlPoint;

// The tree of control points by plan position: one entry {(x, y), control
// point} per indexed control point. An entry is removed by its pointer and
// the key it was inserted under (keys compared with the tree's float
// tolerance), which is why each control point remembers that key.
class ControlPointIndex
{
public:
    ControlPointIndex();
    ~ControlPointIndex();
    ControlPointIndex(const ControlPointIndex&) = delete;
    ControlPointIndex& operator=(const ControlPointIndex&) = delete;

    void insert(const math::Vector2<float>& key, ControlPoint* controlPoint);
    // Removing an entry that is not in the tree changes nothing.
    void remove(const math::Vector2<float>& key, ControlPoint* controlPoint);
    std::size_t size() const;

    // Appends the control points whose key lies in the box, bounds included.
    void query(const math::AABB2& box, std::vector<ControlPoint*>& out) const;
    // Appends the control points whose key is inside the ring or on its
    // boundary; a ring of fewer than three points yields nothing.
    void queryInRing(const math::Ring2<float>& ring, std::vector<ControlPoint*>& out) const;

private:
    struct Tree;
    std::unique_ptr<Tree> mTree;
};
} // namespace arch
