#pragma once

#include "Architecture/DetachedObject.h"
#include "Architecture/EConstraintType.h"
#include "Architecture/EWallType.h"
#include "Architecture/Id.h"
#include "Math/AABB3.h"
#include "Utilities/BasicMapProperty.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/BasicVectorProperty.h"
#include "Utilities/DeferredReadWork.h"
#include "Utilities/Flags.h"
#include "Utilities/Property.h"
#include "Architecture/ENodeAnchor.h"
#include "Math/Vector2.h"
#include "Utilities/ListenerList.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace math
{
struct AABB2;
struct Transform3;
template <typename T>
class Ring2;
template <typename T>
struct Vector3;
}

namespace proto
{
namespace arch
{
class Storey;
}
} // namespace proto

namespace arch
{
class Architecture;
class Comment;
class ControlPoint;
class ControlPointIndex;
template <typename T>
class BoxIndex;
class Element;
class Node;
class NodeList;
class Object;
class Plan;
class Room;
class Structure;
class StoreyListener;
class Wall;
class Wire;
struct CommentSnapshot;
struct ConstraintSurface;
struct ControlPointSnapshot;
struct NodeListSnapshot;
struct NodeSnapshot;
struct ObjectSnapshot;
struct PlanSnapshot;
struct RoomSnapshot;
struct WallSnapshot;
struct WireSnapshot;

// The container of every element of the building: it owns them, keeps one
// list of all of them and one per kind, registers their ids with the
// architecture, and tells its listeners when elements come and go.
class Storey
{
public:
    explicit Storey(Architecture* architecture);
    // Deletes no element: owners clear the storey first.
    virtual ~Storey();
    Storey(const Storey&) = delete;
    Storey& operator=(const Storey&) = delete;

    Architecture* architecture() const { return mArchitecture; }

    // The box of every element's box; the empty box when there is none.
    virtual math::AABB3 aabb() const;

    // Registration. registerElement enters the element in the element list
    // and the architecture's registry and tells nobody; the kind forms also
    // enter it in their kind list and then tell the listeners. A null
    // element is logged and not registered.
    void registerElement(Element* element);
    void registerComment(Comment* comment);
    void registerWire(Wire* wire);
    void registerObject(Object* object);
    // Takes the element out of the registry and the element list, then tells
    // the listeners elementDestroyed. Neither the kind list nor the element
    // itself is touched.
    void unregisterElement(Element* element);

    void addListener(StoreyListener* listener) { mListeners.add(listener); }
    void removeListener(StoreyListener* listener) { mListeners.remove(listener); }
    void notifyNodeListSplit(NodeList* nodeList, Node* node, int index, NodeList* newNodeList);

    // Look-ups by id: null when nothing matches.
    Element* element(Id id) const;
    Structure* structure(Id id) const;
    Comment* comment(Id id) const;
    Wire* wire(Id id) const;
    Object* object(Id id) const;
    // The first object, in element order, whose position lies within 0.001
    // of the point in x and y (bounds included); null when none.
    Object* objectAt(const math::Vector2<float>& point) const;
    // Every object, in creation order.
    const std::vector<Object*>& objects() const { return mObjects.get(); }
    // The roofs among the objects, in the same order: a list that changes
    // only when a roof is made or destroyed.
    const std::vector<Object*>& roofObjects() const { return mRoofObjects.get(); }
    // Records the found node's destroyed flag rather than the node list, so
    // a binding that looked a node up follows that node alone.
    Node* node(Id id) const;
    NodeList* nodeList(Id id) const;
    ControlPoint* controlPoint(Id id) const;
    // Every control point by id.
    const std::map<Id, ControlPoint*>& controlPoints() const { return mControlPoints.get(); }
    Room* room(Id id) const;
    // Every room, in creation order.
    const std::vector<Room*>& rooms() const { return mRooms.get(); }
    // The first room, in element order, whose outdoor shape holds the plan
    // point by the strict even-odd rule (a point in a hole is outside);
    // null when none does.
    Room* roomAt(const math::Vector2<float>& point) const;
    // Every node list, in creation order.
    const std::vector<NodeList*>& nodeLists() const { return mNodeLists.get(); }
    // Appends every structure, in element order.
    void structures(std::vector<Structure*>& out) const;
    // The comments by number, equal numbers in list order.
    std::vector<Comment*> sortedComments() const;
    bool contains(const Element* element) const;

    // Validity frame around one interactive edit: begin notes the elements
    // that are invalid, hasNewInvalidElements tells whether an element is
    // invalid now that was not then, end makes every other element valid
    // again and answers how many were noted.
    void beginValidityFrame();
    bool hasNewInvalidElements() const;
    int endValidityFrame();

    // Kept for their callers; they have nothing to do.
    void collectNodes(const std::vector<NodeList*>& nodeLists, std::vector<Node*>& nodesOut) const;
    void afterNodeListsEdited(const std::vector<NodeList*>& nodeLists, bool flag);

    // Numbers the comments 1, 2, 3 ... in the order of their numbers, equal
    // numbers keeping their order, through undoable changes.
    void renumberComments();

    // Undoable: completes the id, builds the comment through a command,
    // renumbers. Null, with nothing recorded, without an id or an open group.
    Comment* createComment(const CommentSnapshot& snapshot);
    // Builds and registers the comment under the snapshot's id (a new one
    // when it has none) and gives it the snapshot's values; null when no id
    // is left.
    Comment* createCommentWithoutCommand(const CommentSnapshot& snapshot);
    // Undoable: destroys the comment through a command, renumbers the others.
    void destroyComment(Comment* comment);
    // Tells commentDestroyed, takes the comment out of the lists and the
    // registry (elementDestroyed), deletes it.
    void destroyCommentWithoutCommand(Comment* comment);

