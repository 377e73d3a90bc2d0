/*
 * Forwards drawing requests to the application's current architecture scene and does nothing while
 * there is none. No pointer is kept between calls.
 */
#include "GUI_QML/Shell/ApplicationSceneView.h"

#include "Core/Application/Application.h"
#include "Engine3D/ArchitectureScene.h"

namespace qml
{
engine3D::ArchitectureScene* ApplicationSceneView::scene()
{
    // The cast also gives null for a scene of another type, which hasScene(), render() and blit()
    // then treat as no scene.
    const core::Application* application = core::Application::instance();
    return application ? dynamic_cast<engine3D::ArchitectureScene*>(application->architectureScene()) : nullptr;
}

bool ApplicationSceneView::hasScene() const
{
    return scene() != nullptr;
}

void ApplicationSceneView::render(const engine3D::ViewportRect& rect)
{
    if (engine3D::ArchitectureScene* architecture = scene())
        architecture->render(rect);
}

void ApplicationSceneView::blit(const engine3D::ViewportRect& rect)
{
    if (engine3D::ArchitectureScene* architecture = scene())
        architecture->blit(rect);
}

engine3D::Viewport* ApplicationSceneView::viewport() const
{
    // Independent of scene(): a viewport can be returned while hasScene() is false.
    const core::Application* application = core::Application::instance();
    return application ? application->viewport() : nullptr;
}
} // namespace qml
