/*
 * Builds a four-cornered closed node list and its room during a drag, and keeps it rectangular
 * while the corners snap to the storey. panBegan fixes the start corner and opens the trace frame;
 * update first waits for a large enough drag, then creates the room in a command group, and from
 * then on calls resize. mNodeListId tells the two phases apart, and mCommandGroup tells whether
 * there is anything to keep or take back. panEnded ends the group when the storey is valid, and
 * otherwise finish cancels it. The corners are held by node id, since merging can replace their
 * control points.
 */
#include "Core/Tools/RoomTracer.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/AutoRoomCreation/Context.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/MergeSolver.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "Core/Tools/TracerGesture.h"
#include "Core/Trophies/Trophies.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Utilities/Profiler.h"

#include <cmath>
#include <vector>

namespace core
{
namespace
{
// Both sides of the rectangle must be longer than this, in metres, and than
// the default wall thickness before a rectangle is built.
constexpr float kMinimumSide = 0.5f;
// A list drawn higher than this, in metres, counts as a big room.
constexpr float kBigRoomAltitude = 1.0f;
// The indoor-area trophies, in the order they are counted.
const char* const kAreaTrophies[] = {"cartographe",   "courte_visite", "explorateur", "grand_paysagiste",
                                     "proprietaire_dun_petit_terrain", "touriste"};

// Indices into nodes and mCornerNodeIds, in order round the outline. C1 is the start and C3 the
// opposite corner; C2 shares its x with C1 and its y with C3, C4 the other way about.
enum Corner
{
    eC1 = 0,
    eC2 = 1,
    eC3 = 2,
    eC4 = 3,
};
} // namespace

RoomTracer::RoomTracer(int terrain) : mTerrain(terrain) {}

RoomTracer::~RoomTracer()
{
    // A drawing still open when the tool goes would leave its group open.
    finish();
}

void RoomTracer::finish()
{
    // The solver first: its snap-line flags are no undo commands and would
    // stay raised on the control points that survive the cancel.
    if (mMergeSolver)
        mMergeSolver->close();
    if (mCommandGroup)
    {
        if (Application* application = Application::instance())
            application->cancelCommandGroup();
        mCommandGroup = nullptr;
    }
    // The cancelled list no longer exists; clearing its id also sends update back to its building
    // phase.
    mNodeListId = arch::Id();
    mMergeSolver.reset();
    mFrame.end();
}

bool RoomTracer::tapped(engine3D::GUIGestureEvent* /*event*/)
{
    // A tap draws nothing, but it is consumed.
    if (Application* application = Application::instance())
        application->updateToolsForVisitorMode();
    return true;
}

bool RoomTracer::panBegan(engine3D::GUILocatedEvent* event)
{
    if (TracerGesture::isDeclined(*event))
        return false;
    arch::Storey* current = TracerGesture::currentStorey();
    if (!current || !Application::instance())
        return false;
    // A drag whose end never came is dropped before a new one starts.
    finish();
    // The frame begins after finish, which would otherwise end it at once.
    mFrame.begin(*current);
    mNodeListId = arch::Id();
    // The corner is where the pointer went down, not where the pan was
    // recognised a movement threshold later.
    const math::Vector2<int32_t> pixel = TracerGesture::pressPixel(*event);
    mStartPoint = TracerGesture::snappedTraceStart(*current, pixel);
    // The offset keeps the corner from jumping by the snap distance. A press at x 2.0 that snaps
    // to 2.1 gives 0.1, so a pointer later at 5.0 draws to 5.1.
    mGrabOffset = mStartPoint - TracerGesture::pointAtAltitude(pixel, mStartPoint.z);
    // The indoor area before the drawing, from which panEnded works out what was added.
    mIndoorAreaAtStart = current->indoorAreaSize();
    return true;
}

bool RoomTracer::panUpdated(engine3D::GUILocatedEvent* event)
{
    if (TracerGesture::isDeclined(*event))
        return false;
    return update(event);
}

bool RoomTracer::update(engine3D::GUILocatedEvent* event)
{
    utilities::ProfileScope scope("RoomTracer::update");
    if (TracerGesture::isDeclined(*event))
        return false;
    arch::Storey* drawing = mFrame.storey();
    Application* application = Application::instance();
    if (!drawing || !application)
        return false;
    // The pointer is projected at the start corner's height, and the offset is added before the
    // clamp so that the corner itself stays within the site.
    const math::Vector3<float> pointer = TracerGesture::clampToSite(
        TracerGesture::pointAtAltitude(event->position(), mStartPoint.z) + mGrabOffset);
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->updateEdgePan(event->position().x, event->position().y, false, false);

    if (!mNodeListId.isValid())
    {
        const float width = std::fabs(mStartPoint.x - pointer.x);
        const float depth = std::fabs(mStartPoint.y - pointer.y);
        const float thickness = TracerGesture::defaultWallThickness(*drawing);
        // The drag is consumed although nothing is built yet: 3.0 by 0.4 is still too narrow. The
        // test applies to building alone, so a rectangle that exists may be dragged smaller than
        // this.
        if (width <= kMinimumSide || depth <= kMinimumSide || width <= thickness || depth <= thickness)
            return true;
        // The group is opened before the room is created, so that cancelling it takes back the
        // nodes, the list and the room together.
        mCommandGroup = application->beginCommandGroup("RoomTracer::panUpdated create room", false);
        std::array<arch::Node*, 4> nodes{};
        arch::Room* room =
            createRoom(mStartPoint, pointer, TracerGesture::defaultWallHeight(*drawing), thickness, nodes);
        if (!room || !room->contour())
        {
            // Nothing usable was built: no empty step is left behind.
            application->cancelCommandGroup();
            mCommandGroup = nullptr;
            return true;
        }
        mNodeListId = room->contour()->getId();
        ArchitectureSite* site = TracerGesture::currentSite();
        TracerGesture::selectAlone(site ? site->getRoomEntity(room) : nullptr);

        // The first corner merges with what lies under it once, for the
        // whole drawing.
        mMergeSolver = std::make_unique<MergeSolver>();
        mMergeSolver->open();
        // This frame moves the first corner by itself. Closing and reopening the solver ends the
        // frame, so that the undoFrame at the start of each resize takes back the previous resize
        // and not this merge.
        mMergeSolver->undoFrame();
        mMergeSolver->beginFrame();
        // The node is not null here, because createRoomNodes gives up when one of the four cannot
        // be made.
        if (arch::ControlPoint* first = nodes[eC1]->controlPoint())
            mMergeSolver->beginMove({first->getId()}, {mNodeListId});
        mMergeSolver->snapControlPoints({}, true);
        mMergeSolver->endMove(true);
        mMergeSolver->updateValidity();
        mMergeSolver->close();
        mMergeSolver->open();
    }
    // A rectangle just built falls through to here and gets its first snapping in the same event.
    resize(*drawing, pointer);
    return true;
}

void RoomTracer::resize(arch::Storey& storey, const math::Vector3<float>& pointer)
{
    if (!mMergeSolver)
        return;
    // Merges may replace a corner's control point, so each pass looks the
    // corners up again; a missing one is skipped.
    auto corner = [&storey, this](int index) -> arch::ControlPoint* {
        const arch::Node* node = storey.node(mCornerNodeIds[size_t(index)]);
        return node ? node->controlPoint() : nullptr;
    };
    auto ids = [&corner](std::initializer_list<int> indices) {
        std::vector<arch::Id> out;
        for (int index : indices)
            if (arch::ControlPoint* point = corner(index))
                out.push_back(point->getId());
        return out;
    };
    auto allCorners = [&corner]() {
        std::vector<arch::ControlPoint*> out;
        for (int index : {eC1, eC2, eC3, eC4})
            if (arch::ControlPoint* point = corner(index))
                out.push_back(point);
        return out;
    };
    auto place = [&corner](int index, float x, float y) {
        if (arch::ControlPoint* point = corner(index))
            point->setPosition(math::Vector2<float>(x, y));
    };
    auto x = [&corner](int index, float fallback) {
        arch::ControlPoint* point = corner(index);
        return point ? point->position().x : fallback;
    };
    auto y = [&corner](int index, float fallback) {
        arch::ControlPoint* point = corner(index);
        return point ? point->position().y : fallback;
    };
    const std::vector<arch::Id> lists{mNodeListId};

    // The previous resize is undone first, so merges made at an earlier pointer position do not
    // pile up along the drag.
    mMergeSolver->undoFrame();
    mMergeSolver->beginFrame();
    mMergeSolver->beginMove(ids({eC2, eC3, eC4}), lists);
    // The first corner may have merged with a point beside the press, so the sides line up with
    // where it is now; the start point serves when its control point is missing.
    const float x1 = x(eC1, mStartPoint.x);
    const float y1 = y(eC1, mStartPoint.y);
    // With the first corner at (1, 1) and the pointer at (5, 4), the others go to (1, 4), (5, 4)
    // and (5, 1).
    place(eC2, x1, pointer.y);
    place(eC3, pointer.x, pointer.y);
    place(eC4, pointer.x, y1);
    mMergeSolver->snapControlPoints(allCorners(), true);
    mMergeSolver->endMove(true);

    // Each snap above may have moved one corner alone; the passes below
    // square the rectangle again.
    mMergeSolver->beginMove(ids({eC1, eC2}), lists);
    // C2 takes its x from C1 and its y from C3. If C3 snapped from (5, 4) to (5.1, 4.1), C2 goes
    // to (1, 4.1) and the next pass puts C4 at (5.1, 1).
    place(eC2, x(eC1, x1), y(eC3, pointer.y));
    mMergeSolver->endMove(true);

    mMergeSolver->beginMove(ids({eC4, eC1}), lists);
    place(eC4, x(eC3, pointer.x), y(eC1, y1));
    mMergeSolver->endMove(true);

    mMergeSolver->beginMove(ids({eC1}), lists);
    // C1 closes the square from its two neighbours, in case one of them ended the passes above
    // elsewhere than it was placed. The corners then snap once more from the squared shape.
    place(eC1, x(eC2, x1), y(eC4, y1));
    mMergeSolver->snapControlPoints(allCorners(), true);
    mMergeSolver->endMove(true);
    mMergeSolver->updateValidity();
}

arch::NodeList* RoomTracer::createRoomNodes(arch::Storey& storey, const math::Vector3<float>& start,
                                            const math::Vector3<float>& end, float height, float thickness,
                                            std::array<arch::Node*, 4>& nodes)
{
    // On a failure part way, what has been created stays recorded in the open group, and update
    // cancels that group when it gets null back.
    arch::NodeList* list = storey.createNodeList();
    if (!list)
        return nullptr;
    // The order matches the Corner enum and follows the outline, so consecutive nodes form one
    // side. From (1, 1) to (5, 4) it gives (1, 1), (1, 4), (5, 4), (5, 1).
    const math::Vector2<float> corners[4] = {
        {start.x, start.y}, {start.x, end.y}, {end.x, end.y}, {end.x, start.y}};
    const bool terrain = mTerrain != 0;
    for (size_t i = 0; i < 4; ++i)
    {
        nodes[i] = storey.createNodeAt(corners[i], {});
        if (!nodes[i])
            return nullptr;
        // The ids are kept for resize, which looks the nodes up afresh at each pass.
        mCornerNodeIds[i] = nodes[i]->getId();
        for (int anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            TracerGesture::setUpAnchor(*nodes[i], anchor, height, thickness, terrain, !terrain);
    }
    list->setAltitude(TracerGesture::traceAltitude(start));
    // The first node is appended and each further one placed after its predecessor, which must
    // already be in the list; close then joins the last corner to the first.
    list->appendNode(nodes[0]);
    for (size_t i = 1; i < 4; ++i)
        list->addNodeAfter(nodes[i], nodes[i - 1]);
    list->close();
    return list;
}

arch::Room* RoomTracer::createRoom(const math::Vector3<float>& start, const math::Vector3<float>& end, float height,
                                   float thickness, std::array<arch::Node*, 4>& nodes)
{
    arch::Storey* drawing = TracerGesture::currentStorey();
    if (!drawing)
        return nullptr;
    arch::NodeList* list = createRoomNodes(*drawing, start, end, height, thickness, nodes);
    if (!list)
        return nullptr;
    const bool terrain = mTerrain != 0;
    // The snapshot names the contour by its id, so the list has to exist before the room. Without
    // a room creation context the name keeps the snapshot's default.
    arch::RoomSnapshot snapshot;
    snapshot.contourId = list->getId();
    if (AutoRoomCreation::Context* context = AutoRoomCreation::context())
        snapshot.name = context->createRoomLabel(terrain);
    arch::Room* room = drawing->createRoom(snapshot);
    if (!room)
        return nullptr;
    // A terrain is created with its ceiling hidden, a room with it shown.
    room->setIsTerrain(terrain, false);
    room->setIsCeilingVisible(!terrain, false);
    TracerGesture::logAnalyticsEvent(terrain ? "Add_new_terrain" : "Room_Add_new");
    return room;
}

bool RoomTracer::panEnded(engine3D::GUILocatedEvent* event)
{
    if (TracerGesture::isDeclined(*event))
        return false;
    // An end without a began has no frame and is declined.
    if (!mFrame.isOpen())
        return false;
    if (CameraManager* cameraManager = CameraManager::instance())
        cameraManager->endEdgePan(event->position().x, event->position().y, true);
    Application* application = Application::instance();
    arch::Storey* drawing = mFrame.storey();
    if (mCommandGroup)
    {
        // Validity is asked both before and after the solver closes, and an invalid element found
        // at either moment takes the drawing back.
        const bool hadInvalid = drawing && drawing->hasNewInvalidElements();
        if (mMergeSolver)
            mMergeSolver->close();
        if (!drawing || hadInvalid || drawing->hasNewInvalidElements())
        {
            finish();
        }
        else
        {
            if (application)
                application->endCommandGroup();
            mCommandGroup = nullptr;
            // Both areas are cut to whole numbers before the subtraction: from 20.6 to 32.4 counts
            // 32 - 20 = 12. A counter already at 32 or more is left alone.
            const int value = static_cast<int>(drawing->indoorAreaSize());
            const int delta = value - static_cast<int>(mIndoorAreaAtStart);
            // A smaller indoor area never takes anything off a counter.
            if (Trophies* trophies = Trophies::instance(); trophies && delta > 0)
                for (const char* id : kAreaTrophies)
                    if (value > trophies->trophyCount(id))
                        trophies->incrementTrophy(id, delta);
            if (application)
            {
                application->notifyRoomCreated();
                const arch::NodeList* list = drawing->nodeList(mNodeListId);
                if (list && list->altitude() > kBigRoomAltitude)
                    application->notifyBigRoomCreated();
            }
        }
        mNodeListId = arch::Id();
    }
    // A drag too small to build anything opened no group, and is wound up by these lines alone.
    mMergeSolver.reset();
    mFrame.end();
    if (application)
        application->updateToolsForVisitorMode();
    return true;
}
} // namespace core
