/*
 * Moves control points and node lists of a storey, joins them with what they land on and marks
 * what ends up in conflict, all recorded in one command group. The steps depend on the order seen
 * in mergeOnce: open, undoFrame, beginFrame, beginMove, an optional snapControlPoints, endMove,
 * updateValidity, close. Ids carry the work between steps, because merging and dissolving can
 * remove objects that pointers still refer to. endMove passes the ids of the touched lists to
 * updateValidity, which gathers the walls and rooms around them for the checks.
 */
#include "Core/Tools/MergeSolver.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/MergeCandidate.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Math/AABB2.h"
#include "Math/Constants.h"
#include "Math/GeometryQueries.h"
#include "Math/MathFunctions.h"
#include "Math/Polygon.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"
#include "Utilities/UndoCommandGroup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;

// Offsets at or below this on both axes are no move at all.
constexpr float kMoveTolerance = 0.001f;
// A control point outside [-60, 60] in plan, or below -0.001 or above 60 in
// height, is off the site.
constexpr float kPlanLimit = 60.0f;
constexpr float kLowestAltitude = -0.001f;
constexpr float kHighestAltitude = 60.0f;
// Two walls leaving one control point within this angle run along each other.
constexpr float kFoldAngle = 0.001f;
// The tolerances of the room contour checks and of the node-list checks.
constexpr float kContourTolerance = 1.1920929e-7f;
constexpr float kNodeListTolerance = 0.001f;
// Area at or below which a closed contour counts as flat, whichever way it winds.
constexpr float kZeroArea = 1.0000001e-6f;
// A moved list's node turning within 5 degrees of a right angle is a corner
// the alignment snap may align with.
constexpr float kCornerAngleTolerance = 0.08726646f;
// Cosines at or past this, on either side, are answered without acos, which gives NaN once
// rounding carries its argument beyond 1.
constexpr float kStraightCosine = 0.9999999f;
// How far a room contour is pulled in before the overlap test, so that rooms
// sharing a wall do not count as overlapping.
constexpr float kRoomInset = 0.001f;

// Compares with ==, so for pointers it asks whether the very same object is listed. The scan is
// linear.
template <typename T>
bool isIn(const std::vector<T>& list, const T& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Keeps the order of first appearance, which a set of pointers would not.
template <typename T>
void appendOnce(std::vector<T>& list, const T& value)
{
    if (!isIn(list, value))
        list.push_back(value);
}

// The turn at a node with both neighbours: 0 straight on, pi straight back.
float turnAngle(const arch::Node& node)
{
    // Both neighbours are dereferenced, so the caller must first rule out the end nodes of an open
    // list. With in (1, 0) and out (0, 1) the cosine is 0 and the turn is pi/2, a right-angled
    // corner.
    const V2 in = (node.position() - node.prevNode()->position()).normalized(math::LENGTH_THRESHOLD);
    const V2 out = (node.nextNode()->position() - node.position()).normalized(math::LENGTH_THRESHOLD);
    const float cosine = in.dot(out);
    if (cosine >= kStraightCosine)
        return 0.0f;
    if (cosine <= -kStraightCosine)
        return static_cast<float>(M_PI);
    return std::acos(cosine);
}

// The candidate with the shortest offset among those that move something;
// with a direction, only those square to it. Ties keep the earlier one.
const arch::MergeCandidate* shortestCandidate(const std::vector<arch::MergeCandidate>& candidates,
                                              const V2* squareTo)
{
    // Points into the caller's vector, so the result is valid only until that vector changes. It
    // stays null when no candidate qualifies.
    const arch::MergeCandidate* best = nullptr;
    float bestLength = FLT_MAX;
    for (const arch::MergeCandidate& candidate : candidates)
    {
        const V2& offset = candidate.offset;
        if (squareTo)
        {
            // Written as a negated comparison so that a NaN length is skipped as well.
            if (!(offset.length() > kMoveTolerance))
                continue;
            // The dot product of two unit vectors is the cosine between them. With squareTo (1,
            // 0), an offset (0, 0.05) gives 0 and passes, while (0.03, 0.04) gives 0.6 and is
            // skipped.
            if (std::abs(offset.normalized(math::LENGTH_THRESHOLD).dot(*squareTo)) > kMoveTolerance)
                continue;
        }
        else if (!(std::abs(offset.x) > kMoveTolerance || std::abs(offset.y) > kMoveTolerance))
        {
            continue;
        }
        // Squared lengths order the same way as lengths, so no root is needed; the strict
        // comparison below keeps the earlier of two equals.
        const float length = offset.squaredLength();
        if (length < bestLength)
        {
            best = &candidate;
            bestLength = length;
        }
    }
    return best;
}

// Every point moved by the distance along the mean of the unit left normals
// of its two edges (an edge of no length has none): a counter-clockwise ring
// comes out pulled in.
math::Ring2<float> insetRing(const math::Ring2<float>& ring, float distance)
{
    const size_t n = ring.size();
    math::Ring2<float> out(ring);
    const auto leftNormal = [](const V2& from, const V2& to) {
        const V2 edge = to - from;
        const float length = edge.length();
        return length > math::LENGTH_THRESHOLD ? V2(-edge.y / length, edge.x / length) : V2(0.0f, 0.0f);
    };
    for (size_t i = 0; i < n; ++i)
    {
        // Neighbours are read from ring, not from out, so points already moved do not disturb the
        // next ones. Adding n before subtracting 1 keeps the unsigned index from wrapping at i =
        // 0.
        const V2& previous = ring[(i + n - 1) % n];
        const V2& next = ring[(i + 1) % n];
        // On a straight run both normals agree and the point moves by the full distance. At the
        // corner (0, 0) of a counter-clockwise square they are (1, 0) and (0, 1), so a distance of
        // 0.001 moves it to (0.0005, 0.0005). A clockwise ring would grow instead.
        const V2 normal = (leftNormal(previous, ring[i]) + leftNormal(ring[i], next)) * 0.5f;
        out[i] = ring[i] + normal * distance;
    }
    return out;
}

// Compares exactly, without a tolerance, and includes the pair of last and first point through the
// modulo.
bool hasRepeatedConsecutivePoint(const math::Ring2<float>& ring)
{
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i)
        if (ring[i] == ring[(i + 1) % n])
            return true;
    return false;
}

