/*
 * Edits the length of a wall dimension by moving the walls at its two ends, and shows or hides an
 * object's dimension line. editWallCotation gathers the control points and node list of both
 * measured faces and opens a command group, a validity frame and the merge solver.
 * setEditWallCotationValue then takes back the previous value's moves and tries new ones, judged
 * by checkWallCotationEdition. Accepting, cancelling or finishing an edit ends in editWallCotation
 * with a null entity, which resets the edit state and closes what was opened. Control points are
 * kept as ids and looked up on the current storey.
 */
#include "Core/Application/Application.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallCotationEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/MergeSolver.h"
#include "Engine3D/Camera.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/Viewport.h"
#include "Math/Constants.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

constexpr const char* kWallCotationGroupLabel = "CotationEntity::cotationEdited";
// A value or a distance this close to the one aimed at counts as equal.
constexpr float kCotationTolerance = 0.001f;
// Below this distance between the reference control points a failed edit
// leaves the walls where they were instead of piling them together.
constexpr float kCotationCollapseDistance = 0.4f;

// Used for the log. A value outside the six cases gives an empty string, so the result can be
// passed to a %s format in every case.
const char* wallSideName(arch::EWallSide side)
{
    switch (side)
    {
    case arch::eWallSideFrontRight:
        return "eWallSideFrontRight";
    case arch::eWallSideRight:
        return "eWallSideRight";
    case arch::eWallSideBackRight:
        return "eWallSideBackRight";
    case arch::eWallSideBackLeft:
        return "eWallSideBackLeft";
    case arch::eWallSideLeft:
        return "eWallSideLeft";
    case arch::eWallSideFrontLeft:
        return "eWallSideFrontLeft";
    }
    return "";
}

// The node list that carries the side of the wall: the list of the node of
// the wall's anchor side at its start, or at its end when the start has none.
arch::NodeList* nodeListOfSide(const arch::Wall& wall, arch::EWallSide side)
{
    for (const arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
    {
        const arch::NodeAnchorSide* anchorSide = wall.getNodeAnchorSide(end, side);
        const arch::Node* node = anchorSide ? anchorSide->node() : nullptr;
        if (node && node->nodeList())
            return node->nodeList();
    }
    return nullptr;
}

// Collects the control points that move with one measured face: the
// measured end of the wall, then, along the chain of walls that carry the
// same face on the same dimension run, the far end of each. The node-list
// vector receives the list that carries the face. Walls and control points
// are visited once: on a closed ring of walls the chain would otherwise come
// back to its start and never end, and a control point listed twice would
// move twice.
void collectCotationControlPoints(const arch::Storey& storey, arch::Wall* wall, arch::EControlPoint end,
                                  arch::EWallSide side, std::vector<arch::Id>& controlPoints,
                                  std::vector<arch::Id>& nodeLists)
{
    std::set<const arch::Wall*> visitedWalls;
    std::set<arch::Id> listedControlPoints;
    const arch::Wall* previous = nullptr;
    std::vector<arch::Wall*> next;
    while (wall && visitedWalls.insert(wall).second)
    {
        arch::NodeList* carrier = nodeListOfSide(*wall, side);
        // The vector holds at most one id: it is filled here when empty and replaced below when
        // the face passes to another list.
        if (nodeLists.empty() && carrier)
            nodeLists.push_back(carrier->getId());
        arch::ControlPoint* reached = wall->getControlPoint(end);
        // A wall that does not itself hold the current list adds no control point, though the walk
        // may still go on past it.
        const arch::NodeList* first = nodeLists.empty() ? nullptr : storey.nodeList(nodeLists.front());
        if (reached && first && wall->hasNodeList(first) && listedControlPoints.insert(reached->getId()).second)
            controlPoints.push_back(reached->getId());

        wall->getNextWalls(end, side, next);
        arch::Wall* neighbour = nullptr;
        for (arch::Wall* candidate : next)
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "neighbourWall %s", candidate->getDebugName().c_str());
            // The first candidate that holds the carrier, directly or as an attached list,
            // continues the chain. With no carrier nothing can match, and the walk ends here.
            if (carrier && (candidate->hasNodeList(carrier) || candidate->hasAttachedNodeList(carrier)))
            {
                neighbour = candidate;
                break;
            }
        }
        if (!neighbour)
            return;
        // The neighbour touches this wall at the reached control point, so the walk goes on from
        // its opposite end: joined at its start, it is left at its end.
        const arch::EControlPoint nextEnd = neighbour->getControlPointIndex(reached) == arch::eControlPointStart
                                                ? arch::eControlPointEnd
                                                : arch::eControlPointStart;
        // A neighbour running the same way keeps the side. One running the other way sees the face
        // on the opposite side, three steps round the six: side 1 becomes 4, and side 4 becomes 7
        // % 6 = 1.
        const arch::EWallSide nextSide = nextEnd == end ? side : static_cast<arch::EWallSide>((side + 3) % 6);
        if (!neighbour->hasNodeList(carrier))
        {
            // The neighbour has the carrier only as an attached list, so its own list on that side
            // takes over. If it has none, the vector stays empty, and the next pass adds no point
            // and stops.
            nodeLists.clear();
            if (const arch::NodeList* across = nodeListOfSide(*neighbour, nextSide))
                nodeLists.push_back(across->getId());
        }
        // The first step is taken without this test, as previous is still null. From the second
        // step on, the neighbour's dimension run must end on the same wall as this one's, or the
        // chain stops before it.
        if (previous &&
            neighbour->getCotationRunEnd(nextSide, nextEnd).wall != wall->getCotationRunEnd(side, end).wall)
            return;
        previous = wall;
        wall = neighbour;
        end = nextEnd;
        side = nextSide;
    }
}

