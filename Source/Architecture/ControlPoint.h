#pragma once

#include "Architecture/EWallType.h"
#include "Architecture/Element.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/BasicVectorProperty.h"
#include "Utilities/DirtySlotProperty.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace proto
{
namespace arch
{
class ControlPoint;
}
} // namespace proto

namespace arch
{
class Node;
class NodeList;
class Room;
class Wall;
struct MergeCandidate;

// The spot of the plan where nodes of one or more node lists meet. Its
// position and height follow from its nodes and their lists.
class ControlPoint : public Element
{
public:
    // One altitude band of the walls at the control point.
    struct Slice
    {
        float altitude = 0.0f;
        float height = 0.0f;
        // An EWallType value.
        int32_t kind = eWallTypeNormal;

        // The kind counts too: a band that only changes kind (a ceiling
        // hidden or shown) must reach the chunks built on it.
        bool operator==(const Slice& other) const
        {
            return altitude == other.altitude && height == other.height && kind == other.kind;
        }
        bool operator!=(const Slice& other) const { return !(*this == other); }
    };

    ControlPoint(Storey* storey, Id id);
    // Destroys the wall chunks still attached to it.
    ~ControlPoint() override;

    ControlPoint* asControlPoint() override { return this; }
    const ControlPoint* asControlPoint() const override { return this; }
    // No extent of its own: always the empty box.
    math::AABB3 computeWorldAABB() const override;

    const std::vector<Node*>& nodes() const { return mNodes.get(); }
    std::vector<Node*>::const_iterator nodesBegin() const { return nodes().begin(); }
    std::vector<Node*>::const_iterator nodesEnd() const { return nodes().end(); }
    void collectNodes(std::vector<Node*>& out) const;
    uint32_t nodeCount() const { return static_cast<uint32_t>(nodes().size()); }
    Node* nodeAt(uint32_t index) const { return nodes()[index]; }
    bool containsNode(const Node* node) const;
    bool hasSeveralNodes() const { return nodeCount() > 1; }
    // Every node's list, one entry per node.
    void collectNodeLists(std::vector<NodeList*>& out) const;
    // Appends the room of every node's list, in node order: lists without a
    // room add nothing, and a room already in out is not added again.
    void collectRooms(std::vector<Room*>& out) const;
    void nodesOfNodeList(const NodeList* nodeList, std::vector<Node*>& out) const;
    Node* nodeOfNodeList(const NodeList* nodeList) const;
    bool hasNodeOfNodeList(const NodeList* nodeList) const { return nodeOfNodeList(nodeList) != nullptr; }
    void collectOtherNodes(const Node* node, std::vector<Node*>& out) const;
    // Nodes flagged as customized or at a corner of their list.
    void collectCornerNodes(std::vector<Node*>& out) const;
    void collectCornerNodesOfNodeList(const NodeList* nodeList, std::vector<Node*>& out) const;
    // The other nodes: neither flagged nor at a corner.
    void collectStraightNodes(std::vector<Node*>& out) const;
    // Each node's previous, then next neighbour, when present.
    void collectNeighbourNodes(std::vector<Node*>& out) const;

    // x, y of the nodes; z the lowest altitude of their lists. Only nodes in a
    // list count; zero without such nodes.
    const math::Vector3<float>& position() const { return mPosition.get(); }
    // The position seen from above: x and y of position().
    math::Vector2<float> planPosition() const { return position().xy(); }
    // From z up to the top of the tallest wall side of the nodes, never below 0.
    float height() const { return mHeight.get(); }
    float topAltitude() const { return position().z + height(); }
    float bottomAltitude() const { return position().z; }

    // The vertical bands of the walls here, bottom first: cut at every
    // altitude where a wall side, a room or a slab begins or ends, each
    // marked normal, slab or gable.
    const std::vector<Slice>& slices() const { return mSlices.get(); }
    uint32_t sliceCount() const { return static_cast<uint32_t>(slices().size()); }

    // The wall chunks that start or end here, by ascending altitude, after
    // regenerating them when their inputs changed. During the regeneration
    // itself the list is answered as it stands.
    const std::vector<Wall*>& walls() const;
    uint32_t wallCount() const { return static_cast<uint32_t>(walls().size()); }
    void collectWalls(std::vector<Wall*>& out) const;
    bool containsWall(const Wall* wall) const;
    // The list as it stands, read with recording but never regenerated: a
    // chunk's own bindings read it, since a regeneration could delete the
    // chunk whose binding is running.
    const std::vector<Wall*>& attachedWalls() const { return mWalls.get(); }
    // Called by a chunk as it attaches: inserted after the chunks of lower
    // or equal altitude. And as it detaches.
    void addWall(Wall* wall);
    void removeWall(Wall* wall);
    // The position under which the storey's control-point tree holds this
    // control point.
    const math::Vector3<float>& lastIndexedPosition() const { return mLastIndexedPosition; }

    bool snapLineXVisible() const { return mSnapLineXVisible.get(); }
    void setSnapLineXVisible(bool visible) { mSnapLineXVisible.set(visible); }
    bool snapLineYVisible() const { return mSnapLineYVisible.get(); }
    void setSnapLineYVisible(bool visible) { mSnapLineYVisible.set(visible); }

