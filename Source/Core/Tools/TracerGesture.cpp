#include "Core/Tools/TracerGesture.h"

#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Math/Plane.h"
#include "Platform/PlatformSpecifications.h"

#include <algorithm>

namespace core
{
bool TracerGesture::hasButtonsWithoutLeft(const engine3D::GUILocatedEvent& event)
{
    const int32_t buttons = event.buttons();
    return buttons != 0 && (buttons & engine3D::eGUIMouseButtonLeft) == 0;
}

bool TracerGesture::isDeclined(const engine3D::GUILocatedEvent& event)
{
    const engine3D::GUIGestureEvent* gesture = event.asGestureEvent();
    return (gesture && gesture->pointerCount() > 1) || hasButtonsWithoutLeft(event);
}

math::Vector3<float> TracerGesture::groundPoint(const engine3D::GUILocatedEvent& event)
{
    math::Vector3<float> point(0.0f, 0.0f, 0.0f);
    if (SceneManager* scene = SceneManager::instance())
        scene->projectScreenPoint(point, event.position(), math::Plane(math::Vector3<float>(0.0f, 0.0f, 1.0f), 0.0f));
    point.x = std::clamp(point.x, -kSiteHalfExtent, kSiteHalfExtent);
    point.y = std::clamp(point.y, -kSiteHalfExtent, kSiteHalfExtent);
    return point;
}

ArchitectureSite* TracerGesture::currentSite()
{
    Application* application = Application::instance();
    IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    return sites ? sites->architectureSite() : nullptr;
}

arch::Storey* TracerGesture::currentStorey()
{
    ArchitectureSite* site = currentSite();
    StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    return node ? node->storey() : nullptr;
}

void TracerGesture::selectAlone(ElementEntity* entity)
{
    ToolManager* tools = ToolManager::instance();
    SelectionTool* selection = tools ? tools->selectionTool() : nullptr;
    if (!selection)
        return;
    selection->clearSelection();
    if (entity)
        selection->selectionModel().selectElement(entity, false);
}

void TracerGesture::logAnalyticsEvent(const char* event)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->analyticsLogEvent(event, false);
}
} // namespace core
