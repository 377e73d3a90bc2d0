#include "Math/Vector3.h"

#include "Utilities/Log.h"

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

template <typename T>
void Vector3<T>::print(const std::string& prefix) const
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s %s\n", prefix.c_str(), toString().c_str());
}

template struct Vector3<float>;
template struct Vector3<double>;
} // namespace math