// A closed list with no usable contour, or an open one that is no line.
bool isBadNodeList(const arch::NodeList& list)
{
    if (!list.closed())
        return !math::isValidRing(list.lineString());
    const math::Ring2<float>& polygon = list.polygon();
    // Two points or fewer enclose nothing; leaving here also spares the later tests such rings.
    if (polygon.size() <= 2)
        return true;
    // The sign of the area only tells the winding, so it is dropped. A contour folded onto itself
    // is caught here even when it still has enough points.
    if (std::abs(math::signedArea(polygon)) <= kZeroArea)
        return true;
    return polygon.isSelfIntersecting(kNodeListTolerance) || hasRepeatedConsecutivePoint(polygon) ||
           !polygon.isValid();
}

// Null entries are skipped, so a list of rooms can be passed on as a wall returns it.
void invalidateRooms(const std::vector<arch::Room*>& rooms)
{
    for (arch::Room* room : rooms)
        if (room)
            room->setValid(false);
}
} // namespace

// In this mode storey() and sceneManager() ask the running application on every call.
MergeSolver::MergeSolver() : mUseApplication(true) {}

// Works on the given storey and scene without going through the application. Both pointers are
// kept as they are, so they must outlive the solver. A null scene manager is allowed:
// snapControlPoints then finds no alignment.
MergeSolver::MergeSolver(arch::Storey* storey, ISceneManager* sceneManager)
    : mFixedStorey(storey), mFixedSceneManager(sceneManager)
{
}

MergeSolver::~MergeSolver() = default;

// In application mode the answer follows the current storey node and is null as soon as one link
// of the chain is missing. The steps therefore fetch it anew and check it, and the current storey
// must stay the same between the steps of one move.
arch::Storey* MergeSolver::storey() const
{
    if (!mUseApplication)
        return mFixedStorey;
    const Application* application = Application::instance();
    const IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    const ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    const StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    return node ? node->storey() : nullptr;
}

ISceneManager* MergeSolver::sceneManager() const
{
    if (!mUseApplication)
        return mFixedSceneManager;
    const Application* application = Application::instance();
    return application ? application->sceneManager() : nullptr;
}

// Turns a stored id back into an object. Null means that there is no storey or that the control
// point is gone, for instance after a merge, and callers skip it.
arch::ControlPoint* MergeSolver::controlPointOf(arch::Id id) const
{
    arch::Storey* owner = storey();
    return owner ? owner->controlPoint(id) : nullptr;
}

// Ids whose list no longer exists are dropped, so positions in the result need not match positions
// in mNodeListIds.
std::vector<arch::NodeList*> MergeSolver::existingNodeLists() const
{
    std::vector<arch::NodeList*> lists;
    if (arch::Storey* owner = storey())
        for (arch::Id id : mNodeListIds)
            if (arch::NodeList* list = owner->nodeList(id))
                lists.push_back(list);
    return lists;
}

// Covers the whole storey and not just the moved part, because a check may have marked walls and
// rooms that were never moved but were hit by something that was.
void MergeSolver::resetValidity()
{
    arch::Storey* owner = storey();
    if (!owner)
        return;
    for (arch::Wall* wall : owner->walls())
        wall->setValid(true);
    for (arch::Room* room : owner->rooms())
        room->setValid(true);
    for (const auto& entry : owner->controlPoints())
        entry.second->setValid(true);
}

// Checks that there is a group to record into before anything is changed. On false nothing was
// pushed and mGroup is null, so the caller must not go on.
bool MergeSolver::open()
{
    arch::Storey* owner = storey();
    arch::Architecture* architecture = owner ? owner->architecture() : nullptr;
    // Pushing into no group would delete the frame group unapplied and leave
    // the solver holding a dangling pointer.
    if (!architecture || !architecture->currentCommandGroup())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "MergeSolver::open: no storey or no open command group");
        mGroup = nullptr;
        return false;
    }
    // This group is pushed but not made current, unlike the one in beginFrame, so commands still
    // go to the outer group. It gives the first undoFrame something to take away.
    mGroup = new utilities::UndoCommandGroup();
    architecture->pushCommand(mGroup);
    return true;
}

