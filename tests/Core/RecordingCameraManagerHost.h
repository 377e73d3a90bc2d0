#pragma once

#include "Core/CameraManagerHost.h"
#include "Utilities/BasicProperty.h"

#include <string>
#include <vector>

namespace cameratest
{
// The application as the camera manager sees it. Every action is written to a
// journal shared with the listener and the platform double, so a test reads
// the exact order of what the manager did; the answers are plain members. The
// edition mode is an observable value, as in the program, so the manager's
// binding records it and re-evaluates when a test changes `mode`.
class RecordingCameraManagerHost : public core::CameraManagerHost
{
public:
    explicit RecordingCameraManagerHost(std::vector<std::string>& journal) : journal(journal) {}

    core::EEditionModeState editionModeState() const override { return mode.get(); }
    void setEditionModeState(core::EEditionModeState state) override
    {
        journal.push_back("setEditionModeState:" + std::to_string(state));
        mode.set(state);
    }
    void requestRepaint() override { journal.push_back("repaint"); }
    void setSelectedBrowser(int32_t browser) override
    {
        journal.push_back("setSelectedBrowser:" + std::to_string(browser));
    }
    void updateToolsForVisitorMode() override { journal.push_back("updateToolsForVisitorMode"); }
    ViewportSize mainViewportSize() const override { return viewport; }
    bool isCameraUnlocked() const override { return unlocked; }
    std::optional<float> currentStoreyAltitude() const override { return storeyAltitude; }
    void finishSelectionTool() override { journal.push_back("finishSelectionTool"); }
    void clearSelection() override { journal.push_back("clearSelection"); }
    int32_t toolState3D() const override { return toolState; }
    void restoreSceneLighting() override { journal.push_back("restoreSceneLighting"); }
    float pointsToPixels() const override { return points; }

    void emptySlot() {}

    std::vector<std::string>& journal;
    utilities::BasicProperty<core::EEditionModeState, RecordingCameraManagerHost,
                             &RecordingCameraManagerHost::emptySlot>
        mode{this, core::eEditionModeState2D};
    ViewportSize viewport{800, 600};
    bool unlocked = false;
    std::optional<float> storeyAltitude;
    int32_t toolState = 0;
    float points = 1.0f;
};
} // namespace cameratest
