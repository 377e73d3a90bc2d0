#pragma once

#include "Core/Camera/CameraManagerListener.h"

#include <QObject>
#include <QVector2D>

namespace qml
{
// The camera manager as the QML user interface sees it: whether a passage
// runs, the perspective mode, the on-screen sticks and the standard passage
// duration. It holds nothing of its own; every call goes to the manager's
// instance, which must exist while the wrapper does.
class CameraManagerWrapper : public QObject, public core::CameraManagerListener
{
    Q_OBJECT
    Q_PROPERTY(bool isTransiting READ isTransiting NOTIFY isTransitingChanged)
    Q_PROPERTY(int perspectiveCameraState READ perspectiveCameraState WRITE setPerspectiveCameraState NOTIFY
                   perspectiveCameraStateChanged)

public:
    // Without a parent; registers with the camera manager.
    CameraManagerWrapper();
    ~CameraManagerWrapper() override;

    static CameraManagerWrapper* instance();

    bool isTransiting() const;
    int perspectiveCameraState() const;
    void setPerspectiveCameraState(int state);

    Q_INVOKABLE void leftStickPressed();
    Q_INVOKABLE void leftStickReleased();
    Q_INVOKABLE void leftStickMoved(QVector2D value);
    Q_INVOKABLE void rightStickPressed();
    Q_INVOKABLE void rightStickReleased();
    Q_INVOKABLE void rightStickMoved(QVector2D value);
    // The standard passage of one second, also while a passage is shortened.
    Q_INVOKABLE int cameraTransitionDurationInMs() const;

    void onTransitingChanged(core::CameraManager* manager, bool isTransiting) override;
    void onPerspectiveCameraStateChanged(core::CameraManager* manager, int state) override;

signals:
    void isTransitingChanged(bool arg);
    void perspectiveCameraStateChanged(int state);
};
} // namespace qml
