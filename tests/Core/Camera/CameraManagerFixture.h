#pragma once

#include "AnalyticsRecordingPlatform.h"
#include "RecordingCameraManagerHost.h"
#include "RecordingCameraManagerListener.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Settings/Settings.h"
#include "Math/Transform3.h"
#include "Math/Vector3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cameratest
{
using V3 = math::Vector3<float>;

// A camera manager over a recording host, a recording listener, the settings
// and the platform double, all writing to one journal, and a fake clock. The
// edition mode has been evaluated once (the plan) and the journal cleared.
struct CameraManagerFixture
{
    CameraManagerFixture()
        : platform(journal), settings(quietServices()), host(journal), listener(journal),
          manager(std::make_unique<core::CameraManager>(&host))
    {
        host.manager = manager.get();
        manager->setClock([this] { return nowNs; });
        manager->addListener(&listener);
        evaluateEditionMode();
        journal.clear();
    }
    ~CameraManagerFixture()
    {
        if (manager)
            manager->removeListener(&listener);
    }

    // What the frame update does first: reads the edition mode, which runs
    // the state mapping when the application's mode changed.
    void evaluateEditionMode() { manager->editionModeState.get(); }
    void switchEditionMode(core::EEditionModeState mode)
    {
        host.mode.set(mode);
        evaluateEditionMode();
    }

    void advanceMs(int64_t milliseconds) { nowNs += milliseconds * 1000000; }
    // One frame after the given time.
    void frame(int64_t milliseconds = 0, float dt = 0.0f)
    {
        advanceMs(milliseconds);
        manager->update(dt);
    }

    // The orbital 3D view after one frame there, the journal cleared.
    void enterOrbitalView()
    {
        switchEditionMode(core::eEditionModeState3D);
        frame();
        journal.clear();
    }

    // Settings that know the application is not initialised, so they neither
    // save nor log about it.
    static core::SettingsServices quietServices()
    {
        core::SettingsServices services;
        services.isApplicationInitialized = [] { return false; };
        return services;
    }

    std::string journalText() const
    {
        std::string text;
        for (const std::string& entry : journal)
            text += (text.empty() ? "" : " ") + entry;
        return text;
    }

    std::vector<std::string> journal;
    AnalyticsRecordingPlatform platform;
    core::Settings settings;
    RecordingCameraManagerHost host;
    RecordingCameraManagerListener listener;
    int64_t nowNs = 0;
    std::unique_ptr<core::CameraManager> manager;
};

inline void expectVectorNear(const V3& actual, const V3& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Where a camera transform looks (its local -z axis).
inline V3 viewDirection(const math::Transform3& transform)
{
    return transform.rotation.rotate(V3(0.0f, 0.0f, -1.0f));
}
} // namespace cameratest
