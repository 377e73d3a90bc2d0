#pragma once

#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/CreateElementCommand.h"
#include "Architecture/ECommandKind.h"

namespace arch
{
using CreateControlPointCommand =
    CreateElementCommand<ControlPoint, ControlPointSnapshot, eCommandKindControlPoint,
                         &Storey::createControlPointWithoutCommand, &Storey::controlPoint,
                         &Storey::destroyControlPointWithoutCommand>;
} // namespace arch