    // Direct: attach the node (and make it name this control point), detach it.
    void registerNode(Node* node);
    // Attaches the node at the index of the node vector (at its end when the
    // index is past it): undoing a detachment puts the node back in its place.
    void registerNodeAt(Node* node, uint32_t index);
    void unregisterNode(Node* node);
    // Undoable forms, one command each.
    void registerNodeWithCommand(Node* node);
    void unregisterNodeWithCommand(Node* node);
    // Undoable: moves every node, one command per node (moveTo), then keeps
    // what hangs on the walls at the point on them (keepObjectsOnWalls).
    void setPosition(const math::Vector2<float>& position);
    // The two steps apart, for an edit that moves several control points:
    // the walls between two of them are only whole again once both have
    // moved, so every point moves first and is settled after.
    void moveTo(const math::Vector2<float>& position);
    // Undoable: a door, window or other wall-hung object placed on a segment
    // of a node of the point that no longer lies within its segment slides
    // back onto it, or goes when the segment cannot hold it; a door or window
    // left beside its wall is hung again where it stands, or goes
    // (NodeList::keepObjectsOnSegmentsOf). The same holds for the segments
    // meeting at the far ends of the point's walls: the corners there moved
    // with them, and with the corners the frames their records count from.
    void keepObjectsOnWalls();
    // Undoable: when every node is an unflagged straight pass-through of its
    // list (both neighbours present, the two segments parallel within
    // 0.001), destroys every node, joining its neighbours, appends them to
    // removed (when given), destroys the control point and answers true. A
    // control point without nodes is simply destroyed. Otherwise answers
    // false and changes nothing. The control point is gone after true.
    bool dissolve(std::vector<Node*>* removed);
    // The object steps of dissolving at the node, undoably: the legacy
    // records on the node's two segments move to the merged one, the
    // records on the node to its previous node, each object in place
    // (ControlPointDissolveObjects.cpp).
    void moveObjectsOffNode(Node* node);

    // Merging and splitting (ControlPointMerge.cpp) ---------------------------
    //
    // The merge neighbourhood: every other control point closer than 0.2 in
    // plan whose span [bottom, top] overlaps this one's with positive length.
    // Each operation records its commands in the open group.

    // Appends one control-point record per neighbour: source this control
    // point, target the neighbour, offset the neighbour's plan position less
    // this one's.
    void collectMergeCandidates(std::vector<MergeCandidate>& out);
    // Takes every neighbour in: this control point's nodes move onto the
    // neighbour's plan position, the neighbour's nodes join this control
    // point, and the neighbour is appended to absorbed and destroyed.
    void merge(std::vector<ControlPoint*>& absorbed);
    // Moves the nodes whose list is not one of staying onto a new control
    // point at the same place and answers it; null, recording nothing, when
    // every node belongs to one of those lists.
    ControlPoint* splitNode(const std::vector<NodeList*>& staying);

    // Loops of a list through this control point (ControlPointLoops.cpp) -----

    // Where a list passes through this control point more than once, takes
    // out the nodes of the shorter way between two consecutive visits:
    // appends (node, its previous neighbour) for each node taken out, each
    // ring left with fewer than three nodes (opened after its first node)
    // and each run of more than one node taken out.
    void collapseNodeListLoops(std::vector<std::pair<Node*, Node*>>& removed, std::vector<NodeList*>& opened,
                               std::vector<std::vector<Node*>>& runs);
    // Undoes a collapse: closes the opened rings again, then puts every
    // node back after its previous neighbour, the last taken out first.
    // The pairs put back are taken out of removed.
    void restoreNodeListLoops(std::vector<std::pair<Node*, Node*>>& removed, const std::vector<NodeList*>& opened);

    void save(proto::arch::ControlPoint& message) const;
    // Attaches the nodes named by id; an id that names no node, or a node
    // that already has a control point, is skipped with an ERROR.
    void load(const proto::arch::ControlPoint& message);

private:
    // The merge neighbourhood, in the order the storey's query gives it.
    void collectMergeNeighbourhood(std::vector<ControlPoint*>& out);
    std::vector<Slice> slicesBinding();
    // Makes the chunks match the bands towards every neighbour: keeps the
    // chunks that fit, creates the missing ones, destroys the rest. Answers
    // the next generation number, so every regeneration tells the readers.
    unsigned wallsDirtyBinding();
    // Queues the control point in the storey for the next read of walls.
    void onWallsDirty();
    // The chunks towards the control point of one neighbour node.
    void regenerateWallsTowards(const Node& node, const Node& neighbour, const std::vector<Slice>& ownSlices,
                                std::vector<Wall*>& oldWalls, std::vector<Wall*>& keptWalls);
    math::Vector3<float> positionBinding();
    void onPositionChanged();
    void onPositionDirtyChanged();
    float heightBinding();
    // Calls visit(node, list) for every node that is in a list.
    template <typename Visit>
    void forEachListedNode(Visit visit) const;

    utilities::BasicVectorProperty<std::vector<Wall*>, ControlPoint, &ControlPoint::emptySlot> mWalls;
    utilities::DirtySlotProperty<unsigned, ControlPoint, &ControlPoint::wallsDirtyBinding, &ControlPoint::emptySlot,
                                 &ControlPoint::onWallsDirty>
        mWallsDirty;
    utilities::BasicVectorProperty<std::vector<Node*>, ControlPoint, &ControlPoint::emptySlot> mNodes;
    utilities::DirtySlotProperty<math::Vector3<float>, ControlPoint, &ControlPoint::positionBinding,
                                 &ControlPoint::onPositionChanged, &ControlPoint::onPositionDirtyChanged>
        mPosition;
    utilities::Property<float, ControlPoint, &ControlPoint::heightBinding, &ControlPoint::emptySlot> mHeight;
    utilities::Property<std::vector<Slice>, ControlPoint, &ControlPoint::slicesBinding, &ControlPoint::emptySlot>
        mSlices;
    math::Vector3<float> mLastIndexedPosition{0.0f, 0.0f, 0.0f};
    utilities::BasicProperty<bool, ControlPoint, &ControlPoint::emptySlot> mSnapLineXVisible;
    utilities::BasicProperty<bool, ControlPoint, &ControlPoint::emptySlot> mSnapLineYVisible;
};
} // namespace arch
