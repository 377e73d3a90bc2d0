#include "Core/AutoRoomCreation/AutoRoomCreation.h"

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/ENodeAnchor.h"
#include "Architecture/MergeService.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/OpeningWallReach.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/AutoRoomCreation/Context.h"
#include "Core/AutoRoomCreation/PlanPoints.h"
#include "Core/AutoRoomCreation/RoomPathSearch.h"
#include "Math/AABB2.h"
#include "Math/Polygon.h"
#include "Math/PolygonBooleans.h"
#include "Math/Ring2.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace AutoRoomCreation
{
namespace
{
Context* gContext = nullptr;

// How far from a taken-over segment's end the new list's node may lie.
const float kNodeMatchTolerance = 0.001f;
// How far past the box of the ring and of the requested control points a
// door or window may reach and still be checked after the room is made: more
// than a wall's half thickness and an opening's depth.
const float kNearRing = 1.0f;
const char* const kAnalyticsEvent = "Create_new_room_from_free_walls";

bool liesAt(const arch::Node* node, const math::Vector2<float>& position)
{
    return node && coincide(node->position(), position);
}

// The wall side a corner of the new list takes over, with the values a side
// gets where no wall of the ring passes (its height is then the walls'
// height: see createRoom).
struct SideSlot
{
    float thickness = 0.1f;
    float height = 2.7f;
    std::string material;
    bool visible = true;
    bool forTerrain = false;
    // Copied from a side of a wall of the ring.
    bool fromWall = false;
};

// Slots 0 to 3: (previous, left), (previous, right), (next, left), (next, right).
using CornerSlots = std::array<SideSlot, 4>;

void copyInto(const arch::Node* node, arch::ENodeAnchor anchor, arch::ENodeAnchorSide side, SideSlot& slot)
{
    if (!node || !node->anchor(anchor) || !node->anchorSide(anchor, side))
        return;
    copyNodeAnchorSide(node, anchor, side, slot.thickness, slot.height, slot.material, slot.visible, slot.forTerrain);
    slot.fromWall = true;
}

// The first path node at each place the path passes, in path order.
std::vector<arch::Node*> cornersOf(const std::vector<arch::Node*>& pathNodes)
{
    std::vector<arch::Node*> corners;
    for (arch::Node* node : pathNodes)
    {
        const bool known = std::any_of(corners.begin(), corners.end(), [node](const arch::Node* corner) {
            return corner == node || coincide(corner->position(), node->position());
        });
        if (!known)
            corners.push_back(node);
    }
    return corners;
}

std::vector<arch::Node*> pathNodesAt(const std::vector<arch::Node*>& pathNodes, const math::Vector2<float>& position)
{
    std::vector<arch::Node*> at;
    for (arch::Node* node : pathNodes)
        if (coincide(node->position(), position))
            at.push_back(node);
    return at;
}

// The sides of a segment of an existing list into the slots of the new
// corner's anchor along it, read at the segment's far end (the previous or
// the next corner) from that node's anchor facing the corner. The new list
// runs from the previous corner through this one to the next: where the
// existing list runs the other way, its right side becomes the new left.
void copyFarEnd(const arch::Node* far, arch::ENodeAnchor farAnchor, const math::Vector2<float>& previous,
                const math::Vector2<float>& next, CornerSlots& slots)
{
    int first = 0;
    if (liesAt(far, previous))
        first = 0;
    else if (liesAt(far, next))
        first = 2;
    else
        return;
    const bool sameWay = (farAnchor == arch::eNodeAnchorNext) == (first == 0);
    copyInto(far, farAnchor, sameWay ? arch::eNodeAnchorSideLeft : arch::eNodeAnchorSideRight, slots[first]);
    copyInto(far, farAnchor, sameWay ? arch::eNodeAnchorSideRight : arch::eNodeAnchorSideLeft, slots[first + 1]);
}

// The wall sides of the corner from the path nodes there, the previous and
// the next corner's positions deciding which way each existing list runs.
void fillSlots(const std::vector<arch::Node*>& atCorner, const math::Vector2<float>& previous,
               const math::Vector2<float>& next, CornerSlots& slots)
{
    using arch::eNodeAnchorNext;
    using arch::eNodeAnchorPrev;
    using arch::eNodeAnchorSideLeft;
    using arch::eNodeAnchorSideRight;
    if (atCorner.size() == 1)
    {
        const arch::Node* m = atCorner.front();
        if (liesAt(m->nextNode(), next) || liesAt(m->prevNode(), previous))
        {
            // The existing list runs the same way: each side to its own slot.
            for (int k = 0; k < 4; ++k)
                copyInto(m, static_cast<arch::ENodeAnchor>(k / 2), static_cast<arch::ENodeAnchorSide>(k % 2),
                         slots[k]);
        }
        else if (liesAt(m->prevNode(), next) || liesAt(m->nextNode(), previous))
        {
            // It runs the other way: anchors and sides swap.
            copyInto(m, eNodeAnchorNext, eNodeAnchorSideRight, slots[0]);
            copyInto(m, eNodeAnchorNext, eNodeAnchorSideLeft, slots[1]);
            copyInto(m, eNodeAnchorPrev, eNodeAnchorSideRight, slots[2]);
            copyInto(m, eNodeAnchorPrev, eNodeAnchorSideLeft, slots[3]);
        }
        return;
    }
    // Two lists meet here, or the ring's first node comes back at its end:
    // each segment's sides are read at its far end.
    for (const arch::Node* m : atCorner)
    {
        copyFarEnd(m->nextNode(), eNodeAnchorPrev, previous, next, slots);
        copyFarEnd(m->prevNode(), eNodeAnchorNext, previous, next, slots);
    }
}

// Writes the slots through the undoable setters: per anchor the heights,
// materials and terrain flags side by side, then thicknesses and visibility.
void applySlots(arch::Node& node, const CornerSlots& slots)
{
    for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
    {
        const SideSlot& left = slots[2 * anchor];
        const SideSlot& right = slots[2 * anchor + 1];
        for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
        {
            const SideSlot& slot = side == arch::eNodeAnchorSideLeft ? left : right;
            arch::NodeAnchorSide* target = node.anchorSide(anchor, side);
            target->setHeight(slot.height);
            target->setMaterial(slot.material);
            target->setForTerrain(slot.forTerrain);
        }
        node.anchor(anchor)->setThicknesses(left.thickness, right.thickness);
        node.anchor(anchor)->setSidesVisible(left.visible, right.visible);
    }
}

// The segment of the new list along the taken-over segment starting at
// `taken`: its start node, and whether the new list runs the other way
// there. Null when one end has no node of the new list beside the other.
arch::Node* followingSegment(arch::NodeList& newList, const arch::Node& taken, bool& reversed)
{
    const arch::Node* takenNext = taken.nextNode();
    arch::Node* a = newList.nodeAt(taken.position(), kNodeMatchTolerance);
    arch::Node* b = takenNext ? newList.nodeAt(takenNext->position(), kNodeMatchTolerance) : nullptr;
    if (!a || !b)
        return nullptr;
    reversed = a->nextNode() != b;
    if (reversed && b->nextNode() != a)
        return nullptr;
    return reversed ? b : a;
}

// Moves one support of an object's record (its main or its secondary one)
// from the taken-over segment starting at `taken` onto the new list: running
// the other way there flips the side (and negates the offset along the
// segment when there is one). False when the new list does not follow the
// segment.
bool moveSupport(arch::NodeList& newList, const arch::Node& taken, arch::NodeList*& list, arch::Node*& prevNode,
                 int& nodeAnchorSide, float* offset)
{
    bool reversed = false;
    arch::Node* start = followingSegment(newList, taken, reversed);
    if (!start)
        return false;
    list = &newList;
    prevNode = start;
    if (!reversed)
        return true;
    nodeAnchorSide = nodeAnchorSide == 0 ? 1 : 0;
    if (offset)
        *offset = -*offset;
    return true;
}

// The surface of the other side of the same segment: "eNodeAnchorSideLeft_center"
// for "eNodeAnchorSideRight_center" and the reverse.
std::string otherSide(const std::string& surfaceId)
{
    const std::string left = arch::NODE_ANCHOR_SIDE_NAMES[arch::eNodeAnchorSideLeft];
    const std::string right = arch::NODE_ANCHOR_SIDE_NAMES[arch::eNodeAnchorSideRight];
    if (surfaceId.compare(0, left.size(), left) == 0)
        return right + surfaceId.substr(left.size());
    if (surfaceId.compare(0, right.size(), right) == 0)
        return left + surfaceId.substr(right.size());
    return surfaceId;
}

// The records in use on the taken-over segment starting at `taken` move onto
// the new list's segment there, on the same side of the wall (named the
// other way where the new list runs the other way), each holding its object
// where it stands. Without this they would go with the taken-over nodes and
// leave a door or window on no wall at all.
void moveRecordsInUseOfSegment(arch::Node& taken, arch::NodeList& newList)
{
    bool reversed = false;
    arch::Node* start = followingSegment(newList, taken, reversed);
    if (!start)
        return;
    // A copy: each change below edits the node's list.
    for (arch::Object* object : std::vector<arch::Object*>(taken.objects()))
    {
        const math::Transform3 standing = object->transform();
        std::vector<arch::ObjectConstraint2> records = object->constraints2();
        for (arch::ObjectConstraint2& record : records)
        {
            if (record.element != &taken)
                continue;
            record.element = start;
            if (reversed)
                record.surfaceId = otherSide(record.surfaceId);
            record.setWorldTransform(object->localBox(), standing);
        }
        object->setConstraints2(records);
    }
}

// Moves the objects whose record lies on the segment starting at `taken` onto
// the new list (an object whose segment the new list does not follow is
// detached).
void moveRecordsOfSegment(arch::Node& taken, arch::NodeList& newList)
{
    const std::vector<arch::Object*> carried = taken.nodeList()->objects();
    for (arch::Object* object : carried)
    {
        arch::ObjectConstraint record = object->constraint();
        bool moved = false;
        if (record.prevNode == &taken)
            moved = moveSupport(newList, taken, record.nodeList, record.prevNode, record.nodeAnchorSide,
                                &record.positionFromCenter.x);
        else if (record.secondaryPrevNode == &taken)
            moved = moveSupport(newList, taken, record.secondaryNodeList, record.secondaryPrevNode,
                                record.secondaryNodeAnchorSide, nullptr);
        else
            continue;
        object->setConstraint(moved ? record : arch::ObjectConstraint());
    }
}

// Moves the objects whose record lies on the taken-over segments onto the new
// list, then re-attaches what stood on those nodes and their lists' rooms.
void moveObjectsOfTakenSegments(arch::Storey& storey, arch::NodeList& newList)
{
    for (arch::Id id : nodeIdsToRemove)
    {
        arch::Node* taken = storey.node(id);
        if (!taken || !taken->nodeList())
            continue;
        arch::NodeList* list = taken->nodeList();
        moveRecordsOfSegment(*taken, newList);
        moveRecordsInUseOfSegment(*taken, newList);
        std::vector<arch::Object*> standing = taken->objects();
        if (const arch::Room* room = list->room())
            standing.insert(standing.end(), room->objects().begin(), room->objects().end());
        for (arch::Object* object : standing)
            object->reattachIgnoring(list);
    }
}

// Adds the doors and windows with a record on the node to the list, by id,
// each once.
void noteOpeningsOn(const arch::Node& node, std::vector<arch::Id>& openings)
{
    for (const arch::Object* object : node.objects())
        if (object->constraintType() == arch::ConstraintTypeWall &&
            std::find(openings.begin(), openings.end(), object->getId()) == openings.end())
            openings.push_back(object->getId());
}

// The doors and windows that stand in a wall by their centre, by id in id
// order, among those held by a wall whose segment's box meets the box of
// the ring's path and of the requested control points, grown by kNearRing.
// The room's edits move walls and records there only: its new walls lie on
// the path, and the merge solver merges, splits and dissolves at those
// control points and the path's. Measuring every object of the storey made
// the room's cost grow with the house.
std::vector<arch::Id> openingsStandingNear(arch::Storey& storey, const std::vector<arch::Node*>& pathNodes)
{
    std::vector<math::Vector2<float>> points;
    for (const arch::Node* node : pathNodes)
        points.push_back(node->position());
    for (arch::Id id : requestedControlPointIds)
        if (const arch::ControlPoint* controlPoint = storey.controlPoint(id))
            points.push_back(controlPoint->position().xy());
    std::vector<arch::Id> openings;
    if (points.empty())
        return openings;
    const math::AABB2 around = math::AABB2::fromPoints(points);
    const math::AABB2 box(around.minimum - math::Vector2<float>(kNearRing, kNearRing),
                          around.maximum + math::Vector2<float>(kNearRing, kNearRing));
    // Through the walls there: the objects' own index would first bring
    // every object the last edits moved, anywhere, up to date.
    std::vector<arch::Node*> near;
    storey.queryNodes(box, near);
    std::vector<const arch::Object*> held;
    for (const arch::Node* node : near)
        for (const arch::Object* object : node->objects())
            if (object->constraintType() == arch::ConstraintTypeWall &&
                std::find(held.begin(), held.end(), object) == held.end())
                held.push_back(object);
    for (const arch::Object* object : held)
        if (arch::heldByItsWall(*object))
            openings.push_back(object->getId());
    std::sort(openings.begin(), openings.end());
    return openings;
}

bool insideRing(const math::Ring2<float>& ring, const math::Vector2<float>& point)
{
    return ring.size() >= 2 && ring.containsPoint(point);
}

// Objects without records standing on the new room's floor (not in one of
// its holes) are attached where they stand.
void reattachFreeStandingObjects(const arch::Storey& storey, const arch::Room& room)
{
    const std::vector<arch::Object*> objects = storey.objects();
    for (arch::Object* object : objects)
    {
        if (!object->constraints2().empty())
            continue;
        const math::Vector2<float> point = object->transform().position.xy();
        for (const math::Polygon2& polygon : room.getFillGeometry())
        {
            const bool inHole = std::any_of(polygon.inners.begin(), polygon.inners.end(),
                                            [&point](const math::Ring2<float>& hole) { return insideRing(hole, point); });
            if (inHole)
                continue;
            if (polygon.outer.containsPoint(point))
            {
                object->reattachToSurface(arch::ConstraintSurface(), nullptr);
                break;
            }
        }
    }
}

// The sides of the new room's segment between the two positions, as seen
// running from `from` to `to`, into the anchors of `from` (next) and `to`
// (previous) of the shrunk contour.
void copySegmentSides(const arch::NodeList& newList, arch::Node& from, arch::Node& to)
{
    const arch::Node* a = newList.nodeAt(from.position(), kNodeMatchTolerance);
    const arch::Node* b = newList.nodeAt(to.position(), kNodeMatchTolerance);
    if (!a || !b)
        return;
    CornerSlots slots;
    if (a->nextNode() == b)
    {
        copyInto(a, arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft, slots[2]);
        copyInto(a, arch::eNodeAnchorNext, arch::eNodeAnchorSideRight, slots[3]);
    }
    else if (a->prevNode() == b)
    {
        copyInto(a, arch::eNodeAnchorPrev, arch::eNodeAnchorSideRight, slots[2]);
        copyInto(a, arch::eNodeAnchorPrev, arch::eNodeAnchorSideLeft, slots[3]);
    }
    else
        return;
    for (const std::pair<arch::Node*, arch::ENodeAnchor>& end :
         {std::make_pair(&from, arch::eNodeAnchorNext), std::make_pair(&to, arch::eNodeAnchorPrev)})
    {
        for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
        {
            const SideSlot& slot = slots[2 + side];
            arch::NodeAnchorSide* target = end.first->anchorSide(end.second, side);
            target->setHeight(slot.height);
            target->setMaterial(slot.material);
            target->setForTerrain(slot.forTerrain);
        }
        end.first->anchor(end.second)->setThicknesses(slots[2].thickness, slots[3].thickness);
        end.first->anchor(end.second)->setSidesVisible(slots[2].visible, slots[3].visible);
    }
}

// The index of the node standing on the control point, or -1.
int indexOnControlPoint(const std::vector<arch::Node*>& nodes, const arch::ControlPoint* controlPoint)
{
    if (!controlPoint)
        return -1;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]->controlPoint() == controlPoint)
            return static_cast<int>(i);
    return -1;
}

