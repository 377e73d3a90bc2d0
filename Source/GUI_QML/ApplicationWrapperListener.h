#pragma once

namespace qml
{
// What the application wrapper asks of the QML items that draw and take
// input for the engine. The items register with the wrapper when QML creates
// them and leave when they are destroyed; every request does nothing unless
// the item overrides it.
class ApplicationWrapperListener
{
public:
    virtual ~ApplicationWrapperListener() = default;

    // The wrapper wants another engine tick.
    virtual void onTickRequested() {}
    // The wrapper wants a redraw.
    virtual void onUpdateRequested() {}
    // The wrapper wants an immediate repaint.
    virtual void onForceRepaintRequested() {}
};
} // namespace qml
