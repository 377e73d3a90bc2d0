#pragma once

namespace core
{
class Entity;

// What the application asks of the selection tool. Each default gives the
// "nothing known" answer: nothing is selected or pressed.
class ISelectionTool
{
public:
    virtual ~ISelectionTool() = default;

    virtual void clearSelection() {}
    // The entity under a press or drag in progress, or null. An observable
    // value: an implementation reads it with dependency recording, so that a
    // binding reading it is evaluated again when the press ends.
    virtual Entity* pressedEntity() const { return nullptr; }
};
} // namespace core
