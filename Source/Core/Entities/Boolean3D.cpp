/*
 * Derives the shapes a cut needs from flat triangles and carries them into other spaces on
 * request. The constructor does all the deriving, in a fixed order: plane and box, then the 2D
 * outline with its convexity flags, then the merged 3D polygons, and last the convex pieces, which
 * need both the plane's normal and the merged polygons. The const methods afterwards copy a stored
 * form and transform the copy, so the stored forms stay in model space and one volume can serve
 * many transforms.
 */
#include "Core/Entities/Boolean3D.h"

#include "Math/ConvexDecomposition.h"
#include "Math/GeometryTransforms.h"
#include "Math/PlanarFaces.h"
#include "Math/PolygonBooleans.h"
#include "Math/Quaternion.h"
#include "Math/ConvexRing.h"
#include "Math/Ring2.h"
#include "Math/Transform3.h"
#include "Math/Triangle2.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>

namespace core
{
namespace
{
using Vector2 = math::Vector2<float>;
using Vector3 = math::Vector3<float>;

// The single-precision machine epsilon. It serves both as the length limit when normalising and as
// the tolerance of the convexity test, so a change affects both.
constexpr float kLengthThreshold = 1.1920929e-7f;
// Outer rings whose signed area falls below minus this are turned round.
constexpr float kClockwiseArea = -1.0000001e-6f;

Vector3 unitOrZero(const Vector3& v)
{
    return v.normalized(kLengthThreshold);
}

// The coordinates an outline keeps: openings are seen from the front.
Vector2 toAxisPlane(Boolean3D::Type type, const Vector3& p)
{
    return type == Boolean3D::Opening ? Vector2(p.x, p.z) : Vector2(p.x, p.y);
}

} // namespace

Boolean3D::Boolean3D(const std::string& nameValue, Type typeValue, const std::vector<Vector3>& pointsValue)
    : name(nameValue), type(typeValue), points(pointsValue)
{
    // The plane is built from points 0, 1 and 2, so this check has to come before any of them is
    // read.
    if (points.size() < 3)
        return;

    const Vector3 e1 = unitOrZero(points[1] - points[0]);
    const Vector3 e2 = unitOrZero(points[2] - points[1]);
    // The winding of the first triangle decides the side: (0,0,0), (1,0,0), (1,1,0) gives edges
    // (1,0,0) and (0,1,0) and so the normal (0,0,1).
    Vector3 normal = unitOrZero(e1.cross(e2));
    if (type == Floor && normal.z < 0.0f)
        normal = -normal;
    // Computed after the floor's normal may have been turned, so that normal and offset agree. A
    // floor at z = 3 with normal (0,0,1) gets the offset -3.
    plane = math::Plane(normal, -normal.dot(points[0]));

    for (const Vector3& p : points)
        aabb.merge(p);

    std::vector<math::Triangle2> triangles;
    triangles.reserve(points.size() / 3);
    // One or two points left over after the last full triangle are ignored: with 7 points the loop
    // runs for k = 0 and 3 and stops at 6.
    for (size_t k = 0; k + 2 < points.size(); k += 3)
    {
        triangles.emplace_back(toAxisPlane(type, points[k]), toAxisPlane(type, points[k + 1]),
                               toAxisPlane(type, points[k + 2]));
    }
    math::removeDuplicateTriangles(triangles);
    math::triangleSetBoundary(triangles, multiPolygon2D);
    // A closed surface has no boundary; it gives no outline at all.
    multiPolygon2D.erase(std::remove_if(multiPolygon2D.begin(), multiPolygon2D.end(),
                                        [](const math::Polygon2& polygon) { return polygon.outer.empty(); }),
                         multiPolygon2D.end());
    // The flags are filled only after the empty polygons are erased, so that entry i here belongs
    // to entry i of multiPolygon2D.
    convexPolygons.reserve(multiPolygon2D.size());
    for (const math::Polygon2& polygon : multiPolygon2D)
        convexPolygons.push_back(math::isConvexRing(polygon.outer, kLengthThreshold));

    math::mergeCoplanarTriangles(points, polygons3D);

    // One rotation, taken from the first triangle's plane, serves all the polygons; its inverse
    // brings the pieces back.
    const math::Quaternion toFlat = math::computePlaneBasisRotation(plane.normal);
    const math::Quaternion fromFlat = toFlat.inverse();
    for (const math::Polygon3& polygon : polygons3D)
    {
        // The height below is read from the first point, which an empty ring does not have.
        if (polygon.outer.empty())
            continue;
        std::vector<Vector3> flat(polygon.outer.begin(), polygon.outer.end());
        math::rotatePoints(flat, toFlat);
        // The decomposition works in 2D. The first point's z stands for the whole ring and is put
        // back on each piece, so the ring is expected to lie parallel to the plane.
        const float height = flat.front().z;
        math::Ring2<float> ring;
        ring.reserve(flat.size());
        for (const Vector3& p : flat)
            ring.emplace_back(p.x, p.y);
        // The decomposition looks for reflex corners of a counter-clockwise
        // ring; a floor whose normal was turned up sees its ring clockwise.
        if (math::signedArea(ring) < 0.0f)
            std::reverse(ring.begin(), ring.end());
        std::vector<math::Ring2<float>> pieces;
        math::decomposeConvex(ring, pieces);
        // A polygon may give several pieces, so the indices of convexRings3D do not match those of
        // polygons3D.
        for (const math::Ring2<float>& piece : pieces)
        {
            std::vector<Vector3> lifted;
            lifted.reserve(piece.size());
            for (const Vector2& p : piece)
                lifted.emplace_back(p.x, p.y, height);
            math::rotatePoints(lifted, fromFlat);
            convexRings3D.push_back(std::move(lifted));
        }
    }
}

Boolean3D::~Boolean3D() = default;

void Boolean3D::getTransformedPolygons3D(const math::Transform3& transform, std::vector<math::Polygon3>& out) const
{
    // The assignment replaces what out held, unlike appendTransformedPolygons, which adds to it.
    out = polygons3D;
    math::transformPolygons3(out, transform);
}

void Boolean3D::getTransformedRings(const math::Transform3& transform, std::vector<std::vector<Vector3>>& out) const
{
    out = convexRings3D;
    math::transformPolylines3(out, transform);
}

math::Plane Boolean3D::getTransformedPlane(const math::Transform3& transform) const
{
    // Works on a copy, so the stored plane stays in model space for the next caller.
    math::Plane result = plane;
    result.transform(transform.toMatrix());
    return result;
}

void Boolean3D::appendTransformedPolygons(const math::Transform3& transform, const math::Quaternion& rotation,
                                          math::MultiPolygon2& out) const
{
    if (points.empty())
        return;
    const Vector3& first = points.front();
    const bool opening = type == Opening;
    auto carry = [&](const Vector2& p) {
        // Puts back the coordinate that the outline dropped, taken from the first point. The
        // outline point (1, 2) becomes (1, 0.2, 2) for an opening whose first y is 0.2, and (1, 2,
        // 3) for a floor whose first z is 3.
        Vector3 lifted = opening ? Vector3(p.x, first.y, p.y) : Vector3(p.x, p.y, first.z);
        lifted = transform.transformPoint(lifted);
        // The turn comes after the transform and acts about the origin, so it moves the opening's
        // position as well as its direction. It must come before the flattening, which drops z.
        if (opening)
            lifted = rotation.rotate(lifted);
        return Vector2(lifted.x, lifted.y);
    };
    auto carryRing = [&](const math::Ring2<float>& ring) {
        math::Ring2<float> result;
        result.reserve(ring.size());
        for (const Vector2& p : ring)
            result.push_back(carry(p));
        return result;
    };
    utilities::reserveForAppend(out, multiPolygon2D.size());
    for (const math::Polygon2& polygon : multiPolygon2D)
    {
        math::Polygon2 carried;
        carried.outer = carryRing(polygon.outer);
        // A unit square has area 1; mirrored by a scale of -1 in x it has -1 and is reversed.
        // Rings flattened to almost no area stay as they are.
        if (math::signedArea(carried.outer) < kClockwiseArea)
            std::reverse(carried.outer.begin(), carried.outer.end());
        carried.inners.reserve(polygon.inners.size());
        for (const math::Ring2<float>& inner : polygon.inners)
            carried.inners.push_back(carryRing(inner));
        out.push_back(std::move(carried));
    }
}
} // namespace core
