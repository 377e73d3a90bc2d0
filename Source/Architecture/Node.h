#pragma once

#include "Architecture/ConstraintSurface.h"
#include "Architecture/ENodeAnchor.h"
#include "Architecture/EWallSide.h"
#include "Architecture/Element.h"
#include "Architecture/NodeAnchor.h"
#include "Math/Ring2.h"
#include "Math/Vector2.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/DirtySlotProperty.h"
#include "Utilities/Flags.h"
#include "Utilities/Property.h"

#include <memory>
#include <string>
#include <vector>

namespace proto
{
namespace arch
{
class Node;
}
} // namespace proto

namespace arch
{
class ControlPoint;
class NodeList;
class Wall;
struct MergeCandidate;
struct NodeSnapshot;

// A vertex of a node list, attached to a control point. Its two anchors
// carry the wall data of the segments towards the previous and the next node.
class Node : public Element
{
public:
    Node(Storey* storey, Id id, const math::Vector2<float>& position);
    ~Node() override;

    Node* asNode() override { return this; }
    const Node* asNode() const override { return this; }
    // A node has no volume: always the empty box.
    math::AABB3 computeWorldAABB() const override;

    const math::Vector2<float>& position() const { return mPosition.get(); }
    NodeList* nodeList() const { return mNodeList.get(); }
    // Set by the node list that links the node in or out.
    void setNodeListWithoutCommand(NodeList* nodeList) { mNodeList.set(nodeList); }
    ControlPoint* controlPoint() const { return mControlPoint.get(); }
    // Set by the control point that attaches or detaches the node.
    void setControlPointWithoutCommand(ControlPoint* controlPoint) { mControlPoint.set(controlPoint); }

    NodeAnchor* anchor(ENodeAnchor index) { return mAnchors[index].get(); }
    const NodeAnchor* anchor(ENodeAnchor index) const { return mAnchors[index].get(); }
    NodeAnchorSide* anchorSide(ENodeAnchor anchorIndex, ENodeAnchorSide sideIndex)
    {
        return mAnchors[anchorIndex]->side(sideIndex);
    }
    const NodeAnchorSide* anchorSide(ENodeAnchor anchorIndex, ENodeAnchorSide sideIndex) const
    {
        return mAnchors[anchorIndex]->side(sideIndex);
    }
    // The form the side commands use to find their side again.
    NodeAnchorSide* anchorSide(const NodeAnchorSideKey& key) { return anchorSide(key.first, key.second); }
    ENodeAnchorSide sideIndexOf(ENodeAnchor anchorIndex, const NodeAnchorSide* side) const;

    // The node across the anchor's link, or null.
    Node* neighbour(ENodeAnchor index) const;
    Node* prevNode() const { return neighbour(eNodeAnchorPrev); }
    Node* nextNode() const { return neighbour(eNodeAnchorNext); }
    // Each links one direction only; the node list links both.
    void setNeighbourWithoutCommand(ENodeAnchor index, Node* other);
    void setNextNodeWithoutCommand(Node* next) { setNeighbourWithoutCommand(eNodeAnchorNext, next); }
    void setPrevNodeWithoutCommand(Node* prev) { setNeighbourWithoutCommand(eNodeAnchorPrev, prev); }

    // Undoable; the current position adds no command.
    void setPosition(const math::Vector2<float>& position);
    void setPositionWithoutCommand(const math::Vector2<float>& position) { mPosition.set(position); }

    // A plain value: reading it records nothing, changing it tells nobody.
    util::Flags<ENodeFlag> flags() const { return mFlags; }
    // Undoable; the current flags add no command.
    void setFlags(util::Flags<ENodeFlag> flags);
    void setFlagsWithoutCommand(util::Flags<ENodeFlag> flags) { mFlags = flags; }

