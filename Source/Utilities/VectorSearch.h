#pragma once

#include <algorithm>
#include <vector>

namespace utilities
{

// Whether the list holds the value (a linear search: for the short lists of
// ids and elements an edit gathers).
template <typename T, typename U>
bool contains(const std::vector<T>& list, const U& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace utilities
