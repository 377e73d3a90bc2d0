#pragma once

#include "Architecture/DestroyElementCommand.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/ObjectSnapshot.h"

namespace arch
{
using DestroyObjectCommand =
    DestroyElementCommand<Object, ObjectSnapshot, eCommandKindDestroyObject, &Storey::object,
                          &Storey::destroyObjectWithoutCommand, &Storey::createObjectWithoutCommand>;
} // namespace arch
