#pragma once

#include "Core/Developer/DeveloperModule.h"

#include <QObject>

namespace qml
{
// The developer tools as the QML user interface sees them. Every property
// but videoRecording reads and writes the developer module of the moment
// (fetched anew at each call); while the module, the site or a manager does
// not exist, as when QML loads before the first frame, reads answer false or
// 0 and writes change nothing. The module notifies through the live wrapper.
class DeveloperModuleWrapper : public QObject, public core::DeveloperModule::Signals
{
    Q_OBJECT
    Q_PROPERTY(int capturingModeInMainView READ capturingModeInMainView WRITE setCapturingModeInMainView NOTIFY
                   capturingModeInMainViewChanged)
    Q_PROPERTY(bool lightScattering READ lightScattering WRITE setLightScattering NOTIFY lightScatteringChanged)
    Q_PROPERTY(bool normalMaps READ normalMaps WRITE setNormalMaps NOTIFY normalMapsChanged)
    Q_PROPERTY(bool shadow READ shadow WRITE setShadow NOTIFY shadowChanged)
    Q_PROPERTY(bool phongLighting READ phongLighting WRITE setPhongLighting NOTIFY phongLightingChanged)
    Q_PROPERTY(bool SSAO READ SSAO WRITE setSSAO NOTIFY SSAOChanged)
    Q_PROPERTY(bool cameraUnlocked READ cameraUnlocked WRITE setCameraUnlocked NOTIFY cameraUnlockedChanged)
    Q_PROPERTY(bool debugTouchZone READ debugTouchZone WRITE setDebugTouchZone NOTIFY debugTouchZoneChanged)
    Q_PROPERTY(bool debugFocus READ debugFocus WRITE setDebugFocus NOTIFY debugFocusChanged)
    Q_PROPERTY(bool debugItem READ debugItem WRITE setDebugItem NOTIFY debugItemChanged)
    Q_PROPERTY(bool reorderInBrowsers READ reorderInBrowsers WRITE setReorderInBrowsers NOTIFY
                   reorderInBrowsersChanged)
    Q_PROPERTY(bool videoRecording READ videoRecording WRITE setVideoRecording NOTIFY videoRecordingChanged)
    Q_PROPERTY(double drawCallsDivisor READ drawCallsDivisor WRITE setDrawCallsDivisor NOTIFY
                   drawCallsDivisorChanged)
    Q_PROPERTY(int nbDrawCalls READ nbDrawCalls NOTIFY nbDrawCallsChanged)
    Q_PROPERTY(bool deactivateObjectsConstraints READ deactivateObjectsConstraints WRITE
                   setDeactivateObjectsConstraints NOTIFY deactivateObjectsConstraintsChanged)

public:
    // The preview's idle delay before it turns by itself, and the one that
    // in practice stops it.
    static constexpr quint64 kPreviewRotationDelayMs = 3000;
    static constexpr quint64 kPreviewRotationStoppedMs = 100000000000000000ull;

    // Without a parent; becomes the receiver of the module's notifications.
    DeveloperModuleWrapper();
    ~DeveloperModuleWrapper() override;

    static DeveloperModuleWrapper* instance();
    // Registers the QML type "DeveloperModule" 1.0.
    static void registerQmlType();
    // Makes the module ask its questions with a modal text dialog.
    static void installTextDialog();

    int capturingModeInMainView() const;
    void setCapturingModeInMainView(int mode);
    bool lightScattering() const;
    void setLightScattering(bool flag);
    bool normalMaps() const;
    void setNormalMaps(bool flag);
    bool shadow() const;
    void setShadow(bool flag);
    bool phongLighting() const;
    void setPhongLighting(bool flag);
    bool SSAO() const;
    void setSSAO(bool flag);
    bool cameraUnlocked() const;
    void setCameraUnlocked(bool flag);
    bool debugTouchZone() const;
    void setDebugTouchZone(bool flag);
    bool debugFocus() const;
    void setDebugFocus(bool flag);
    bool debugItem() const;
    void setDebugItem(bool flag);
    bool reorderInBrowsers() const;
    void setReorderInBrowsers(bool flag);
    bool videoRecording() const { return mVideoRecording; }
    // Recording follows startRecordVideo and stopRecordVideo only.
    void setVideoRecording(bool /*flag*/) {}
    double drawCallsDivisor() const;
    void setDrawCallsDivisor(double divisor);
    int nbDrawCalls() const;
    bool deactivateObjectsConstraints() const;
    void setDeactivateObjectsConstraints(bool flag);

    Q_INVOKABLE bool isDeveloperModeActive() const;
    Q_INVOKABLE void dropAllObjects();
    Q_INVOKABLE void goToSegfault();
    Q_INVOKABLE void startProfiling();
    Q_INVOKABLE void stopProfiling();
    Q_INVOKABLE void dumpBenchmarkRecords();
    Q_INVOKABLE void dumpBenchmarkRecordsSortByTime();
    Q_INVOKABLE void setBenchmarkAutoDumpTimeInterval(int intervalMS);
    Q_INVOKABLE void dumpArchitecture();
    Q_INVOKABLE void dumpGeogebra();
    Q_INVOKABLE void dumpGeogebraAtStoreyIndex();
    Q_INVOKABLE void dumpGeogebraAnimation();
    Q_INVOKABLE void dumpMeshManager();
    Q_INVOKABLE void dumpTextures();
    Q_INVOKABLE void dumpMaterials();
    Q_INVOKABLE void exportAll() {}
    // Nothing while the application has no printable-model exporter.
    Q_INVOKABLE void finishExport() {}
    Q_INVOKABLE void thickenWalls();
    Q_INVOKABLE void togglePreviewRotation();
    Q_INVOKABLE void startRecordVideo();
    Q_INVOKABLE void stopRecordVideo();

    void switchChanged(Switch which, bool flag) override;
    void capturingModeChanged(int32_t mode) override;

public slots:
    void onObjExportFinished();

signals:
    void debugTextureChanged(bool flag);
    void capturingModeInMainViewChanged(int flag);
    void debugTouchZoneChanged(bool flag);
    void debugFocusChanged(bool flag);
    void debugItemChanged(bool flag);
    void reorderInBrowsersChanged(bool flag);
    void lightScatteringChanged(bool flag);
    void normalMapsChanged(bool flag);
    void shadowChanged(bool flag);
    void phongLightingChanged(bool flag);
    void SSAOChanged(bool flag);
    void cameraUnlockedChanged(bool flag);
    void videoRecordingChanged();
    void drawCallsDivisorChanged(double divisor);
    void nbDrawCallsChanged(int count);
    void deactivateObjectsConstraintsChanged(bool deactivateObjectsConstraints);

private:
    bool mVideoRecording = false;
};
} // namespace qml
