/*
 * Ties a node list to its scene entity, looking the list up again through the bound element
 * whenever it is needed.
 */
#include "Core/Entities/NodeListEntity.h"

#include "Architecture/Element.h"
#include "Architecture/NodeList.h"
#include "Core/Entities/SubEntity.h"

namespace core
{
NodeListEntity::NodeListEntity(arch::Element* element, StoreyNode* storeyNode)
    : ElementEntity(element, storeyNode), mLinks(createSubEntity("links"))
{
    mLinks->setVisible(false);
}

// The constraint's value is dropped: the read itself settles a pending change, before the base
// step runs.
void NodeListEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // An entity whose list was destroyed has no constraint to read.
    if (const arch::NodeList* list = nodeList())
        list->constraint();
    ElementEntity::updateApplicationEditionModeState(state, dt, flags);
}

arch::NodeList* NodeListEntity::nodeList() const
{
    arch::Element* live = element();
    return live ? live->asNodeList() : nullptr;
}
} // namespace core
