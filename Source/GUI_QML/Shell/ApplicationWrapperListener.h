#pragma once

namespace qml
{
// What the application wrapper asks of the QML items that draw the view and
// take its input. Every request does nothing by default, so an item overrides
// only what it answers.
class ApplicationWrapperListener
{
public:
    virtual ~ApplicationWrapperListener() = default;

    // The wrapper wants another engine tick although no frame may come.
    virtual void onTickRequested() {}
    // The wrapper wants the view drawn again at the next frame.
    virtual void onUpdateRequested() {}
    // The wrapper wants the view drawn now.
    virtual void onForceRepaintRequested() {}
    // A project starts loading into the view.
    virtual void onProjectLoading() {}
    // That load has ended: the project is open, or its load was refused.
    virtual void onProjectLoaded(bool /*loaded*/) {}
};
} // namespace qml
