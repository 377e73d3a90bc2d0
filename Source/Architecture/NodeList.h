#pragma once

#include "Architecture/Element.h"
#include "Architecture/NodeListConstraint.h"
#include "Math/AABB2.h"
#include "Math/Polygon.h"
#include "Math/Ring2.h"
#include "Math/Vector2.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/BasicVectorProperty.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace proto
{
namespace arch
{
class NodeList;
}
} // namespace proto

namespace arch
{
class ControlPoint;
class Node;
class Room;
class Wall;
struct MergeCandidate;

// A chain (open) or ring (closed) of nodes: the line walls stand on, or the
// contour of a room. Walks start at the first node and follow the next links
// until a node has none or the walk is back at the first node; reading the
// nodes that way records the first node at every step.
class NodeList : public Element
{
public:
    NodeList(Storey* storey, Id id);
    // Releases its room and unlinks every node (the nodes themselves stay).
    ~NodeList() override;

protected:
    // Tell the storey's node-list index, then keep the box.
    void onAABBChanged() override;
    void onAABBDirtyChanged() override;

public:

    NodeList* asNodeList() override { return this; }
    const NodeList* asNodeList() const override { return this; }
    // Flat at the altitude, over the side points of every segment; empty
    // without segments.
    math::AABB3 computeWorldAABB() const override;

    Node* firstNode() const { return mFirstNode.get(); }
    // The last node of a chain; in a ring the first node.
    Node* lastNode() const { return mLastNode.get(); }
    uint32_t nodeCount() const { return mNodeCount.get(); }
    bool closed() const { return mClosed.get(); }
    float altitude() const { return mAltitude.get(); }
    // The objects whose constraint lies on this list. Distinct from the
    // element's attached objects (Element::objects), which it hides here.
    const std::vector<Object*>& objects() const { return mConstrainedObjects.get(); }
    void addObject(Object* object) { mConstrainedObjects.appendIfAbsent(object); }
    void removeObject(Object* object) { mConstrainedObjects.erase(object); }

    // Appends the nodes in walk order.
    void nodes(std::vector<Node*>& out) const;
    // Appends each node's control point once, in walk order.
    void collectControlPoints(std::vector<ControlPoint*>& out) const;
    // The first node within `tolerance` of the point on both axes.
    Node* nodeAt(const math::Vector2<float>& point, float tolerance) const;
    bool containsNode(const Node* node) const;
    bool containsControlPoint(const ControlPoint* controlPoint) const;
    // The nodes the walk reaches.
    uint32_t countLinkedNodes() const;
    // The first node of the segment nearest to the point, within maxDistance
    // (the first in walk order on a tie), with the closest point on it; null,
    // with nothing written, when none is close enough.
    Node* nearestSegment(const math::Vector2<float>& point, math::Vector2<float>& closestPoint,
                         float maxDistance) const;
    // The highest visible wall side of the linked anchors; 0 without any.
    float maxHeight() const;
    // The altitude, less the room's bottom slab thickness when the list is
    // a room's contour.
    float slabBottomAltitude() const;
    // Shapes of the list, each evaluated when read while dirty and telling
    // its readers only when it changed.
    // A ring: the node positions in walk order, as traced; empty for an open
    // list and for fewer than three points or an area within 0.001.
    const math::Ring2<float>& unorderedPolygon() const { return mUnorderedPolygon.get(); }
    // That ring counter-clockwise.
    const math::Ring2<float>& polygon() const { return mPolygon.get(); }
    // That ring pulled in by a millimetre.
    const math::Ring2<float>& polygonSmaller() const { return mPolygonSmaller.get(); }
    // Outlines (NodeListOutlines.cpp): rings of a closed list, counter-
    // clockwise, points closer than 0.001 merged, empty when their area is
    // within 0.001. Where walls split an outline in parts, the largest part
    // is kept and the others are logged as a WARNING.
    // The polygon minus the visible walls standing at the list's altitude.
    const math::Ring2<float>& floorPolygon() const { return mFloorPolygon.get(); }
    // The same at the ceiling of the list's room; empty without a room.
    const math::Ring2<float>& ceilingPolygon() const { return mCeilingPolygon.get(); }
    // The polygon grown by the walls along the list whose anchors show;
    // empty for a polygon without area or crossing itself.
    const math::Ring2<float>& externalPolygon() const { return mExternalPolygon.get(); }
    const math::AABB2& externalPolygonAABB() const { return mExternalPolygonAABB.get(); }
    // The polygon grown by the top-slab bands of the chunks under the room's
    // top slab; empty without a room.
    const math::Ring2<float>& topSlabPolygon() const { return mTopSlabPolygon.get(); }
    // The outer faces of the chunks of the room's floor slab, joined around
    // the list; empty without a room.
    const math::Ring2<float>& bottomSlabPolygon() const { return mBottomSlabPolygon.get(); }
    // Appends, each once, the chunks along the list's segments whose band
    // (shrunk by 0.001 at both ends) overlaps the list's wall band; with
    // slabs and a room the band reaches through the room's floor and top
    // slab.
    void collectWalls(std::vector<Wall*>& out, bool withSlabs) const;