// Takes the current frame's group out of its parent, so that the next frame can take its place.
// Without a group it does nothing, which makes a second call harmless.
void MergeSolver::undoFrame()
{
    if (!mGroup)
        return;
    // Read before the group is popped or deleted, since mGroup must not be used after that.
    utilities::UndoCommandGroup* parent = mGroup->parent();
    arch::Storey* owner = storey();
    arch::Architecture* architecture = owner ? owner->architecture() : nullptr;
    // A frame still recording hands the recording back before it goes.
    if (architecture && architecture->currentCommandGroup() == mGroup)
        architecture->setCurrentCommandGroup(parent);
    // A group with a parent is handed to that parent for removal; only a group without one is
    // deleted here.
    if (parent)
        parent->pop(mGroup);
    else
        delete mGroup;
    mGroup = nullptr;
}

// Starts a new recording group inside the current one. On failure it only logs and returns,
// leaving mGroup as it was, so callers rely on open having succeeded.
void MergeSolver::beginFrame()
{
    arch::Storey* owner = storey();
    arch::Architecture* architecture = owner ? owner->architecture() : nullptr;
    if (!architecture || !architecture->currentCommandGroup())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "MergeSolver::beginFrame: no storey or no open command group");
        return;
    }
    mGroup = new utilities::UndoCommandGroup();
    // Pushing comes before the switch: the push goes to the group that is current at that moment,
    // which makes the outer group the parent. In the other order the group would be pushed into
    // itself.
    architecture->pushCommand(mGroup);
    architecture->setCurrentCommandGroup(mGroup);
    // Done after the switch, so whatever these two resets record belongs to the new frame.
    lowerSnapLines();
    mValidatedNodeListIds.clear();
}

// Only lines listed by snapControlPoints are taken down. Control points that have vanished since
// are passed over, and the list is emptied either way.
void MergeSolver::lowerSnapLines()
{
    for (arch::Id id : mSnapLineControlPointIds)
        if (arch::ControlPoint* controlPoint = controlPointOf(id))
        {
            controlPoint->setSnapLineXVisible(false);
            controlPoint->setSnapLineYVisible(false);
        }
    mSnapLineControlPointIds.clear();
}

// Resolves the ids, notes which lists and nodes the moved control points carry, and separates the
// moved lists from those that stay. mNodeLists and mMovedNodes are appended to without being
// cleared here, so endMove has to run before the next beginMove.
void MergeSolver::beginMove(const std::vector<arch::Id>& controlPointIds, const std::vector<arch::Id>& nodeListIds)
{
    // The solver's own lists may be passed in to repeat a move; there is nothing to copy then.
    if (&controlPointIds != &mControlPointIds)
        mControlPointIds = controlPointIds;
    if (&nodeListIds != &mNodeListIds)
        mNodeListIds = nodeListIds;
    arch::Storey* owner = storey();
    if (!owner)
        return;
    for (arch::Id id : mNodeListIds)
        if (arch::NodeList* list = owner->nodeList(id))
            mNodeLists.push_back(list);

    mControlPoints.clear();
    // A missing control point is stored as null instead of being left out, so that mControlPoints,
    // mControlPointIds and mMovedNodes share one index.
    for (arch::Id id : mControlPointIds)
        mControlPoints.push_back(owner->controlPoint(id));

    std::vector<arch::NodeList*> lists;
    std::vector<arch::Node*> nodes;
    for (arch::ControlPoint* controlPoint : mControlPoints)
    {
        // Added before the null check, again to keep the shared index.
        mMovedNodes.emplace_back();
        if (!controlPoint)
            continue;
        lists.clear();
        // Takes every list on the control point, including those that do not move themselves:
        // their shape changes with the point, so endMove and updateValidity must look at them too.
        controlPoint->collectNodeLists(lists);
        for (const arch::NodeList* list : lists)
            appendOnce(mTouchedNodeListIds, list->getId());
        nodes.clear();
        controlPoint->collectNodes(nodes);
        // Of the nodes on the control point only those of the moved lists are remembered.
        for (arch::Node* node : nodes)
            if (isIn(mNodeLists, node->nodeList()))
                mMovedNodes.back().push_back(node);
    }

    // Every control point the moved lists stand on gives the nodes of the
    // lists that stay to a control point of their own.
    std::vector<arch::ControlPoint*> gathered;
    for (const arch::NodeList* list : mNodeLists)
    {
        nodes.clear();
        list->nodes(nodes);
        for (const arch::Node* node : nodes)
            if (arch::ControlPoint* controlPoint = node->controlPoint())
                appendOnce(gathered, controlPoint);
    }
    // Holds only the split points of the present move; endMove tries to merge these back.
    mSplitControlPointIds.clear();
    for (arch::ControlPoint* controlPoint : gathered)
    {
        if (arch::ControlPoint* split = controlPoint->splitNode(mNodeLists))
        {
            // The id is read first, because the control point may not survive dissolve. It is
            // remembered only when dissolve reports false, meaning that the point stays.
            const arch::Id splitId = split->getId();
            if (!split->dissolve(nullptr))
                mSplitControlPointIds.push_back(splitId);
        }
        // The moved control points are spared, since mControlPoints holds pointers to them that
        // the following steps use.
        if (!isIn(mControlPoints, controlPoint))
            controlPoint->dissolve(nullptr);
    }
}

