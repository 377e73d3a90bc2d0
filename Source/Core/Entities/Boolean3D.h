#pragma once

#include "Core/Entities/MeshMetaData.h"
#include "Math/AABB3.h"
#include "Math/Plane.h"
#include "Math/Polygon.h"
#include "Math/Polygon3.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace math
{
struct Quaternion;
struct Transform3;
} // namespace math

namespace core
{
// A cut volume read from one sub-mesh of a model's boolean mesh: the flat
// triangles in model space and the forms derived from them once, at
// construction (the outline in the model's axis plane, the merged 3D
// polygons, their convex pieces, the supporting plane and the box). Users
// copy the forms into world space with an object's transform. The volume is
// a value and never changes after construction.
class Boolean3D : public MeshMetaData
{
public:
    // What the volume cuts.
    enum Type : int32_t
    {
        Opening = 0,
        Ceiling = 1,
        Floor = 2,
        Rooftop = 3,
        Roof = 4,
    };

    // Three consecutive points per triangle. Fewer than three points give an
    // empty volume (zero plane, empty box, no outlines).
    Boolean3D(const std::string& name, Type type, const std::vector<math::Vector3<float>>& points);
    ~Boolean3D() override;
    Boolean3D(const Boolean3D&) = default;
    Boolean3D(Boolean3D&&) = default;
    Boolean3D& operator=(const Boolean3D&) = default;
    Boolean3D& operator=(Boolean3D&&) = default;

    const std::vector<math::Polygon3>& getPolygons3D() const { return polygons3D; }
    const math::Plane& getPlane() const { return plane; }

    // The merged polygons with every point carried by the transform.
    void getTransformedPolygons3D(const math::Transform3& transform, std::vector<math::Polygon3>& out) const;
    // The convex pieces with every point carried by the transform.
    void getTransformedRings(const math::Transform3& transform,
                             std::vector<std::vector<math::Vector3<float>>>& out) const;
    // The plane carried by the transform; a singular transform (a zero
    // scale) gives the zero plane.
    math::Plane getTransformedPlane(const math::Transform3& transform) const;
    // Appends one polygon per outline polygon, lifted back into model space
    // at the height of the first point, carried by the transform (openings
    // also turned by rotation) and flattened to (x, y). An outer ring that
    // the transform mirrored is reversed so that it stays counter-clockwise.
    void appendTransformedPolygons(const math::Transform3& transform, const math::Quaternion& rotation,
                                   math::MultiPolygon2& out) const;

    std::string name;
    Type type;
    std::vector<math::Vector3<float>> points;
    // Every boundary loop of the triangles in the axis plane: (x, z) for
    // openings, (x, y) for the other types; outer rings counter-clockwise.
    math::MultiPolygon2 multiPolygon2D;
    // Per polygon of multiPolygon2D: its outer ring is convex.
    std::vector<bool> convexPolygons;
    // The triangles merged into polygons in their own plane, in model space.
    std::vector<math::Polygon3> polygons3D;
    // The outer ring of each polygon of polygons3D cut into convex rings.
    std::vector<std::vector<math::Vector3<float>>> convexRings3D;
    // The plane of the first triangle; floors always face up.
    math::Plane plane{math::Vector3<float>(0.0f, 0.0f, 0.0f), 0.0f};
    math::AABB3 aabb;
};
} // namespace core
