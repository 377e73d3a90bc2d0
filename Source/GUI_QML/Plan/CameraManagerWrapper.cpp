/*
 * Passes stick input and the perspective mode from QML down to the camera manager and turns the
 * manager's notifications into Qt signals. The calls going down share the helper manager(), which
 * logs when there is none; they then do nothing or return a fallback. The way back depends on the
 * listener registration made in the constructor and undone in the destructor.
 */
#include "GUI_QML/Plan/CameraManagerWrapper.h"

#include "Core/Camera/CameraManager.h"
#include "Utilities/Log.h"

namespace qml
{
namespace
{
CameraManagerWrapper* gCameraManagerWrapper = nullptr;

// The manager, or null with one ERROR line per call that finds none.
core::CameraManager* manager(const char* operation)
{
    core::CameraManager* current = core::CameraManager::instance();
    if (!current)
        utilities::log(eLogLevelError, __FILE__, __LINE__, "CameraManagerWrapper::%s: no camera manager",
                       operation);
    return current;
}
} // namespace

CameraManagerWrapper::CameraManagerWrapper() : QObject(nullptr)
{
    gCameraManagerWrapper = this;
    // Registration is tried once, here: the manager has to exist by now for its changes to reach
    // the two signals.
    if (core::CameraManager* m = manager("CameraManagerWrapper"))
        m->addListener(this);
}

CameraManagerWrapper::~CameraManagerWrapper()
{
    // A wrapper constructed later has replaced the pointer, and its entry must survive the end of
    // this one.
    if (gCameraManagerWrapper == this)
        gCameraManagerWrapper = nullptr;
    // Asks for the instance directly instead of through manager(), so a manager that went first is
    // not logged as an error.
    if (core::CameraManager* m = core::CameraManager::instance())
        m->removeListener(this);
}

CameraManagerWrapper* CameraManagerWrapper::instance()
{
    return gCameraManagerWrapper;
}

bool CameraManagerWrapper::isTransiting() const
{
    core::CameraManager* m = manager("isTransiting");
    return m && m->isTransiting();
}

int CameraManagerWrapper::perspectiveCameraState() const
{
    core::CameraManager* m = manager("perspectiveCameraState");
    return m ? m->getPerspectiveCameraState() : core::OrbitalCamera;
}

void CameraManagerWrapper::setPerspectiveCameraState(int state)
{
    // The number is cast as it is, so the caller must pass a value of
    // core::PerspectiveCameraState. The change signal is not sent from here but by the listener
    // method below.
    if (core::CameraManager* m = manager("setPerspectiveCameraState"))
        m->setPerspectiveCameraState(static_cast<core::PerspectiveCameraState>(state));
}

void CameraManagerWrapper::leftStickPressed()
{
    if (core::CameraManager* m = manager("leftStickPressed"))
        m->leftStickPressed();
}

void CameraManagerWrapper::leftStickReleased()
{
    if (core::CameraManager* m = manager("leftStickReleased"))
        m->leftStickReleased();
}

void CameraManagerWrapper::leftStickMoved(QVector2D value)
{
    if (core::CameraManager* m = manager("leftStickMoved"))
        m->leftStickMoved(math::Vector2<float>(value.x(), value.y()));
}

void CameraManagerWrapper::rightStickPressed()
{
    if (core::CameraManager* m = manager("rightStickPressed"))
        m->rightStickPressed();
}

void CameraManagerWrapper::rightStickReleased()
{
    if (core::CameraManager* m = manager("rightStickReleased"))
        m->rightStickReleased();
}

void CameraManagerWrapper::rightStickMoved(QVector2D value)
{
    if (core::CameraManager* m = manager("rightStickMoved"))
        m->rightStickMoved(math::Vector2<float>(value.x(), value.y()));
}

int CameraManagerWrapper::cameraTransitionDurationInMs() const
{
    return 1000;
}

void CameraManagerWrapper::onTransitingChanged(core::CameraManager* /*manager*/, bool transiting)
{
    emit isTransitingChanged(transiting);
}

void CameraManagerWrapper::onPerspectiveCameraStateChanged(core::CameraManager* /*manager*/, int state)
{
    emit perspectiveCameraStateChanged(state);
}
} // namespace qml
