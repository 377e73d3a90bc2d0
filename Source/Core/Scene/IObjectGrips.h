#pragma once

#include "Math/Vector3.h"

namespace core
{
class RotateGrip;
class ScaleGrip;

// The owner of the rotate and scale handles drawn around a selection of
// objects. A handle reports each drag to it: one press, any number of moves,
// one release, in that order.
class IObjectGrips
{
public:
    virtual ~IObjectGrips() = default;

    virtual void rotateGripPressed(RotateGrip* grip) = 0;
    // angle: radians turned about +z since the press, counter-clockwise seen
    // from above positive, in [-pi, pi].
    virtual void rotateGripMoved(RotateGrip* grip, float angle) = 0;
    virtual void rotateGripReleased(RotateGrip* grip) = 0;

    virtual void scaleGripPressed(ScaleGrip* grip) = 0;
    // projectedDelta: the pointer's move since the press measured along the
    // handle's axis, in world space; rawDelta: the whole move in the handle's
    // drag plane.
    virtual void scaleGripMoved(ScaleGrip* grip, const math::Vector3<float>& projectedDelta,
                                const math::Vector3<float>& rawDelta) = 0;
    virtual void scaleGripReleased(ScaleGrip* grip) = 0;
};
} // namespace core