// A measured end given on a slab or gable chunk (a dimension run can end on
// one) is taken on the wall chunk of the same stack, which carries the node
// lists: the slab's own bands hold none of them.
void takeWallChunk(arch::Wall*& wall, arch::EControlPoint& end, arch::EWallSide& side)
{
    // A null or ordinary wall is left as it is. The three arguments change together, since the end
    // and side mean something only relative to their wall; when the stack has no ordinary chunk,
    // none of them changes.
    if (!wall || (!wall->isSlab() && !wall->isGable()))
        return;
    const arch::ControlPoint* measured = wall->getControlPoint(end);
    for (arch::Wall* chunk : wall->getAllWallChunks())
    {
        if (chunk->isSlab() || chunk->isGable())
            continue;
        const arch::EControlPoint chunkEnd = chunk->getControlPointIndex(measured);
        // A chunk running the other way sees the face on its other side.
        if (chunkEnd != end)
            side = static_cast<arch::EWallSide>((side + 3) % 6);
        wall = chunk;
        end = chunkEnd;
        return;
    }
}

// The first id collected stands for its whole side. Distances and the label position are taken
// between these two reference points, however many points move with them. Null when the side is
// empty or there is no storey.
arch::ControlPoint* controlPointOf(const arch::Storey* storey, const std::vector<arch::Id>& ids)
{
    return storey && !ids.empty() ? storey->controlPoint(ids.front()) : nullptr;
}

// Points closer in plan than the threshold give a zero vector instead of a division by almost
// nothing. Offsets built from it are zero as well, so such an edit moves nothing.
V2 unitPlanDirection(const V3& from, const V3& to)
{
    const V2 d(to.x - from.x, to.y - from.y);
    const float length = d.length();
    return length > math::LENGTH_THRESHOLD ? d / length : V2(0.0f, 0.0f);
}
} // namespace