    // Undoable: a new control point (with a new id, or the snapshot's id
    // unchanged), built through a command. Null without an id or an open group.
    ControlPoint* createControlPoint();
    ControlPoint* createControlPoint(const ControlPointSnapshot& snapshot);
    // Builds and registers the control point under the snapshot's id; nobody
    // is told.
    ControlPoint* createControlPointWithoutCommand(const ControlPointSnapshot& snapshot);
    // Detaches its nodes, takes it out of the map and the registry
    // (elementDestroyed), deletes it.
    void destroyControlPointWithoutCommand(ControlPoint* controlPoint);
    // Undoable: detaches its nodes, one command each, then destroys it
    // through a command. Without an open group nothing happens (ERROR).
    void destroyControlPoint(ControlPoint* controlPoint);

    // Undoable: completes the snapshot in place (its id, and a new control
    // point when it names none), creates the control point first, then the
    // node, then attaches the node to it. Null when nothing could be recorded
    // or the snapshot names a control point that does not exist.
    Node* createNode(NodeSnapshot& snapshot);
    // A new node at the position with the flags and default sides; its id is
    // taken before its control point's.
    Node* createNodeAt(const math::Vector2<float>& position, util::Flags<ENodeFlag> flags);
    // Builds and registers the node under the snapshot's id with its flags
    // and its four sides; nobody is told.
    Node* createNodeWithoutCommand(const NodeSnapshot& snapshot);
    // Takes the node out of the lists and the registry (elementDestroyed),
    // deletes it.
    void destroyNodeWithoutCommand(Node* node);
    // Undoable: takes the node out of its list (joining its neighbours) and
    // off its control point, resets the meta data of its four sides, then
    // destroys it through a command. Without an open group nothing happens
    // (ERROR). The destruction of nodes and lists through commands is in
    // StoreyNodeDeletion.cpp.
    void destroyNode(Node* node);
    // Undoable: removes the segments that start at the nodes, the last node
    // first. A segment of a ring opens the ring; the first segment of a
    // chain goes with the first node, the last one with the last node; a
    // segment inside a chain splits it. A node whose control point is left
    // a straight pass-through goes too (it dissolves), and a list left with
    // fewer than two nodes is destroyed. Each node is looked up again by id
    // when its turn comes: one that is gone, or that has no list or no
    // control point, is skipped with an ERROR.
    void destroyNodes(std::vector<Node*> nodes);

    // Undoable: a new list (with a new id, the given id, or the snapshot
    // completed in place with a new id when it has none), built through a
    // command. Null, with nothing recorded, without an id or an open group.
    NodeList* createNodeList();
    NodeList* createNodeList(Id id);
    NodeList* createNodeList(NodeListSnapshot& snapshot);
    // Builds and registers the list under the snapshot's id, closed when the
    // snapshot says so; nobody is told.
    NodeList* createNodeListWithoutCommand(const NodeListSnapshot& snapshot);
    // Takes the list out of the lists and the registry (elementDestroyed),
    // deletes it; its nodes stay, unlinked.
    void destroyNodeListWithoutCommand(NodeList* nodeList);
    // Undoable: destroys first the lists this one carries (its constrained
    // node lists, recursively, each list once), then opens a ring, sets the
    // altitude to 0, destroys every node in
    // walk order, each followed by the dissolution of its control point
    // (which may remove straight nodes of other lists there), then destroys
    // the list through a command. Without an open group nothing happens
    // (ERROR).
    void destroyNodeList(NodeList* nodeList);

    // Undoable: completes the snapshot's id, builds the room through a
    // command. Null, with nothing recorded, without an id or an open group.
    Room* createRoom(RoomSnapshot& snapshot);
    // Builds the room on the snapshot's contour under its id, adopts the
    // further node lists, names it, registers it and tells roomCreated. Null,
    // with an ERROR, when the contour names no node list.
    Room* createRoomWithoutCommand(const RoomSnapshot& snapshot);
    // Undoable: detaches the objects attached to the room (detachObjectsFrom),
    // resets the room's properties by command, then destroys it through a
    // command. Without an open group nothing happens (ERROR).
    void destroyRoom(Room* room);
    // Tells roomDestroyed, takes the room out of the lists and the registry
    // (elementDestroyed), deletes it; its contour names no room any more.
    void destroyRoomWithoutCommand(Room* room);

    // Undoable: completes the id, builds the wire through a command. Null,
    // with nothing recorded, without an id or an open group.
    Wire* createWire(const WireSnapshot& snapshot);
    // Builds and registers the wire under the snapshot's id (a new one when
    // it has none), then gives it the snapshot's points; null when no id is
    // left.
    Wire* createWireWithoutCommand(const WireSnapshot& snapshot);
    // Undoable: destroys the wire through a command.
    void destroyWire(Wire* wire);
    // Tells wireDestroyed, takes the wire out of the lists and the registry
    // (elementDestroyed), deletes it.
    void destroyWireWithoutCommand(Wire* wire);