    // Support (NodeListSupport.cpp) --------------------------------------------
    // Where the list comes to rest when lowered by up to `depth`: the highest
    // top slab, within [altitude - depth, altitude] (0.001 tolerance), of a
    // room under it that is not one of the excluded lists; altitude - depth
    // when none. A contour looks for rooms sharing area with its polygon, any
    // other list for rooms that one of its segments reaches into.
    float supportAltitude(float depth, const std::vector<NodeList*>& excluded) const;
    // Whether the segment from a to b reaches into the ring (of at least two
    // points): an end or its midpoint inside by the even-odd rule, or the
    // segment crossing one of the ring's edges.
    static bool segmentReachesInto(const math::Ring2<float>& ring, const math::Vector2<float>& a,
                                   const math::Vector2<float>& b);

    // An open list: the node positions in walk order; empty when closed.
    const math::LineString2<float>& lineString() const { return mLineString.get(); }
    // The runs of consecutive collinear segments, as (first node, last node).
    using NodeRun = std::pair<Node*, Node*>;
    const std::vector<NodeRun>& cotationRuns() const { return mCotationRuns.get(); }
    // The room when the list is closed and traced the way asked (clockwise
    // or counter-clockwise); null otherwise.
    Room* orientedRoom(bool clockwise) const;

    // Neighbours ---------------------------------------------------------------
    // The node lists whose plan box meets this list's box (this list too).
    const std::vector<NodeList*>& rtreeIntersectedNodeLists() const { return mRtreeIntersectedNodeLists.get(); }
    // The innermost closed list that carries this one: at the same altitude
    // one whose polygon contains this list; at another level one that
    // carries a room right under this list.
    const NodeListConstraint& constraint() const { return mConstraint.get(); }
    // Whether the constraint is being evaluated right now (a neighbour's
    // evaluation leaves this list out rather than re-entering it).
    bool isConstraintUpdating() const { return mConstraint.isUpdating(); }
    // The lists whose constraint is this list.
    const std::vector<NodeList*>& constrainedNodeLists() const { return mConstrainedNodeLists.get(); }
    // Appends the carried lists, then each one's own, depth first after the
    // whole first level. A list met again is not followed twice.
    void collectConstrainedNodeLists(std::vector<NodeList*>& out) const;

    // Segment attachment (NodeListSegmentAttachment.cpp) ------------------------
    // Attaches each node onto the segments of other lists passing at its
    // control point (moving the control point onto them), then inserts into
    // this list's segments a node at every control point of another list
    // standing on them (moving nothing). Lists in excluded are left alone by
    // both steps; every node created is appended to created. Undoable.
    void attachOntoSegments(const std::vector<NodeList*>& excluded, std::vector<Node*>& created);
    // The candidates of the same two steps, changing nothing: each node onto
    // the segments passing at it, and each control point of another list
    // standing on a segment of this list, with the segment moved onto it.
    void collectSegmentCrossings(const std::vector<NodeList*>& excluded, std::vector<MergeCandidate>& out) const;

    // The room resting on this list, or null; set by the room.
    Room* room() const { return mRoom.get(); }
    void setRoomWithoutCommand(Room* room) { mRoom.set(room); }

