#pragma once

#include "Core/Entities/ElementEntity.h"

namespace arch
{
class Node;
}

namespace core
{
// The entity of a node: it draws nothing and has no part.
class NodeEntity : public ElementEntity
{
public:
    NodeEntity(arch::Element* element, StoreyNode* storeyNode) : ElementEntity(element, storeyNode) {}

    NodeEntity* asNodeEntity() override { return this; }
    const NodeEntity* asNodeEntity() const override { return this; }

    // The bound node; null when the element is gone or is not a node.
    arch::Node* node() const;
};
} // namespace core
