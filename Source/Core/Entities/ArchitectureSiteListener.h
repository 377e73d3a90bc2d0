#pragma once

namespace core
{
class StoreyNode;

// Observer of a site's storey nodes; both callbacks do nothing by default.
class ArchitectureSiteListener
{
public:
    virtual ~ArchitectureSiteListener() = default;
    // The node is about to be deleted.
    virtual void storeyNodeDestroyed(StoreyNode* /*node*/) {}
    // The new current node, or null.
    virtual void currentStoreyNodeChanged(StoreyNode* /*node*/) {}
};
} // namespace core
