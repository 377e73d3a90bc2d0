/*
 * Narrows the bound element to a node afresh on each call.
 */
#include "Core/Entities/NodeEntity.h"

#include "Architecture/Element.h"

namespace core
{
arch::Node* NodeEntity::node() const
{
    arch::Element* live = element();
    return live ? live->asNode() : nullptr;
}
} // namespace core