// Resolved anew at each call rather than stored with the edit, so the kept ids are looked up on
// whichever storey is current at that moment. Null without a site manager, a site or a current
// storey node, and callers test for that.
arch::Storey* Application::editedCotationStorey() const
{
    const ArchitectureSite* site = mArchitectureSiteManager ? mArchitectureSiteManager->architectureSite() : nullptr;
    const StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    return node ? node->storey() : nullptr;
}

// Maps a world point to screen units counted from the top left, with the vertical axis flipped. On
// an 800 by 600 target with a device pixel ratio of 2, the projected point (0.5, 0.5) becomes x =
// 0.75 * 800 / 2 = 300 and y = 0.25 * 600 / 2 = 75. Without a camera or render target the result
// is (0, 0), which is also a valid corner position.
math::Vector2<float> Application::projectToScreen(const math::Vector3<float>& point) const
{
    const CameraManager* cameras = CameraManager::instance();
    engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr;
    if (!camera && mViewport)
        camera = mViewport->getCamera();
    if (!camera || !mRenderTarget)
        return V2(0.0f, 0.0f);
    // The view matrices follow the camera's transform lazily.
    camera->transformDirty.get();
    const V2 ndc = camera->projectToPlane(point);
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const double reported = platform ? platform->devicePixelRatio() : 1.0;
    // A ratio of zero or less would break the divisions below, so it counts as 1.
    const float ratio = reported > 0.0 ? static_cast<float>(reported) : 1.0f;
    const float width = static_cast<float>(mRenderTarget->getWidth());
    const float height = static_cast<float>(mRenderTarget->getHeight());
    return V2((ndc.x * 0.5f + 0.5f) * width / ratio, (1.0f - (ndc.y * 0.5f + 0.5f)) * height / ratio);
}

// Starts an edit of the entity's dimension, or ends the current one when the entity is null.
// Listeners are told in both cases, even when the new edit has no points to move and
// setEditWallCotationValue will refuse its values.
void Application::editWallCotation(WallCotationEntity* entity, float length, float maximum,
                                   const math::Vector3<float>& position, bool shown)
{
    if (!entity)
    {
        mEditedWallCotation = EditedWallCotation();
        endWallCotationEdition(length, maximum, shown);
        return;
    }
    // The previous edit must be finished before the new one is recorded: finishing calls this
    // method with a null entity, which would wipe a record stored earlier.
    finishWallCotationEdition();
    mEditedWallCotation = EditedWallCotation{entity, length, maximum, position, shown};

    const WallEntity* firstEntity = entity->startWallEntity();
    const WallEntity* secondEntity = entity->endWallEntity();
    arch::Wall* first = firstEntity ? firstEntity->wall() : nullptr;
    arch::Wall* second = secondEntity ? secondEntity->wall() : nullptr;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "wall2 %s wallSide2 %s",
                   second ? second->getDebugName().c_str() : "", wallSideName(entity->endSide()));

    arch::Storey* storey = editedCotationStorey();
    mEditedCotationFirstNodeLists.clear();
    mEditedCotationSecondNodeLists.clear();
    arch::EControlPoint firstEnd = entity->startEnd();
    arch::EWallSide firstSide = entity->startSide();
    arch::EControlPoint secondEnd = entity->endEnd();
    arch::EWallSide secondSide = entity->endSide();
    takeWallChunk(first, firstEnd, firstSide);
    takeWallChunk(second, secondEnd, secondSide);
    std::vector<arch::Id> firstIds;
    std::vector<arch::Id> secondIds;
    // Without a storey or one of the walls both id lists stay empty, so isEditingWallCotation is
    // false and no group or frame is opened below.
    if (storey && first && second)
    {
        collectCotationControlPoints(*storey, first, firstEnd, firstSide, firstIds, mEditedCotationFirstNodeLists);
        collectCotationControlPoints(*storey, second, secondEnd, secondSide, secondIds,
                                     mEditedCotationSecondNodeLists);
    }
    mEditedCotationFirstControlPoints.set(firstIds);
    mEditedCotationSecondControlPoints.set(secondIds);
    // Leaves exactly one entry a side. A side for which no list was found gets a default id, which
    // moveWallCotationSides hands to the solver with the other.
    mEditedCotationFirstNodeLists.resize(1);
    mEditedCotationSecondNodeLists.resize(1);
    // Later values are compared with the entity's own length, not with the length passed in, which
    // goes to the record and the listeners.
    mEditedCotationOriginalDimension = entity->length();
    mEditedCotationDirection = V2(0.0f, 0.0f);
    if (first && second)
    {
        // The direction runs from the first end to the second and stays fixed for the whole edit:
        // ends at (0, 0) and (4, 0) give (1, 0). Moving the second side along it, or the first
        // side against it, lengthens the dimension.
        const arch::ControlPoint* p1 = first->getControlPoint(firstEnd);
        const arch::ControlPoint* p2 = second->getControlPoint(secondEnd);
        if (p1 && p2)
            mEditedCotationDirection = unitPlanDirection(p1->position(), p2->position());
    }
    mEditedCotationInvalid = false;

    // Only an edit that can take values opens its group and frames: one
    // that cannot would leave them open with nothing to end them.
    if (isEditingWallCotation())
    {
        // Inside a caller's open group (a drag) the edit nests its own, so
        // that reverting a value or cancelling never touches the caller's
        // commands.
        mEditedCotationGroup = beginCommandGroup(kWallCotationGroupLabel, hasCommandGroup());
        // The storey cannot be null here, because ids are collected only when there is one.
        storey->beginValidityFrame();
        mMergeSolver->open();
        mEditedCotationFramesOpen = true;
    }
    mEditedCotationLabelOffset = entity->labelOffset();
    mListeners.notify([this, length, maximum, shown](ApplicationListener& listener) {
        listener.onEditWallCotation(this, length, maximum, 0, 0, shown);
    });
}

