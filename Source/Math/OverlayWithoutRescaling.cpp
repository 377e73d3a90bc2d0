// This file is compiled alone, never batched with others: the library reads
// the switch below when its headers are first included, and every other
// source keeps the library's usual overlay. Its geometries use a point type
// of their own, so that none of the library's code compiled here is shared
// with the code compiled elsewhere with the other setting.
#define BOOST_GEOMETRY_NO_ROBUSTNESS

#include "Math/OverlayWithoutRescaling.h"

#include "Math/BoostGeometryHeaders.h"

#include <boost/geometry/geometries/register/point.hpp>

#include <utility>

namespace math
{
namespace
{
struct UnrescaledPoint
{
    double x;
    double y;
};
} // namespace
} // namespace math

BOOST_GEOMETRY_REGISTER_POINT_2D(::math::UnrescaledPoint, double, boost::geometry::cs::cartesian, x, y)

namespace math
{
namespace
{
namespace bg = boost::geometry;

// Counter-clockwise outer rings, clockwise holes, open: as the plan's rings.
using UnrescaledPolygon = bg::model::polygon<UnrescaledPoint, false, false>;
using UnrescaledMultiPolygon = bg::model::multi_polygon<UnrescaledPolygon>;

template <typename Target>
void copyRing(const Ring2<double>& ring, Target& target)
{
    target.reserve(ring.size());
    for (const Vector2<double>& p : ring)
        target.push_back(UnrescaledPoint{p.x, p.y});
}

UnrescaledMultiPolygon toLibrary(const MultiPolygonInDouble& polygons)
{
    UnrescaledMultiPolygon result;
    result.resize(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        copyRing(polygons[i].outer, result[i].outer());
        result[i].inners().resize(polygons[i].inners.size());
        for (size_t h = 0; h < polygons[i].inners.size(); ++h)
            copyRing(polygons[i].inners[h], result[i].inners()[h]);
    }
    return result;
}

template <typename Source>
Ring2<double> fromLibrary(const Source& ring)
{
    Ring2<double> result;
    result.reserve(ring.size());
    for (const UnrescaledPoint& p : ring)
        result.emplace_back(p.x, p.y);
    return result;
}

void fromLibrary(const UnrescaledMultiPolygon& result, MultiPolygonInDouble& out)
{
    out.clear();
    out.reserve(result.size());
    for (const UnrescaledPolygon& polygon : result)
    {
        PolygonInDouble converted;
        converted.outer = fromLibrary(polygon.outer());
        for (const auto& hole : polygon.inners())
            converted.inners.push_back(fromLibrary(hole));
        out.push_back(std::move(converted));
    }
}
} // namespace

void differenceWithoutRescaling(const MultiPolygonInDouble& a, const MultiPolygonInDouble& b,
                                MultiPolygonInDouble& out)
{
    UnrescaledMultiPolygon result;
    bg::difference(toLibrary(a), toLibrary(b), result);
    fromLibrary(result, out);
}

void intersectionWithoutRescaling(const MultiPolygonInDouble& a, const MultiPolygonInDouble& b,
                                  MultiPolygonInDouble& out)
{
    UnrescaledMultiPolygon result;
    bg::intersection(toLibrary(a), toLibrary(b), result);
    fromLibrary(result, out);
}
} // namespace math
