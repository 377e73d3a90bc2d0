#pragma once

#include <cstdint>

namespace arch
{
// The kind of an element. The enumerator names are also the kinds' names in
// debug texts (elementTypeName).
enum EElementType : int32_t
{
    eElementTypeElement = 0,
    eElementTypeControlPoint = 1,
    eElementTypeStructure = 2,
    eElementTypeWall = 3,
    eElementTypeRoom = 4,
    eElementTypeObject = 5,
    eElementTypeNodeList = 6,
    eElementTypeNode = 7,
    eElementTypePlan = 8,
    eElementTypeWire = 9,
    eElementTypeComment = 10,
};

// "eElementTypeNodeList" and so on; "" for a value outside the enumeration.
const char* elementTypeName(EElementType type);
} // namespace arch