// Resets the edit and tells the listeners. The ids are cleared first, so isEditingWallCotation is
// already false when the group closes and the listeners run. Calling it again closes nothing
// twice, as the group pointer and the open flag are reset, but it does notify again.
void Application::endWallCotationEdition(float value, float rangeMax, bool visible)
{
    mEditedCotationFirstControlPoints.set(std::vector<arch::Id>());
    mEditedCotationSecondControlPoints.set(std::vector<arch::Id>());
    mEditedCotationFirstNodeLists.clear();
    mEditedCotationSecondNodeLists.clear();
    mEditedCotationOriginalDimension = 0.0f;
    mEditedCotationDirection = V2(0.0f, 0.0f);
    mEditedCotationLabelOffset = V2(0.0f, 0.0f);
    mEditedCotationInvalid = false;

    // The group is ended only while it is the current one; ending it with another group on top
    // would close that other group instead.
    if (mEditedCotationGroup && mCommandGroups->currentCommandGroup() == mEditedCotationGroup)
        endCommandGroup();
    mEditedCotationGroup = nullptr;
    if (mEditedCotationFramesOpen)
    {
        // Closed in the reverse order of opening: the solver first, then the storey's validity
        // frame.
        mMergeSolver->close();
        if (arch::Storey* storey = editedCotationStorey())
            storey->endValidityFrame();
        mEditedCotationFramesOpen = false;
    }
    mListeners.notify([this, value, rangeMax, visible](ApplicationListener& listener) {
        listener.onEditWallCotation(this, value, rangeMax, 0, 0, visible);
    });
}

// Both sides need at least one control point, since a value is reached by changing the distance
// between them.
bool Application::isEditingWallCotation() const
{
    return !mEditedCotationFirstControlPoints.value().empty() && !mEditedCotationSecondControlPoints.value().empty();
}