    // Builds the object under the snapshot's id (a new one when it has
    // none) from its transform, box, rule and type name, registers it
    // (objectCreated) and queues it for the object index; the snapshot's
    // records are not applied. Null when no id is left.
    Object* createObjectWithoutCommand(const ObjectSnapshot& snapshot);
    // Takes the object out of the index, tells objectDestroyed, takes it
    // out of the lists and the registry (elementDestroyed), deletes it. The
    // objects it carries are re-attached without it, its detached record
    // goes, and its supports and the objects linked to it forget it first.
    // Stores without commands.
    void destroyObjectWithoutCommand(Object* object);
    // Undoable: completes the id, builds the object through a command (its
    // model's centring is checked at every build). Null, with nothing
    // recorded, without an id or an open group.
    Object* createObject(const ObjectSnapshot& snapshot);
    // Undoable: empties the object's materials, its legacy record and its
    // records, then destroys the objects standing on a roof object, or
    // re-attaches those standing on another object without it, and
    // destroys it through a command; one undo brings all of it back.
    // Without an open group nothing happens (ERROR).
    void destroyObject(Object* object);

    // Detached objects (StoreyDetachedObjects.cpp) ------------------------------
    //
    // Objects cut off from the nodes and rooms of one deletion wait here,
    // each once with the surface it stood on, until the deletion ends by
    // destroying them or attaching them again.

    const std::vector<DetachedObject>& detachedObjects() const { return mDetachedObjects; }
    // Records the object with the surface, unless it has a record already.
    void addDetachedObject(Object* object, const ConstraintSurface& surface);
    // Undoable: records each object attached to the element with the surface
    // it stood on, having dropped its records on the element.
    void detachObjectsFrom(Element* element);
    // Undoable: destroys the recorded objects, the first record's each time,
    // until none is left, then keeps the doors and windows off the ends the
    // deletion left free (keepOpeningsOffFreedEnds). Without an open group
    // nothing happens (ERROR).
    void destroyDetachedObjects();
    // Undoable: re-attaches each recorded object from its surface (from none
    // when the surface's element has gone since it was recorded), then
    // forgets them all; a door, window or wall-hung object that no wall
    // holds then goes (destroyIfOffTheWalls). Then the doors and windows are
    // kept off the ends the deletion left free (keepOpeningsOffFreedEnds).
    void reattachDetachedObjects();
    // The wall ends a deletion of nodes notes (noteEndsAround) wait for the
    // end of the deletion that frees them. Any other edit that destroys
    // nodes settles the ends it noted itself, read from the count before
    // it: left, they would have the next deletion move the doors and
    // windows there, in its own undo step. One that frees no end (a
    // dissolve, a segment of no length merged away, an automatic room)
    // forgets them; one that frees an end keeps the doors and windows off
    // it (keepOpeningsOffFreedEnds), undoable. Ends noted before the count
    // stay noted.
    size_t notedEndCount() const { return mNotedEnds.size(); }
    void forgetEndsNotedSince(size_t count);
    void keepOpeningsOffEndsNotedSince(size_t count);
    // Undoable: the objects standing on the element are attached again
    // where they stand, without it, at once; a door, window or wall-hung
    // object that no wall holds then goes (destroyIfOffTheWalls).
    void rehangObjectsOff(Element* element);
    // Destroys a door or window that stands in no wall: its first record
    // names no segment, or its centre does not stand in that segment's wall
    // (OpeningWallReach::standsIn: beside the wall, past its end, or out of
    // its altitude band), unless it stands so in another wall, where it is
    // hung then (hangInAWallItStandsIn). A wall-hung object whose first
    // record names a segment goes when its footprint lies further from that
    // segment than a side of the wall is thick; one hung on anything else,
    // and every other object, is left alone. Undoable.
    void destroyIfOffTheWalls(Object* object);

    // Drops from every object's legacy record (main and secondary) a wall
    // segment that no longer exists as such: its start node without a list,
    // without a next node, or in another list than the record's. Run by
    // every load; no command.
    void dropUnfittingLegacyRecords();

    // Destroys every element without commands, the objects first; listeners
    // hear of each.
    void clear();

    // Persistence (StoreyPersistence.cpp) ------------------------------------

    // Appends every element but the chunks to the message, in element order,
    // then the object entries that could not be built at load.
    void save(proto::arch::Storey& message) const;
    // Builds the elements of this new, empty storey from the message, kind by
    // kind: nodes, lists, control points (told to nobody), wires, comments,
    // rooms, then the chunks, then the plan (through the architecture's
    // storey-node factory when there is one), then the objects and their
    // records; the load repairs end it.
    void load(const proto::arch::Storey& message);

    // Wall chunks -------------------------------------------------------------
    //
    // Chunks are generated by the control points and never saved or undone.
    // A control point whose chunks may be stale is only queued; reading the
    // walls regenerates the queued ones first.

