#pragma once

#include "Architecture/EObjectSide.h"
#include "Architecture/Id.h"
#include "Math/Vector2.h"

namespace arch
{
struct ObjectConstraint;

// ObjectConstraint with ids in place of pointers, as undo commands and the
// saved project keep it; without scratchValue. A default record is invalid.
struct ShallowObjectConstraint
{
    Id nodeListId;
    Id prevNodeId;
    math::Vector2<float> positionFromCenter{0.0f, 0.0f};
    int nodeAnchorSide = 0;
    EObjectSide thisSide = eObjectSideInvalid;
    Id objectId;
    EObjectSide objectSide = eObjectSideInvalid;
    float auxValue = 0.0f;
    Id secondaryNodeListId;
    Id secondaryPrevNodeId;
    int secondaryNodeAnchorSide = 0;
    EObjectSide secondaryThisSide = eObjectSideInvalid;
    Id secondaryObjectId;
    EObjectSide secondaryObjectSide = eObjectSideInvalid;
    float altitude = 0.0f;
    bool isOverTopSlab = false;
    bool valid = false;

    ShallowObjectConstraint() = default;
    // The ids of the pointed elements, the invalid id for a null pointer.
    explicit ShallowObjectConstraint(const ObjectConstraint& deep);

    // Positions and auxValue exact, altitudes within 0.001.
    bool operator==(const ShallowObjectConstraint& o) const;
    bool operator!=(const ShallowObjectConstraint& o) const { return !(*this == o); }
};
} // namespace arch
