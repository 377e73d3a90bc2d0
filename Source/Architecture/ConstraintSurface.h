#pragma once

#include "Math/AABB3.h"
#include "Math/Plane.h"
#include "Math/Polygon3.h"
#include "Math/Quaternion.h"

#include <string>

namespace arch
{
class Element;

// A named, oriented patch that an element offers for attaching objects: a
// room's floor, a wall side at a node, the ground. A plain value; producers
// fill a fresh one and holders keep copies.
struct ConstraintSurface
{
    using Polygons = math::MultiPolygon<math::Polygon3>;

    // The element offering the surface; null for the ground.
    Element* element = nullptr;
    // The surface's name among its element's surfaces; empty: no surface.
    std::string id;
    // The points p with dot(normal, p) + d = 0, the normal of unit length.
    math::Plane plane{math::Vector3<float>(0.0f), 0.0f};
    // The outline in world coordinates.
    Polygons polygons;
    // The origin of the surface's frame in world coordinates.
    math::Vector3<float> center{0.0f, 0.0f, 0.0f};

    // Exact over every field.
    bool operator==(const ConstraintSurface& o) const;
    bool operator!=(const ConstraintSurface& o) const { return !(*this == o); }

    // The box of the outer rings' points (holes are inside them); empty
    // without polygons.
    math::AABB3 aabb() const;
    // The rotation of the surface's frame, whose origin is center: the
    // identity for a horizontal surface (facing up or down); otherwise X runs
    // along the surface, Y points into it (against the normal) and Z up.
    math::Quaternion frameRotation() const;
    const Polygons& getMultiPolygon() const { return polygons; }
    // The polygons that limit placement on the surface: for a room's
    // "topSlabTop", the room's top face less what roofs cut away; otherwise
    // the surface's own polygons.
    Polygons getClippedMultiPolygon() const;

    // Whether the point, seen along the normal, lies on the polygons (inside
    // an outer ring and in none of its holes), respectively on the clipped ones.
    bool contains(const math::Vector3<float>& point) const;
    bool containsClipped(const math::Vector3<float>& point) const;

    // One INFO line describing the surface, after the prefix.
    void log(const std::string& prefix) const;
};
} // namespace arch