    // Every chunk, after regenerating the queued control points.
    const std::vector<Wall*>& walls();
    // From a control point whose chunks turned (maybe) stale; once each.
    void addDirtyWallsControlPoint(ControlPoint* controlPoint);
    // Builds a chunk on the snapshot's control points (looked up by id), tells
    // wallCreated, then lists it. It keeps the snapshot's id, normally the
    // invalid one, and so stays out of the architecture's registry.
    Wall* createWall(const WallSnapshot& snapshot);
    Wall* createWall(ControlPoint* start, unsigned startSlice, ControlPoint* end, unsigned endSlice, float altitude,
                     float height, EWallType type);
    // Tells wallDestroyed, takes the chunk out of the lists (elementDestroyed),
    // deletes it.
    void destroyWallWithoutCommand(Wall* wall);
    // The chunk with the highest top, the first of equal ones; null without any.
    Wall* highestWall() const;
    // False as soon as a control point has no chunk; true for an empty storey.
    bool allControlPointsHaveWalls() const;
    // The first chunk joining the two control points whose altitude is within
    // 0.001 of the altitude; null when none.
    Wall* wallBetween(const ControlPoint* a, const ControlPoint* b, float altitude);
    // The chunk whose axis passes closest to the point, the first of equally
    // close ones; null without any. The second form skips chunks shorter
    // than the minimum length.
    Wall* nearestWall(const math::Vector2<float>& point) const;
    Wall* nearestWallLongerThan(const math::Vector2<float>& point, float minimumLength) const;
    // Whether an odd number of the room's walls cross the line through the
    // chunk's midpoint along its axis, a wall ending within the margin of
    // that line on the far side not counting.
    static bool hasOddNormalCrossings(const Wall* wall, const Room* room, float margin);

    // Background plan ------------------------------------------------------

    // The storey's plan; null when there is none.
    Plan* plan() const { return mPlan; }
    // Some element of the storey is a plan.
    bool hasPlan() const;
    // Called by the plan's constructor: enters the plan as the storey's plan
    // and tells planCreated. A plan still registered is destroyed first
    // (planDestroyed, elementDestroyed, deleted).
    void registerPlan(Plan* plan);
    // Undoable: an existing plan is destroyed by command first, so that the
    // replacement is one undo step with the creation; completes the id and
    // answers the storey's plan afterwards. Null, with nothing recorded,
    // without an id or an open group.
    Plan* createPlan(const PlanSnapshot& snapshot);
    // Builds and registers the plan under the snapshot's id (a new one when
    // it has none); null when no id is left.
    Plan* createPlanWithoutCommand(const PlanSnapshot& snapshot);
    // Undoable: destroys the storey's plan through a command.
    void destroyPlan(Plan* plan);
    // Tells planDestroyed, takes the plan out of the registry
    // (elementDestroyed), deletes it.
    void destroyPlanWithoutCommand(Plan* plan);

    void emptySlot() {}

    // Figures (StoreyFigures.cpp) --------------------------------------------
    //
    // Bound figures for the user interface, recomputed when a room, a node
    // list's floor or external polygon, constraint or altitude, a ceiling
    // flag or a wire end changes. Areas are in square metres, each room's
    // area taken in double and summed in float.

    // The sum of the indoor areas the rooms' labels read (each room's floor
    // less the lists it encloses at its level): of the covered rooms that no
    // covered room encloses, and of the rooms a covered room encloses at its
    // own level, which its floor leaves out.
    float indoorAreaSize() const { return mIndoorAreaSize.get(); }
    // The footprint, walls included, of the rooms at ground level that no
    // list carries.
    float outdoorAreaSize() const { return mOutdoorAreaSize.get(); }
    // The total length of the wires.
    float wiresLength() const { return mWiresLength.get(); }
    float indoorAreaSizeBinding();
    float outdoorAreaSizeBinding();
    float wiresLengthBinding();
    // Whether the room's contour counts indoors: no covered room's list
    // carries it, walking up from carrier to carrier (carrierOf gives a
    // list's carrier, null at the top). A chain that comes back to a list
    // it passed stops there (logged) and counts like one that reached the top.
    static bool isUncovered(const NodeList* contour,
                            const std::function<const NodeList*(const NodeList*)>& carrierOf)
    {
        return !coveringCarrier(contour, carrierOf);
    }
    // The list of that walk whose room shows its ceiling, or null.
    static const NodeList* coveringCarrier(const NodeList* contour,
                                           const std::function<const NodeList*(const NodeList*)>& carrierOf);
    // Moves the point onto the nearest wire end within the radius, the
    // excluded wire (may be null) left out; of equally near ends the first
    // in wire order wins. Unchanged when no end is that near.
    void snapToWireEnds(const Wire* excluded, math::Vector3<float>& point, float radius) const;

    // Control-point index ----------------------------------------------------
    //
    // The tree follows the control points lazily: a control point whose
    // position turns dirty is only queued; every query first evaluates the
    // queued positions, whose change slots move their entries.

    // From the control point's change slot, before it remembers the new
    // position: moves its entry from the remembered key to the new position.
    void onControlPointPositionChanged(ControlPoint* controlPoint);
    // From the control point's dirty slot: queues it.
    void onControlPointPositionDirty(ControlPoint* controlPoint);
    // Appends the control points in the box, bounds included.
    void queryControlPoints(const math::AABB2& box, std::vector<ControlPoint*>& out);
    // Appends the control points inside the ring or on its boundary; nothing
    // for a ring of fewer than three points.
    void queryControlPointsInRing(const math::Ring2<float>& ring, std::vector<ControlPoint*>& out);
    // Those of the ring whose span [z, z + height] overlaps
    // [bottom, bottom + height] with positive length.
    void queryControlPointsInRingAndRange(const math::Ring2<float>& ring, float bottom, float height,
                                          std::vector<ControlPoint*>& out);
    // Appends the control points closer than radius to the point in plan.
    void controlPointsNear(const math::Vector2<float>& point, float radius, std::vector<ControlPoint*>& out);
    // Those of the plan form whose span overlaps [point.z, point.z + height]
    // with positive length.
    void controlPointsNear(const math::Vector3<float>& point, float radius, float height,
                           std::vector<ControlPoint*>& out);
    // Node-list index ---------------------------------------------------------
    //
    // Lazy like the control-point index; its revision counter, read by the
    // queries, turns every binding that asked the index dirty as soon as any
    // node list's box turns dirty.

