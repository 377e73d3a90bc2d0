#pragma once

#include "Core/Camera/CameraManagerHost.h"

namespace core
{
// The camera manager's answers when nothing around it knows better: plan
// mode, nothing selected, camera locked, no site, no viewport, one pixel per
// point, the origin under every pixel and nothing to pick. A host that knows
// some answers overrides those.
class NothingKnownCameraManagerHost : public CameraManagerHost
{
public:
    EEditionModeState editionModeState() const override { return eEditionModeState2D; }
    void setEditionModeState(EEditionModeState) override {}
    void requestRepaint() override {}
    void setSelectedBrowser(int32_t) override {}
    void updateToolsForVisitorMode() override {}
    ViewportSize mainViewportSize() const override { return {}; }
    bool isCameraUnlocked() const override { return false; }
    std::optional<float> currentStoreyAltitude() const override { return std::nullopt; }
    void finishSelectionTool() override {}
    void clearSelection() override {}
    int32_t toolState3D() const override { return 0; }
    void restoreSceneLighting() override {}
    float pointsToPixels() const override { return 1.0f; }
    void hideCotation() override {}
    void hideGridAndRestoreLighting() override {}
    ViewportSize renderTargetSize() const override { return {}; }
    ViewportSize guiReferenceSize() const override { return {}; }
    math::Vector3<float> projectScreenPoint(int32_t, int32_t) const override { return {0.0f, 0.0f, 0.0f}; }
    std::optional<math::Vector3<float>> pickSubEntity(int32_t, int32_t) const override { return std::nullopt; }
};
} // namespace core
