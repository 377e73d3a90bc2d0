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

    // Drops the operation under way (and, unless told to keep it, the
    // selection).
    virtual void finish() {}
    // The multi-selection setting, or Control held.
    virtual bool isMultiSelectionActive() const { return false; }
    // Stores the multi-selection setting; the selection is cleared always.
    virtual void setMultiSelection(bool /*multiSelection*/) {}
};
} // namespace core