    // From the list's change slot, before it keeps the new box: moves its
    // entry from the kept box to the new one (only valid boxes have one).
    void onNodeListAABBChanged(NodeList* nodeList);
    // From the list's dirty slot: bumps the revision, queues the list.
    void onNodeListAABBDirty(NodeList* nodeList);
    // Appends the node lists whose plan box meets the box (touching counts).
    void queryNodeLists(const math::AABB2& box, std::vector<NodeList*>& out);
    // Appends the node lists whose plan box meets the ring.
    void queryNodeListsInRing(const math::Ring2<float>& ring, std::vector<NodeList*>& out);
    size_t indexedNodeListCount() const;
    const std::set<NodeList*>& pendingNodeLists() const { return mPendingNodeLists; }
    unsigned nodeListRevision() const { return mNodeListRevision.value(); }

    // Node-segment index -------------------------------------------------------
    //
    // A node's entry is the box of its segment's footprint to the next node
    // (its virtual geometry); a node without a next node has none. Lazy and
    // revisioned like the node-list index.

    // From the node's change slot, before it remembers the new ring: moves
    // its entry from the box of the remembered ring to the new one's.
    void onNodeGeometryChanged(Node* node);
    // From the node's dirty slot: bumps the revision, queues the node.
    void onNodeGeometryDirty(Node* node);
    // Appends the nodes whose segment box meets the box (touching counts).
    void queryNodes(const math::AABB2& box, std::vector<Node*>& out);
    // Those whose segment box meets the box in plan and whose segment span
    // [altitude, altitude + next anchor's left height] overlaps the box's
    // vertical extent with positive length.
    void queryNodesInBox(const math::AABB3& box, std::vector<Node*>& out);
    // Appends the nodes whose segment box meets the ring; nothing for a ring
    // of fewer than three points.
    void queryNodesInRing(const math::Ring2<float>& ring, std::vector<Node*>& out);
    // Nodes whose list altitude is within 0.001 of the altitude and whose
    // footprint's edges cross the ring's.
    void queryNodesCrossingRingAt(const math::Ring2<float>& ring, float altitude, std::vector<Node*>& out);
    // Nodes whose list altitude lies strictly within
    // (bottom - 0.001, bottom + height + 0.001) and whose footprint's edges
    // cross the ring's.
    void queryNodesCrossingRingBetween(const math::Ring2<float>& ring, float bottom, float height,
                                       std::vector<Node*>& out);
    size_t indexedNodeCount() const;
    const std::set<Node*>& pendingNodes() const { return mPendingNodes; }
    unsigned nodeRevision() const { return mNodeRevision.value(); }
    // Every node, in creation order.
    const std::vector<Node*>& nodes() const { return mNodes.get(); }

    // Object index (StoreyObjectIndex.cpp) ------------------------------------
    //
    // Lazy like the node-list index. An object whose transform is being
    // evaluated when a query flushes stays queued for the next query. A query
    // over a few cells of the plan depends on those cells only; a queued
    // object is brought into the index before any value that depends on a
    // cell is read (utilities::DeferredReadWork), so a move dirties only the
    // cells the object leaves and enters. A query over a wider box depends on
    // the revision, which any object turning dirty raises.

    // From the object's change slot, before it keeps the new box.
    void onObjectAABBChanged(Object* object);
    // From the object's dirty slot: bumps the revision, queues the object.
    void onObjectAABBDirty(Object* object);
    // Appends the objects whose plan box meets the box (touching counts) and
    // whose vertical extent reaches [bottom, bottom + height], bounds included.
    void queryObjects(const math::AABB2& box, float bottom, float height, std::vector<Object*>& out);
    // Those of queryObjects that are roofs. The query depends only on the
    // roofs: an opening or a piece of furniture that appears, moves or goes
    // leaves it clean.
    void queryRoofObjects(const math::AABB2& box, float bottom, float height, std::vector<Object*>& out);
    // Those of queryObjects over the ring's box that pass the filter and
    // whose plan box meets the ring.
    void queryObjectsInRing(const math::Ring2<float>& ring, float bottom, float height,
                            const std::function<bool(Object*)>& filter, std::vector<Object*>& out);
    // Replaces out with the objects of the architecture's current storey
    // whose boxes reach [altitude, altitude + height] and whose plan boxes
    // meet the ring (StoreyCollidingObjects.cpp).
    void queryCollidingObjects(const math::Ring2<float>& ring, float altitude, float height,
                               std::vector<Object*>& out);
    size_t indexedObjectCount() const;
    const std::set<Object*>& pendingObjects() const { return mPendingObjects; }
    unsigned objectRevision() const { return mObjectRevision.value(); }

    // Entries in the control-point tree, pending or not.
    size_t indexedControlPointCount() const;
    // Control points waiting for the next query.
    const std::set<ControlPoint*>& pendingControlPoints() const { return mPendingControlPoints; }

    // Object placement (StoreyObjectPlacement.cpp) -------------------------

    // The object's local box against a surface, for its transform.
    using ObjectBoxFunction = std::function<math::AABB3(const ConstraintSurface&, const math::Transform3&)>;

