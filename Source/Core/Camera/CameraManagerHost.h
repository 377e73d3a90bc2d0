#pragma once

#include "Core/EEditionModeState.h"
#include "Math/Vector3.h"

#include <cstdint>
#include <optional>

namespace core
{
// What the camera manager needs from the application around it: the edition
// mode, repaints, the browser and the tools, the main viewport's size, the
// camera lock, the current storey, the selection, the scene lighting, the
// skin's point size, and for the input handlers the shown dimension, the grid,
// the view's sizes, ground projection and picking. The application
// implements it; tests fake it.
class CameraManagerHost
{
public:
    struct ViewportSize
    {
        int32_t width = 0;
        int32_t height = 0;
    };

    virtual ~CameraManagerHost() = default;

    // Read inside the manager's edition-mode binding: an implementation reads
    // an observable value here, so the binding records it as a dependency.
    virtual EEditionModeState editionModeState() const = 0;
    // Written when a passage between modes ends.
    virtual void setEditionModeState(EEditionModeState state) = 0;

    virtual void requestRepaint() = 0;
    // 0 closes the browser.
    virtual void setSelectedBrowser(int32_t browser) = 0;
    virtual void updateToolsForVisitorMode() = 0;
    // Viewport 0 of the main render target, in device pixels.
    virtual ViewportSize mainViewportSize() const = 0;
    virtual bool isCameraUnlocked() const = 0;
    // The current site's storey altitude in metres; empty without a site.
    virtual std::optional<float> currentStoreyAltitude() const = 0;
    // The selection tool ends its gesture, then the selection is cleared.
    virtual void finishSelectionTool() = 0;
    virtual void clearSelection() = 0;
    virtual int32_t toolState3D() const = 0;
    virtual void restoreSceneLighting() = 0;
    // Device-independent points to pixels, from the skin.
    virtual float pointsToPixels() const = 0;

    // Hides the dimension shown on the selection.
    virtual void hideCotation() = 0;
    // Hides the grid, then restores the scene lighting.
    virtual void hideGridAndRestoreLighting() = 0;
    // The main render target, in device pixels.
    virtual ViewportSize renderTargetSize() const = 0;
    // The view as the GUI layer measures it (its root component's size).
    virtual ViewportSize guiReferenceSize() const = 0;
    // Where the camera ray through the pixel meets the ground plane z = 0 (a
    // point 100 m along the view when it does not meet it in front).
    virtual math::Vector3<float> projectScreenPoint(int32_t x, int32_t y) const = 0;
    // The world point of the scene under the pixel; empty over empty space.
    virtual std::optional<math::Vector3<float>> pickSubEntity(int32_t x, int32_t y) const = 0;
};
} // namespace core