// The distance between the two reference control points, which need not equal the dimension shown:
// the dimension is measured between faces. Zero when no edit is open or a point can no longer be
// found.
float Application::editedWallCotationDistance() const
{
    if (!isEditingWallCotation())
        return 0.0f;
    const arch::Storey* storey = editedCotationStorey();
    const arch::ControlPoint* first = controlPointOf(storey, mEditedCotationFirstControlPoints.value());
    const arch::ControlPoint* second = controlPointOf(storey, mEditedCotationSecondControlPoints.value());
    return first && second ? first->position().distance(second->position()) : 0.0f;
}

// Takes back the moves of the last value but keeps the edit open for another one. The group's
// commands are undone only while it is the current group, so a caller's group is left alone.
void Application::revertWallCotationMoves()
{
    mMergeSolver->undoFrame();
    if (mEditedCotationGroup && mCommandGroups->currentCommandGroup() == mEditedCotationGroup)
        mCommandGroups->undoCurrentCommandGroup();
}

// Performs one move inside a solver frame of its own, so that a single undoFrame can take it back.
// Offsets are added to the present positions: a second call without an undo between would add up.
void Application::moveWallCotationSides(const math::Vector2<float>& firstOffset,
                                        const math::Vector2<float>& secondOffset)
{
    std::vector<arch::Id> ids = mEditedCotationFirstControlPoints.value();
    ids.insert(ids.end(), mEditedCotationSecondControlPoints.value().begin(),
               mEditedCotationSecondControlPoints.value().end());
    std::vector<arch::Id> lists = mEditedCotationFirstNodeLists;
    lists.insert(lists.end(), mEditedCotationSecondNodeLists.begin(), mEditedCotationSecondNodeLists.end());

    mMergeSolver->beginFrame();
    // The solver is given the points and lists of both sides before any position changes.
    mMergeSolver->beginMove(ids, lists);
    if (arch::Storey* storey = editedCotationStorey())
    {
        // Only the plan position is set. Ids are looked up one by one, and a point that no longer
        // exists is skipped.
        const auto move = [storey](const std::vector<arch::Id>& points, const V2& offset) {
            for (arch::Id id : points)
                if (arch::ControlPoint* point = storey->controlPoint(id))
                    point->setPosition(V2(point->position().x, point->position().y) + offset);
        };
        move(mEditedCotationFirstControlPoints.value(), firstOffset);
        move(mEditedCotationSecondControlPoints.value(), secondOffset);
    }
    mMergeSolver->endMove(true);
    // Must come after the move has ended, because checkWallCotationEdition reads the storey's new
    // invalid elements next.
    mMergeSolver->updateValidity();
}

// Returns true when the edit is invalid, not when it passes. An edit fails if the storey has new
// invalid elements or if the distance, measured again after the solver has run, misses the
// expected one by more than the tolerance: for 4.7, 4.6995 passes and 4.698 does not.
bool Application::checkWallCotationEdition(const char* name, float expected) const
{
    const arch::Storey* storey = editedCotationStorey();
    const bool hasInvalid = storey && storey->hasNewInvalidElements();
    const float now = editedWallCotationDistance();
    const bool exact = now + kCotationTolerance >= expected && now - kCotationTolerance <= expected;
    const bool invalid = hasInvalid || !exact;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   "%s isInvalid %d hasInvalidElementInTransaction %d newDistanceBetweenCp %f exact %d", name,
                   invalid ? 1 : 0, hasInvalid ? 1 : 0, static_cast<double>(now), exact ? 1 : 0);
    return invalid;
}

