#pragma once

#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/DestroyElementCommand.h"
#include "Architecture/ECommandKind.h"

namespace arch
{
using DestroyControlPointCommand = DestroyElementCommand<ControlPoint, ControlPointSnapshot, eCommandKindControlPoint, &Storey::controlPoint,
                                                 &Storey::destroyControlPointWithoutCommand,
                                                 &Storey::createControlPointWithoutCommand>;
} // namespace arch