    // Brings an object from startTransform against the candidate surfaces,
    // pass after pass: each pass moves it along one surface's normal (slid
    // into the planes of the surfaces already attached) onto the best
    // surface within snapDistance, and attaches that surface; a surface whose
    // normal direction is already attached is not tried again. Hole objects
    // stop after one pass. Answers the placed transform and fills attached
    // (cleared first), wall faces first for wall objects and last for the
    // others. Both box functions and both transforms must be given: without
    // them an ERROR is logged and the start transform (the identity without
    // one) comes back with nothing attached. Reads nothing of any storey.
    static math::Transform3 placeObjectOnSurfaces(
        const ObjectBoxFunction& boxWhenFree, const ObjectBoxFunction& boxWhenAttached,
        const math::Transform3* referenceTransform, const math::Transform3* startTransform,
        const ConstraintSurface& currentSurface, const std::vector<Element*>& ignoredElements, float snapDistance,
        bool oneSidedWhenFree, bool oneSidedWhenAttached, bool requireOverlap, EConstraintType constraintType,
        bool orientToWalls, bool useCollisionPolygons, const std::vector<ConstraintSurface>& candidates,
        std::vector<ConstraintSurface>& attached);

    // Surface collection (StoreySurfaceCollection.cpp) ------------------------

    // Appends (never clears) the surfaces an object may be placed against, in
    // this order: the wall sides at the nodes that carry the walls (each
    // distinct surface once), the surfaces of the objects, the ground (or,
    // viewed in 2D with visibleOnly above altitude 0, the plane of the viewed
    // level, "Virtual2D"), then per room its floor, top slab top and ceiling.
    // The flags admit node surfaces by their id part (wallSides "_side",
    // wallCenters "_center", roofEdges "_roof_edge"; "_gable" only with
    // gables), keep only the sides by a room with a shown ceiling when
    // ceilingSidesOnly finds one, and with facingWallsOnly only the node
    // surfaces that point faces. Object surfaces are admitted by their id part
    // (objectSidesOut, objectCentersOut, objectSidesIn, objectBooleans "Boolean_"),
    // roofs taking part with roofTops or roofs, the others with otherObjects;
    // the excluded object never takes part. visibleOnly asks the installed
    // SceneQuery and skips what the scene does not show. With a region, only
    // the walls whose carrying node's footprint meets it (found in the node
    // index) offer their surfaces, in the same order.
    void collectConstraintSurfaces(bool wallSides, bool wallCenters, bool ceilingSidesOnly, bool roofEdges,
                                   bool gables, bool objectSidesOut, bool objectCentersOut, bool objectSidesIn,
                                   bool objectBooleans, bool roofTops, bool roofs, bool otherObjects, bool floors,
                                   bool ceilings, bool facingWallsOnly, const math::Vector3<float>& point,
                                   bool visibleOnly, const Object* excludedObject,
                                   std::vector<ConstraintSurface>& surfaces, const math::AABB2* region = nullptr);

    // Debug dumps for the GeoGebra geometry tool (StoreyDumps.cpp) ------------
    //
    // Each writes its header lines, then quoted entries, one log line each,
    // forming one "Execute[{" ... "}]" command, to the log at DUMP; every
    // number has nine decimals.

    // "ControlPoint<id>" as the vertical segment from the control point up by
    // its height, in id order.
    void dumpControlPoints() const;
    // "NodeList<id>__Alt<altitude in cm, truncated>" with the list's own text.
    void dumpNodeLists() const;
    // "Node<id>__NL<list id>" at (x, y, list altitude) (0 for both without a
    // list); then one INFO line per node with its four side heights.
    void dumpNodes() const;
    // The node lists within 0.001 of the altitude of the architecture's level
    // at the index, then their nodes as plan points. An index outside the
    // levels logs an ERROR and writes nothing.
    void dumpGeoGebra(int storeyIndex) const;
    // Every node list, then every node, as dumpGeoGebra writes them.
    void dumpNodesAndNodeLists() const;
    // "Wall<debug name>" as the upright rectangle between the chunk's control
    // points, from its altitude up by its height.
    void dumpWalls();

private:
    // A door or window is hung, where it stands, on the segment whose wall
    // it stands in by its centre (OpeningWallReach::standsIn), the one
    // whose axis runs nearest its centre, by a single record on a side's
    // centre plane. Answers whether it stands in that wall then; false,
    // changing nothing, when no wall holds it so. Undoable.
    bool hangInAWallItStandsIn(Object* object);
    // An object destroyIfOffTheWalls would take is first attached again
    // where it stands, and goes only if it still stands off. Undoable.
    void rehangIfOffItsWall(Object* object);
    // Notes the control points of the node and of its neighbours in its
    // list: a deletion there may leave a wall's end free.
    void noteEndsAround(const Node* node);
    // At each noted control point left with a single node, the end of an
    // open list, that end is free: a door or window held first by the
    // segment ending there that reaches past it is moved back along the
    // segment until it no longer does, or goes when the segment is shorter
    // than it. Forgets the noted points. Undoable.
    void keepOpeningsOffFreedEnds();
    // Node-list and node entries of dumpGeoGebra, for the lists and nodes
    // whose list altitude the test accepts.
    template <typename AltitudeTest>
    void dumpNodeListsAndNodesWhere(AltitudeTest accepts) const;

