#pragma once

namespace core
{
// What the application asks of the contextual menu every frame, and what the
// scene entities read of its state. The defaults do nothing and answer
// "nothing selected".
class IContextualMenuInterface
{
public:
    virtual ~IContextualMenuInterface() = default;

    virtual void update() {}
    // The menu is changing wall dimensions; false while nothing is selected.
    virtual bool isChangingWallDimension() const { return false; }
};
} // namespace core
