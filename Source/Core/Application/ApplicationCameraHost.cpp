/*
 * Forwards the camera code's queries and commands to the application, and to the scene, GUI and
 * developer singletons. Nothing is cached: each call looks its collaborator up again, so a manager
 * that appears between two calls is used from the next one on. Where a collaborator is missing, a
 * query falls back on the base class, an empty size, an empty optional or false. The host holds
 * only a reference to the application, which must outlive it.
 */
#include "Core/Application/ApplicationCameraHost.h"

#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Application/IToolManager.h"
#include "Core/Developer/DeveloperModule.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Tools/GUIManager.h"
#include "Engine3D/GUIComponent.h"
#include "Engine3D/GUILayer.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/Viewport.h"

namespace core
{
EEditionModeState ApplicationCameraHost::editionModeState() const
{
    return mApplication.getEditionModeState();
}

void ApplicationCameraHost::setEditionModeState(EEditionModeState state)
{
    mApplication.setEditionModeState(state);
}

void ApplicationCameraHost::requestRepaint()
{
    mApplication.requestRepaint();
}

void ApplicationCameraHost::setSelectedBrowser(int32_t browser)
{
    // The application sets the 3D tool state to 0 first and then to this value, so choosing the
    // browser already set still passes through 0.
    mApplication.setSelectedBrowser(browser);
}

void ApplicationCameraHost::updateToolsForVisitorMode()
{
    // Ends in tool state 0 in visitor mode and 1 otherwise; the tool manager is written to only
    // when its state differs.
    mApplication.updateToolsForVisitorMode();
}

int32_t ApplicationCameraHost::toolState3D() const
{
    const IToolManager* tools = mApplication.toolManager();
    // The qualified name reaches the base class's version; an unqualified call would dispatch back
    // here and recurse.
    return tools ? tools->toolState3D() : NothingKnownCameraManagerHost::toolState3D();
}

void ApplicationCameraHost::finishSelectionTool()
{
    if (ISelectionTool* tool = mApplication.selectionTool())
        tool->finish();
}

void ApplicationCameraHost::clearSelection()
{
    if (ISelectionTool* tool = mApplication.selectionTool())
        tool->clearSelection();
}

CameraManagerHost::ViewportSize ApplicationCameraHost::mainViewportSize() const
{
    const engine3D::RenderTarget* target = mApplication.renderTarget();
    // The count is tested first because viewport 0 is asked for by index.
    if (!target || target->getViewportCount() == 0)
        return {};
    const engine3D::Viewport* viewport = target->getViewport(0);
    return {viewport->getWidth(), viewport->getHeight()};
}

CameraManagerHost::ViewportSize ApplicationCameraHost::renderTargetSize() const
{
    const engine3D::RenderTarget* target = mApplication.renderTarget();
    if (!target)
        return {};
    return {target->getWidth(), target->getHeight()};
}

std::optional<float> ApplicationCameraHost::currentStoreyAltitude() const
{
    const IArchitectureSiteManager* sites = mApplication.architectureSiteManager();
    const ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    // An altitude of 0 is a real answer, so a missing site has to be told apart by an empty
    // optional.
    if (!site)
        return std::nullopt;
    return site->currentStoreyAltitude();
}

float ApplicationCameraHost::pointsToPixels() const
{
    // One pixel per point until the skin has measured the screen.
    const SkinManager* skin = mApplication.skinManager();
    // A factor of 2.0 is returned as 2.0f, while 0.0 or a negative one takes the base class's
    // answer and never reaches the camera as a scale.
    return skin && skin->pointsToPixels > 0.0 ? static_cast<float>(skin->pointsToPixels)
                                               : NothingKnownCameraManagerHost::pointsToPixels();
}

bool ApplicationCameraHost::isCameraUnlocked() const
{
    const DeveloperModule* developer = DeveloperModule::instance();
    return developer && developer->isCameraUnlocked();
}

void ApplicationCameraHost::restoreSceneLighting()
{
    if (SceneManager* sceneManager = SceneManager::instance())
        sceneManager->apply3DRenderingState();
}

void ApplicationCameraHost::hideGridAndRestoreLighting()
{
    if (SceneManager* sceneManager = SceneManager::instance())
        sceneManager->applyPrint3DRenderingState();
}

math::Vector3<float> ApplicationCameraHost::projectScreenPoint(int32_t x, int32_t y) const
{
    SceneManager* sceneManager = SceneManager::instance();
    if (!sceneManager)
        return NothingKnownCameraManagerHost::projectScreenPoint(x, y);
    math::Vector3<float> point(0.0f, 0.0f, 0.0f);
    // With a constant of 0 the plane passes through the origin, whichever sign convention the
    // plane class uses for it.
    return sceneManager->projectScreenPoint(point, math::Vector2<int32_t>(x, y),
                                            math::Plane(math::Vector3<float>(0.0f, 0.0f, 1.0f), 0.0f));
}

std::optional<math::Vector3<float>> ApplicationCameraHost::pickSubEntity(int32_t x, int32_t y) const
{
    SceneManager* sceneManager = SceneManager::instance();
    if (!sceneManager)
        return NothingKnownCameraManagerHost::pickSubEntity(x, y);
    math::Vector3<float> point(0.0f, 0.0f, 0.0f);
    // The point counts only when the pick succeeds; otherwise the initial (0, 0, 0) would look
    // like a hit at the origin.
    if (!sceneManager->pickSubEntity(math::Vector2<int32_t>(x, y), &point))
        return std::nullopt;
    return point;
}

CameraManagerHost::ViewportSize ApplicationCameraHost::guiReferenceSize() const
{
    const GUIManager* gui = GUIManager::instance();
    const engine3D::GUILayer* layer = gui ? gui->layer() : nullptr;
    if (!layer)
        return {};
    const math::Vector2<int32_t> size = layer->root()->pixelSize();
    return {size.x, size.y};
}

void ApplicationCameraHost::hideCotation()
{
    mApplication.hideCotation();
}
} // namespace core