// Asks the scene for an alignment of each moved control point and then moves them. Normally all
// take one common offset, which keeps their shape; with independent set each takes its own. The
// return value is the common offset, which in independent mode is merely the last one found on
// each axis.
math::Vector2<float> MergeSolver::snapControlPoints(const std::vector<arch::ControlPoint*>& extraIgnored,
                                                    bool independent)
{
    arch::Storey* owner = storey();
    ISceneManager* scene = sceneManager();
    // The moved points are ignored as targets, as otherwise they would align with themselves or
    // with each other and hold the move in place.
    std::vector<arch::ControlPoint*> ignored = mControlPoints;
    ignored.insert(ignored.end(), extraIgnored.begin(), extraIgnored.end());

    // The corners of the moved lists that do not move themselves.
    std::vector<arch::ControlPoint*> corners;
    // A single moved point gets no corners: the neighbouring corners of its list stay where they
    // are and do not travel with it.
    if (mControlPoints.size() > 1)
    {
        std::vector<arch::Node*> nodes;
        for (const arch::NodeList* list : mNodeLists)
        {
            nodes.clear();
            list->nodes(nodes);
            for (const arch::Node* node : nodes)
            {
                arch::ControlPoint* controlPoint = node->controlPoint();
                // The neighbour check also protects turnAngle, which reads both.
                if (!controlPoint || isIn(mControlPoints, controlPoint) || !node->prevNode() || !node->nextNode())
                    continue;
                // A turn of 87 degrees is 3 away from a right angle and counts as a corner; one of
                // 80 degrees is 10 away and does not.
                if (std::abs(turnAngle(*node) - static_cast<float>(M_PI_2)) <= kCornerAngleTolerance)
                    corners.push_back(controlPoint);
            }
        }
    }

    struct Record
    {
        arch::ControlPoint* controlPoint;
        math::Vector3<float> position;
        float distance;
        ISceneManager::AlignmentSnap snap;
    };
    std::vector<Record> records;
    V2 common(0.0f, 0.0f);
    // Per axis the offset of smallest magnitude wins, with its sign: taking
    // the smallest signed value would pull every point by the largest
    // negative offset, away from the nearest alignment.
    float bestX = FLT_MAX;
    float bestY = FLT_MAX;
    for (arch::ControlPoint* controlPoint : mControlPoints)
    {
        if (!controlPoint)
            continue;
        const math::Vector3<float> position = controlPoint->position();
        const V2 point(position.x, position.y);
        // Without a scene the distance is 0 and the snap stays on the point itself, so no offset
        // arises.
        const float distance = scene ? scene->snapDistance(position) : 0.0f;
        ISceneManager::AlignmentSnap snap;
        snap.x = point.x;
        snap.y = point.y;
        if (scene)
            snap = scene->snapToControlPoints(owner, corners, ignored, distance, point, position.z);
        const float dx = snap.x - point.x;
        const float dy = snap.y - point.y;
        // Offsets of 0.05, -0.02 and 0.03 in turn leave common.x at -0.02: the second is smaller
        // in magnitude, the third is not. On equal magnitudes the later point wins. In independent
        // mode every snapped point is accepted.
        if (snap.snappedX && (independent || std::abs(dx) <= std::abs(bestX)))
        {
            common.x = dx;
            snap.offsetX = dx;
            bestX = dx;
        }
        if (snap.snappedY && (independent || std::abs(dy) <= std::abs(bestY)))
        {
            common.y = dy;
            snap.offsetY = dy;
            bestY = dy;
        }
        records.push_back({controlPoint, position, distance, snap});
    }

    // Lines are decided in a second pass because the common offset is final only once all points
    // have been asked.
    for (const Record& record : records)
    {
        const ISceneManager::AlignmentSnap& snap = record.snap;
        // A point shows its lines only if the offset applied is the one it asked for. One that
        // wanted 0.05 while -0.02 won differs by 0.07 and shows none.
        const bool ownOffset = std::abs(common.x - snap.offsetX) <= kMoveTolerance &&
                               std::abs(common.y - snap.offsetY) <= kMoveTolerance;
        // What is left between the point and its alignment after its own offset must be below the
        // snap distance. The comparison is strict, so a distance of 0 never shows a line.
        const bool lineX = ownOffset && snap.snappedX &&
                           std::abs((snap.x - record.position.x) - snap.offsetX) < record.distance;
        const bool lineY = ownOffset && snap.snappedY &&
                           std::abs((snap.y - record.position.y) - snap.offsetY) < record.distance;
        record.controlPoint->setSnapLineXVisible(lineX);
        record.controlPoint->setSnapLineYVisible(lineY);
        if (lineX || lineY)
            mSnapLineControlPointIds.push_back(record.controlPoint->getId());
    }

    // Moving waits until the lines are decided, which needs the positions from before the move.
    for (const Record& record : records)
    {
        const math::Vector3<float>& position = record.controlPoint->position();
        const V2 offset = independent ? V2(record.snap.offsetX, record.snap.offsetY) : common;
        record.controlPoint->moveTo(V2(position.x, position.y) + offset);
    }
    // Runs after all moves, as a wall may have both its ends among the moved points and its
    // objects should be fitted to the final wall, not to one with a single end moved.
    for (const Record& record : records)
        record.controlPoint->keepObjectsOnWalls();
    return common;
}

