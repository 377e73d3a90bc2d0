#pragma once

#include <cstdint>

namespace arch
{
// A face of an object's box, and the axis pointing out of it. The texts of
// 0 to 5 also name an object's faces in surface ids.
enum EObjectSide : uint8_t
{
    eObjectSideLeft = 0,   // -X
    eObjectSideRight = 1,  // +X
    eObjectSideFront = 2,  // -Y
    eObjectSideBack = 3,   // +Y
    eObjectSideBottom = 4, // -Z
    eObjectSideTop = 5,    // +Z
    eObjectSideInvalid = 6,
};

// "Left", "Right", "Front", "Back", "Bottom", "Top"; "Invalid" for any other
// value.
const char* objectSideName(EObjectSide side);
} // namespace arch
