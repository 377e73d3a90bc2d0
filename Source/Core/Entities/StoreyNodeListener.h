#pragma once

namespace core
{
class ElementEntity;

// Observer of the entities a storey node adds and removes.
class StoreyNodeListener
{
public:
    virtual ~StoreyNodeListener() = default;
    virtual void entityAdded(ElementEntity* entity) = 0;
    virtual void entityRemoved(ElementEntity* entity) = 0;
};
} // namespace core