// Gathers offsets that would bring the moved geometry onto something else: from the moved control
// points and from crossings of the moved lists' segments. It appends to out, so the caller clears
// the vector between two uses.
void MergeSolver::collectMergeCandidates(std::vector<arch::MergeCandidate>& out) const
{
    for (arch::Id id : mControlPointIds)
        if (arch::ControlPoint* controlPoint = controlPointOf(id))
            controlPoint->collectMergeCandidates(out);
    const std::vector<arch::NodeList*> lists = existingNodeLists();
    for (const arch::NodeList* list : lists)
        list->collectSegmentCrossings(lists, out);
}

// Shifts all moved control points by the same offset, so their shape is kept. Objects on walls
// follow in a second loop, once every point has arrived.
void MergeSolver::translateMovedControlPoints(const math::Vector2<float>& offset)
{
    for (arch::Id id : mControlPointIds)
        if (arch::ControlPoint* controlPoint = controlPointOf(id))
        {
            const math::Vector3<float>& position = controlPoint->position();
            controlPoint->moveTo(V2(position.x, position.y) + offset);
        }
    for (arch::Id id : mControlPointIds)
        if (arch::ControlPoint* controlPoint = controlPointOf(id))
            controlPoint->keepObjectsOnWalls();
}

// Settles the move: optionally snaps onto the nearest target, merges what coincides, dissolves
// control points that are not needed, and queues the touched lists for updateValidity. With
// mergeSnap false nothing is shifted, but the merging still takes place. The result is false on
// every path and says nothing about success.
bool MergeSolver::endMove(bool mergeSnap)
{
    arch::Storey* owner = storey();
    if (owner)
    {
        std::vector<arch::MergeCandidate> candidates;
        collectMergeCandidates(candidates);
        const arch::MergeCandidate* best = shortestCandidate(candidates, nullptr);
        if (best && mergeSnap)
        {
            // Copied, because best points into candidates, which is cleared below.
            const V2 offset = best->offset;
            translateMovedControlPoints(offset);
            // A second snap square to the first lets a point land on a corner
            // formed by two different targets.
            candidates.clear();
            collectMergeCandidates(candidates);
            // If the first snap was (0.1, 0), the direction is (1, 0) and only offsets along y
            // qualify. The second shift thus slides along the first target without leaving it.
            const V2 direction = offset.normalized(kMoveTolerance);
            if (const arch::MergeCandidate* second = shortestCandidate(candidates, &direction))
                translateMovedControlPoints(second->offset);
        }

        // Shared by all the merges below, so that later steps can tell which control points have
        // already been dealt with.
        std::vector<arch::ControlPoint*> merged;
        // Looked up by id on each turn, since merging one point may remove another that is still
        // to come.
        for (arch::Id id : mControlPointIds)
            if (arch::ControlPoint* controlPoint = controlPointOf(id))
                controlPoint->merge(merged);
        for (arch::Id id : mSplitControlPointIds)
            if (arch::ControlPoint* controlPoint = controlPointOf(id))
                if (!isIn(merged, controlPoint))
                    controlPoint->merge(merged);

        const std::vector<arch::NodeList*> lists = existingNodeLists();
        for (arch::NodeList* list : lists)
        {
            std::vector<arch::Node*> created;
            // Puts nodes where a list touches a segment, which lets the new nodes' control points
            // be merged like the moved ones.
            list->attachOntoSegments(lists, created);
            // By id: a merge may take a created node's control point away.
            std::vector<arch::Id> createdIds;
            for (const arch::Node* node : created)
                createdIds.push_back(node->getId());
            for (arch::Id id : createdIds)
                if (arch::Node* node = owner->node(id))
                    if (arch::ControlPoint* controlPoint = node->controlPoint())
                        controlPoint->merge(merged);
        }

        for (auto it = mTouchedNodeListIds.begin(); it != mTouchedNodeListIds.end();)
        {
            arch::NodeList* list = owner->nodeList(*it);
            // A list for which this returns true leaves the touched ids, so the dissolve pass and
            // the later checks do not visit it under that entry. Only the other branch advances,
            // because erase already returns the next position.
            if (list && list->mergeCoincidentNodes(merged))
                it = mTouchedNodeListIds.erase(it);
            else
                ++it;
        }

        // Split control points that were merged away, or are gone, leave the list.
        mSplitControlPointIds.erase(std::remove_if(mSplitControlPointIds.begin(), mSplitControlPointIds.end(),
                                                   [&](arch::Id id) {
                                                       arch::ControlPoint* controlPoint = owner->controlPoint(id);
                                                       return !controlPoint || isIn(merged, controlPoint);
                                                   }),
                                    mSplitControlPointIds.end());

        std::vector<arch::Node*> nodes;
        // Receives the nodes that dissolve takes away. The copied node list still holds their
        // pointers, which must be compared with this before they are dereferenced.
        std::vector<arch::Node*> removed;
        for (arch::Id listId : mTouchedNodeListIds)
        {
            arch::NodeList* list = owner->nodeList(listId);
            if (!list)
                continue;
            nodes.clear();
            list->nodes(nodes);
            removed.clear();
            for (arch::Node* node : nodes)
            {
                if (isIn(removed, node))
                    continue;
                arch::ControlPoint* controlPoint = node->controlPoint();
                if (!controlPoint)
                    continue;
                // Needed after dissolve, when the control point itself may no longer be read.
                const arch::Id controlPointId = controlPoint->getId();
                if (!controlPoint->dissolve(&removed))
                    continue;
                mSplitControlPointIds.erase(
                    std::remove(mSplitControlPointIds.begin(), mSplitControlPointIds.end(), controlPointId),
                    mSplitControlPointIds.end());
                // Compares the address only and does not dereference it. The entry is set to null
                // and not erased, so the index shared with mMovedNodes and the id list holds.
                for (size_t i = 0; i < mControlPoints.size(); ++i)
                    if (mControlPoints[i] == controlPoint)
                    {
                        mControlPoints[i] = nullptr;
                        if (i < mMovedNodes.size())
                            mMovedNodes[i].clear();
                    }
            }
        }

        // Moved control points absorbed by a merge are gone too.
        for (size_t i = 0; i < mControlPoints.size() && i < mControlPointIds.size(); ++i)
            if (mControlPoints[i] && owner->controlPoint(mControlPointIds[i]) != mControlPoints[i])
                mControlPoints[i] = nullptr;

        // The touched ids are cleared below, so they are handed on here; updateValidity uses them
        // to find lists that changed shape without being moved as a whole.
        for (arch::Id listId : mTouchedNodeListIds)
            appendOnce(mValidatedNodeListIds, listId);
    }
    // Cleared even without a storey, so that no pointers from this move reach the next beginMove.
    mTouchedNodeListIds.clear();
    mMovedNodes.clear();
    mNodeLists.clear();
    return false;
}

