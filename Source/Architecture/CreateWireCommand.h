#pragma once

#include "Architecture/CreateElementCommand.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/WireSnapshot.h"

namespace arch
{
using CreateWireCommand =
    CreateElementCommand<Wire, WireSnapshot, eCommandKindCreateWire, &Storey::createWireWithoutCommand,
                         &Storey::wire, &Storey::destroyWireWithoutCommand>;
} // namespace arch
