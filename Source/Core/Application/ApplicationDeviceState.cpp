/*
 * Takes in device, system and platform events and passes them on to the application's listeners.
 * Where a value is stored, it is stored before the listeners are told, so one that reads the
 * application back finds the new value. Some calls drop an unchanged value, while others notify
 * each time. Platform requests go through a singleton that is looked up on each call and skipped
 * when absent.
 */
#include "Core/Application/Application.h"

#include "Core/Lighting/DayTimeManager.h"
#include "Core/Settings/Settings.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <cmath>

namespace core
{
namespace
{
// The device states' names, indexed by the state.
const char* const kDeviceStateNames[] = {"Suspended", "Hidden", "Inactive", "Active"};
// Follows the table: four pointers of 8 bytes give 32 / 8 = 4, so adding a name also widens the
// range the setter accepts.
constexpr int kDeviceStateCount = int(sizeof(kDeviceStateNames) / sizeof(kDeviceStateNames[0]));
// Has to stay the index of "Inactive" in the table above.
constexpr int kDeviceStateInactive = 2;
// Orientation changes this small (degrees) are not worth a repaint.
constexpr float kCompassTolerance = 0.001f;
} // namespace

void Application::setApplicationDeviceState(int state)
{
    // The name table has one entry per state: any other value would read past it.
    if (state < 0 || state >= kDeviceStateCount)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Application::setApplicationDeviceState: no state %d",
                       state);
        return;
    }
    // A repeated state ends here, so the project is not handed over, nor the settings saved, a
    // second time.
    if (state == mApplicationDeviceState)
        return;
    // Kept because the member is overwritten next and the listeners receive both states.
    const int previous = mApplicationDeviceState;
    mApplicationDeviceState = state;
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Application::setApplicationDeviceState '%d(%s)'", state,
                   kDeviceStateNames[state]);
    // A suspended application may be ended by the system: the platform
    // keeps the current project.
    if (state == 0)
        passCurrentProjectToPlatform();
    // Going inactive may be the last chance to keep the settings before the
    // system ends the program; only once the scene (and its sun) exists.
    if (state == kDeviceStateInactive && mDayTimeManager && mSettings)
        mSettings->save();
    // Listeners come last, after the project and settings have been dealt with. Going from 3 to 2
    // logs "2(Inactive)", saves the settings if they and the day time manager exist, then reports
    // (3, 2).
    mListeners.notify([previous, state](ApplicationListener& listener) {
        listener.onApplicationDeviceStateChanged(previous, state);
    });
}

void Application::setFullScreen(bool fullScreen)
{
    // Nothing is stored here: isFullScreen reads the settings instead. The first argument is null,
    // so a listener cannot reach the application through it.
    mListeners.notify(
        [fullScreen](ApplicationListener& listener) { listener.onFullScreenChanged(nullptr, fullScreen); });
}

bool Application::isFullScreen() const
{
    return mSettings && mSettings->getWindowFullscreen();
}

void Application::setIsAboutToQuit(bool aboutToQuit)
{
    mIsAboutToQuit = aboutToQuit;
    mListeners.notify(
        [aboutToQuit](ApplicationListener& listener) { listener.onIsAboutToQuitChanged(nullptr, aboutToQuit); });
}

void Application::setAppTrackingTransparencyResponded()
{
    // One way only: no argument can take the answer back, and a repeated call repaints and
    // notifies again.
    mAppTrackingTransparencyResponded = true;
    requestRepaint();
    mListeners.notify(
        [this](ApplicationListener& listener) { listener.onAppTrackingTransparencyRespondedChanged(this, true); });
}

void Application::notifyAdBannerSizeChanged(int size)
{
    if (size == mAdBannerSize)
        return;
    // Must precede the notification: listeners get the application, not the size, and have to read
    // it from there.
    mAdBannerSize = size;
    mListeners.notify([this](ApplicationListener& listener) { listener.onAdBannerSizeChanged(this); });
}

void Application::switchDeviceType()
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->SwitchDeviceType();
    // Sent even without a platform object, so it does not prove that the type changed.
    mListeners.notify([](ApplicationListener& listener) { listener.onDeviceTypeChanged(); });
}

void Application::simulateDevice(int simulatedDeviceType)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->setSimulatedDeviceType(static_cast<platform::SimulatedDeviceType>(simulatedDeviceType));
    mListeners.notify([](ApplicationListener& listener) { listener.onSimulatedDeviceChanged(); });
}

void Application::startScreenRecording()
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->startScreenRecording();
}

void Application::stopScreenRecording()
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->stopScreenRecording();
}

bool Application::isVideoRecordingAvailable() const
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform && platform->isVideoRecordingAvailable();
}

void Application::setScreenRecording(bool recording)
{
    // Only reports a recording state. Starting and stopping go through the two platform calls
    // above, which notify nobody themselves.
    mListeners.notify([recording](ApplicationListener& listener) { listener.onScreenRecordingChanged(recording); });
}

void Application::notifyMemoryWarning()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onMemoryWarning(); });
}

void Application::notifySafeZoneMarginsChanged()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onSafeZoneMarginsChanged(nullptr); });
}

void Application::setCompassPlanOrientation(float degrees)
{
    // The comparison is negated so that a NaN angle is dropped too: every comparison with NaN is
    // false. From 90 degrees, 90.0005 is ignored and 90.01 goes through. Without a day time
    // manager there is nowhere to keep the angle, so nobody is told.
    if (!mDayTimeManager || !(std::fabs(degrees - mDayTimeManager->getPlanOrientation()) > kCompassTolerance))
        return;
    mDayTimeManager->setPlanOrientation(degrees);
    requestRepaint();
    mListeners.notify(
        [this, degrees](ApplicationListener& listener) { listener.onCompassPlanOrientationChanged(this, degrees); });
}

void Application::notifyDayTimeChanged(float seconds)
{
    // The time is passed through as given; no copy is kept here.
    mListeners.notify([this, seconds](ApplicationListener& listener) { listener.onDayTimeChanged(this, seconds); });
}
} // namespace core
