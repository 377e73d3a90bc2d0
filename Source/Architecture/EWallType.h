#pragma once

#include <cstdint>

namespace arch
{
// The kind of a wall chunk, and of the control-point slice it stands in.
enum EWallType : int32_t
{
    // An ordinary wall band.
    eWallTypeNormal = 0,
    // The band of a floor slab between two levels.
    eWallTypeSlab = 1,
    // A band above the top of every room at the control point, under a roof.
    eWallTypeGable = 2,
};
} // namespace arch