double signedAreaOf(const std::vector<arch::Node*>& nodes)
{
    std::vector<math::Vector2<float>> ring;
    for (const arch::Node* node : nodes)
        ring.push_back(node->position());
    return math::signedAreaInDouble(ring);
}

// Where the new room runs along the old contour: the old contour's nodes
// from `first` to `last` (in its order, wrapping), and the dividing path: the
// new room's nodes between its nodes on `first` and on `last` on the side
// away from the shared part, its ends left out, in order from `first`.
struct SharedRun
{
    int first = -1;
    int last = -1;
    std::vector<arch::Node*> path;
};

// The one run of segments the old contour shares with the new room, when the
// new room lies inside it: both rings wound alike, they run the same way
// along it; wound oppositely, the other way (a neighbouring room would run
// the other way round). False when the rings share no segment or more than
// one run of them, for a neighbour, or when the dividing path passes another
// node of the old contour (the room would fall in more than two parts).
bool findSharedRun(const std::vector<arch::Node*>& nodes, const std::vector<arch::Node*>& newNodes, SharedRun& run)
{
    const int n = static_cast<int>(nodes.size());
    const int k = static_cast<int>(newNodes.size());
    if (n < 3 || k < 3)
        return false;
    std::vector<int> on(n);
    for (int i = 0; i < n; ++i)
        on[i] = indexOnControlPoint(newNodes, nodes[i]->controlPoint());
    // Per segment of the old contour from node i: 1 when the new room has it
    // running the same way, -1 the other way, 0 when it has not.
    std::vector<int> way(n, 0);
    for (int i = 0; i < n; ++i)
    {
        const int from = on[i];
        const int to = on[(i + 1) % n];
        if (from < 0 || to < 0)
            continue;
        if ((from + 1) % k == to)
            way[i] = 1;
        else if ((to + 1) % k == from)
            way[i] = -1;
    }
    int starts = 0;
    for (int i = 0; i < n; ++i)
        if (way[i] != 0 && way[(i + n - 1) % n] == 0)
        {
            ++starts;
            run.first = i;
        }
    if (starts != 1)
        return false;
    const int direction = way[run.first];
    run.last = run.first;
    while (way[run.last] != 0)
    {
        if (way[run.last] != direction)
            return false;
        run.last = (run.last + 1) % n;
    }
    const bool alike = (signedAreaOf(nodes) > 0.0) == (signedAreaOf(newNodes) > 0.0);
    if ((direction > 0) != alike)
        return false;
    // From the first end the new room's path leads away from the run.
    const int step = direction > 0 ? k - 1 : 1;
    for (int j = (on[run.first] + step) % k; j != on[run.last]; j = (j + step) % k)
    {
        if (indexOnControlPoint(nodes, newNodes[j]->controlPoint()) >= 0)
            return false;
        run.path.push_back(newNodes[j]);
    }
    return true;
}

