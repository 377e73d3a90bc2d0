#pragma once

#include "Architecture/CreateElementCommand.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/ObjectSnapshot.h"

namespace arch
{
using CreateObjectCommand =
    CreateElementCommand<Object, ObjectSnapshot, eCommandKindCreateObject, &Storey::createObjectWithoutCommand,
                         &Storey::object, &Storey::destroyObjectWithoutCommand>;
} // namespace arch
