/*
 * Turns gesture pixels into points for drawing, supplies the defaults for new walls, and brackets
 * a drag on a storey. The TracerGesture helpers keep no state: they look up the scene, site and
 * tool managers on each call and fall back to a null pointer, the origin or a fixed value when one
 * is absent. TraceFrame does hold state, the storey being edited, and pairs its validity frame
 * with the camera's edge-pan hold, so each begin needs an end.
 */
#include "Core/Tools/TracerGesture.h"

#include "Core/Application/Application.h"
#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Storey.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/GUIEvent.h"
#include "Math/Plane.h"
#include "Platform/PlatformSpecifications.h"

#include <algorithm>

namespace core
{
bool TracerGesture::hasButtonsWithoutLeft(const engine3D::GUILocatedEvent& event)
{
    // No buttons at all, as in an event that carries none, is accepted; so is left together with
    // right. Right alone is refused.
    const int32_t buttons = event.buttons();
    return buttons != 0 && (buttons & engine3D::eGUIMouseButtonLeft) == 0;
}

bool TracerGesture::isDeclined(const engine3D::GUILocatedEvent& event)
{
    const engine3D::GUIGestureEvent* gesture = event.asGestureEvent();
    return (gesture && gesture->pointerCount() > 1) || hasButtonsWithoutLeft(event);
}

bool TracerGesture::isLongEnough(float length, float snapDistance)
{
    // Both limits are strict. With a snap distance of 0.1 the product is 0.15, so the 0.2 floor
    // decides; with 0.4 the drag must exceed 0.6.
    return length > 1.5f * snapDistance && length > 0.2f;
}

math::Vector3<float> TracerGesture::groundPoint(const engine3D::GUILocatedEvent& event)
{
    math::Vector3<float> point(0.0f, 0.0f, 0.0f);
    if (SceneManager* scene = SceneManager::instance())
        scene->projectScreenPoint(point, event.position(), math::Plane(math::Vector3<float>(0.0f, 0.0f, 1.0f), 0.0f));
    // A flat view ray can meet the ground far outside the site: an x of 73 becomes 50.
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
    // Clearing comes before the test for an entity, so a null entity still empties the selection.
    selection->clearSelection();
    if (entity)
        selection->selectionModel().selectElement(entity, false);
}

void TracerGesture::logAnalyticsEvent(const char* event)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->analyticsLogEvent(event, false);
}

math::Vector2<int32_t> TracerGesture::pressPixel(const engine3D::GUILocatedEvent& event)
{
    if (const engine3D::GUIGestureEvent* gesture = event.asGestureEvent())
        return gesture->startPosition();
    return event.position();
}

math::Vector3<float> TracerGesture::clampToSite(const math::Vector3<float>& point)
{
    return math::Vector3<float>(std::clamp(point.x, -kSiteHalfExtent, kSiteHalfExtent),
                                std::clamp(point.y, -kSiteHalfExtent, kSiteHalfExtent), std::max(point.z, 0.0f));
}

math::Vector3<float> TracerGesture::snappedTraceStart(arch::Storey& storey, const math::Vector2<int32_t>& pixel)
{
    SceneManager* scene = SceneManager::instance();
    if (!scene)
        return math::Vector3<float>(0.0f, 0.0f, 0.0f);
    // The point is clamped first, because both the snap distance and the snap itself are worked
    // out from it. Only x and y are then replaced; z stays that of the picked surface.
    math::Vector3<float> start = clampToSite(scene->pickTracePoint(pixel));
    const ISceneManager::AlignmentSnap snap = scene->snapToControlPoints(
        &storey, {}, {}, scene->snapDistance(start), math::Vector2<float>(start.x, start.y), start.z);
    start.x = snap.x;
    start.y = snap.y;
    return start;
}

math::Vector3<float> TracerGesture::pointAtAltitude(const math::Vector2<int32_t>& pixel, float altitude)
{
    // Unlike groundPoint, the result is not limited to the site; a caller that needs the limit
    // applies clampToSite.
    math::Vector3<float> point(0.0f, 0.0f, 0.0f);
    if (SceneManager* scene = SceneManager::instance())
        scene->projectScreenPoint(point, pixel,
                                  math::Plane(math::Vector3<float>(0.0f, 0.0f, 1.0f),
                                              math::Vector3<float>(0.0f, 0.0f, altitude)));
    return point;
}

float TracerGesture::defaultWallHeight(const arch::Storey& storey)
{
    const arch::Architecture* architecture = storey.architecture();
    return architecture ? architecture->defaultHeight() : 3.0f;
}

float TracerGesture::defaultWallThickness(const arch::Storey& storey)
{
    const arch::Architecture* architecture = storey.architecture();
    return architecture ? architecture->defaultWallThickness() : 0.2f;
}

float TracerGesture::traceAltitude(const math::Vector3<float>& start)
{
    const Application* application = Application::instance();
    // In 2D a start picked at z 0.75 on a storey at altitude 0 gives 0, so the trace lies on the
    // storey; in other modes it gives 0.75.
    if (application && application->getEditionModeState() == eEditionModeState2D)
        return Application::currentStoreyAltitude();
    return start.z;
}

void TracerGesture::setUpAnchor(arch::Node& node, int anchor, float height, float thickness, bool forTerrain,
                                bool visible)
{
    const arch::ENodeAnchor index = static_cast<arch::ENodeAnchor>(anchor);
    for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
    {
        // Height and terrain flag belong to each side, thickness and visibility to the anchor as a
        // whole. The node must have the anchor and both sides, as the pointers are used directly.
        arch::NodeAnchorSide* target = node.anchorSide(index, side);
        target->setHeight(height);
        target->setForTerrain(forTerrain);
    }
    node.anchor(index)->setThickness(thickness);
    node.anchor(index)->setVisible(visible);
}

void TraceFrame::begin(arch::Storey& storey)
{
    // Ending an open frame first keeps every beginValidityFrame paired and the hold from being
    // raised twice.
    end();
    mStorey = &storey;
    mStorey->beginValidityFrame();
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->setEdgePanHold(true);
}

arch::Storey* TraceFrame::storey() const
{
    // The stored pointer is only compared here, not followed, so a storey that went away with its
    // site is not touched. isOpen stays true in that case until end is called.
    arch::Storey* current = TracerGesture::currentStorey();
    return mStorey && current == mStorey ? current : nullptr;
}

void TraceFrame::end()
{
    if (!mStorey)
        return;
    if (arch::Storey* open = storey())
        open->endValidityFrame();
    // The hold is dropped even when the storey is no longer current; otherwise it would outlast
    // the drag. mStorey is cleared last because storey() reads it above.
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->setEdgePanHold(false);
    mStorey = nullptr;
}
} // namespace core