    // Undoable link edits; each pushes one command. An insertion moves the
    // records of the objects beyond the new node on the previous node's
    // segment to the new node, in place; a removal first records each
    // object attached to the node, with the surface it stood on, as
    // detached (NodeListObjectMoves.cpp).
    void addNodeAfter(Node* node, Node* previousNode);
    void appendNode(Node* node);
    void removeNode(Node* node);
    void close();
    void openAfter(Node* node);
    // Moves the nodes after `node` into a new list at the same altitude,
    // undoably. The segments between the moved nodes move whole: the objects
    // standing on them keep their records in use, and those whose legacy
    // record starts on a moved node (first or second wall) go to the new
    // list with it. The segment from `node` goes: what stood on it waits
    // with the detached objects.
    NodeList* splitAt(Node* node);
    // Undoable; the current altitude adds no command.
    void setAltitude(float altitude);

    // Clean-up after moves (NodeListCleanup.cpp) -------------------------------
    //
    // Both record their commands in the open group.

    // Called by a node of the list before it moves to position: an object
    // standing on a segment of the node that the move shrinks below 0.01
    // (by its first record in use, or by its legacy record) is destroyed
    // when it is a Wall or WallAttached object, and otherwise takes the
    // room record found for its transform; its records in use on the
    // segment go, and it is re-attached where it stands.
    void onNodeMoved(Node* node, const math::Vector2<float>& position);
    // Called once the node stands at its new place: a door, window or other
    // wall-hung object placed by a record on one of the node's two segments
    // that no longer lies within that segment is slid back along it (its
    // side, depth and height kept), or destroyed when the segment is too
    // short to hold it.
    void keepObjectsOnSegmentsOf(Node* node);
    // Merges every node into its predecessor when both stand on one control
    // point, moving the objects on it onto the kept node; a ring left with
    // two nodes is opened (its room destroyed). A list left with fewer than
    // two nodes is destroyed, its last node's control point appended to out
    // (and destroyed when that node was its only one), and the answer is
    // true; otherwise false.
    bool mergeCoincidentNodes(std::vector<ControlPoint*>& out);

    // Direct link edits, run by the commands. A previous node that is the
    // node itself or null inserts at the front.
    void addNodeAfterWithoutCommand(Node* node, Node* previousNode);
    void appendNodeWithoutCommand(Node* node);
    void removeNodeWithoutCommand(Node* node);
    void closeWithoutCommand();
    void openAfterWithoutCommand(Node* node);
    // Closes the list again as the ring it was, starting at the node: also a
    // ring that deletions left with a single node, which closing a chain
    // would not make (the undo of an opening).
    void restoreRingWithoutCommand(Node* first);
    // Makes the node the first (and last) of the ring; nothing for an open
    // list, a null node or a node of another list.
    void restartRingAtWithoutCommand(Node* node);
    void setAltitudeWithoutCommand(float altitude) { mAltitude.set(altitude); }
    // Swaps every node's links and the two ends.
    void reverse();
    void checkConsistency() const {}

    // Reads the nodes by id from the storey; an id that names no node, or a
    // node already in a list, is skipped with an ERROR.
    void load(const proto::arch::NodeList& message);
    void save(proto::arch::NodeList& message) const;

    // Debug texts for the GeoGebra geometry tool (NodeListDumps.cpp) ---------
    // No node: "{}"; one node: its plan point "Point[{x,y}]"; a ring:
    // "Polygon[" + each node's "(x,y,altitude)" in walk order + "]"; a chain:
    // "{" + "Segment[p,q]" per segment, separated by "," + "}".
    std::string dumpGeoGebra() const;
    // The outline by node names: "{}", "Node<id>", or "Polygon[Node<id>,...]"
    // for two nodes or more, open or closed.
    std::string dumpGeoGebraNodeIds() const;
    // Writes one line to standard output: where to paste, the label and
    // dumpGeoGebra.
    void printGeoGebra(const std::string& label) const;

private:
    // Calls visit(node) along the walk; stops early when visit returns false.
    template <typename Visit>
    void walk(Visit visit) const;
    // Links the last node back to the first, unless the ring is already linked.
    void linkEnds();
    // The object steps of the undoable edits (NodeListObjectMoves.cpp).
    void moveObjectsToInsertedNode(Node* node, Node* previousNode);
    void handOverObjectsStartingAt(const Node* start, NodeList* to);
    math::Ring2<float> unorderedPolygonBinding();
    math::Ring2<float> polygonBinding();
    math::Ring2<float> polygonSmallerBinding();
    math::LineString2<float> lineStringBinding();
    math::Ring2<float> floorPolygonBinding();
    math::Ring2<float> ceilingPolygonBinding();
    math::Ring2<float> externalPolygonBinding();
    math::AABB2 externalPolygonAABBBinding();
    math::Ring2<float> topSlabPolygonBinding();
    math::Ring2<float> bottomSlabPolygonBinding();
    // The polygon minus the visible walls along the list standing at the
    // altitude, finished.
    math::Ring2<float> polygonWithoutWallsAt(float altitude, const char* what) const;
    // Keeps the largest part's outer ring (logging the dropped ones), then
    // merges close points, empties a ring without area, turns it
    // counter-clockwise.
    math::Ring2<float> finishRing(const std::vector<math::Polygon2>& parts, const char* what) const;
    std::vector<NodeRun> cotationRunsBinding();
    std::vector<NodeList*> rtreeIntersectedNodeListsBinding();
    NodeListConstraint constraintBinding();
    std::vector<NodeList*> constrainedNodeListsBinding();
    // The lists sharing a control point with this one whose vertical band
    // meets this list's (or that stand at its altitude), each once.
    void collectCandidatesBySharedControlPoints(std::vector<NodeList*>& out) const;
    // Whether this closed list, with its altitude and top, contains a list
    // at `altitude` with this polygon or these segments.
    bool containsAt(const NodeList& inner) const;

