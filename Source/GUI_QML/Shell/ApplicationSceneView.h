#pragma once

#include "GUI_QML/Shell/ISceneView.h"

namespace engine3D
{
class ArchitectureScene;
}

namespace qml
{
// The application's main view: its architecture scene and main viewport,
// looked up at every call, so that a scene made after the render item (on the
// engine's first frame) is drawn, and one deleted at shutdown is not.
class ApplicationSceneView : public ISceneView
{
public:
    bool hasScene() const override;
    void render(const engine3D::ViewportRect& rect) override;
    void blit(const engine3D::ViewportRect& rect) override;
    engine3D::Viewport* viewport() const override;

private:
    static engine3D::ArchitectureScene* scene();
};
} // namespace qml
