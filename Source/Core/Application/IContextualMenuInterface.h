#pragma once

namespace core
{
// What the application asks of the contextual menu every frame. The default
// does nothing.
class IContextualMenuInterface
{
public:
    virtual ~IContextualMenuInterface() = default;

    virtual void update() {}
};
} // namespace core
