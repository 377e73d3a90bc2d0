/*
 * Checks what the application stores and announces when the platform reports something about the
 * device. Two listeners, "a" and "b", write into one record, and taking it returns what was heard
 * since the last take, so silence is checked as an empty text. The device state is followed
 * through valid, repeated and unknown values, then the other flags and reports are run through.
 * The last test watches the settings file on disk to see which state changes cause a save.
 */
#include "ApplicationFixture.h"

#include "Core/Lighting/DayTimeManager.h"
#include "Core/Settings/Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using core::Application;

TEST(DeviceState, OnlyANewKnownStateIsStoredAndTold)
{
    apptest::ListenedApplication listeners;
    Application& application = *listeners.application;
    EXPECT_EQ(application.applicationDeviceState(), -1) << "before any report";

    // The rows run in order on one application, so each starts from the state the previous row
    // stored. The rejected 7, -2 and 4 leave 2 in place, which is why the following 0 is told as
    // "2,0" and not "4,0".
    const struct
    {
        int state;
        int stored;
        std::string told;
        int errors;
    } steps[] = {
        {3, 3, "a:state:-1,3 b:state:-1,3", 0},
        {3, 3, "", 0},
        {2, 2, "a:state:3,2 b:state:3,2", 0},
        {7, 2, "", 1},
        {-2, 2, "", 1},
        {4, 2, "", 1},
        {0, 0, "a:state:2,0 b:state:2,0", 0},
        {0, 0, "", 0},
        {1, 1, "a:state:0,1 b:state:0,1", 0},
    };
    for (const auto& step : steps)
    {
        // The log keeps growing over the steps, so each row compares the count before and after
        // its own call.
        const size_t errors = listeners.environment.logged(eLogLevelError).size();
        application.setApplicationDeviceState(step.state);
        EXPECT_EQ(application.applicationDeviceState(), step.stored) << step.state;
        EXPECT_EQ(listeners.take(), step.told) << step.state;
        EXPECT_EQ(listeners.environment.logged(eLogLevelError).size() - errors, size_t(step.errors)) << step.state;
    }
    EXPECT_EQ(listeners.environment.countLogged(eLogLevelError, "Application::setApplicationDeviceState: no state 7"), 1);
}

