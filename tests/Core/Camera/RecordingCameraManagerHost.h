#pragma once

#include "Core/Camera/CameraManager.h"
#include "Core/Camera/CameraManagerHost.h"
#include "Engine3D/Camera.h"
#include "Math/Ray.h"
#include "Utilities/BasicProperty.h"

#include <string>
#include <vector>

namespace cameratest
{
// The application as the camera manager sees it. Every action is written to a
// journal shared with the listener and the platform double, so a test reads
// the exact order of what the manager did; the answers are plain members. The
// edition mode is an observable value, as in the program, so the manager's
// binding records it and re-evaluates when a test changes `mode`. Screen
// points are projected through the manager's own camera onto z = 0, and
// picking answers `picked` whatever the pixel.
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
    void hideCotation() override { journal.push_back("hideCotation"); }
    void hideGridAndRestoreLighting() override { journal.push_back("hideGridAndRestoreLighting"); }
    ViewportSize renderTargetSize() const override { return viewport; }
    ViewportSize guiReferenceSize() const override { return viewport; }
    math::Vector3<float> projectScreenPoint(int32_t x, int32_t y) const override
    {
        engine3D::Camera* camera = manager ? manager->currentCamera() : nullptr;
        if (!camera || viewport.width <= 0 || viewport.height <= 0)
            return math::Vector3<float>(0.0f, 0.0f, 0.0f);
        const math::Vector2<float> ndc(2.0f * static_cast<float>(x) / static_cast<float>(viewport.width) - 1.0f,
                                       1.0f - 2.0f * static_cast<float>(y) / static_cast<float>(viewport.height));
        const math::Ray ray = camera->unproject(ndc);
        if (ray.direction.z >= 0.0f)
            return ray.origin + ray.direction * 100.0f;
        return ray.origin + ray.direction * (-ray.origin.z / ray.direction.z);
    }
    std::optional<math::Vector3<float>> pickSubEntity(int32_t, int32_t) const override { return picked; }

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
    std::optional<math::Vector3<float>> picked;
    // The manager whose camera projects screen points.
    core::CameraManager* manager = nullptr;
};
} // namespace cameratest