// A new room laid inside an existing room's contour, along part of it, splits
// that room: the old contour gives up the part the new room runs along and
// follows the new room's dividing path instead, node by node on the path's
// control points, so each room keeps its own outline, area and walls and no
// wall appears that was not drawn. Without this the old room would keep the
// whole outline with the new room as a hole in its floor. The records on the
// given up segments move to the new contour; the old room's objects now
// standing in the new room are re-attached there.
void shrinkSplitRoom(arch::Storey& storey, arch::Room& oldRoom, const arch::Room& newRoom,
                     std::vector<arch::Id>& openings)
{
    arch::NodeList* contour = oldRoom.contour();
    arch::NodeList* newList = newRoom.contour();
    if (!contour || !newList || !contour->closed() || contour == newList ||
        std::abs(contour->altitude() - newList->altitude()) > kNodeMatchTolerance)
        return;
    std::vector<arch::Node*> newNodes;
    newList->nodes(newNodes);
    std::vector<arch::Node*> nodes;
    contour->nodes(nodes);
    SharedRun run;
    if (!findSharedRun(nodes, newNodes, run))
        return;
    // The new room is the smaller part: a ring round the old room along part
    // of it would leave nothing.
    if (std::abs(signedAreaOf(newNodes)) >= std::abs(signedAreaOf(nodes)))
        return;
    const int n = static_cast<int>(nodes.size());
    std::vector<arch::Node*> given;
    for (int i = run.first; i != run.last; i = (i + 1) % n)
        given.push_back(nodes[i]);
    if (n - static_cast<int>(given.size()) + 1 + static_cast<int>(run.path.size()) < 3)
        return;
    // The path's nodes are made before anything is given up: should the
    // model refuse one, the old contour is left whole and its room unsplit.
    std::vector<arch::Node*> made;
    for (const arch::Node* pathNode : run.path)
    {
        arch::NodeSnapshot snapshot;
        snapshot.position = pathNode->position();
        snapshot.flags = pathNode->flags();
        snapshot.controlPointId = pathNode->controlPoint()->getId();
        arch::Node* node = storey.createNode(snapshot);
        if (!node)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "automatic room creation: room %u not split along room %u: a node of the dividing path "
                           "was refused",
                           oldRoom.getId().value(), newRoom.getId().value());
            for (arch::Node* unused : made)
                storey.destroyNode(unused);
            return;
        }
        made.push_back(node);
    }
    for (arch::Node* node : given)
    {
        moveRecordsOfSegment(*node, *newList);
        moveRecordsInUseOfSegment(*node, *newList);
        noteOpeningsOn(*node, openings);
    }

    std::vector<arch::Object*> standing;
    oldRoom.getRoomAttachedObjects(standing);
    arch::Node* first = nodes[run.first];
    arch::Node* last = nodes[run.last];
    for (size_t i = 1; i < given.size(); ++i)
        storey.destroyNode(given[i]);
    std::vector<arch::Node*> followed{first};
    for (arch::Node* node : made)
    {
        contour->addNodeAfter(node, followed.back());
        followed.push_back(node);
    }
    followed.push_back(last);
    for (size_t i = 0; i + 1 < followed.size(); ++i)
    {
        copySegmentSides(*newList, *followed[i], *followed[i + 1]);
        noteOpeningsOn(*followed[i], openings);
    }
    for (arch::Object* object : standing)
        if (newRoom.containsPoint(object->transform().position.xy()))
            object->reattachIgnoring(&oldRoom);
}

