#pragma once

#include <cstdint>

namespace arch
{
// The six edges of a wall chunk's outline. The outline points are 0 the
// start control point, 1 the start-right corner, 2 the end-right corner, 3
// the end control point, 4 the end-left corner, 5 the start-left corner;
// edge i runs from point i to point (i + 1) mod 6. Left and right are taken
// looking from the start to the end; the opposite of a long side is
// (side + 3) mod 6.
enum EWallSide : int32_t
{
    eWallSideFrontRight = 0,
    eWallSideRight = 1,
    eWallSideBackRight = 2,
    eWallSideBackLeft = 3,
    eWallSideLeft = 4,
    eWallSideFrontLeft = 5,
};

// An end of a wall chunk: the control point at end e is control point e.
enum EControlPoint : int32_t
{
    eControlPointStart = 0,
    eControlPointEnd = 1,
};

// The faces of a chunk's 3D surfaces: 0 to 5 stand on the outline edges of
// the same EWallSide value.
enum EWallFace : uint32_t
{
    eWallFaceFrontRight = 0,
    eWallFaceRight = 1,
    eWallFaceBackRight = 2,
    eWallFaceBackLeft = 3,
    eWallFaceLeft = 4,
    eWallFaceFrontLeft = 5,
    eWallFaceTop = 6,
    eWallFaceBottom = 7,
};
} // namespace arch
