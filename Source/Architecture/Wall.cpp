/*
 * Attaches a wall chunk to its two control points and answers which chunks, nodes and node lists
 * run between the same two points. The constructor, every change of ends and the destructor go
 * through one method, which keeps the control points' wall lists in step with the stored ends. The
 * node queries all start from one filter, which walks the nodes at one end and keeps those that
 * lead to the other end within the chunk's altitude band. Getters read through get(), which
 * records a dependency; methods that must not record one read through value().
 */
#include "Architecture/Wall.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Math/MathFunctions.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace arch
{
namespace
{
// The id value of a control point, the invalid id's for a missing one; as an
// int, so that the invalid id prints -1.
int idValueOf(const ControlPoint* controlPoint)
{
    return static_cast<int>(controlPoint ? controlPoint->getId().value() : Id::INVALID.value());
}
} // namespace

// The ends start as null and the altitude and height as 0, so the attaching call in the body finds
// no old control points to leave. The slices and the wall type are final here, as that call does
// not touch them.
Wall::Wall(ControlPoint* start, unsigned int startSlice, ControlPoint* end, unsigned int endSlice, float altitude,
           float height, EWallType type, Storey* storey, Id id)
    : Structure(storey, id), mControlPoints(this, {nullptr, nullptr}), mSlices(this, {startSlice, endSlice}),
      mAltitude(this, 0.0f), mHeight(this, 0.0f), mWallType(this, type), mStartLeftNodeAnchorSides(this),
      mStartRightNodeAnchorSides(this), mEndLeftNodeAnchorSides(this), mEndRightNodeAnchorSides(this),
      mBestLeftNextNodeAnchorSide(this), mBestRightNextNodeAnchorSide(this), mVirtualGeometry(this),
      mVirtualGeometryWithInvisible(this), mGeometry(this), mTopSlabGeometry(this), mBottomSlabGeometry(this),
      mRooms(this), mRoomByWallSide(this),
      mRoomByWallSideWithoutContaining(this), mVisible(this), mAnchorsVisible(this), mAllWallChunks(this),
      mFirstAboveWallChunk(this), mFirstBelowWallChunk(this), mFirstAboveWallSlab(this), mFirstBelowWallSlab(this),
      mStartConnectedWalls(this), mEndConnectedWalls(this), mCutGeometry(this), mLeftStartCotationRunEnd(this),
      mLeftEndCotationRunEnd(this), mRightStartCotationRunEnd(this), mRightEndCotationRunEnd(this),
      mConstrainedObjects(this), mPrimaryConstrainedObjects(this), mBooleanObjects(this)
{
    mType = eElementTypeWall;
    // Adds to the bits the base constructors set, so a mask test for a structure still matches a
    // wall, while mType names only the most derived kind.
    mTypeMask |= 1u << eElementTypeWall;
    setControlPointsWithoutCommand(start, end, altitude, height);
    setValid(true);
}

Wall::~Wall()
{
    // Null ends make this a pure detach: the chunk leaves both wall lists and joins none, so no
    // control point keeps a pointer to it. The properties are still alive here, since members are
    // destroyed after the destructor body.
    setControlPointsWithoutCommand(nullptr, nullptr, 0.0f, 0.0f);
}

std::string Wall::formatDebugName(const std::array<ControlPoint*, 2>& ends, float altitude) const
{
    char text[64];
    // The cast cuts towards zero and %04d pads to four digits: an altitude of 0.5 prints Alt0500,
    // and 2.9996 prints Alt2999 rather than Alt3000.
    std::snprintf(text, sizeof(text), "CP%dCP%dAlt%04d", idValueOf(ends[0]), idValueOf(ends[1]),
                  static_cast<int>(altitude * 1000.0f));
    return text;
}

std::string Wall::getDebugName() const
{
    return formatDebugName(mControlPoints.get(), mAltitude.get());
}

std::string Wall::getDebugNameUnrecorded() const
{
    return formatDebugName(mControlPoints.value(), mAltitude.value());
}

void Wall::setControlPointsWithoutCommand(ControlPoint* start, ControlPoint* end, float altitude, float height)
{
    const std::array<ControlPoint*, 2> old = mControlPoints.value();
    // The old control points are left while the chunk still stores its old values, and the new
    // ones are joined only after all three values are set. A control point therefore sees the
    // final ends and altitude when addWall runs.
    for (ControlPoint* controlPoint : old)
        if (controlPoint)
            controlPoint->removeWall(this);
    mControlPoints.set({start, end});
    mAltitude.set(altitude);
    mHeight.set(height);
    for (ControlPoint* controlPoint : {start, end})
        if (controlPoint)
            controlPoint->addWall(this);
    if (Architecture* owner = architecture())
        owner->trace("setControlPointsWithoutCommand wall = %d startControlPoint = %d endControlPoint = %d",
                     static_cast<int>(mId.value()), idValueOf(start), idValueOf(end));
}

EControlPoint Wall::getControlPointIndex(const ControlPoint* controlPoint) const
{
    return mControlPoints.get()[0] == controlPoint ? eControlPointStart : eControlPointEnd;
}

void Wall::getControlPoints(std::vector<ControlPoint*>& out) const
{
    for (ControlPoint* controlPoint : mControlPoints.get())
        if (controlPoint)
            out.push_back(controlPoint);
}

bool Wall::hasControlPoint(const ControlPoint* controlPoint) const
{
    const std::array<ControlPoint*, 2>& ends = mControlPoints.get();
    return ends[0] == controlPoint || ends[1] == controlPoint;
}

bool Wall::hasControlPoint(const ControlPoint* a, const ControlPoint* b) const
{
    const std::array<ControlPoint*, 2>& ends = mControlPoints.get();
    return (ends[0] == a && ends[1] == b) || (ends[0] == b && ends[1] == a);
}

bool Wall::hasControlPointsAndSlices(const ControlPoint* a, unsigned int sliceA, const ControlPoint* b,
                                     unsigned int sliceB) const
{
    const std::array<ControlPoint*, 2>& ends = mControlPoints.value();
    const std::array<unsigned int, 2>& slices = mSlices.value();
    // Each slice index stays paired with its own control point. Asked for A at 2 and B at 5, a
    // chunk stored as B at 5, A at 2 matches, but one stored as B at 2, A at 5 does not.
    return (ends[0] == a && slices[0] == sliceA && ends[1] == b && slices[1] == sliceB) ||
           (ends[0] == b && slices[0] == sliceB && ends[1] == a && slices[1] == sliceA);
}

bool Wall::anchorsVisibleBinding()
{
    for (EControlPoint end : {eControlPointStart, eControlPointEnd})
        for (EWallSide side : {eWallSideLeft, eWallSideRight})
        {
            const NodeAnchorSide* best = getNodeAnchorSide(end, side);
            if (best && best->isVisible())
                return true;
        }
    return false;
}

bool Wall::visibleBinding()
{
    // Slab and gable chunks answer before the anchors are looked at, so hidden anchors never hide
    // them.
    return getWallType() != eWallTypeNormal || isAnchorsVisible();
}

std::vector<Wall*> Wall::allWallChunksBinding()
{
    std::vector<Wall*> chunks;
    const std::array<ControlPoint*, 2> ends = mControlPoints.get();
    if (!ends[0] || !ends[1])
        return chunks;
    // The lists as they stand: bringing them up to date here could delete
    // this chunk while its own binding runs.
    const std::vector<Wall*>& startWalls = ends[0]->attachedWalls();
    // A chunk on this pair is attached to both control points, so searching the start's list alone
    // finds it, and the shorter list bounds the result.
    chunks.reserve(std::min(startWalls.size(), ends[1]->attachedWalls().size()));
    for (Wall* wall : startWalls)
    {
        const std::array<ControlPoint*, 2>& other = wall->mControlPoints.get();
        const bool startIsOurs = other[0] == ends[0] || other[0] == ends[1];
        const bool endIsOurs = other[1] == ends[0] || other[1] == ends[1];
        // With ends A and B, chunks stored as A, B and as B, A both pass; one from A to C fails,
        // since C is neither end.
        if (startIsOurs && endIsOurs)
            chunks.push_back(wall);
    }
    return chunks;
}

math::Segment2<float> Wall::getSegment() const
{
    const std::array<ControlPoint*, 2>& ends = mControlPoints.get();
    if (!ends[0] && !ends[1])
        return math::Segment2<float>(math::Vector2<float>(0.0f, 0.0f), math::Vector2<float>(0.0f, 0.0f));
    const ControlPoint* start = ends[0] ? ends[0] : ends[1];
    const ControlPoint* end = ends[1] ? ends[1] : ends[0];
    const math::Vector3<float>& a = start->position();
    const math::Vector3<float>& b = end->position();
    return math::Segment2<float>(math::Vector2<float>(a.x, a.y), math::Vector2<float>(b.x, b.y));
}

void Wall::collectNodesTowards(EControlPoint end, ENodeAnchor anchor, std::vector<Node*>& out) const
{
    const std::array<ControlPoint*, 2>& ends = mControlPoints.get();
    const ControlPoint* here = ends[end == eControlPointStart ? 0 : 1];
    const ControlPoint* there = ends[end == eControlPointStart ? 1 : 0];
    // A chunk with a missing end has no direction to search in, so nothing is appended.
    if (!here || !there)
        return;
    const float bottom = getAltitude();
    const float top = bottom + getHeight();
    utilities::reserveForAppend(out, here->nodeCount());
    for (Node* node : here->nodes())
    {
        const Node* neighbour = node->neighbour(anchor);
        // Only nodes whose list steps straight to the other end count; a list that merely passes
        // through this control point is dropped.
        if (!neighbour || neighbour->controlPoint() != there)
            continue;
        const NodeList* list = node->nodeList();
        const float listAltitude = list ? list->altitude() : 0.0f;
        // Towards the next node the top already includes slab and gable; towards the previous one
        // it is the anchor's height above the list. A list at altitude 3 with a previous anchor
        // 2.5 high spans 3 to 5.5 and misses a chunk spanning 0 to 2.5.
        const float segmentTop = anchor == eNodeAnchorNext ? node->topAltitudeWithSlabAndGableToNextNode()
                                                           : listAltitude + node->anchor(anchor)->height();
        if (math::spansOverlap(listAltitude, segmentTop, bottom, top))
            out.push_back(node);
    }
}

void Wall::getStructureNodesAt(EControlPoint end, std::vector<Node*>& out) const
{
    collectNodesTowards(end, eNodeAnchorNext, out);
}

// A list running from start to end is found at the start, one running the other way at the end, so
// both passes are needed to see the lists of both directions.
void Wall::getStructureNodes(std::vector<Node*>& out) const
{
    getStructureNodesAt(eControlPointStart, out);
    getStructureNodesAt(eControlPointEnd, out);
}

void Wall::getStructurePrevNodesAt(EControlPoint end, std::vector<Node*>& out) const
{
    collectNodesTowards(end, eNodeAnchorPrev, out);
}

// The direction is mirrored here: a list running from start to end is found through its node at
// the end, whose previous node sits at the start.
void Wall::getStructurePrevNodes(std::vector<Node*>& out) const
{
    getStructurePrevNodesAt(eControlPointStart, out);
    getStructurePrevNodesAt(eControlPointEnd, out);
}

template <typename Visit>
bool Wall::anyStructureNode(Visit visit) const
{
    // All nodes are gathered before the first visit, so stopping early saves visits but not the
    // search. The template is defined in this source file, so its callers have to live here too.
    std::vector<Node*> nodes;
    getStructureNodes(nodes);
    for (Node* node : nodes)
        if (visit(*node))
            return true;
    return false;
}

void Wall::getNodeLists(std::vector<NodeList*>& out) const
{
    anyStructureNode([&out](const Node& node) {
        NodeList* list = node.nodeList();
        // The search covers all of out, so a list the caller had already put there is not added
        // again.
        if (list && std::find(out.begin(), out.end(), list) == out.end())
            out.push_back(list);
        // Answering false keeps the walk going, which turns the search into a plain loop over
        // every structure node.
        return false;
    });
}

bool Wall::hasNodeList(const NodeList* nodeList) const
{
    return anyStructureNode([nodeList](const Node& node) { return node.nodeList() == nodeList; });
}

bool Wall::hasAttachedNodeList(const NodeList* nodeList) const
{
    return anyStructureNode([nodeList](const Node& node) {
        const NodeList* list = node.nodeList();
        // The constraint is followed one step only. If list B is constrained to A and C to B, a
        // chunk on B matches A, but a chunk on C alone matches C and B, not A.
        return list == nodeList || (list && list->constraint().nodeList == nodeList);
    });
}

std::ostream& operator<<(std::ostream& stream, const Wall& wall)
{
    const math::Segment2<float> segment = wall.getSegment();
    return stream << "[" << segment.start.x << "," << segment.start.y << ";" << segment.end.x << ","
                  << segment.end.y << "]";
}
} // namespace arch
