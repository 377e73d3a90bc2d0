#pragma once

#include "Math/AABB3.h"
#include "Math/Transform3.h"

#include <string>

namespace arch
{
class Element;
class Storey;
struct ConstraintSurface;
struct ShallowObjectConstraint2;

// The attachment record in use: one constraint surface of an element, by
// its id, and the object's transform relative to that surface's frame.
struct ObjectConstraint2
{
    Element* element = nullptr;
    std::string surfaceId;
    math::Transform3 transform;

    ObjectConstraint2() = default;
    ObjectConstraint2(Element* elementValue, std::string surfaceIdValue, const math::Transform3& transformValue)
        : element(elementValue), surfaceId(std::move(surfaceIdValue)), transform(transformValue)
    {
    }
    // The element looked up by id; null for an invalid or unknown id.
    ObjectConstraint2(const ShallowObjectConstraint2& shallow, const Storey* storey);

    // The surface the record names: the ground without element; the empty
    // surface when the element offers none of that id; of several, the
    // first whose vertical extent holds the box centre raised by the
    // surface's and the record's z, else the first.
    ConstraintSurface getSurface(const math::AABB3& localBox) const;
    // The world transform the record gives on its surface.
    math::Transform3 computeWorldTransform(const math::AABB3& localBox) const;
    // Stores the relative transform that gives the world transform.
    void setWorldTransform(const math::AABB3& localBox, const math::Transform3& world);

    bool operator==(const ObjectConstraint2& o) const
    {
        return element == o.element && surfaceId == o.surfaceId && transform == o.transform;
    }
    bool operator!=(const ObjectConstraint2& o) const { return !(*this == o); }
};
} // namespace arch