// Collects everything the move may have affected, runs the checks on it and ends the frame's
// recording. mGroup is kept, so undoFrame can still remove the frame afterwards.
void MergeSolver::updateValidity()
{
    utilities::ProfileScope profile("MergeSolver::updateValidity");
    arch::Storey* owner = storey();
    if (owner)
    {
        owner->walls();
        std::vector<arch::NodeList*> lists = existingNodeLists();
        // A list a moved control point carries changed shape as much as a
        // moved one: a room corner dragged on its own onto the opposite
        // corner folds the contour to no area.
        for (arch::Id id : mValidatedNodeListIds)
            if (arch::NodeList* list = owner->nodeList(id))
                appendOnce(lists, list);
        for (const arch::NodeList* list : lists)
        {
            std::vector<arch::Wall*> walls;
            list->collectWalls(walls, false);
            for (arch::Wall* wall : walls)
                appendOnce(mWalls, wall);
            // A room may enter mRooms several times; a repeated check costs time but only marks
            // the same things again.
            if (arch::Room* room = list->room())
                mRooms.push_back(room);
        }
        // A copy, because the loop appends to mWalls, which could invalidate its iterators. It
        // also limits the spread to direct neighbours: walls added here do not bring in their own
        // neighbours or rooms.
        const std::vector<arch::Wall*> walls = mWalls;
        std::vector<arch::Wall*> connected;
        for (const arch::Wall* wall : walls)
        {
            const std::vector<arch::Room*>& rooms = wall->getRooms();
            mRooms.insert(mRooms.end(), rooms.begin(), rooms.end());
            for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
            {
                wall->getConnectedWalls(end, connected);
                // Repeats between the two ends, or between walls, are dropped by appendOnce.
                for (arch::Wall* other : connected)
                    appendOnce(mWalls, other);
            }
        }
        solve(mWalls, mRooms, lists);
        // Brings the computed shapes of the moved rooms up to date inside the frame.
        for (const arch::NodeList* list : lists)
            if (const arch::Room* room = list->room())
            {
                if (const arch::NodeList* contour = room->contour())
                {
                    contour->polygon();
                    contour->altitude();
                }
                room->getHeight();
            }
        // Comes last, so that whatever the checks and shape updates record still falls into the
        // frame.
        if (mGroup)
            owner->architecture()->setCurrentCommandGroup(mGroup->parent());
    }
    mWalls.clear();
    mRooms.clear();
    mValidatedNodeListIds.clear();
}

// Keeps the result: the group is only forgotten here, not popped, and stays with its parent. The
// validity marks do not outlast this call, as everything is set valid again.
bool MergeSolver::close()
{
    lowerSnapLines();
    arch::Storey* owner = storey();
    arch::Architecture* architecture = owner ? owner->architecture() : nullptr;
    // A frame closed while it still records hands the recording back.
    if (mGroup && architecture && architecture->currentCommandGroup() == mGroup)
        architecture->setCurrentCommandGroup(mGroup->parent());
    mGroup = nullptr;
    resetValidity();
    return true;
}

