#pragma once

#include "Math/Transform3.h"

#include <string>

namespace arch
{
class Element;
class Storey;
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

    bool operator==(const ObjectConstraint2& o) const
    {
        return element == o.element && surfaceId == o.surfaceId && transform == o.transform;
    }
    bool operator!=(const ObjectConstraint2& o) const { return !(*this == o); }
};
} // namespace arch
