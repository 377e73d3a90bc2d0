#pragma once

namespace arch
{
class ControlPoint;

// Observer of a wall chunk's ends. The default does nothing.
class WallListener
{
public:
    virtual ~WallListener() = default;

    virtual void controlPointsChanged(ControlPoint* /*start*/, ControlPoint* /*end*/) {}
};
} // namespace arch
