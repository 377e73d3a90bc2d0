#pragma once

namespace core
{
// What the application asks of the tool manager: the 2D tool (0 the inactive
// tool, 1 the selection tool) and the state of the 3D-view tool machine (0 to
// 4). Each default gives the "nothing known" answer: state 0, and a request
// changes nothing.
class IToolManager
{
public:
    virtual ~IToolManager() = default;

    virtual int toolState() const { return 0; }
    virtual void setToolState(int /*state*/) {}
    virtual int toolState3D() const { return 0; }
    virtual void setToolState3D(int /*state*/) {}
};
} // namespace core
