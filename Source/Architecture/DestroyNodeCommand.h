#pragma once

#include "Architecture/NodeSnapshot.h"
#include "Architecture/DestroyElementCommand.h"
#include "Architecture/ECommandKind.h"

namespace arch
{
using DestroyNodeCommand = DestroyElementCommand<Node, NodeSnapshot, eCommandKindDestroyNode, &Storey::node,
                                                 &Storey::destroyNodeWithoutCommand,
                                                 &Storey::createNodeWithoutCommand>;
} // namespace arch
