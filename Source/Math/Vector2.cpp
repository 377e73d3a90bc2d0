/*
 * Builds the viewer's point text for 2D vectors; the template body is visible only here, hence the
 * explicit float and double instantiations.
 */
#include "Math/Vector2.h"

#include "Utilities/StringUtils.h"

namespace math
{
template <typename T>
std::string Vector2<T>::toGeoGebraString() const
{
    return utilities::format("Point[{%.9f,%.9f}]", static_cast<double>(x), static_cast<double>(y));
}

template std::string Vector2<float>::toGeoGebraString() const;
template std::string Vector2<double>::toGeoGebraString() const;
} // namespace math
