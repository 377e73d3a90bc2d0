#pragma once

// Presents the math types to boost.geometry. Include only from source files:
// the library's headers are heavy.
//
// Vector2<float>: 2D cartesian point. Ring2<float>: counter-clockwise, open
// ring. Polygon<Ring2<float>>: outer ring and clockwise holes.
// MultiPolygon, LineString2 and MultiLineString2: their geometry kinds.

#include "Math/AABB2.h"
#include "Math/Polygon.h"
#include "Math/Ring2.h"
#include "Math/Vector2.h"
#include "Utilities/Log.h"

#include "Math/BoostGeometryHeaders.h"

#include <cstddef>
#include <exception>

namespace boost
{
namespace geometry
{
namespace traits
{
template <typename T>
struct tag<::math::Vector2<T>>
{
    using type = point_tag;
};
template <typename T>
struct coordinate_type<::math::Vector2<T>>
{
    using type = T;
};
template <typename T>
struct coordinate_system<::math::Vector2<T>>
{
    using type = cs::cartesian;
};
template <typename T>
struct dimension<::math::Vector2<T>> : boost::mpl::int_<2>
{
};
template <typename T, std::size_t D>
struct access<::math::Vector2<T>, D>
{
    static T get(const ::math::Vector2<T>& p) { return p[D]; }
    static void set(::math::Vector2<T>& p, T value) { p[D] = value; }
};

template <typename T>
struct tag<::math::Ring2<T>>
{
    using type = ring_tag;
};
template <typename T>
struct point_order<::math::Ring2<T>>
{
    static const order_selector value = counterclockwise;
};
template <typename T>
struct closure<::math::Ring2<T>>
{
    static const closure_selector value = open;
};

template <typename Ring>
struct tag<::math::Polygon<Ring>>
{
    using type = polygon_tag;
};
template <typename Ring>
struct ring_const_type<::math::Polygon<Ring>>
{
    using type = const Ring&;
};
template <typename Ring>
struct ring_mutable_type<::math::Polygon<Ring>>
{
    using type = Ring&;
};
template <typename Ring>
struct interior_const_type<::math::Polygon<Ring>>
{
    using type = const std::vector<Ring>&;
};
template <typename Ring>
struct interior_mutable_type<::math::Polygon<Ring>>
{
    using type = std::vector<Ring>&;
};
template <typename Ring>
struct exterior_ring<::math::Polygon<Ring>>
{
    static Ring& get(::math::Polygon<Ring>& p) { return p.outer; }
    static const Ring& get(const ::math::Polygon<Ring>& p) { return p.outer; }
};
template <typename Ring>
struct interior_rings<::math::Polygon<Ring>>
{
    static std::vector<Ring>& get(::math::Polygon<Ring>& p) { return p.inners; }
    static const std::vector<Ring>& get(const ::math::Polygon<Ring>& p) { return p.inners; }
};

template <typename PolygonType>
struct tag<::math::MultiPolygon<PolygonType>>
{
    using type = multi_polygon_tag;
};
template <typename T>
struct tag<::math::LineString2<T>>
{
    using type = linestring_tag;
};
template <typename T>
struct tag<::math::MultiLineString2<T>>
{
    using type = multi_linestring_tag;
};
} // namespace traits
} // namespace geometry
} // namespace boost

namespace math
{
namespace detail
{
// Whether a DE-9IM matrix text matches a mask: 'T' any dimension, 'F' no
// intersection, '*' anything, a digit that dimension.
inline bool matchesMask(const std::string& matrix, const char* mask)
{
    for (size_t i = 0; i < 9; ++i)
    {
        const char m = mask[i];
        const char c = matrix[i];
        if (m == '*')
            continue;
        if (m == 'T' ? c == 'F' : c != m)
            return false;
    }
    return true;
}

// Interiors do not meet while a boundary meets an interior or a boundary.
inline bool isMereTouch(const std::string& matrix)
{
    return matchesMask(matrix, "FT*******") || matchesMask(matrix, "F**T*****") || matchesMask(matrix, "F***T****");
}

// Runs a query of the library. On input it cannot compute (coordinates so
// far apart that its integer arithmetic overflows) the library throws: the
// query then answers `failed`, logged at ERROR, instead of ending the
// program. Callers choose `failed` to be the cautious answer: invalid, or
// meeting rather than apart.
template <typename Query>
bool guardedQuery(const char* name, bool failed, Query query)
{
    try
    {
        return query();
    }
    catch (const std::exception& e)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Geometry query %s failed: %s", name, e.what());
        return failed;
    }
}
} // namespace detail

// A box of the library's spatial indexes from a plan box.
using BoostBox2 = boost::geometry::model::box<Vector2<float>>;
inline BoostBox2 toBoostBox(const AABB2& box)
{
    return BoostBox2(box.minimum, box.maximum);
}
} // namespace math
