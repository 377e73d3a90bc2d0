/*
 * Turns a drag into a single free wall on the current storey, redrawn from scratch at every move.
 * A drag runs from panBegan() through panUpdated() to panEnded(), which turn pixels into plan
 * points and hand over to openDrawing(), drawTo() and complete(); beginAt() enters the same path
 * with a ready point. A non-null mCommandGroup means a drawing is open, and drawTo() and
 * complete() refuse to run without one. mNodeListId names the wall of the latest redraw by id,
 * since merging can rebuild its list. complete() either commits the group or has finish() cancel
 * it.
 */
#include "Core/Tools/WallTracer.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/MergeSolver.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Core/Tools/TracerGesture.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Utilities/UndoCommandGroup.h"

#include <vector>

namespace core
{
namespace
{

// The control points of the list's nodes, in list order.
std::vector<arch::Id> controlPointIdsOf(const arch::NodeList& list)
{
    std::vector<arch::Id> ids;
    const arch::Node* first = list.firstNode();
    for (const arch::Node* node = first; node; node = node->nextNode())
    {
        if (node->controlPoint())
            ids.push_back(node->controlPoint()->getId());
        // In a closed list the last node links back to the first, so the null test alone would
        // never end the loop. An open list ends on the null instead.
        if (node->nextNode() == first)
            break;
    }
    return ids;
}

// One merge-solver pass over the node's control point moving with the list.
void mergeEnd(MergeSolver& solver, const arch::Node* node, arch::Id listId, arch::ControlPoint* extraIgnored)
{
    // A null node, or one without a control point, makes the pass a no-op, so callers can hand
    // over firstNode() or lastNode() unchecked.
    arch::ControlPoint* point = node ? node->controlPoint() : nullptr;
    if (!point)
        return;
    solver.beginMove({point->getId()}, {listId});
    std::vector<arch::ControlPoint*> ignored;
    if (extraIgnored)
        ignored.push_back(extraIgnored);
    solver.snapControlPoints(ignored, true);
    solver.endMove(false);
}
} // namespace

WallTracer::WallTracer(int forTerrain) : mForTerrain(forTerrain), mMergeSolver(std::make_unique<MergeSolver>()) {}

WallTracer::~WallTracer()
{
    finish();
}

void WallTracer::finish()
{
    if (mCommandGroup)
    {
        // The solver first: its snap-line flags are no undo commands and
        // would stay raised on the control points that survive the cancel.
        mMergeSolver->close();
        if (Application* application = Application::instance())
            application->cancelCommandGroup();
        mCommandGroup = nullptr;
    }
    // Reached without an open group too, since openDrawing() calls finish() before every drawing,
    // even when none is under way.
    mNodeListId = arch::Id();
    mFrame.end();
}

bool WallTracer::tapped(engine3D::GUIGestureEvent* event)
{
    if (TracerGesture::hasButtonsWithoutLeft(*event))
        return false;
    if (Application* application = Application::instance())
        application->updateToolsForVisitorMode();
    return true;
}

bool WallTracer::openDrawing()
{
    // Everything that can refuse the start is tested before finish() runs, so a refused start
    // leaves an earlier drawing untouched.
    arch::Storey* current = TracerGesture::currentStorey();
    Application* application = Application::instance();
    if (!current || !application || !SceneManager::instance())
        return false;
    // A drag whose end never came is dropped before a new one starts.
    finish();
    mFrame.begin(*current);
    mCommandGroup = application->beginCommandGroup("WallTracer::panBegan", false);
    mMergeSolver->open();
    return true;
}

bool WallTracer::panBegan(engine3D::GUILocatedEvent* event)
{
    // The declined test comes first: openDrawing() drops the drawing under way, which an event
    // meant for something else must not do.
    if (TracerGesture::isDeclined(*event) || !openDrawing())
        return false;
    // The wall starts where the pointer went down, not where the pan was
    // recognised a movement threshold later.
    const math::Vector2<int32_t> pixel = TracerGesture::pressPixel(*event);
    mStartPoint = TracerGesture::snappedTraceStart(*mFrame.storey(), pixel);
    // Keeps the distance between the snapped start and the spot under the pointer, so that the far
    // end follows the pointer without a jump. With the press at (2.0, 3.0) and the start snapped
    // to (2.1, 3.0), the offset is (0.1, 0.0); a pointer at (5.0, 3.0) then puts the end at (5.1,
    // 3.0).
    mGrabOffset = mStartPoint - TracerGesture::pointAtAltitude(pixel, mStartPoint.z);
    return true;
}

bool WallTracer::beginAt(const math::Vector3<float>& start)
{
    if (!openDrawing())
        return false;
    mStartPoint = start;
    mGrabOffset = math::Vector3<float>(0.0f, 0.0f, 0.0f);
    return true;
}

bool WallTracer::panUpdated(engine3D::GUILocatedEvent* event)
{
    if (TracerGesture::isDeclined(*event))
        return false;
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->updateEdgePan(event->position().x, event->position().y, false, false);
    return update(event);
}

bool WallTracer::update(engine3D::GUILocatedEvent* event)
{
    if (TracerGesture::isDeclined(*event))
        return false;
    // The pointer is projected at the start's altitude, the one the offset was measured at. The
    // clamp comes after the offset and so has the last word on the end point.
    return drawTo(TracerGesture::clampToSite(TracerGesture::pointAtAltitude(event->position(), mStartPoint.z) +
                                             mGrabOffset));
}

bool WallTracer::drawTo(const math::Vector3<float>& end)
{
    arch::Storey* drawing = mFrame.storey();
    SceneManager* scene = SceneManager::instance();
    if (!mCommandGroup || !drawing || !scene)
        return false;

    // Takes back the previous preview, merges included, before building the next, so each move
    // starts from the storey as it was before the drag and nothing adds up. The id is reset
    // because the list it named has just been undone.
    mMergeSolver->undoFrame();
    mCommandGroup->undoAndClear();
    mNodeListId = arch::Id();
    mMergeSolver->beginFrame();

    const float length = mStartPoint.distance(end);
    // A drag pulled back below the minimum length builds nothing: the old preview is already gone
    // and mNodeListId stays null, which makes complete() cancel if the pointer is released here.
    if (TracerGesture::isLongEnough(length, scene->snapDistance(mStartPoint)))
    {
        arch::NodeList* list = createFreeWall(mStartPoint, end, TracerGesture::defaultWallHeight(*drawing),
                                              TracerGesture::defaultWallThickness(*drawing));
        if (list)
        {
            mNodeListId = list->getId();
            std::vector<arch::Wall*> walls;
            list->collectWalls(walls, false);
            ToolManager* tools = ToolManager::instance();
            SelectionTool* selection = tools ? tools->selectionTool() : nullptr;
            ArchitectureSite* site = TracerGesture::currentSite();
            StoreyNode* storeyNode = site ? site->currentStoreyNode() : nullptr;
            if (selection)
                selection->clearSelection();
            for (arch::Wall* wall : walls)
            {
                // The storey node refreshes its wall entities before the lookup below, which needs
                // the entity of a wall created a moment ago.
                if (storeyNode)
                    storeyNode->updateWallEntities();
                if (selection && site)
                    if (ElementEntity* entity = site->getWallEntity(wall))
                        selection->selectionModel().selectElement(entity, false);
            }
            // The far end is handed to the first pass as an ignored point, so the start does not
            // snap onto its own wall. The second pass needs no such exception and takes null.
            arch::ControlPoint* lastPoint = list->lastNode() ? list->lastNode()->controlPoint() : nullptr;
            mergeEnd(*mMergeSolver, list->firstNode(), mNodeListId, lastPoint);
            // The first end's merge may have rebuilt the list; look it up again.
            if (arch::NodeList* merged = drawing->nodeList(mNodeListId))
                mergeEnd(*mMergeSolver, merged->lastNode(), mNodeListId, nullptr);
        }
    }
    // Runs for a drag too short to draw as well, as the undo above may have removed the wall that
    // made something invalid.
    mMergeSolver->updateValidity();
    return true;
}

arch::NodeList* WallTracer::createFreeWall(const math::Vector3<float>& start, const math::Vector3<float>& end,
                                           float height, float thickness)
{
    arch::Storey* drawing = TracerGesture::currentStorey();
    if (!drawing)
        return nullptr;
    arch::NodeList* list = drawing->createNodeList();
    if (!list)
        return nullptr;
    const bool forTerrain = false;
    arch::Node* first = drawing->createNodeAt(math::Vector2<float>(start.x, start.y), {});
    arch::Node* last = drawing->createNodeAt(math::Vector2<float>(end.x, end.y), {});
    if (!first || !last)
        return nullptr;
    // The wall lies between the first node's next anchor and the last node's previous one, so
    // these two get the height and thickness. The outward anchors are only made visible.
    TracerGesture::setUpAnchor(*first, arch::eNodeAnchorNext, height, thickness, forTerrain, true);
    first->anchor(arch::eNodeAnchorPrev)->setVisible(true);
    TracerGesture::setUpAnchor(*last, arch::eNodeAnchorPrev, height, thickness, forTerrain, true);
    last->anchor(arch::eNodeAnchorNext)->setVisible(true);
    list->setAltitude(TracerGesture::traceAltitude(start));
    // The append order fixes the direction: firstNode() is the start and lastNode() the end, as
    // the two merge passes in drawTo() expect.
    list->appendNode(first);
    list->appendNode(last);
    return list;
}

bool WallTracer::panEnded(engine3D::GUILocatedEvent* event)
{
    if (TracerGesture::isDeclined(*event))
        return false;
    if (!mCommandGroup)
        return false;
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->endEdgePan(event->position().x, event->position().y, false);
    // The result is dropped on purpose: the gesture counts as handled even when the wall is
    // cancelled.
    complete();
    return true;
}

bool WallTracer::complete()
{
    if (!mCommandGroup)
        return false;
    arch::Storey* drawing = mFrame.storey();
    // Validity is read here, before a room can be created, and again further down. An invalid
    // element seen at either moment cancels the whole group, room included.
    const bool hadInvalid = drawing && drawing->hasNewInvalidElements();
    // A valid id is not enough: the list is looked up again, and a wall whose list is no longer in
    // the storey counts as not drawn.
    const bool drawn = drawing && mNodeListId.isValid() && drawing->nodeList(mNodeListId);
    if (drawn)
    {
        // A wall that closes a ring of free walls gets its room in this group.
        AutoRoomCreation::createRoomsFromControlPoints(controlPointIdsOf(*drawing->nodeList(mNodeListId)), true, "",
                                                       "", false, true);
    }
    mNodeListId = arch::Id();
    mMergeSolver->close();
    Application* application = Application::instance();
    // A drag that drew nothing is cancelled too: an empty step kept on the
    // undo stack would push a real one out of it.
    const bool kept = drawn && !hadInvalid && !(drawing && drawing->hasNewInvalidElements());
    if (!kept)
    {
        // mCommandGroup is still set at this point, which is what makes finish() cancel the group
        // instead of merely resetting the state.
        finish();
    }
    else
    {
        if (application)
            application->endCommandGroup();
        mCommandGroup = nullptr;
        TracerGesture::logAnalyticsEvent("Free_wall_Add_new");
        mFrame.end();
    }
    if (application)
        application->updateToolsForVisitorMode();
    return kept;
}
} // namespace core
