#pragma once

#include "Architecture/CreateElementCommand.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/NodeSnapshot.h"

namespace arch
{
using CreateNodeCommand = CreateElementCommand<Node, NodeSnapshot, eCommandKindCreateNode,
                                               &Storey::createNodeWithoutCommand, &Storey::node,
                                               &Storey::destroyNodeWithoutCommand>;
} // namespace arch