// The other rooms of the storey the new room splits.
void shrinkSplitRooms(arch::Storey& storey, const arch::Room& newRoom, std::vector<arch::Id>& openings)
{
    const std::vector<arch::Room*> rooms = storey.rooms();
    for (arch::Room* room : rooms)
        if (room != &newRoom)
            shrinkSplitRoom(storey, *room, newRoom, openings);
}

void logAnalyticsEvent()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (!platform)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "automatic room creation: no platform object for the event %s",
                       kAnalyticsEvent);
        return;
    }
    platform->analyticsLogEvent(kAnalyticsEvent, false);
}

// The model operations record into the caller's group; without one they
// would refuse one by one and leave a half-built list behind.
bool hasOpenGroup(const arch::Storey& storey)
{
    if (storey.architecture() && storey.architecture()->currentCommandGroup())
        return true;
    utilities::log(eLogLevelError, __FILE__, __LINE__, "automatic room creation: no open command group");
    return false;
}
} // namespace

void setContext(Context* context)
{
    gContext = context;
}

Context* context()
{
    return gContext;
}

void copyNodeAnchorSide(const arch::Node* node, arch::ENodeAnchor anchor, arch::ENodeAnchorSide side, float& thickness,
                        float& height, std::string& material, bool& visible, bool& forTerrain)
{
    if (!node || !node->anchor(anchor))
        return;
    const arch::NodeAnchorSide* source = node->anchorSide(anchor, side);
    if (!source)
        return;
    thickness = source->thickness();
    height = source->height();
    material = source->material();
    visible = source->isVisible();
    forTerrain = source->isForTerrain();
}