// Starts from an all-valid storey, which is required because the three checks only ever clear the
// flag. Walls go before rooms, since a wall conflict also marks the rooms beside it and
// validateRooms skips pairs that are both marked.
void MergeSolver::solve(const std::vector<arch::Wall*>& walls, const std::vector<arch::Room*>& rooms,
                        const std::vector<arch::NodeList*>& nodeLists)
{
    arch::Storey* owner = storey();
    if (!owner)
        return;
    resetValidity();
    for (const auto& entry : owner->controlPoints())
        for (const arch::Node* node : entry.second->nodes())
        {
            const arch::NodeList* list = node->nodeList();
            // A list with a single node has no segment, so the control point that carries it is
            // marked.
            if (list && list->nodeCount() < 2)
                entry.second->setValid(false);
        }
    validateWalls(walls);
    validateRooms(rooms);
    validateNodeLists(nodeLists);
}

// Marks control points beyond the site limits, then looks for walls that cross the given wall or
// fold back along it at overlapping heights. Both walls of a conflict are marked, together with
// their rooms.
void MergeSolver::validateWalls(const std::vector<arch::Wall*>& walls)
{
    arch::Storey* owner = storey();
    std::vector<arch::ControlPoint*> ends;
    std::vector<arch::Node*> structureNodes;
    std::vector<arch::Node*> nearby;
    std::vector<arch::Wall*> examined;
    for (arch::Wall* wall : walls)
    {
        ends.clear();
        wall->getControlPoints(ends);
        for (arch::ControlPoint* controlPoint : ends)
        {
            const math::Vector3<float>& p = controlPoint->position();
            // The limits themselves are allowed: 60 is still on the site, 60.01 is not.
            if (p.x < -kPlanLimit || p.x > kPlanLimit || p.y < -kPlanLimit || p.y > kPlanLimit ||
                p.z < kLowestAltitude || p.z > kHighestAltitude)
                controlPoint->setValid(false);
        }

        structureNodes.clear();
        wall->getStructureNodes(structureNodes);
        // Without a structure node or a footprint there is no area to search, but the end points
        // have been checked by then.
        if (structureNodes.empty())
            continue;
        const math::Ring2<float>& footprint = structureNodes.front()->virtualGeometryToNextNode();
        if (footprint.empty())
            continue;
        nearby.clear();
        // The bounding box only narrows the search; the tests below decide.
        owner->queryNodes(math::AABB2::fromPoints(footprint), nearby);
        arch::ControlPoint* start = wall->getControlPoint(arch::eControlPointStart);
        arch::ControlPoint* end = wall->getControlPoint(arch::eControlPointEnd);
        const float bottom = wall->getAltitude();
        const float top = bottom + wall->getHeight();
        for (const arch::Node* node : nearby)
        {
            examined.clear();
            node->collectWallsToNextNode(examined, true);
            for (arch::Wall* other : examined)
            {
                // A pair that is already marked on both sides has nothing left to gain from the
                // geometric tests.
                if (other == wall || (!wall->isValid() && !other->isValid()))
                    continue;
                if (!math::spansOverlap(bottom, top, other->getAltitude(), other->getAltitude() + other->getHeight()))
                    continue;
                // Walls joined at an end point naturally touch there, so they are not tested for
                // crossing. A missing end point rules nothing out.
                const bool crosses = !(start && start->containsWall(other)) && !(end && end->containsWall(other)) &&
                                     wall->isIntersecting(other);
                // Covers the joined walls that the crossing test leaves out: two walls from one
                // control point at an angle of 0.0005 lie practically on top of each other.
                const bool folds = !crosses && wall->getSharedControlPoint(other) &&
                                   std::abs(wall->getAngleTo(other)) <= kFoldAngle &&
                                   !other->hasControlPoint(start, end);
                if (!crosses && !folds)
                    continue;
                wall->setValid(false);
                other->setValid(false);
                invalidateRooms(wall->getRooms());
                invalidateRooms(other->getRooms());
            }
        }
    }
}

// Checks each room's contour by itself, then against the contours nearby whose heights overlap.
void MergeSolver::validateRooms(const std::vector<arch::Room*>& rooms)
{
    arch::Storey* owner = storey();
    std::vector<arch::NodeList*> nearby;
    for (arch::Room* room : rooms)
    {
        const arch::NodeList* contour = room ? room->contour() : nullptr;
        if (!contour)
            continue;
        const math::Ring2<float>& traced = contour->unorderedPolygon();
        // An empty outline also marks the room, as hasOverlappingEdges returns true for it.
        if (isSelfIntersecting(traced, kContourTolerance) || hasOverlappingEdges(traced, kContourTolerance))
            room->setValid(false);

        const math::Ring2<float>& p = contour->polygon();
        if (p.empty())
            continue;
        nearby.clear();
        owner->queryNodeLists(math::AABB2::fromPoints(p), nearby);
        const float bottom = contour->altitude();
        const float top = bottom + room->getHeight();
        // With rooms from x = 0 to 4 and 4 to 8, the corners of the first move from 4 to 3.9995,
        // so the shared edge no longer counts as an overlap.
        const math::Ring2<float> inset = insetRing(p, kRoomInset);
        for (const arch::NodeList* list : nearby)
        {
            arch::Room* other = list->room();
            if (!other || other == room || (!room->isValid() && !other->isValid()))
                continue;
            const arch::NodeList* otherContour = other->contour();
            if (!otherContour)
                continue;
            const float otherBottom = otherContour->altitude();
            if (!math::spansOverlap(bottom, top, otherBottom, otherBottom + other->getHeight()))
                continue;
            const math::Ring2<float>& q = otherContour->polygon();
            bool clash;
            // A room inside another is accepted only if the inner contour's constraint names a
            // node list; the next branch applies the same rule with the roles exchanged.
            if (p.contains(q))
                clash = !otherContour->constraint().nodeList;
            else if (q.contains(p))
                clash = !contour->constraint().nodeList;
            else
                clash = q.interiorsIntersect(inset);
            // Identical contours clash in any case, even where a constraint would have allowed one
            // inside the other.
            if (clash || q.equals(p))
            {
                room->setValid(false);
                other->setValid(false);
            }
        }
    }
}

