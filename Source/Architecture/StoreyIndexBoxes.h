#pragma once

// What the storey's lazy indices share (Storey.cpp, StoreyObjectIndex.cpp):
// the plan box an element is indexed under and the revision that tells the
// bindings that asked an index that it changed.

#include "Architecture/Storey.h"
#include "Math/AABB2.h"
#include "Math/AABB3.h"

#include <cstddef>

namespace arch
{
namespace storeyindex
{
// Valid when minimum <= maximum on every axis; the empty box and NaN are not.
inline bool isValidBox(const math::AABB3& box)
{
    for (size_t axis = 0; axis < 3; ++axis)
        if (!(box.minimum[axis] <= box.maximum[axis]))
            return false;
    return true;
}

inline math::AABB2 planBox(const math::AABB3& box)
{
    return math::AABB2({box.minimum.x, box.minimum.y}, {box.maximum.x, box.maximum.y});
}

using Revision = utilities::BasicProperty<unsigned, Storey, &Storey::emptySlot>;

// Raises an index's revision, which turns every binding that asked the index
// dirty; the read is recorded like any other.
inline void bumpRevision(Revision& revision)
{
    revision.set(revision.get() + 1u);
}
} // namespace storeyindex
} // namespace arch
