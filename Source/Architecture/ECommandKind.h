#pragma once

#include <cstdint>

namespace arch
{
// The kind every undo command of the model carries. Several commands share a
// kind: it labels a command, it does not identify its class.
enum ECommandKind : int32_t
{
    eCommandKindProperty = -1,
    eCommandKindControlPoint = 0,
    eCommandKindCreateRoom = 1,
    eCommandKindDestroyRoom = 2,
    eCommandKindCreateNodeList = 3,
    eCommandKindDestroyNodeList = 4,
    eCommandKindCreateNode = 5,
    eCommandKindDestroyNode = 6,
    eCommandKindCreateObject = 9,
    eCommandKindDestroyObject = 10,
    eCommandKindCreatePlan = 11,
    eCommandKindDestroyPlan = 12,
    eCommandKindNodeRegistration = 16,
    eCommandKindRemoveNode = 17,
    eCommandKindCloseNodeList = 19,
    eCommandKindOpenAfterNodeList = 20,
    eCommandKindCreateWire = 22,
    eCommandKindDestroyWire = 23,
    eCommandKindCreateComment = 24,
    eCommandKindDestroyComment = 25,
};
} // namespace arch
