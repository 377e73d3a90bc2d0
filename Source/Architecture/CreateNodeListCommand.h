#pragma once

#include "Architecture/CreateElementCommand.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/NodeListSnapshot.h"

namespace arch
{
using CreateNodeListCommand =
    CreateElementCommand<NodeList, NodeListSnapshot, eCommandKindCreateNodeList, &Storey::createNodeListWithoutCommand,
                         &Storey::nodeList, &Storey::destroyNodeListWithoutCommand>;
} // namespace arch
