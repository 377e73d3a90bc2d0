/*
 * Exposes the core's developer switches, dumps and profiling to QML. Getters and setters forward
 * to the core's developer module, looked up afresh for each call, and fall back to false, zero or
 * no action while there is none. The constructor registers the wrapper as the module's signal
 * receiver, and switchChanged and capturingModeChanged turn the module's reports into property
 * signals. The browser reordering switch and the draw call divisor emit from their setters
 * instead. One wrapper at a time, the latest constructed, holds the registration.
 */
#include "GUI_QML/Services/DeveloperModuleWrapper.h"

#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/TextureManager.h"
#include "Utilities/Log.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QtQml>

namespace qml
{
namespace
{
// The wrapper built last, not owned; null before the first one and after that one is destroyed.
DeveloperModuleWrapper* gWrapper = nullptr;

// Can be null, so callers test it; asking each time instead of keeping the pointer lets the
// wrapper exist before or after the module.
core::DeveloperModule* module()
{
    return core::DeveloperModule::instance();
}
} // namespace

DeveloperModuleWrapper::DeveloperModuleWrapper() : QObject(nullptr)
{
    gWrapper = this;
    core::DeveloperModule::setSignals(this);
}

DeveloperModuleWrapper::~DeveloperModuleWrapper()
{
    // Only the registered wrapper withdraws. With A built and then B, destroying A leaves B in
    // place; destroying B clears both registrations, and A does not get them back.
    if (gWrapper == this)
    {
        gWrapper = nullptr;
        core::DeveloperModule::setSignals(nullptr);
    }
}

DeveloperModuleWrapper* DeveloperModuleWrapper::instance()
{
    return gWrapper;
}

// Must run before QML that imports "DeveloperModule" 1.0 is loaded. Each element QML creates runs
// the constructor and so takes over the registration.
void DeveloperModuleWrapper::registerQmlType()
{
    qmlRegisterType<DeveloperModuleWrapper>("DeveloperModule", 1, 0, "DeveloperModule");
}

void DeveloperModuleWrapper::installTextDialog()
{
    // The lambda captures nothing, so the query needs no wrapper and may outlive one.
    core::DeveloperModule::setTextQuery([](const std::string& title, const std::string& label, std::string& answer) {
        bool ok = false;
        // getText runs a modal dialog and returns only when it closes. On cancel it leaves ok
        // false and returns a null string, so a cancelled query also empties the caller's answer.
        const QString text = QInputDialog::getText(nullptr, QString::fromStdString(title),
                                                   QString::fromStdString(label), QLineEdit::Normal, QString(), &ok);
        answer = text.toStdString();
        return ok;
    });
}

int DeveloperModuleWrapper::capturingModeInMainView() const
{
    return module() ? module()->capturingModeInMainView() : 0;
}

void DeveloperModuleWrapper::setCapturingModeInMainView(int mode)
{
    if (module())
        module()->setCapturingModeInMainView(mode);
}

bool DeveloperModuleWrapper::lightScattering() const
{
    return module() && module()->lightScattering();
}

// The signal is left to switchChanged; emitting here as well would announce a change the module
// reports twice.
void DeveloperModuleWrapper::setLightScattering(bool flag)
{
    if (module())
        module()->setLightScattering(flag);
}

bool DeveloperModuleWrapper::normalMaps() const
{
    return module() && module()->normalMaps();
}

void DeveloperModuleWrapper::setNormalMaps(bool flag)
{
    if (module())
        module()->setNormalMaps(flag);
}

bool DeveloperModuleWrapper::shadow() const
{
    return module() && module()->shadow();
}

void DeveloperModuleWrapper::setShadow(bool flag)
{
    if (module())
        module()->setShadow(flag);
}

bool DeveloperModuleWrapper::phongLighting() const
{
    return module() && module()->phongLighting();
}

void DeveloperModuleWrapper::setPhongLighting(bool flag)
{
    if (module())
        module()->setPhongLighting(flag);
}

bool DeveloperModuleWrapper::SSAO() const
{
    return module() && module()->SSAO();
}

void DeveloperModuleWrapper::setSSAO(bool flag)
{
    if (module())
        module()->setSSAO(flag);
}

bool DeveloperModuleWrapper::cameraUnlocked() const
{
    return module() && module()->isCameraUnlocked();
}

void DeveloperModuleWrapper::setCameraUnlocked(bool flag)
{
    if (module())
        module()->setCameraUnlocked(flag);
}

bool DeveloperModuleWrapper::debugTouchZone() const
{
    return module() && module()->debugTouchZone();
}

void DeveloperModuleWrapper::setDebugTouchZone(bool flag)
{
    if (module())
        module()->setDebugTouchZone(flag);
}

bool DeveloperModuleWrapper::debugFocus() const
{
    return module() && module()->debugFocus();
}

void DeveloperModuleWrapper::setDebugFocus(bool flag)
{
    if (module())
        module()->setDebugFocus(flag);
}

bool DeveloperModuleWrapper::debugItem() const
{
    return module() && module()->debugItem();
}

void DeveloperModuleWrapper::setDebugItem(bool flag)
{
    if (module())
        module()->setDebugItem(flag);
}

bool DeveloperModuleWrapper::reorderInBrowsers() const
{
    return module() && module()->reorderInBrowsers();
}

// switchChanged has no case for this switch, so the setter emits the signal itself, also when the
// flag already had that value.
void DeveloperModuleWrapper::setReorderInBrowsers(bool flag)
{
    if (!module())
        return;
    module()->setReorderInBrowsers(flag);
    emit reorderInBrowsersChanged(flag);
}

double DeveloperModuleWrapper::drawCallsDivisor() const
{
    return module() ? module()->drawCallsDivisor() : 0.0;
}

void DeveloperModuleWrapper::setDrawCallsDivisor(double divisor)
{
    // Writing the current value ends here, so a two-way QML binding cannot echo it back: at 2.0, a
    // second 2.0 emits nothing. The comparison is exact, so the smallest difference counts as a
    // change.
    if (!module() || divisor == drawCallsDivisor())
        return;
    module()->setDrawCallsDivisor(divisor);
    emit drawCallsDivisorChanged(divisor);
}

int DeveloperModuleWrapper::nbDrawCalls() const
{
    return module() ? module()->nbDrawCalls() : 0;
}

bool DeveloperModuleWrapper::deactivateObjectsConstraints() const
{
    return module() && module()->deactivateObjectsConstraints();
}

void DeveloperModuleWrapper::setDeactivateObjectsConstraints(bool flag)
{
    if (module())
        module()->setDeactivateObjectsConstraints(flag);
}

bool DeveloperModuleWrapper::isDeveloperModeActive() const
{
    return module() && module()->isDeveloperModeActive();
}

void DeveloperModuleWrapper::dropAllObjects()
{
    if (module())
        module()->dropAllObjects();
}

void DeveloperModuleWrapper::goToSegfault()
{
    if (module())
        module()->goToSegfault();
}

void DeveloperModuleWrapper::startProfiling()
{
    if (module())
        module()->startProfiling();
}

void DeveloperModuleWrapper::stopProfiling()
{
    if (module())
        module()->stopProfiling();
}

void DeveloperModuleWrapper::dumpBenchmarkRecords()
{
    if (module())
        module()->dumpBenchmarkRecords();
}

void DeveloperModuleWrapper::dumpBenchmarkRecordsSortByTime()
{
    if (module())
        module()->dumpBenchmarkRecordsSortByTime();
}

void DeveloperModuleWrapper::setBenchmarkAutoDumpTimeInterval(int intervalMS)
{
    if (module())
        module()->setBenchmarkAutoDumpTimeInterval(intervalMS);
}

void DeveloperModuleWrapper::dumpArchitecture()
{
    if (module())
        module()->dumpArchitecture();
}

void DeveloperModuleWrapper::dumpGeogebra()
{
    if (module())
        module()->dumpGeogebra();
}

void DeveloperModuleWrapper::dumpGeogebraAtStoreyIndex()
{
    if (module())
        module()->dumpGeogebraAtStoreyIndex();
}

void DeveloperModuleWrapper::dumpGeogebraAnimation()
{
    if (module())
        module()->dumpGeogebraAnimation();
}

void DeveloperModuleWrapper::dumpMeshManager()
{
    if (module())
        module()->dumpMeshManager();
}

void DeveloperModuleWrapper::dumpTextures()
{
    // The texture and material dumps go straight to the engine's managers, not through the
    // developer module.
    engine3D::TextureManager::getInstance()->dumpTextures();
}

void DeveloperModuleWrapper::dumpMaterials()
{
    engine3D::MaterialManager::getInstance()->dumpMaterials();
}

void DeveloperModuleWrapper::thickenWalls()
{
    core::DeveloperModule::thickenWalls();
}

void DeveloperModuleWrapper::togglePreviewRotation()
{
    core::CameraManager* cameras = core::CameraManager::instance();
    if (!cameras)
        return;
    // Only the exact value kPreviewRotationDelayMs counts as running. From any other delay, not
    // just kPreviewRotationStoppedMs, the first call sets the running delay and the second the
    // stopped one.
    cameras->setPreviewRotationDelay(cameras->previewRotationDelay() == kPreviewRotationDelayMs
                                         ? kPreviewRotationStoppedMs
                                         : kPreviewRotationDelayMs);
}

void DeveloperModuleWrapper::startRecordVideo()
{
    // The flag records the request, not the result: it is set and announced before the application
    // is asked, and also when there is no application.
    mVideoRecording = true;
    emit videoRecordingChanged();
    if (core::Application* application = core::Application::instance())
        application->startScreenRecording();
}

void DeveloperModuleWrapper::stopRecordVideo()
{
    mVideoRecording = false;
    emit videoRecordingChanged();
    if (core::Application* application = core::Application::instance())
        application->stopScreenRecording();
}

void DeveloperModuleWrapper::onObjExportFinished()
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "OBJ Export Finished\n");
}

void DeveloperModuleWrapper::switchChanged(Switch which, bool flag)
{
    // There is no default case, so a compiler can warn about an unhandled enumerator. A new switch
    // needs its own case here for its report to reach QML.
    switch (which)
    {
    case Switch::CameraUnlocked:
        emit cameraUnlockedChanged(flag);
        break;
    case Switch::DebugTouchZone:
        emit debugTouchZoneChanged(flag);
        break;
    case Switch::DebugFocus:
        emit debugFocusChanged(flag);
        break;
    case Switch::DebugItem:
        emit debugItemChanged(flag);
        break;
    case Switch::LightScattering:
        emit lightScatteringChanged(flag);
        break;
    case Switch::SSAO:
        emit SSAOChanged(flag);
        break;
    case Switch::Shadow:
        emit shadowChanged(flag);
        break;
    case Switch::NormalMaps:
        emit normalMapsChanged(flag);
        break;
    case Switch::PhongLighting:
        emit phongLightingChanged(flag);
        break;
    }
}

// Separate from switchChanged because the mode is a number, not a flag.
void DeveloperModuleWrapper::capturingModeChanged(int32_t mode)
{
    emit capturingModeInMainViewChanged(mode);
}
} // namespace qml