// Returns true when the walls now give the value, and false when no edit is open or no move
// reached it. After a failure the edit stays open and another value may be tried.
bool Application::setEditWallCotationValue(float value)
{
    if (!isEditingWallCotation())
        return false;
    // The change counts from the dimension at the start of the edit, not from the last value:
    // starting at 4.0, typing 4.5 and then 4.2 gives 0.5 and then 0.2.
    const float delta = value - mEditedCotationOriginalDimension;
    // Back at the starting value: the moves of an earlier value would
    // otherwise stay while the editor shows the start.
    if (delta + kCotationTolerance >= 0.0f && delta - kCotationTolerance <= 0.0f)
    {
        revertWallCotationMoves();
        mEditedCotationInvalid = false;
        requestRepaint();
        return true;
    }
    // Must run before the old distance is measured, or that distance would include the previous
    // value's moves.
    revertWallCotationMoves();

    const arch::Storey* storey = editedCotationStorey();
    const arch::ControlPoint* first = controlPointOf(storey, mEditedCotationFirstControlPoints.value());
    const arch::ControlPoint* second = controlPointOf(storey, mEditedCotationSecondControlPoints.value());
    const float oldDistance = first && second ? first->position().distance(second->position()) : 0.0f;
    // The change in the dimension is carried over to the control points: with a dimension of 4.0
    // and points 4.2 apart, typing 4.5 gives 4.2 + 0.5 = 4.7.
    const float expected = oldDistance + delta;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   "CotationEntity::cotationEdited value %f mEditedCotationOriginalDimension %f delta %f "
                   "oldDistanceBetweenCp %f expectedDistanceBetweenCp %f",
                   static_cast<double>(value), static_cast<double>(mEditedCotationOriginalDimension),
                   static_cast<double>(delta), static_cast<double>(oldDistance), static_cast<double>(expected));

    const V2 d = mEditedCotationDirection;
    struct Attempt
    {
        const char* name;
        V2 firstOffset;
        V2 secondOffset;
    };
    // Tried in this order until one is valid, each changing the distance by the same delta. For a
    // delta of 0.5 the sides first move 0.25 apart each way, then the second side moves 0.5 alone,
    // then the first side moves 0.5 the other way.
    const Attempt attempts[] = {
        {"central move", d * (-delta * 0.5f), d * (delta * 0.5f)},
        {"one side move", V2(0.0f, 0.0f), d * delta},
        {"other side move", d * -delta, V2(0.0f, 0.0f)},
    };
    bool invalid = true;
    for (const Attempt& attempt : attempts)
    {
        // A failed attempt is undone before the next starts from the original positions. The first
        // has nothing to undo, as the revert above has already run.
        if (&attempt != &attempts[0])
            mMergeSolver->undoFrame();
        moveWallCotationSides(attempt.firstOffset, attempt.secondOffset);
        invalid = checkWallCotationEdition(attempt.name, expected);
        if (!invalid)
            break;
    }
    if (invalid)
    {
        // With no valid attempt, the central move is made again and left in place, so the user
        // sees the value asked for although it is marked invalid.
        mMergeSolver->undoFrame();
        moveWallCotationSides((d * -delta) / 2.0f, (d * delta) / 2.0f);
        if (editedWallCotationDistance() <= kCotationCollapseDistance)
        {
            // The walls would end up too close, so they go back. The empty frame takes the place
            // of the undone one for the next revert, and the validity is worked out again for the
            // restored walls.
            mMergeSolver->undoFrame();
            mMergeSolver->beginFrame();
            mMergeSolver->updateValidity();
        }
    }
    requestRepaint();
    // Checks what was finally left in place. Walls put back after a collapse are still at the old
    // distance, which differs from the expected one, so the edit counts as invalid.
    mEditedCotationInvalid = checkWallCotationEdition("return", expected);
    return !mEditedCotationInvalid;
}

// Ends the edit with the moves as they stand, without looking at mEditedCotationInvalid. To have
// an invalid value dropped, use finishWallCotationEdition; to drop the moves whatever their state,
// use cancelWallCotationEdition.
void Application::acceptWallCotationEdition()
{
    editWallCotation(nullptr, 0.0f, 0.0f, V3(0.0f, 0.0f, 0.0f), false);
}