    utilities::BasicProperty<Node*, NodeList, &NodeList::emptySlot> mFirstNode;
    utilities::BasicProperty<Node*, NodeList, &NodeList::emptySlot> mLastNode;
    utilities::BasicProperty<uint32_t, NodeList, &NodeList::emptySlot> mNodeCount;
    utilities::BasicProperty<bool, NodeList, &NodeList::emptySlot> mClosed;
    utilities::BasicVectorProperty<std::vector<Object*>, NodeList, &NodeList::emptySlot> mConstrainedObjects;
    utilities::BasicProperty<float, NodeList, &NodeList::emptySlot> mAltitude;
    utilities::BasicProperty<Room*, NodeList, &NodeList::emptySlot> mRoom;
    utilities::Property<math::Ring2<float>, NodeList, &NodeList::unorderedPolygonBinding, &NodeList::emptySlot>
        mUnorderedPolygon;
    utilities::Property<math::Ring2<float>, NodeList, &NodeList::polygonBinding, &NodeList::emptySlot> mPolygon;
    utilities::Property<math::Ring2<float>, NodeList, &NodeList::polygonSmallerBinding, &NodeList::emptySlot>
        mPolygonSmaller;
    utilities::Property<math::LineString2<float>, NodeList, &NodeList::lineStringBinding, &NodeList::emptySlot>
        mLineString;
    utilities::Property<math::Ring2<float>, NodeList, &NodeList::floorPolygonBinding, &NodeList::emptySlot>
        mFloorPolygon;
    utilities::Property<math::Ring2<float>, NodeList, &NodeList::ceilingPolygonBinding, &NodeList::emptySlot>
        mCeilingPolygon;
    utilities::Property<math::Ring2<float>, NodeList, &NodeList::externalPolygonBinding, &NodeList::emptySlot>
        mExternalPolygon;
    utilities::Property<math::AABB2, NodeList, &NodeList::externalPolygonAABBBinding, &NodeList::emptySlot>
        mExternalPolygonAABB;
    utilities::Property<math::Ring2<float>, NodeList, &NodeList::topSlabPolygonBinding, &NodeList::emptySlot>
        mTopSlabPolygon;
    utilities::Property<math::Ring2<float>, NodeList, &NodeList::bottomSlabPolygonBinding, &NodeList::emptySlot>
        mBottomSlabPolygon;
    utilities::Property<std::vector<NodeRun>, NodeList, &NodeList::cotationRunsBinding, &NodeList::emptySlot>
        mCotationRuns;
    utilities::Property<std::vector<NodeList*>, NodeList, &NodeList::rtreeIntersectedNodeListsBinding,
                        &NodeList::emptySlot>
        mRtreeIntersectedNodeLists;
    utilities::Property<NodeListConstraint, NodeList, &NodeList::constraintBinding, &NodeList::emptySlot> mConstraint;
    utilities::Property<std::vector<NodeList*>, NodeList, &NodeList::constrainedNodeListsBinding, &NodeList::emptySlot>
        mConstrainedNodeLists;
};
} // namespace arch