    // True at an open end, and where the list turns by more than about 2.5
    // degrees (or a neighbour sits on the node).
    bool isCorner() const;
    // The footprint of the segment to the next node, which must exist: the
    // node, its right side point, the next node's right side point, the next
    // node, the next node's left side point, the node's left side point.
    void computeVirtualGeometryToNextNode(math::Vector2<float>* points) const;
    // Six points of scratch space for that outline, shared by every node.
    // Main thread only.
    static math::Vector2<float>* virtualGeometryBuffer();
    // That outline as a ring, evaluated when dirty and read with dependency
    // recording; empty without a next node. The storey's node-segment index
    // holds the node under the box of this ring.
    const math::Ring2<float>& virtualGeometryToNextNode() const { return mVirtualGeometryToNextNode.get(); }
    // The ring last evaluated, without update or recording.
    const math::Ring2<float>& cachedVirtualGeometryToNextNode() const
    {
        return mVirtualGeometryToNextNode.cachedValue();
    }
    // The ring under whose box the node-segment index holds the node.
    const math::Ring2<float>& lastIndexedVirtualGeometry() const { return mLastIndexedVirtualGeometry; }

    // The top of the segment to the next node: the room's top slab when the
    // list carries a room with its ceiling shown, otherwise the top of the
    // next anchor's wall side.
    float topAltitudeWithSlabToNextNode() const { return mTopAltitudeWithSlabToNextNode.get(); }
    // The same top, raised by what stands on the segment under a roof;
    // another list running along the segment at or above that top keeps it
    // where it is. Without a next node, the top with slab.
    float topAltitudeWithSlabAndGableToNextNode() const { return mTopAltitudeWithSlabAndGableToNextNode.get(); }

    // Appends the chunks between this node's control point and its next
    // (previous) node's, in the control point's altitude order: every one
    // with all, otherwise those whose band overlaps the segment's, from the
    // list's altitude up by the anchor's height. Nothing without that
    // neighbour or a control point, or when both share one control point.
    void collectWallsToNextNode(std::vector<Wall*>& out, bool all) const;
    void collectWallsToPrevNode(std::vector<Wall*>& out, bool all) const;
    std::vector<Wall*> wallsToNextNode(bool all) const;
    std::vector<Wall*> wallsToPrevNode(bool all) const;
    // The first chunk towards the next node, in the control point's altitude
    // order, that is the bottom slab of its stack; null without one. Reads
    // the control point's chunks as they stand, since chunk bindings call it.
    Wall* lowestSlabWallToNextNode() const;

    // Wall surfaces (NodeWallSurfaces.cpp) ------------------------------------

    // The surfaces that the chunks along the segment to the next node offer
    // to attached objects: for each chunk, the centre, side and roof-edge
    // variants of its left and then right side. Empty without a next node.
    const std::vector<ConstraintSurface>& constraintSurfaces() const { return mConstraintSurfaces.get(); }
    void getConstraintSurfaces(std::vector<ConstraintSurface>& out) const override;
    // Appends one variant of the chunk's side surfaces: the outline edge of
    // the side (on the axis with centre), standing over the chunk's band;
    // roof edges only on a side without a room, nothing on a side covered
    // by a room slab. Ids: the node's side name, then "_center",
    // "_roof_edge" or "_side", then "_gable" for a gable chunk.
    void addWallConstraintSurfaces(Wall* wall, std::vector<ConstraintSurface>& out, bool centre,
                                   bool roofEdge) const;
    // The surface id names a left side.
    static bool isLeftSideSurfaceName(const std::string& id);

    // Whether q lies on the segment a-b: within the tolerance of an end on
    // both axes, or between the ends (projected distance from a between the
    // tolerance and the length) in a direction from a whose cosine with the
    // segment's exceeds 1 - tolerance.
    static bool isPointOnSegment(const math::Vector2<float>& a, const math::Vector2<float>& b,
                                 const math::Vector2<float>& q, float tolerance);

    // Segment attachment (NodeSegmentAttachment.cpp) ----------------------------
    // The segment of a node runs from it to its next node. These run inside
    // an open command group: every change they make is undoable.

