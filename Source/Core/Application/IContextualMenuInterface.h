#pragma once

#include <limits>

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
    // The altitude of the wall top being edited, snapped; the lowest float
    // while no wall top is edited, so that it never raises a reference
    // altitude. An observable value: read with dependency recording.
    virtual float wallTopSnappedAltitude() const { return std::numeric_limits<float>::lowest(); }
    // The altitude of the wall top being edited, as typed (not snapped); the
    // lowest float while no wall top is edited. Observable, like the above.
    virtual float wallTopAltitude() const { return std::numeric_limits<float>::lowest(); }
    // Copies the selected object for a later paste (the copy shortcut).
    virtual void copyObject() {}
    // The selection changed by a tap in the view.
    virtual void onSelectionsChanged() {}
};
} // namespace core
