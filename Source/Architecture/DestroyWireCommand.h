#pragma once

#include "Architecture/DestroyElementCommand.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/WireSnapshot.h"

namespace arch
{
using DestroyWireCommand = DestroyElementCommand<Wire, WireSnapshot, eCommandKindDestroyWire, &Storey::wire,
                                                 &Storey::destroyWireWithoutCommand,
                                                 &Storey::createWireWithoutCommand>;
} // namespace arch
