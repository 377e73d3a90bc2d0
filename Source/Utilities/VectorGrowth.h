#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace utilities
{
// Makes room for `extra` more elements at the end of the vector while keeping
// its geometric growth. Reserving exactly size() + extra before each append
// would make a caller that appends to one vector many times copy all of it on
// every call, a cost that grows with the square of the final size. After the
// call, appending `extra` elements does not reallocate.
template <typename T, typename Allocator>
void reserveForAppend(std::vector<T, Allocator>& vector, size_t extra)
{
    const size_t needed = vector.size() + extra;
    if (needed > vector.capacity())
        vector.reserve(std::max(needed, 2 * vector.capacity()));
}
} // namespace utilities