    // The repairs that end every load (StoreyLoadRepairs.cpp), in the order
    // they run; nothing of them reaches the undo history. The places are
    // the objects' world transforms as the file holds them, by id.
    void runLoadRepairs(const std::map<Id, math::Transform3>& savedPlaces);
    // After the completion of an imported project: removes each node that
    // stands exactly where its neighbour in its list does (a segment of no
    // length, which has no direction for its sides), the segment after it
    // keeping its sides, until none is left; lists are not brought below
    // two nodes.
    void removeNodesOnTheirNeighbour();
    // Opens each closed node list of two nodes (one segment run there and
    // back, which sides and records cannot tell apart) after its second
    // node, with its room; records naming the room or the second node's
    // segment are forgotten.
    void openRingsOfTwoNodes();
    // Removes the node lists with fewer than two nodes, with their lone node
    // and its control point when that holds nothing else, then the nodes of
    // no list.
    void repairShortNodeLists();
    // Gives the walls around every room the height of its highest linked
    // side.
    void repairRoomWallHeights();
    // Completes a project converted from the older format, once, inside the
    // load repairs (StoreyV2Completion.cpp): removes the nodes that repeat
    // another node of their list and the control points left without nodes
    // (with the rooms of their walls), runs the merge solver over each free
    // wall and each room, and attaches the wall objects to the walls again.
    void loadV2Project();
    // The duplicate nodes and the control points without nodes of
    // loadV2Project, destroyed without command.
    void removeV2DuplicateNodes();
    void removeV2NodelessControlPoints();
    // Before the element is destroyed without command, which detaches no
    // object: the objects' records forget it (a legacy record its segment or
    // support, the records in use their entries on it). The count of objects
    // whose records changed.
    int forgetInObjectRecords(const Element* element);
    // forgetInObjectRecords before a load repair destroys the element, with
    // an ERROR line when records named it: a record left on the element
    // would be read after it is gone.
    void forgetBeforeRepair(const Element* element);
    // A load repair's destruction of a control point: forgetBeforeRepair,
    // then the command, in the repair's group.
    void destroyControlPointInRepair(ControlPoint* point);
    // Before a list of fewer than two nodes goes: its objects standing on
    // one of its segments take the room under them (or a free record), and
    // those whose second support is the list lose it; by command, in the
    // repair's group (StoreyShortListObjects.cpp).
    void releaseObjectsOfShortList(NodeList* list);
    // What destroying an object does to the objects it carries: a roof's go
    // with it (undoable), the others are re-attached without it, by command
    // or, for the destruction without command, without (StoreyDetachedObjects.cpp).
    void releaseCarriedObjects(Object& carrier);
    void releaseCarriedObjectsWithoutCommand(Object& carrier);
    // A list that loses all but one node after a move releases its objects the same way.
    friend class NodeList;
    // destroyNodeList, skipping the lists already in `visited` (a cycle of
    // constraints cannot recurse without end).
    void destroyNodeList(NodeList* nodeList, std::set<Id>& visited);
    // The steps every registration shares; false for a null element.
    bool enterElement(Element* element);
    // Tells the user, through the platform's error box (logged at ERROR
    // without a platform), that the model's box is not centred on the
    // origin in plan within 1 cm; wall objects and dormers are exempt.
    static void reportUncentredModel(const ObjectSnapshot& snapshot);
    // The snapshot's id, reserved, or a new one when it is invalid; the
    // invalid id when none is left.
    Id takeSnapshotId(Id id);
    // False, with an ERROR naming the operation, when no command group is
    // open: the undoable operations that loop until a command took effect
    // must not start then.
    bool canRecord(const char* operation) const;
    // destroyNode, then the dissolution of the node's control point, which
    // appends the nodes it removed to removed.
    void destroyNodeAndDissolve(Node* node, std::vector<Node*>& removed);
    // Destroys every registered plan.
    void removePlanElements();
    // Builds the objects of the message through the storey-node factory,
    // loads each, then their records once all exist (StoreyObjects.cpp). An
    // entry no factory builds is kept as it was read. Answers the world
    // transforms the file gives the objects built, by id.
    std::map<Id, math::Transform3> loadObjects(const proto::arch::Storey& message);
    // Re-expresses every object's records for the world transform it stands
    // at, so that the repairs before leave every object in place. Records
    // found on their surfaces are kept as they are when there are several
    // (the solver placed the object from all of them together), or when
    // the object stands at its saved place.
    void reexpressObjectRecords(const std::map<Id, math::Transform3>& savedPlaces);
    // Gives every object the legacy record its world transform gives, wall
    // sides searched (hidden ones too) when its first record is on a node;
    // no command (StoreyLegacyRecords.cpp). The file does not keep the
    // record, so loading ends with it.
    void rebuildLegacyRecords();
    // Evaluates the position of every queued control point, then empties
    // the queue.
    void flushControlPoints();
    // Reads the revision (recorded), evaluates every queued list's box, then
    // empties the queue.
    void flushNodeLists();
    // Reads the revision (recorded), evaluates every queued node's segment
    // footprint, then empties the queue.
    void flushNodes();
    // Reads the revision (recorded), evaluates every queued object's box
    // except those whose transform is being evaluated, which stay queued
    // (evaluateQueuedObjects).
    // With `roofs`, the same for the queued roofs only, reading the roofs'
    // revision: the other objects' boxes are not evaluated, so a roof query
    // made inside a wall's or a node's evaluation never evaluates an opening
    // of that wall.
    void flushObjects(bool roofs = false);
    // The queue's part of flushObjects for the objects, without reading the
    // revision and without recording the boxes it evaluates into the running
    // binding: what the cells and the deferred read run.
    void evaluateQueuedObjects();
    // Evaluates the box of every queued object (of every queued roof) but
    // those whose transform is being evaluated, which stay queued.
    void evaluateQueue(bool roofs);
    // Queues the object for the next query, and for the next read of a value
    // that depends on a cell.
    void queueObject(Object* object);
    // The object index seen per square cell of the plan: a query depends on
    // the cells its box covers, so an object that moves or appears elsewhere
    // leaves it clean (StoreyObjectCell.h).
    class ObjectCell;
    using ObjectCells = std::unordered_map<uint64_t, std::unique_ptr<ObjectCell>>;
    // Records the read of every cell the box covers, creating them as
    // needed; a box over too many cells depends on the whole index instead.
    // The roof cells see only the roofs' changes.
    void recordObjectCells(const math::AABB2& box, bool roofs = false);
    // Counts a change of the index inside the box in each of the cells it
    // covers; their readers turn dirty.
    static void touchObjectCells(ObjectCells& cells, const math::AABB2& box);
    // Makes the cells the box covers dirty without counting a change: their
    // readers look again, and run again only if a cell's count moved.
    void markObjectCellsDirty(const math::AABB2& box);
    // Calls visit on every existing cell that the box covers, or on every
    // cell for a box too wide to walk.
    template <typename Visit>
    static void forEachObjectCell(ObjectCells& cells, const math::AABB2& box, Visit visit);
    // The candidates of queryNodes over the ring's box whose list altitude
    // passes the test and whose footprint crosses the ring.
    template <typename AltitudeTest>
    void queryNodesCrossingRing(const math::Ring2<float>& ring, AltitudeTest altitudeTest, std::vector<Node*>& out);

