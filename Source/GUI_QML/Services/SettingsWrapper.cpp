/*
 * Connects QML's settings properties to the core settings object in both directions. Reads and
 * writes go through two small templates that look up the settings at each call and take a pointer
 * to the core method, so no value is stored here. A write emits no signal itself: the wrapper is a
 * listener of the settings, and its callbacks turn the core's notifications into Qt signals. The
 * constructor subscribes, and the destructor unsubscribes and clears the shared instance pointer.
 */
#include "GUI_QML/Services/SettingsWrapper.h"

#include "Core/Settings/Settings.h"
#include "GUI_QML/Services/CoreObjectCheck.h"

#include <string>
#include <type_traits>
#include <utility>

namespace qml
{
namespace
{
// The wrapper constructed last, not owned; null before the first one and after that one is
// destroyed.
SettingsWrapper* gSettingsWrapper = nullptr;

// The operation name goes to the check along with the pointer; callers must still handle null.
core::Settings* currentSettings(const char* operation)
{
    return checkedCoreObject(core::Settings::instance(), operation, "settings");
}

// The getter's value, or the type's zero without settings.
template <typename Getter>
auto readSetting(const char* operation, Getter getter)
{
    using Value = std::decay_t<decltype((std::declval<const core::Settings&>().*getter)())>;
    // The result is a copy even where the getter returns a reference, because Value is the decayed
    // type. Without settings a bool reads false, a number 0 and a string empty.
    const core::Settings* current = currentSettings(operation);
    return current ? (current->*getter)() : Value();
}

// Calls a core method with the given values, or does nothing without settings. Default arguments
// do not apply through a member pointer, so each parameter of the method must be passed here.
template <typename Setter, typename... Values>
void writeSetting(const char* operation, Setter setter, Values... values)
{
    if (core::Settings* current = currentSettings(operation))
        (current->*setter)(values...);
}
} // namespace

SettingsWrapper::SettingsWrapper() : QObject(nullptr)
{
    // A second wrapper takes over as the instance, though the first keeps its own subscription.
    gSettingsWrapper = this;
    // The only place that subscribes: settings must exist by now for the callbacks below to
    // arrive.
    if (core::Settings* current = currentSettings("SettingsWrapper::SettingsWrapper"))
        current->addListener(this);
}

SettingsWrapper::~SettingsWrapper()
{
    // Asks for the instance directly, without the check, since settings that are already gone need
    // no unsubscribing.
    if (core::Settings* current = core::Settings::instance())
        current->removeListener(this);
    // Destroying an older wrapper must not clear the pointer to a newer one.
    if (gSettingsWrapper == this)
        gSettingsWrapper = nullptr;
}

SettingsWrapper* SettingsWrapper::instance()
{
    return gSettingsWrapper;
}

QString SettingsWrapper::cameraControl() const
{
    // Both directions use UTF-8, so a text written by setCameraControl keeps its non-ASCII
    // characters.
    return QString::fromStdString(readSetting("SettingsWrapper::cameraControl", &core::Settings::getCameraControl));
}

void SettingsWrapper::setCameraControl(const QString& control)
{
    writeSetting("SettingsWrapper::setCameraControl", &core::Settings::setCameraControl, control.toStdString());
}

QString SettingsWrapper::skin() const
{
    return QString::fromStdString(readSetting("SettingsWrapper::skin", &core::Settings::getSkin));
}

void SettingsWrapper::setSkin(const QString& skin)
{
    writeSetting("SettingsWrapper::setSkin", &core::Settings::setSkin, skin.toStdString());
}

bool SettingsWrapper::inMeters() const
{
    return readSetting("SettingsWrapper::inMeters", &core::Settings::getInMeters);
}

void SettingsWrapper::setInMeters(bool inMeters)
{
    writeSetting("SettingsWrapper::setInMeters", &core::Settings::setInMeters, inMeters);
}

bool SettingsWrapper::roomNameDisplayed() const
{
    return readSetting("SettingsWrapper::roomNameDisplayed", &core::Settings::getRoomNameDisplayed);
}

void SettingsWrapper::setRoomNameDisplayed(bool displayed)
{
    writeSetting("SettingsWrapper::setRoomNameDisplayed", &core::Settings::setRoomNameDisplayed, displayed);
}

bool SettingsWrapper::wallCotationsDisplayed() const
{
    return readSetting("SettingsWrapper::wallCotationsDisplayed", &core::Settings::getWallCotationsDisplayed);
}

void SettingsWrapper::setWallCotationsDisplayed(bool displayed)
{
    writeSetting("SettingsWrapper::setWallCotationsDisplayed", &core::Settings::setWallCotationsDisplayed, displayed);
}

bool SettingsWrapper::snap() const
{
    return readSetting("SettingsWrapper::snap", &core::Settings::getSnap);
}

void SettingsWrapper::setSnap(bool snap)
{
    writeSetting("SettingsWrapper::setSnap", &core::Settings::setSnap, snap);
}

bool SettingsWrapper::multiSelection() const
{
    return readSetting("SettingsWrapper::multiSelection", &core::Settings::getMultiSelection);
}

void SettingsWrapper::setMultiSelection(bool multiSelection)
{
    writeSetting("SettingsWrapper::setMultiSelection", &core::Settings::setMultiSelection, multiSelection);
}

int SettingsWrapper::graphicalQuality() const
{
    return readSetting("SettingsWrapper::graphicalQuality", &core::Settings::getGraphicalQuality);
}

void SettingsWrapper::setGraphicalQuality(int quality)
{
    // Goes to the preset method rather than to a plain setter for the number. QML chooses only the
    // quality; the second argument is fixed to true.
    writeSetting("SettingsWrapper::setGraphicalQuality", &core::Settings::applyQualityPreset, quality, true);
}

int SettingsWrapper::CELShading() const
{
    return readSetting("SettingsWrapper::CELShading", &core::Settings::getCELShading);
}

void SettingsWrapper::setCELShading(int level)
{
    // As with the quality preset, the second argument is fixed here and QML cannot choose it.
    writeSetting("SettingsWrapper::setCELShading", &core::Settings::setCELShading, level, true);
}

bool SettingsWrapper::lightScattering() const
{
    return readSetting("SettingsWrapper::lightScattering", &core::Settings::getLightScattering);
}

void SettingsWrapper::setLightScattering(bool lightScattering)
{
    writeSetting("SettingsWrapper::setLightScattering", &core::Settings::setLightScattering, lightScattering);
}

bool SettingsWrapper::ssao() const
{
    return readSetting("SettingsWrapper::ssao", &core::Settings::getSSAO);
}

void SettingsWrapper::setSsao(bool ssao)
{
    writeSetting("SettingsWrapper::setSsao", &core::Settings::setSSAO, ssao);
}

int SettingsWrapper::maxShadows() const
{
    return readSetting("SettingsWrapper::maxShadows", &core::Settings::getMaxShadows);
}

void SettingsWrapper::setMaxShadows(int maxShadows)
{
    writeSetting("SettingsWrapper::setMaxShadows", &core::Settings::setMaxShadows, maxShadows);
}

float SettingsWrapper::fov() const
{
    return readSetting("SettingsWrapper::fov", &core::Settings::getFov);
}

void SettingsWrapper::setFov(float fov)
{
    // The value is handed on as it comes; no range is applied at this level.
    writeSetting("SettingsWrapper::setFov", &core::Settings::setFov, fov);
}

int SettingsWrapper::nbMSAASamples() const
{
    return readSetting("SettingsWrapper::nbMSAASamples", &core::Settings::getNbMSAASamples);
}

void SettingsWrapper::setNbMSAASamples(int samples)
{
    writeSetting("SettingsWrapper::setNbMSAASamples", &core::Settings::setNbMSAASamples, samples);
}

bool SettingsWrapper::galleryUserLogged() const
{
    // Has no matching setter here; QML hears of a change through onGalleryUserLoggedChanged.
    return readSetting("SettingsWrapper::galleryUserLogged", &core::Settings::getGalleryUserLogged);
}

void SettingsWrapper::save()
{
    // The same helper with an empty value list; anything the core method returned would be
    // dropped.
    writeSetting("SettingsWrapper::save", &core::Settings::save);
}

bool SettingsWrapper::display3DPerformanceSettings() const
{
    const core::Settings* current = currentSettings("SettingsWrapper::display3DPerformanceSettings");
    // Without settings the answer is true, unlike the other reads, which fall back to zero. With
    // settings only the Low class gives false.
    return !current || current->computeGraphicsClass() != core::DevicePerformanceType::Low;
}

// This and the callbacks below ignore the sender and forward the value they were given, without
// reading the settings again.
void SettingsWrapper::onCameraControlChanged(core::Settings*, const std::string& control)
{
    emit cameraControlChanged(QString::fromStdString(control));
}

void SettingsWrapper::onSkinChanged(core::Settings*, const std::string& skin)
{
    emit skinChanged(QString::fromStdString(skin));
}

void SettingsWrapper::onInMetersChanged(core::Settings*, bool inMeters)
{
    emit inMetersChanged(inMeters);
}

void SettingsWrapper::onRoomNameDisplayedChanged(core::Settings*, bool displayed)
{
    emit roomNameDisplayedChanged(displayed);
}

void SettingsWrapper::onWallCotationsDisplayedChanged(core::Settings*, bool displayed)
{
    emit wallCotationsDisplayedChanged(displayed);
}

void SettingsWrapper::onSnapChanged(core::Settings*, bool snap)
{
    emit snapChanged(snap);
}

void SettingsWrapper::onMultiSelectionChanged(core::Settings*, bool multiSelection)
{
    emit multiSelectionChanged(multiSelection);
}

void SettingsWrapper::onGraphicalQualityChanged(core::Settings*, int quality)
{
    // Reports the quality number alone; other settings reach QML through their own callbacks.
    emit graphicalQualityChanged(quality);
}

void SettingsWrapper::onCELShadingChanged(core::Settings*, int level)
{
    emit CELShadingChanged(level);
}

void SettingsWrapper::onLightScatteringChanged(core::Settings*, bool lightScattering)
{
    emit lightScatteringChanged(lightScattering);
}

void SettingsWrapper::onSSAOChanged(core::Settings*, bool ssao)
{
    emit ssaoChanged(ssao);
}

void SettingsWrapper::onMaxShadowsChanged(core::Settings*, int maxShadows)
{
    emit maxShadowsChanged(maxShadows);
}

void SettingsWrapper::onFovChanged(core::Settings*, float fov)
{
    emit fovChanged(fov);
}

void SettingsWrapper::onNbMSAASamplesChanged(core::Settings*, int samples)
{
    emit nbMSAASamplesChanged(samples);
}

void SettingsWrapper::onGalleryUserLoggedChanged(core::Settings*, bool logged)
{
    // Forwards a login change made outside QML, so bindings on the property are evaluated again.
    emit galleryUserLoggedChanged(logged);
}
} // namespace qml
