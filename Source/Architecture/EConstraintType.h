#pragma once

#include <cstdint>

namespace arch
{
// An object's attachment rule, given by the catalogue: where the object may
// go and how it faces the surfaces it rests on.
enum EConstraintType : int32_t
{
    ConstraintTypeWallCollision = 0,
    ConstraintTypeWallSideOriented = 1,
    ConstraintTypeWall = 2,
    ConstraintTypeRoomCeiling = 3,
    ConstraintTypeCarpet = 4,
    ConstraintTypeRoof = 5,
    ConstraintTypeWallAttached = 6,
    ConstraintTypeHole = 7,
    ConstraintTypeFlyingAllowed = 8,
    eConstraintTypeChimney = 9,
    eConstraintTypeDormer = 10,
};

// The short name in debug output ("WallCollision", "Roof", ...); "" for a
// value outside the enumeration.
const char* constraintTypeName(EConstraintType type);
} // namespace arch
