#pragma once

#include "Core/EEditionModeState.h"

#include <cstdint>
#include <map>
#include <string>

namespace core
{
class Application;
class ObjectCotationEntity;

// What the application announces to the user interface and to a few engine
// objects. Every slot does nothing by default, so an observer overrides only
// what it needs. Where a slot takes the application first, the sender passes
// itself, or null where noted. An observer that is destroyed while registered
// removes itself first (Application::removeListener).
class ApplicationListener
{
public:
    using Contacts = std::map<std::string, std::string>;

    virtual ~ApplicationListener() = default;

    virtual void onApplicationShutdown() {}
    virtual void onAppTrackingTransparencyRespondedChanged(Application*, bool) {}
    virtual void onProjectLoading() {}
    virtual void onEditionModeChanged(EEditionModeState) {}
    // Every frame, with the edition mode and the seconds since the last frame.
    virtual void onUpdate(EEditionModeState, float) {}
    // The previous and the new device state.
    virtual void onApplicationDeviceStateChanged(int, int) {}
    virtual void onIsUndoableChanged() {}
    virtual void onIsRedoableChanged() {}
    virtual void onDeviceTypeChanged() {}
    virtual void onSimulatedDeviceChanged() {}
    virtual void onAdBannerSizeChanged(Application*) {}
    virtual void onIsInVisitorModeChanged(Application*) {}
    // The application argument is null.
    virtual void onSafeZoneMarginsChanged(Application*) {}
    // The argument is always 0.
    virtual void onRepaintRequested(int) {}
    virtual void onForceRepaintRequested(int) {}
    // The application argument is null.
    virtual void onIsAboutToQuitChanged(Application*, bool) {}
    virtual void onHasCommandGroupChanged(Application*, bool) {}
    // Degrees.
    virtual void onCompassCameraOrientationChanged(Application*, float) {}
    virtual void onCompassPlanOrientationChanged(Application*, float) {}
    virtual void onLastPickedMaterialChanged(Application*, std::string) {}
    virtual void onLastPickedOverlayColorChanged(Application*, int, int) {}
    virtual void onLastPickedOverlayColorValueChanged(Application*, float, float, float) {}
    // The dimension line (may be null), its value and range maximum, its
    // position in pixels and whether it is shown.
    virtual void onCotationShown(ObjectCotationEntity*, float, float, int, int, bool) {}
    virtual void onCotationHidden() {}
    // The value, the range maximum, the position in pixels, the visible flag.
    virtual void onEditWallCotation(Application*, float, float, int, int, bool) {}
    // The picked file's path; empty when the user cancelled.
    virtual void onPickFileChanged(std::string) {}
    // The application argument is null.
    virtual void onFullScreenChanged(Application*, bool) {}
    virtual void onExportFor3DPrintProgressChanged(float) {}
    virtual void onExportFor3DPrintProgressVisibilityChanged(bool) {}
    virtual void onHideMenus() {}
    virtual void onMemoryWarning() {}
    virtual void onScreenRecordingChanged(bool) {}
    // Each listener receives its own copy.
    virtual void onDeviceContactsReceived(Contacts) {}
    virtual void onFeedbackTextChanged(Application*, std::string) {}
    virtual void onFeedbackDisplayChanged(Application*, bool) {}
    virtual void onSelectedToolChanged(Application*, int) {}
    virtual void onSelectedBrowserChanged(Application*, int) {}
    // Never sent; keeps the slot order of the interface.
    virtual void onReserved(Application*, bool) {}
    virtual void onCurrentStoreyIndexChanged() {}
    virtual void onStoreyCountChanged() {}
    virtual void onIndoorAreaSizeChanged(Application*, float) {}
    // Seconds of the day.
    virtual void onDayTimeChanged(Application*, float) {}
    virtual void onRoomCreated() {}
    virtual void onDoorDropped() {}
    virtual void onSofaDropped() {}
    virtual void onObjectMoved() {}
    virtual void onObjectSelected() {}
    virtual void onObjectsRotated() {}
    virtual void onObjectsTranslated() {}
    virtual void onMaterialDropped() {}
    virtual void onStoreyUp() {}
    virtual void onBigRoomCreated() {}
    virtual void onRoofDropped() {}
    // The load that onProjectLoading announced has ended: the project is
    // open, or its load was refused and nothing of it is shown.
    virtual void onProjectLoaded(bool /*loaded*/) {}
};
} // namespace core
