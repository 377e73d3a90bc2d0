#pragma once

#include <array>
#include <string>

namespace core
{
// What the application asks of the tool manager: the 2D tool (0 the inactive
// tool, 1 the selection tool, 7 the pipette) and the state of the 3D-view
// tool machine (0 to 4), and the pipette's last pick. Each default gives the
// "nothing known" answer: state 0, no pick, and a request changes nothing.
class IToolManager
{
public:
    static constexpr int kToolStatePipette = 7;

    virtual ~IToolManager() = default;

    virtual int toolState() const { return 0; }
    virtual void setToolState(int /*state*/) {}
    virtual int toolState3D() const { return 0; }
    virtual void setToolState3D(int /*state*/) {}
    // Back to the 3D-view state 0 with nothing selected (a project reset).
    virtual void resetToolState3D() {}

    // The pipette's last pick: the material id, the overlay colour indexes
    // (colour picture, contour picture; -1 for none) and the overlay colour
    // (0 to 255 each).
    virtual std::string pipetteMaterial() const { return std::string(); }
    virtual std::array<float, 2> pipetteOverlayColorIndexes() const { return {-1.0f, -1.0f}; }
    virtual std::array<float, 3> pipetteOverlayColorValue() const { return {-1.0f, -1.0f, -1.0f}; }
};
} // namespace core