// Marks the room and the walls of a list whose own shape is unusable, whether or not it conflicts
// with anything else.
void MergeSolver::validateNodeLists(const std::vector<arch::NodeList*>& nodeLists)
{
    std::vector<arch::Wall*> walls;
    for (const arch::NodeList* list : nodeLists)
    {
        if (!isBadNodeList(*list))
            continue;
        if (arch::Room* room = list->room())
            room->setValid(false);
        walls.clear();
        list->collectWalls(walls, false);
        for (arch::Wall* wall : walls)
            wall->setValid(false);
    }
}

// One complete move on the application's current storey, with a solver that lives only for this
// call.
void MergeSolver::mergeSolve(bool snap, const std::vector<arch::Id>& controlPointIds,
                             const std::vector<arch::Id>& nodeListIds, bool independent)
{
    MergeSolver solver;
    solver.mergeOnce(snap, controlPointIds, nodeListIds, independent);
}

// The same for a given storey and scene manager, independent of what the application has current.
void MergeSolver::mergeSolve(arch::Storey* storey, ISceneManager* sceneManager, bool snap,
                             const std::vector<arch::Id>& controlPointIds, const std::vector<arch::Id>& nodeListIds,
                             bool independent)
{
    MergeSolver solver(storey, sceneManager);
    solver.mergeOnce(snap, controlPointIds, nodeListIds, independent);
}

// Runs all steps once. The snap flag governs only the alignment with other control points; the
// snap onto merge targets in endMove is always on.
void MergeSolver::mergeOnce(bool snap, const std::vector<arch::Id>& controlPointIds,
                            const std::vector<arch::Id>& nodeListIds, bool independent)
{
    if (!open())
        return;
    // Removes the empty group that open pushed, so only the frame's group remains in the outer
    // one.
    undoFrame();
    beginFrame();
    beginMove(controlPointIds, nodeListIds);
    if (snap)
        snapControlPoints(std::vector<arch::ControlPoint*>(), independent);
    endMove(true);
    updateValidity();
    close();
}

bool MergeSolver::isSelfIntersecting(const math::Ring2<float>& ring, float tolerance)
{
    // The ring's own test is this very rule, with the tolerance as given.
    return ring.isSelfIntersecting(tolerance);
}

// Tests every pair of edges once, so the cost grows with the square of the number of points. Edges
// that merely cross are not reported here; that is left to isSelfIntersecting.
bool MergeSolver::hasOverlappingEdges(const math::Ring2<float>& ring, float tolerance)
{
    const size_t n = ring.size();
    // No points means no usable outline, which is reported like an overlap.
    if (n == 0)
        return true;
    // Edge k runs from point k - 1 to point k; edge 0 closes the ring.
    const auto edge = [&ring, n](size_t k) { return math::Segment2<float>(ring[(k + n - 1) % n], ring[k]); };
    for (size_t a = 0; a < n; ++a)
    {
        const math::Segment2<float> sa = edge(a);
        const V2 ua = (sa.end - sa.start).normalized(math::LENGTH_THRESHOLD);
        for (size_t b = a + 1; b < n; ++b)
        {
            const math::Segment2<float> sb = edge(b);
            // Catches the same edge run twice in either direction. A ring of two points always
            // ends here, as its edges are each other's reverse.
            if ((sa.start == sb.start && sa.end == sb.end) || (sa.start == sb.end && sa.end == sb.start))
                return true;
            const V2 ub = (sb.end - sb.start).normalized(math::LENGTH_THRESHOLD);
            // For unit vectors the cross product is the sine of the angle between them, so the
            // tolerance does not depend on edge length. Edges that are not parallel cannot
            // overlap.
            if (std::abs(ua.cross(ub)) > tolerance)
                continue;
            // Both directions are needed: with one edge from 0 to 10 and another from 3 to 5 on
            // the same line, only the longer contains end points of the other.
            if (math::segmentContainsPoint(sa, sb.start, tolerance) || math::segmentContainsPoint(sa, sb.end, tolerance) ||
                math::segmentContainsPoint(sb, sa.start, tolerance) || math::segmentContainsPoint(sb, sa.end, tolerance))
                return true;
        }
    }
    return false;
}
} // namespace core