arch::Room* createRoom(arch::Node* startNode, const std::vector<arch::Node*>& pathNodes,
                       std::vector<arch::ControlPoint*>& pathControlPoints, const std::string& floorMaterial,
                       const std::string& ceilingMaterial, bool isTerrain, bool isCeilingVisible)
{
    utilities::ProfileScope scope("AutoRoomCreation::createRoom");
    if (!startNode || !startNode->storey() || !startNode->nodeList())
        return nullptr;
    if (!gContext)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "automatic room creation: no context installed");
        return nullptr;
    }
    arch::Storey& storey = *startNode->storey();
    const std::vector<arch::Node*> corners = cornersOf(pathNodes);
    for (arch::Node* node : pathNodes)
        if (node->controlPoint())
            pathControlPoints.push_back(node->controlPoint());

    // Every corner is checked before anything is built: a ring that passes
    // one place twice gets no room, and leaves no list, node or control
    // point behind in the model or in the caller's group.
    if (corners.size() < 3)
        return nullptr;
    for (const arch::Node* corner : corners)
    {
        const size_t count = pathNodesAt(pathNodes, corner->position()).size();
        if (count > 2)
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "automatic room creation: %d path nodes at (%g, %g); no room", static_cast<int>(count),
                           static_cast<double>(corner->position().x), static_cast<double>(corner->position().y));
            return nullptr;
        }
    }
    if (!hasOpenGroup(storey))
        return nullptr;

    arch::NodeList* list = storey.createNodeList();
    if (!list)
        return nullptr;
    list->setAltitude(startNode->nodeList()->altitude());
    const size_t count = corners.size();
    std::vector<CornerSlots> cornerSlots(count);
    float maxHeight = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        fillSlots(pathNodesAt(pathNodes, corners[i]->position()), corners[(i + count - 1) % count]->position(),
                  corners[(i + 1) % count]->position(), cornerSlots[i]);
        for (const SideSlot& slot : cornerSlots[i])
            if (slot.fromWall)
                maxHeight = std::max(maxHeight, slot.height);
    }
    // A side no wall of the ring gives (a ring passing a place twice) takes
    // the walls' height: with the default one, the repairs that make a
    // wall's ends agree would spread it over the list at the next load.
    for (CornerSlots& slots : cornerSlots)
        for (SideSlot& slot : slots)
            if (!slot.fromWall && maxHeight > 0.0f)
                slot.height = maxHeight;
    if (maxHeight <= 0.0f)
        maxHeight = SideSlot().height;
    for (size_t i = 0; i < count; ++i)
    {
        arch::NodeSnapshot snapshot;
        snapshot.position = corners[i]->position();
        arch::Node* node = storey.createNode(snapshot);
        if (!node)
            return nullptr;
        applySlots(*node, cornerSlots[i]);
        node->setFlags(util::Flags<arch::ENodeFlag>(1));
        list->appendNode(node);
    }
    list->close();
    moveObjectsOfTakenSegments(storey, *list);

    arch::RoomSnapshot snapshot;
    snapshot.contourId = list->getId();
    snapshot.name = gContext->createRoomLabel(isTerrain);
    arch::Room* room = storey.createRoom(snapshot);
    if (!room)
        return nullptr;
    if (!isTerrain)
        room->setWallHeight(maxHeight);
    // The ceiling flag goes first: showing the ceiling of a terrain turns it
    // into an ordinary room, while marking a room a terrain hides its
    // ceiling, so a terrain stays a terrain.
    room->setIsCeilingVisible(isCeilingVisible, true);
    room->setIsTerrain(isTerrain, true);
    room->setFloorMaterial(floorMaterial, true);
    room->setCeilingMaterial(ceilingMaterial, true);
    if (!isTerrain)
        logAnalyticsEvent();
    return room;
}

