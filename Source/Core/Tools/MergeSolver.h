#pragma once

#include "Architecture/Id.h"
#include "Math/Ring2.h"
#include "Math/Vector2.h"

#include <vector>

namespace arch
{
class ControlPoint;
class Node;
class NodeList;
class Room;
class Storey;
class Wall;
struct MergeCandidate;
} // namespace arch

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class ISceneManager;

// The engine behind every interactive edit that moves control points. Each
// trial position of a drag is recorded in a frame: an undo command group that
// the next trial undoes before it records its own, so the model never piles
// up intermediate states. Inside a frame the solver detaches what moves from
// what stays, snaps the moved control points onto the x or y of others
// (alignment) and onto nearby control points and segments (merge snap),
// joins control points that end up together, and marks walls, rooms and
// control points that the move made impossible as invalid.
//
// Calling order of a drag: open inside the client's own command group; on
// every pointer move undoFrame, beginFrame, beginMove, the client's own
// changes, optionally snapControlPoints, endMove, updateValidity; close at
// the end. The last frame is what stays in the undo history.
class MergeSolver
{
public:
    // Works on the storey of the application's current site and snaps
    // through the application's scene manager, both looked up at every call.
    MergeSolver();
    // Works on the given storey and snaps through the given scene manager
    // (null: every snap distance is 0 and nothing aligns).
    MergeSolver(arch::Storey* storey, ISceneManager* sceneManager);
    // Frees the lists; the undo history is left as it stands.
    virtual ~MergeSolver();
    MergeSolver(const MergeSolver&) = delete;
    MergeSolver& operator=(const MergeSolver&) = delete;

    // Makes every wall (regenerated first), room and control point of the
    // storey valid.
    virtual void resetValidity();
    // Pushes an empty frame group into the architecture's current group,
    // which stays current. False, with an ERROR and nothing recorded, when
    // there is no storey or no open group.
    virtual bool open();
    // Lowers the raised snap-line flags and leaves the last frame in the
    // history inside its parent, then resets validity.
    virtual bool close();

    // Undoes and removes the current frame; nothing when there is none.
    void undoFrame();
    // Pushes a new frame group into the architecture's current group and
    // makes it current, so that every change until updateValidity lands in
    // it; lowers the snap lines of the previous frame.
    void beginFrame();
    // Records what moves (both lists are copied) and detaches the moved node
    // lists from everything that stays at their control points.
    void beginMove(const std::vector<arch::Id>& controlPointIds, const std::vector<arch::Id>& nodeListIds);
    // Alignment snap of the moved control points onto the x and y of other
    // control points; the extra control points never attract. With
    // independent each control point moves by its own offset, otherwise all
    // move by the common one, which is returned.
    math::Vector2<float> snapControlPoints(const std::vector<arch::ControlPoint*>& extraIgnored, bool independent);
    // Merge snap (when asked), merging, attaching onto segments and the
    // clean-up of the touched node lists. Always false.
    bool endMove(bool mergeSnap);
    // Recomputes validity around the moved node lists and those the moves
    // touched through their control points, and ends the frame's recording:
    // the frame's parent group is current again.
    void updateValidity();

    // One merge outside an interactive drag, on control points already at
    // their places, in the architecture's current group; leaves no frame open.
    static void mergeSolve(bool snap, const std::vector<arch::Id>& controlPointIds,
                           const std::vector<arch::Id>& nodeListIds, bool independent);
    static void mergeSolve(arch::Storey* storey, ISceneManager* sceneManager, bool snap,
                           const std::vector<arch::Id>& controlPointIds, const std::vector<arch::Id>& nodeListIds,
                           bool independent);

    // Validity rules over the walls, rooms and node lists named (every
    // element of the storey is made valid first).
    void solve(const std::vector<arch::Wall*>& walls, const std::vector<arch::Room*>& rooms,
               const std::vector<arch::NodeList*>& nodeLists);

    // Room contour checks. True for an empty ring. Edges whose cross product
    // is within tolerance count as parallel; two edges crossing away from a
    // shared end point, or an edge running back along another from a shared
    // end point, make a ring self-intersecting.
    static bool isSelfIntersecting(const math::Ring2<float>& ring, float tolerance);
    // Two edges join the same two points, or two parallel edges overlap (an
    // end point of one lies inside the other, within tolerance).
    static bool hasOverlappingEdges(const math::Ring2<float>& ring, float tolerance);

    // The frame group, null between frames.
    utilities::UndoCommandGroup* frameGroup() const { return mGroup; }

private:
    arch::Storey* storey() const;
    ISceneManager* sceneManager() const;
    arch::ControlPoint* controlPointOf(arch::Id id) const;
    // The node lists of mNodeListIds that still exist.
    std::vector<arch::NodeList*> existingNodeLists() const;
    // The candidates of the moved control points and node lists as they
    // stand: control point onto control point, then node onto segment.
    void collectMergeCandidates(std::vector<arch::MergeCandidate>& out) const;
    // Moves every existing control point of mControlPointIds by the offset.
    void translateMovedControlPoints(const math::Vector2<float>& offset);
    void lowerSnapLines();
    // open, then one frame over the ids, then close.
    void mergeOnce(bool snap, const std::vector<arch::Id>& controlPointIds, const std::vector<arch::Id>& nodeListIds,
                   bool independent);
    void validateWalls(const std::vector<arch::Wall*>& walls);
    void validateRooms(const std::vector<arch::Room*>& rooms);
    void validateNodeLists(const std::vector<arch::NodeList*>& nodeLists);

    arch::Storey* mFixedStorey = nullptr;
    ISceneManager* mFixedSceneManager = nullptr;
    bool mUseApplication = false;

    std::vector<arch::NodeList*> mNodeLists;
    std::vector<arch::ControlPoint*> mControlPoints;
    std::vector<arch::Id> mNodeListIds;
    std::vector<arch::Id> mControlPointIds;
    // By id: a split control point can be absorbed or dissolved during
    // endMove, and a pointer kept to it would dangle.
    std::vector<arch::Id> mSplitControlPointIds;
    std::vector<arch::Id> mTouchedNodeListIds;
    // The node lists the frame's moves touched through their control points
    // (and did not destroy): updateValidity checks them with the moved ones,
    // so that a corner moved on its own cannot leave a room without area.
    std::vector<arch::Id> mValidatedNodeListIds;
    std::vector<arch::Id> mSnapLineControlPointIds;
    utilities::UndoCommandGroup* mGroup = nullptr;
    std::vector<std::vector<arch::Node*>> mMovedNodes;
    std::vector<arch::Wall*> mWalls;
    std::vector<arch::Room*> mRooms;
};
} // namespace core
