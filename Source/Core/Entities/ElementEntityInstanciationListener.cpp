#include "Core/Entities/ElementEntityInstanciationListener.h"

#include "Core/Entities/StoreyNode.h"

#include <vector>

namespace core
{
ElementEntityInstanciationListener::~ElementEntityInstanciationListener()
{
    if (mStoreyNode)
        mStoreyNode->removeListener(this);
}

void ElementEntityInstanciationListener::storeyNodeDestroyed(StoreyNode* node)
{
    if (node && node == mStoreyNode)
        currentStoreyNodeChanged(nullptr);
}

void ElementEntityInstanciationListener::setStoreyNode(StoreyNode* node)
{
    if (StoreyNode* old = mStoreyNode)
    {
        old->removeListener(this);
        // A copy: a callback may make the node add or remove entities.
        const std::vector<ElementEntity*> entities = old->entities();
        for (ElementEntity* entity : entities)
            entityRemoved(entity);
    }
    mStoreyNode = node;
    if (node)
    {
        const std::vector<ElementEntity*> entities = node->entities();
        for (ElementEntity* entity : entities)
            entityAdded(entity);
        // A callback that moved the listener elsewhere has joined that node.
        if (mStoreyNode == node)
            node->addListener(this);
    }
}
} // namespace core
