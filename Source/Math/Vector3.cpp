#include "Math/Vector3.h"

#include <cstdio>

namespace math
{
template <typename T>
std::string Vector3<T>::toString() const
{
    const double values[3] = {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
    const int size = std::snprintf(nullptr, 0, "(%.9f,%.9f,%.9f)", values[0], values[1], values[2]);
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(&text[0], text.size() + 1, "(%.9f,%.9f,%.9f)", values[0], values[1], values[2]);
    return text;
}

template struct Vector3<float>;
template struct Vector3<double>;
} // namespace math
