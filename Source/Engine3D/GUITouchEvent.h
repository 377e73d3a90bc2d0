#pragma once

#include "Engine3D/GUILocatedEvent.h"

#include <climits>
#include <map>

namespace engine3D
{
// One active touch as the layer knows it: the latest position in the
// coordinates of the component that owns the touch.
struct GUITouchPoint
{
    int32_t id = 0;
    math::Vector2<int32_t> position{INT_MAX, INT_MAX};
};

// A touch point pressed (type 3), moved (4) or released (5).
class GUITouchEvent : public GUILocatedEvent
{
public:
    // Touch identifier to the layer's record of that touch (not owned).
    using TouchPoints = std::map<int32_t, GUITouchPoint*>;

    // The touch-point map starts empty; flag is always 1 as built.
    GUITouchEvent(int32_t type, int32_t touchId, int32_t flag, const math::Vector2<int32_t>& position);
    ~GUITouchEvent() override;

    // Copies have an empty touch-point map: only the layer fills one, on the
    // copies it dispatches.
    std::unique_ptr<GUIEvent> clone() const override;
    std::unique_ptr<GUILocatedEvent> cloneAt(const math::Vector2<int32_t>& position) const override;
    const GUITouchEvent* asTouchEvent() const override;

    // Every touch point the layer knows at dispatch time.
    const TouchPoints& touchPoints() const { return mTouchPoints; }
    void setTouchPoints(const TouchPoints& touchPoints) { mTouchPoints = touchPoints; }
    int32_t touchId() const { return mTouchId; }
    int32_t flag() const { return mFlag; }

private:
    TouchPoints mTouchPoints;
    int32_t mTouchId;
    int32_t mFlag;
};
} // namespace engine3D
