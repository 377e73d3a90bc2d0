#pragma once

#include "Architecture/NodeListSnapshot.h"
#include "Architecture/DestroyElementCommand.h"
#include "Architecture/ECommandKind.h"

namespace arch
{
using DestroyNodeListCommand = DestroyElementCommand<NodeList, NodeListSnapshot, eCommandKindDestroyNodeList, &Storey::nodeList,
                                                 &Storey::destroyNodeListWithoutCommand,
                                                 &Storey::createNodeListWithoutCommand>;
} // namespace arch
