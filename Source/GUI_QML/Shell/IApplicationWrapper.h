#pragma once

class QQuickView;

namespace qml
{
class ApplicationWrapperListener;

// What the view's QML items need of the application wrapper: its listener
// registry, the per-frame update and the main view. The wrapper installs
// itself while it lives; without one the items still take input and draw,
// but nothing is registered and no frame update runs. GUI thread only.
class IApplicationWrapper
{
public:
    virtual ~IApplicationWrapper();

    // The installed wrapper, or null.
    static IApplicationWrapper* instance();
    // Replaces the installed wrapper (null removes it); not owned.
    static void install(IApplicationWrapper* wrapper);

    // Appends the listener, which is not owned.
    virtual void addListener(ApplicationWrapperListener* listener) = 0;
    // Erases the listener's first entry; an unknown listener changes nothing.
    virtual void removeListener(ApplicationWrapperListener* listener) = 0;
    // One frame of the application, seconds since the previous one, then the
    // wrapper's own per-frame properties.
    virtual void update(float seconds) = 0;
    // The window that shows the QML user interface, or null before it exists.
    virtual QQuickView* mainView() const = 0;
};
} // namespace qml
