#pragma once

#include "Core/Entities/ArchitectureSiteListener.h"
#include "Core/Entities/StoreyNodeListener.h"

namespace core
{
// The base of managers that must see every element entity of the current
// storey: it follows one storey node, listens to it, and replays the node's
// entities as removed and added whenever the followed node changes.
class ElementEntityInstanciationListener : public ArchitectureSiteListener, public StoreyNodeListener
{
public:
    ElementEntityInstanciationListener() = default;
    // Leaves the followed node's listeners, so that the node never calls a
    // deleted listener.
    ~ElementEntityInstanciationListener() override;
    ElementEntityInstanciationListener(const ElementEntityInstanciationListener&) = delete;
    ElementEntityInstanciationListener& operator=(const ElementEntityInstanciationListener&) = delete;

    void storeyNodeDestroyed(StoreyNode* node) override;
    void currentStoreyNodeChanged(StoreyNode* node) override { setStoreyNode(node); }

    // Leaves the followed node (entityRemoved for each of its entities, in
    // list order), then follows the new one (entityAdded for each) and joins
    // its listeners. Also replays when the node is the followed one.
    void setStoreyNode(StoreyNode* node);
    StoreyNode* storeyNode() const { return mStoreyNode; }

private:
    StoreyNode* mStoreyNode = nullptr;
};
} // namespace core
