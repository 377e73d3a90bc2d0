#pragma once

#include "Core/Camera/NothingKnownCameraManagerHost.h"

namespace core
{
class Application;

// The camera manager's questions answered by the application: the edition
// mode, repaints, the tools through the application's tool manager, the sizes
// of the main render target and its first viewport, the skin's
// points-to-pixels factor, the current site's storey altitude and the GUI
// layer's size. What belongs to managers that are not there yet keeps the
// "nothing known" answers.
class ApplicationCameraHost : public NothingKnownCameraManagerHost
{
public:
    explicit ApplicationCameraHost(Application& application) : mApplication(application) {}

    EEditionModeState editionModeState() const override;
    void setEditionModeState(EEditionModeState state) override;
    void requestRepaint() override;
    void setSelectedBrowser(int32_t browser) override;
    void updateToolsForVisitorMode() override;
    int32_t toolState3D() const override;
    // The application's selection tool; nothing without one.
    void finishSelectionTool() override;
    void clearSelection() override;
    ViewportSize mainViewportSize() const override;
    ViewportSize renderTargetSize() const override;
    std::optional<float> currentStoreyAltitude() const override;
    float pointsToPixels() const override;
    // The developer tools' camera lock; locked without the module.
    bool isCameraUnlocked() const override;
    // The scene manager's 3D and print rendering states; nothing without it.
    void restoreSceneLighting() override;
    void hideGridAndRestoreLighting() override;
    // The scene manager's projection on the ground plane z = 0 and its
    // sub-entity pick; the "nothing known" answers without it.
    math::Vector3<float> projectScreenPoint(int32_t x, int32_t y) const override;
    std::optional<math::Vector3<float>> pickSubEntity(int32_t x, int32_t y) const override;
    // The pixel size of the GUI layer's root; (0, 0) without a layer.
    ViewportSize guiReferenceSize() const override;
    // The application forgets the shown object dimension line.
    void hideCotation() override;

private:
    Application& mApplication;
};
} // namespace core
