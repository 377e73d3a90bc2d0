#pragma once

#include <string>

namespace core
{
class Settings;

// Observes the user settings. Every callback receives the settings first and
// the new value second; the defaults do nothing, so an observer overrides only
// what it needs.
class SettingsListener
{
public:
    virtual void onCameraControlChanged(Settings*, const std::string&) {}
    virtual void onSkinChanged(Settings*, const std::string&) {}
    virtual void onInMetersChanged(Settings*, bool) {}
    virtual void onRoomNameDisplayedChanged(Settings*, bool) {}
    virtual void onWallCotationsDisplayedChanged(Settings*, bool) {}
    virtual void onSnapChanged(Settings*, bool) {}
    virtual void onMultiSelectionChanged(Settings*, bool) {}
    virtual void onGraphicalQualityChanged(Settings*, int) {}
    virtual void onCELShadingChanged(Settings*, int) {}
    virtual void onLightScatteringChanged(Settings*, bool) {}
    virtual void onSSAOChanged(Settings*, bool) {}
    virtual void onMaxShadowsChanged(Settings*, int) {}
    virtual void onFovChanged(Settings*, float) {}
    virtual void onNbMSAASamplesChanged(Settings*, int) {}
    virtual void onGalleryUserLoggedChanged(Settings*, bool) {}

protected:
    ~SettingsListener() = default;
};
} // namespace core