void Application::cancelWallCotationEdition()
{
    if (mEditedCotationGroup && mCommandGroups->currentCommandGroup() == mEditedCotationGroup)
    {
        // The frame goes first, so that the solver keeps no pointer into the
        // cancelled group.
        mMergeSolver->undoFrame();
        cancelCommandGroup();
        // Cleared so that endWallCotationEdition, reached through the null entity below, does not
        // try to end a group that is already cancelled.
        mEditedCotationGroup = nullptr;
    }
    requestRepaint();
    editWallCotation(nullptr, 0.0f, 0.0f, V3(0.0f, 0.0f, 0.0f), false);
}

// Ends an edit that was left open, as when another dimension is picked: a valid value is kept and
// an invalid one is cancelled. With no control points on either side it returns without notifying
// the listeners.
void Application::finishWallCotationEdition()
{
    if (mEditedCotationFirstControlPoints.value().empty() && mEditedCotationSecondControlPoints.value().empty())
        return;
    if (mEditedCotationInvalid && mEditedCotationGroup &&
        mCommandGroups->currentCommandGroup() == mEditedCotationGroup)
    {
        mMergeSolver->undoFrame();
        cancelCommandGroup();
        mEditedCotationGroup = nullptr;
        requestRepaint();
    }
    editWallCotation(nullptr, 0.0f, 0.0f, V3(0.0f, 0.0f, 0.0f), false);
}

// Screen position for the label: the middle of the two reference points, or the one that can still
// be found, shifted by the label offset and then projected.
math::Vector2<float> Application::editedWallCotationPosition() const
{
    if (!isEditingWallCotation())
        return V2(0.0f, 0.0f);
    const arch::Storey* storey = editedCotationStorey();
    const arch::ControlPoint* first = controlPointOf(storey, mEditedCotationFirstControlPoints.value());
    const arch::ControlPoint* second = controlPointOf(storey, mEditedCotationSecondControlPoints.value());
    V3 p(0.0f, 0.0f, 0.0f);
    if (first && second)
        p = (first->position() + second->position()) / 2.0f;
    else if (first)
        p = first->position();
    else if (second)
        p = second->position();
    if (const CameraManager* cameras = CameraManager::instance())
    {
        // The offset is a fraction of the view's size, so the world shift follows the zoom: an
        // offset of 0.1 with a view 20 wide moves the label by 2.
        const V3 size = cameras->getSizeAtDistance(0.0f);
        p.x += mEditedCotationLabelOffset.x * size.x;
        p.y += mEditedCotationLabelOffset.y * size.y;
    }
    return projectToScreen(p);
}

void Application::showCotation(ObjectCotationEntity* entity, float value, float maximum,
                               const math::Vector3<float>& position, bool shown)
{
    // A null line is forgotten, not kept: the line calls this as it is
    // deleted, and a kept pointer would reach a deleted line through
    // setShownCotationValue.
    mShownCotation = entity ? ShownCotation{entity, value, maximum, position, shown} : ShownCotation();
    // Projected once, when the line is shown; a later camera move does not update the stored
    // position. Listeners get it rounded to whole units, and get (0, 0) for a null line.
    mShownCotationPosition = entity ? projectToScreen(position) : V2(0.0f, 0.0f);
    const int x = static_cast<int>(std::lround(mShownCotationPosition.x));
    const int y = static_cast<int>(std::lround(mShownCotationPosition.y));
    mListeners.notify([entity, value, maximum, x, y, shown](ApplicationListener& listener) {
        listener.onCotationShown(entity, value, maximum, x, y, shown);
    });
}

void Application::hideCotation()
{
    // Cleared before the listeners run, so a value set from one of them no longer reaches the
    // line. The last value, maximum and position stay in the record.
    mShownCotation.entity = nullptr;
    mShownCotation.shown = false;
    mListeners.notify([](ApplicationListener& listener) { listener.onCotationHidden(); });
}

// Passes a typed value on to the shown line, which applies it itself. With no line shown, the
// value is dropped.
void Application::setShownCotationValue(float value)
{
    if (mShownCotation.entity)
        mShownCotation.entity->cotationEdited(value);
}
} // namespace core
