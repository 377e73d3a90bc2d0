/*
 * Turns 3D vectors into text and log lines: print calls toString, which forwards to
 * toGeoGebraString, so one format serves all three.
 */
#include "Math/Vector3.h"

#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

namespace math
{
template <typename T>
std::string Vector3<T>::toString() const
{
    return toGeoGebraString();
}

template <typename T>
std::string Vector3<T>::toGeoGebraString() const
{
    return utilities::format("(%.9f,%.9f,%.9f)", static_cast<double>(x), static_cast<double>(y),
                             static_cast<double>(z));
}

template <typename T>
void Vector3<T>::print(const std::string& prefix) const
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s %s\n", prefix.c_str(), toString().c_str());
}

// Must stay below the definitions above: an explicit class instantiation emits only members
// already defined.
template struct Vector3<float>;
template struct Vector3<double>;
} // namespace math
