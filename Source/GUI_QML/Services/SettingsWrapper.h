#pragma once

#include "Core/Settings/SettingsListener.h"

#include <QObject>
#include <QString>

namespace qml
{
// The user settings as the QML user interface sees them ("settings"). It
// holds nothing of its own: a read goes to the settings' instance, a write to
// its setter (which saves the file and tells every listener), and every
// change the settings report, whoever made it, comes back as the property's
// change signal. Without settings a read gives the type's zero and a write
// does nothing, each with one ERROR line.
class SettingsWrapper : public QObject, public core::SettingsListener
{
    Q_OBJECT
    Q_PROPERTY(QString cameraControl READ cameraControl WRITE setCameraControl NOTIFY cameraControlChanged)
    Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY skinChanged)
    Q_PROPERTY(bool inMeters READ inMeters WRITE setInMeters NOTIFY inMetersChanged)
    Q_PROPERTY(bool roomNameDisplayed READ roomNameDisplayed WRITE setRoomNameDisplayed NOTIFY
                   roomNameDisplayedChanged)
    Q_PROPERTY(bool wallCotationsDisplayed READ wallCotationsDisplayed WRITE setWallCotationsDisplayed NOTIFY
                   wallCotationsDisplayedChanged)
    Q_PROPERTY(bool snap READ snap WRITE setSnap NOTIFY snapChanged)
    Q_PROPERTY(bool multiSelection READ multiSelection WRITE setMultiSelection NOTIFY multiSelectionChanged)
    Q_PROPERTY(int graphicalQuality READ graphicalQuality WRITE setGraphicalQuality NOTIFY graphicalQualityChanged)
    Q_PROPERTY(int CELShading READ CELShading WRITE setCELShading NOTIFY CELShadingChanged)
    Q_PROPERTY(bool lightScattering READ lightScattering WRITE setLightScattering NOTIFY lightScatteringChanged)
    Q_PROPERTY(bool ssao READ ssao WRITE setSsao NOTIFY ssaoChanged)
    Q_PROPERTY(int maxShadows READ maxShadows WRITE setMaxShadows NOTIFY maxShadowsChanged)
    Q_PROPERTY(float fov READ fov WRITE setFov NOTIFY fovChanged)
    Q_PROPERTY(int nbMSAASamples READ nbMSAASamples WRITE setNbMSAASamples NOTIFY nbMSAASamplesChanged)
    Q_PROPERTY(bool galleryUserLogged READ galleryUserLogged NOTIFY galleryUserLoggedChanged)

public:
    // Without a parent; registers with the settings.
    SettingsWrapper();
    ~SettingsWrapper() override;
    SettingsWrapper(const SettingsWrapper&) = delete;
    SettingsWrapper& operator=(const SettingsWrapper&) = delete;

    // The wrapper, or null when none exists.
    static SettingsWrapper* instance();

    QString cameraControl() const;
    void setCameraControl(const QString& control);
    QString skin() const;
    void setSkin(const QString& skin);
    bool inMeters() const;
    void setInMeters(bool inMeters);
    bool roomNameDisplayed() const;
    void setRoomNameDisplayed(bool displayed);
    bool wallCotationsDisplayed() const;
    void setWallCotationsDisplayed(bool displayed);
    bool snap() const;
    void setSnap(bool snap);
    bool multiSelection() const;
    void setMultiSelection(bool multiSelection);
    int graphicalQuality() const;
    // Applies the whole preset as the user's choice.
    void setGraphicalQuality(int quality);
    int CELShading() const;
    // The user's choice, which the cel-shading trophy counts.
    void setCELShading(int level);
    bool lightScattering() const;
    void setLightScattering(bool lightScattering);
    bool ssao() const;
    void setSsao(bool ssao);
    int maxShadows() const;
    void setMaxShadows(int maxShadows);
    float fov() const;
    void setFov(float fov);
    int nbMSAASamples() const;
    void setNbMSAASamples(int samples);
    bool galleryUserLogged() const;

    Q_INVOKABLE void save();
    // False on the low graphics class, where the user interface hides the
    // 3D performance settings.
    Q_INVOKABLE bool display3DPerformanceSettings() const;

    void onCameraControlChanged(core::Settings*, const std::string& control) override;
    void onSkinChanged(core::Settings*, const std::string& skin) override;
    void onInMetersChanged(core::Settings*, bool inMeters) override;
    void onRoomNameDisplayedChanged(core::Settings*, bool displayed) override;
    void onWallCotationsDisplayedChanged(core::Settings*, bool displayed) override;
    void onSnapChanged(core::Settings*, bool snap) override;
    void onMultiSelectionChanged(core::Settings*, bool multiSelection) override;
    void onGraphicalQualityChanged(core::Settings*, int quality) override;
    void onCELShadingChanged(core::Settings*, int level) override;
    void onLightScatteringChanged(core::Settings*, bool lightScattering) override;
    void onSSAOChanged(core::Settings*, bool ssao) override;
    void onMaxShadowsChanged(core::Settings*, int maxShadows) override;
    void onFovChanged(core::Settings*, float fov) override;
    void onNbMSAASamplesChanged(core::Settings*, int samples) override;
    void onGalleryUserLoggedChanged(core::Settings*, bool logged) override;

signals:
    void cameraControlChanged(QString arg);
    void skinChanged(QString arg);
    void inMetersChanged(bool arg);
    void roomNameDisplayedChanged(bool arg);
    void wallCotationsDisplayedChanged(bool arg);
    void snapChanged(bool arg);
    void multiSelectionChanged(bool arg);
    void graphicalQualityChanged(int arg);
    void CELShadingChanged(int arg);
    void lightScatteringChanged(bool arg);
    void ssaoChanged(bool arg);
    void maxShadowsChanged(int arg);
    void fovChanged(float arg);
    void nbMSAASamplesChanged(int arg);
    void galleryUserLoggedChanged(bool arg);
};
} // namespace qml