    Architecture* mArchitecture;
    utilities::BasicVectorProperty<std::vector<Element*>, Storey, &Storey::emptySlot> mElements;
    utilities::BasicVectorProperty<std::vector<Comment*>, Storey, &Storey::emptySlot> mComments;
    utilities::BasicMapProperty<std::map<Id, ControlPoint*>, Storey, &Storey::emptySlot> mControlPoints;
    utilities::BasicVectorProperty<std::vector<Node*>, Storey, &Storey::emptySlot> mNodes;
    utilities::BasicVectorProperty<std::vector<NodeList*>, Storey, &Storey::emptySlot> mNodeLists;
    utilities::BasicVectorProperty<std::vector<Room*>, Storey, &Storey::emptySlot> mRooms;
    utilities::BasicVectorProperty<std::vector<Wall*>, Storey, &Storey::emptySlot> mWalls;
    // Control points whose chunks may be stale, each once.
    std::vector<ControlPoint*> mDirtyWallsControlPoints;
    utilities::ListenerList<StoreyListener> mListeners;
    std::vector<Element*> mInvalidAtFrameStart;
    Plan* mPlan = nullptr;
    std::set<ControlPoint*> mPendingControlPoints;
    std::unique_ptr<ControlPointIndex> mControlPointIndex;
    std::set<NodeList*> mPendingNodeLists;
    std::unique_ptr<BoxIndex<NodeList>> mNodeListIndex;
    utilities::BasicProperty<unsigned, Storey, &Storey::emptySlot> mNodeListRevision;
    std::set<Node*> mPendingNodes;
    std::unique_ptr<BoxIndex<Node>> mNodeIndex;
    utilities::BasicProperty<unsigned, Storey, &Storey::emptySlot> mNodeRevision;
    // The list being deleted: its unlinking must not queue it again.
    NodeList* mLeavingNodeList = nullptr;
    utilities::BasicVectorProperty<std::vector<Wire*>, Storey, &Storey::emptySlot> mWires{this};
    utilities::BasicVectorProperty<std::vector<Object*>, Storey, &Storey::emptySlot> mObjects{this};
    utilities::BasicVectorProperty<std::vector<Object*>, Storey, &Storey::emptySlot> mRoofObjects{this};
    std::set<Object*> mPendingObjects;
    std::vector<DetachedObject> mDetachedObjects;
    // The control points noted by noteEndsAround since a deletion last ended.
    std::vector<Id> mNotedEnds;
    std::unique_ptr<BoxIndex<Object>> mObjectIndex;
    utilities::BasicProperty<unsigned, Storey, &Storey::emptySlot> mObjectRevision{this, 0u};
    ObjectCells mObjectCells;
    // Bumped only by the roofs, whose cells read it instead of the revision;
    // the roofs among the queued objects.
    utilities::BasicProperty<unsigned, Storey, &Storey::emptySlot> mRoofObjectRevision{this, 0u};
    std::set<Object*> mPendingRoofObjects;
    ObjectCells mRoofObjectCells;
    utilities::Property<float, Storey, &Storey::indoorAreaSizeBinding, &Storey::emptySlot> mIndoorAreaSize{this};
    utilities::Property<float, Storey, &Storey::outdoorAreaSizeBinding, &Storey::emptySlot> mOutdoorAreaSize{this};
    utilities::Property<float, Storey, &Storey::wiresLengthBinding, &Storey::emptySlot> mWiresLength{this};
    // The serialised entries of the objects that could not be built at load;
    // saved back unchanged after the other objects.
    std::vector<std::string> mUnbuiltObjects;
    // Last, so that it is withdrawn before anything it touches goes.
    utilities::DeferredReadWork mQueuedObjectsWork{[this] { evaluateQueuedObjects(); }};
};
} // namespace arch
