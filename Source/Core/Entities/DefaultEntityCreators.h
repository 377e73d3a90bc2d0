#pragma once

namespace core
{
class StoreyNode;

// Registers on the node the entity class of every element kind that has one.
void registerDefaultEntityCreators(StoreyNode& node);
} // namespace core