TEST(DeviceState, FlagsAndQueriesTellTheListeners)
{
    apptest::ListenedApplication listeners;
    Application& application = *listeners.application;
    apptest::ApplicationPlatform& platform = listeners.environment.platform;

    // The banner size: only a change is told.
    EXPECT_EQ(application.adBannerSize(), 0);
    application.notifyAdBannerSizeChanged(0);
    EXPECT_EQ(listeners.take(), "");
    application.notifyAdBannerSizeChanged(50);
    // The repeated 50 adds nothing: one pair of entries is expected for the two calls.
    application.notifyAdBannerSizeChanged(50);
    EXPECT_EQ(listeners.take(), "a:adBanner b:adBanner");
    EXPECT_EQ(application.adBannerSize(), 50);

    // Told whatever was stored before.
    EXPECT_FALSE(application.isAboutToQuit());
    application.setIsAboutToQuit(false);
    application.setIsAboutToQuit(true);
    EXPECT_TRUE(application.isAboutToQuit());
    EXPECT_EQ(listeners.take(), "a:null:aboutToQuit:0 b:null:aboutToQuit:0 a:null:aboutToQuit:1 b:null:aboutToQuit:1");
    // The answer is already true before the call, yet the call still tells the listeners, with the
    // repaint ahead of the tracking news.
    EXPECT_TRUE(application.appTrackingTransparencyResponded());
    application.setAppTrackingTransparencyResponded();
    EXPECT_TRUE(application.appTrackingTransparencyResponded());
    EXPECT_EQ(listeners.take(), "a:repaint b:repaint a:tracking:1 b:tracking:1");
    application.setFullScreen(true);
    EXPECT_EQ(listeners.take(), "a:null:fullScreen:1 b:null:fullScreen:1");
    EXPECT_FALSE(application.isFullScreen()) << "the shell keeps the setting";
    application.settings()->setWindowFullscreen(true);
    EXPECT_TRUE(application.isFullScreen());

    // Developer tools: the device type cycles phone, tablet, desktop.
    EXPECT_EQ(platform.deviceType(), platform::PlatformSpecifications::DeviceTypeDesktop);
    std::vector<int> types;
    // Four switches from the desktop go once round and one step further: 1, 2, 3, 1.
    for (int i = 0; i < 4; ++i)
    {
        application.switchDeviceType();
        types.push_back(platform.deviceType());
    }
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 1}));
    // Type 1 is reached on the first and the fourth switch, so its line is logged twice and the
    // others once.
    for (const int type : {1, 2, 3})
        EXPECT_EQ(listeners.environment.countLogged(eLogLevelInfo, "[SwitchDeviceType] type : " + std::to_string(type)),
                  type == 1 ? 2 : 1);
    EXPECT_EQ(listeners.take(), "a:deviceType b:deviceType a:deviceType b:deviceType a:deviceType b:deviceType "
                                "a:deviceType b:deviceType");
    application.simulateDevice(platform::SimultatedTypeiPhoneX);
    EXPECT_EQ(platform.simulatedDeviceType(), platform::SimultatedTypeiPhoneX);
    EXPECT_EQ(listeners.take(), "a:simulated b:simulated");

    // Platform reports pass through.
    application.startScreenRecording();
    // Starting and stopping tell the listeners nothing here; the recording entry expected below
    // comes from setScreenRecording.
    application.stopScreenRecording();
    EXPECT_FALSE(application.isVideoRecordingAvailable());
    application.setScreenRecording(true);
    application.notifyMemoryWarning();
    application.notifySafeZoneMarginsChanged();
    // The half is exact in a float, so the value prints as 43200.5 with no rounding.
    application.notifyDayTimeChanged(43200.5f);
    EXPECT_EQ(listeners.take(), "a:recording:1 b:recording:1 a:memory b:memory a:null:safeZones b:null:safeZones "
                                "a:dayTime:43200.5 b:dayTime:43200.5");

    EXPECT_EQ(application.frameSwappedCount(), 0);
    for (int i = 0; i < 3; ++i)
        application.incrementFrameSwappedCount();
    EXPECT_EQ(application.frameSwappedCount(), 3);
    EXPECT_TRUE(application.isWebViewAvailable());
    EXPECT_FALSE(application.isFabZatViewAvailable());
    EXPECT_TRUE(application.canMoveObjectsInFPSView());
    EXPECT_EQ(application.adMobIdForEvent(2), "");
    // Neither the frame counter nor the queries above may announce anything.
    EXPECT_EQ(listeners.take(), "");
}
} // namespace

namespace
{
// Going inactive keeps the settings once the scene's sun exists, and only then.
TEST(DeviceState, InactiveSavesTheSettingsOnceTheSunExists)
{
    apptest::ListenedApplication listeners;
    // Settings are written only once the application is initialized.
    listeners.buildEngine();
    Application& application = *listeners.application;
    ASSERT_TRUE(application.isInitialized());
    const std::string file = listeners.environment.platform.backupPath() + "/settings.proto";
    // Tests only that the file can be opened, so it must be deleted before each check that is to
    // prove a new write.
    const auto written = [&file] { return std::ifstream(file).good(); };
    // The engine set-up made the scene, whose sun stands in the slot; it is
    // taken out while there should be none.
    core::DayTimeManager* sun = application.dayTimeManager();
    ASSERT_NE(sun, nullptr);
    application.setDayTimeManager(nullptr);
    application.setApplicationDeviceState(3);
    // Clears away any file saved so far, so that a file found later must come from the calls that
    // follow.
    std::remove(file.c_str());

    application.setApplicationDeviceState(2);
    EXPECT_FALSE(written()) << "no scene yet";

    application.setDayTimeManager(sun);
    // State 2 is already stored, and a repeated state is ignored, so the application has to go
    // back to 3 before a change to 2 can count again.
    application.setApplicationDeviceState(3);
    EXPECT_FALSE(written()) << "active again";
    application.setApplicationDeviceState(2);
    EXPECT_TRUE(written());
    // With the saved file gone, a second save on the repeated state would show.
    std::remove(file.c_str());
    application.setApplicationDeviceState(2);
    EXPECT_FALSE(written()) << "the same state again";
}
} // namespace
