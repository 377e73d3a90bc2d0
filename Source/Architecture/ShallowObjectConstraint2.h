/*
 * Holds a constraint by element id, so that the record can outlive the element.
 */
#pragma once

#include "Architecture/Id.h"
#include "Math/Transform3.h"

#include <string>

namespace arch
{
struct ObjectConstraint2;

// ObjectConstraint2 with the element's id in place of the pointer.
struct ShallowObjectConstraint2
{
    Id elementId;
    std::string surfaceId;
    math::Transform3 transform;

    ShallowObjectConstraint2() = default;
    explicit ShallowObjectConstraint2(const ObjectConstraint2& deep);

    // Two records without an element agree on the id, so their surface and transform still decide.
    bool operator==(const ShallowObjectConstraint2& o) const
    {
        return elementId == o.elementId && surfaceId == o.surfaceId && transform == o.transform;
    }
    bool operator!=(const ShallowObjectConstraint2& o) const { return !(*this == o); }
};
} // namespace arch