    // The foot of the point on the line of the segment from start to end,
    // written to projected: false, with nothing written, when the segment is
    // not longer than 0.001 or the foot lies outside (-0.001, 1.001) of it.
    static bool projectOntoSegment(const math::Vector2<float>& start, const math::Vector2<float>& end,
                                   const math::Vector2<float>& point, math::Vector2<float>& projected);
    // Appends the nodes, outside the excluded lists, whose segment box meets
    // this node's control point in plan and whose band overlaps the control
    // point's vertical extent, leaving out the segments that start or end at
    // that control point. Nothing without a control point.
    void collectSegmentsAtControlPoint(const std::vector<NodeList*>& excluded, std::vector<Node*>& out) const;
    // Whether the segment to the next node starts or ends at the control point.
    bool segmentStartsOrEndsAt(const ControlPoint* controlPoint) const;
    // Attaches this node's control point, moved onto each segment, to every
    // segment of another list passing at it (the lists in excluded left
    // out); appends every node it creates to created.
    void attachOntoSegments(const std::vector<NodeList*>& excluded, std::vector<Node*>& created);
    // When this node's position lies in the footprint of the segment that
    // starts at segmentStart and projects onto it, inserts a node on this
    // node's control point after segmentStart, carrying the split segment's
    // sides on both halves; with moveOntoSegment the control point is first
    // moved onto the segment's line. Nothing when that list already has a
    // node here. The new node's own attachments are appended to created
    // before it.
    void attach(Node* segmentStart, bool moveOntoSegment, std::vector<Node*>& created);
    // Appends a node-onto-segment candidate when this node's position lies in
    // the footprint of the segment starting at segmentStart and projects onto
    // it: the offset takes the control point onto the segment (towards the
    // segment), or the segment onto the control point (otherwise).
    void collectSegmentCrossing(Node* segmentStart, bool towardsSegment, std::vector<MergeCandidate>& out);
    // Run on a node just inserted between two nodes of its list: the objects
    // whose legacy record lies on the split segment move to the half they
    // stand on, keeping their place along the wall.
    static void updateConstrainedObjectsAfterInsert(Node* inserted);

    // Appends the neighbours' control points that differ from this node's.
    void collectNeighbourControlPoints(std::vector<ControlPoint*>& out) const;

    // Undoable for the sides; flags and position are stored directly.
    void restoreSnapshot(const NodeSnapshot& snapshot);

    void save(proto::arch::Node& message) const;
    void load(const proto::arch::Node& message);

private:
    math::Ring2<float> virtualGeometryToNextNodeBinding();
    // The storey moves the index entry, then the ring is remembered as the
    // key of that entry.
    void onVirtualGeometryToNextNodeChanged();
    // Queues the node for the index's next refresh.
    void onVirtualGeometryToNextNodeDirtyChanged();
    float topAltitudeWithSlabToNextNodeBinding();
    float topAltitudeWithSlabAndGableToNextNodeBinding();
    void collectWallsTowards(ENodeAnchor index, std::vector<Wall*>& out, bool all) const;
    std::vector<ConstraintSurface> constraintSurfacesBinding();
    // The altitude raised to the top of each roof object, in the storey's
    // object order, whose box spans the altitude reached so far and whose
    // plan footprint meets the segment's outline (NodeGableRoofs.cpp).
    float raiseToRoofsOverSegment(float altitude) const;

    utilities::BasicProperty<math::Vector2<float>, Node, &Node::emptySlot> mPosition;
    utilities::BasicProperty<NodeList*, Node, &Node::emptySlot> mNodeList;
    utilities::BasicProperty<ControlPoint*, Node, &Node::emptySlot> mControlPoint;
    std::unique_ptr<NodeAnchor> mAnchors[2];
    util::Flags<ENodeFlag> mFlags;
    math::Ring2<float> mLastIndexedVirtualGeometry;
    utilities::DirtySlotProperty<math::Ring2<float>, Node, &Node::virtualGeometryToNextNodeBinding,
                                 &Node::onVirtualGeometryToNextNodeChanged,
                                 &Node::onVirtualGeometryToNextNodeDirtyChanged>
        mVirtualGeometryToNextNode;
    utilities::Property<float, Node, &Node::topAltitudeWithSlabToNextNodeBinding, &Node::emptySlot>
        mTopAltitudeWithSlabToNextNode;
    utilities::Property<float, Node, &Node::topAltitudeWithSlabAndGableToNextNodeBinding, &Node::emptySlot>
        mTopAltitudeWithSlabAndGableToNextNode;
    utilities::Property<std::vector<ConstraintSurface>, Node, &Node::constraintSurfacesBinding, &Node::emptySlot>
        mConstraintSurfaces;
};
} // namespace arch