void createRoomsFromControlPoints(std::vector<arch::Id> controlPointIds, bool strict, const std::string& floorMaterial,
                                  const std::string& ceilingMaterial, bool isTerrain, bool isCeilingVisible)
{
    arch::Storey* storey = gContext ? gContext->currentStorey() : nullptr;
    if (!storey)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       gContext ? "automatic room creation: no current storey"
                                : "automatic room creation: no context installed");
        return;
    }
    nodeIdsToRemove.clear();
    if (controlPointIds.empty())
        return;
    requestedControlPointIds = controlPointIds;
    // The walls the room takes over end at its corners: it frees no wall's
    // end, and the ends its node deletions note are forgotten.
    const size_t notedEnds = storey->notedEndCount();
    std::vector<arch::Node*> starts;
    for (arch::Id id : controlPointIds)
        if (const arch::ControlPoint* controlPoint = storey->controlPoint(id))
            for (arch::Node* node : controlPoint->nodes())
                if (std::find(starts.begin(), starts.end(), node) == starts.end())
                    starts.push_back(node);

    // Every collected node is tried in turn, so that whether a room appears
    // does not depend on which node a control point lists first (a stub
    // leaving the ring, a room contour). A failed try changes nothing.
    arch::Room* room = nullptr;
    std::vector<arch::ControlPoint*> pathControlPoints;
    std::vector<arch::Id> standingBefore;
    for (arch::Node* start : starts)
    {
        nodeIdsToRemove.clear();
        pathControlPoints.clear();
        std::vector<arch::Node*> pathNodes;
        if (!generateNodeGraphAndFindBestPath(start, pathNodes, strict))
            continue;
        // Read before anything moves. The records on the walls taken over
        // and on the new corners do not name every door or window the room
        // moves: one could end with its only record on a wall 0.45 m from
        // its centre.
        standingBefore = openingsStandingNear(*storey, pathNodes);
        room = createRoom(start, pathNodes, pathControlPoints, floorMaterial, ceilingMaterial, isTerrain,
                          isCeilingVisible);
        if (room)
            break;
    }
    if (!room)
    {
        storey->forgetEndsNotedSince(notedEnds);
        requestedControlPointIds.clear();
        return;
    }

    for (const arch::ControlPoint* controlPoint : pathControlPoints)
        controlPointIds.push_back(controlPoint->getId());
    if (arch::MergeService* merge = storey->architecture() ? storey->architecture()->mergeService() : nullptr)
        merge->mergeSolve(false, controlPointIds, std::vector<arch::Id>(), true);
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "automatic room creation: no merge service; the new corners keep their own control points");

    // The doors and windows on the walls given up or taken over and on the
    // new room's walls, by id: the destruction of the nodes may take some.
    std::vector<arch::Id> openings;
    shrinkSplitRooms(*storey, *room, openings);
    reattachFreeStandingObjects(*storey, *room);

    std::vector<arch::Node*> taken;
    for (arch::Id id : nodeIdsToRemove)
        if (arch::Node* node = storey->node(id))
        {
            taken.push_back(node);
            noteOpeningsOn(*node, openings);
        }
    if (const arch::NodeList* contour = room->contour())
    {
        std::vector<arch::Node*> corners;
        contour->nodes(corners);
        for (const arch::Node* corner : corners)
            noteOpeningsOn(*corner, openings);
    }
    if (!taken.empty())
        storey->destroyNodes(taken);
    for (arch::Id id : standingBefore)
        if (std::find(openings.begin(), openings.end(), id) == openings.end())
            openings.push_back(id);
    // Each of them stands in a wall afterwards, hung where it stands, or goes.
    for (arch::Id id : openings)
        if (arch::Object* object = storey->object(id))
            storey->destroyIfOffTheWalls(object);
    storey->forgetEndsNotedSince(notedEnds);
    requestedControlPointIds.clear();
}
} // namespace AutoRoomCreation
