// Which node anchor sides carry a wall chunk, in which order they count,
// and the thickness and height read and written through them.

#include "Architecture/Wall.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Math/MathFunctions.h"

#include <algorithm>
#include <cfloat>

namespace arch
{
namespace
{
// The key of a list that goes on along no wall past this end.
constexpr float kNoContinuation = -9999.0f;

EControlPoint otherEnd(EControlPoint end)
{
    return end == eControlPointStart ? eControlPointEnd : eControlPointStart;
}

// Left for the left long side, right for every other side.
bool isLeft(EWallSide side)
{
    return side == eWallSideLeft;
}

EWallSide oppositeSide(EWallSide side)
{
    return isLeft(side) ? eWallSideRight : eWallSideLeft;
}

// A wall going on from the end, with the turn the lists take onto it.
struct Continuation
{
    Wall* wall;
    float angle;
};

// An anchor placed in the order, with its key.
struct Placed
{
    NodeAnchor* anchor;
    float angle;
};

bool isPlaced(const std::vector<Placed>& order, const NodeAnchor* anchor)
{
    return std::any_of(order.begin(), order.end(), [anchor](const Placed& p) { return p.anchor == anchor; });
}

// Appends, in the order of `from`, the anchors whose node belongs to the list
// and that are not in `to` yet, with the angle (their own when none given).
void placeAnchorsOfList(const std::vector<Placed>& from, const NodeList* list, const float* angle,
                        std::vector<Placed>& to)
{
    for (const Placed& placed : from)
        if (placed.anchor->node()->nodeList() == list && !isPlaced(to, placed.anchor))
            to.push_back({placed.anchor, angle ? *angle : placed.angle});
}

void placeRemaining(const std::vector<Placed>& from, std::vector<Placed>& to)
{
    for (const Placed& placed : from)
        if (!isPlaced(to, placed.anchor))
            to.push_back({placed.anchor, kNoContinuation});
}
} // namespace

std::vector<Wall::NodeAnchorSideResult> Wall::startLeftNodeAnchorSidesBinding()
{
    return computeNodeAnchorSides(eControlPointStart, eWallSideLeft);
}

std::vector<Wall::NodeAnchorSideResult> Wall::startRightNodeAnchorSidesBinding()
{
    return computeNodeAnchorSides(eControlPointStart, eWallSideRight);
}

std::vector<Wall::NodeAnchorSideResult> Wall::endLeftNodeAnchorSidesBinding()
{
    return computeNodeAnchorSides(eControlPointEnd, eWallSideLeft);
}

std::vector<Wall::NodeAnchorSideResult> Wall::endRightNodeAnchorSidesBinding()
{
    return computeNodeAnchorSides(eControlPointEnd, eWallSideRight);
}

NodeAnchorSide* Wall::bestLeftNextNodeAnchorSideBinding()
{
    return computeBestNextNodeAnchorSide(eWallSideLeft);
}

NodeAnchorSide* Wall::bestRightNextNodeAnchorSideBinding()
{
    return computeBestNextNodeAnchorSide(eWallSideRight);
}

const std::vector<Wall::NodeAnchorSideResult>& Wall::getNodeAnchorSides(EControlPoint end, EWallSide side) const
{
    if (end == eControlPointStart)
        return isLeft(side) ? mStartLeftNodeAnchorSides.get() : mStartRightNodeAnchorSides.get();
    return isLeft(side) ? mEndLeftNodeAnchorSides.get() : mEndRightNodeAnchorSides.get();
}

bool Wall::isEvaluatingNodeAnchorSides(EControlPoint end, EWallSide side) const
{
    if (end == eControlPointStart)
        return isLeft(side) ? mStartLeftNodeAnchorSides.isUpdating() : mStartRightNodeAnchorSides.isUpdating();
    return isLeft(side) ? mEndLeftNodeAnchorSides.isUpdating() : mEndRightNodeAnchorSides.isUpdating();
}

std::vector<Wall::NodeAnchorSideResult> Wall::computeNodeAnchorSides(EControlPoint end, EWallSide side)
{
    if (getWallType() == eWallTypeNormal)
        return computeOwnNodeAnchorSides(end, side);
    // A slab or gable chunk is carried by the lists of the nearest normal
    // chunk of its stack, looking below first at each step.
    Wall* lower = this;
    Wall* upper = this;
    Wall* source = nullptr;
    while (!source && (lower || upper))
    {
        if (lower)
        {
            lower = lower->getFirstBelowWall(false);
            if (lower && lower->getWallType() == eWallTypeNormal)
                source = lower;
        }
        if (!source && upper)
        {
            upper = upper->getFirstAboveWall(false);
            if (upper && upper->getWallType() == eWallTypeNormal)
                source = upper;
        }
    }
    if (!source)
        return {};
    if (source->getControlPoint(eControlPointStart) == getControlPoint(eControlPointStart))
        return source->getNodeAnchorSides(end, side);
    // The source runs the other way: its other end and other side.
    return source->getNodeAnchorSides(otherEnd(end), oppositeSide(side));
}

std::vector<Wall::NodeAnchorSideResult> Wall::computeOwnNodeAnchorSides(EControlPoint end, EWallSide side)
{
    std::vector<NodeAnchorSideResult> result;
    ControlPoint* here = getControlPoint(end);
    ControlPoint* there = getControlPoint(otherEnd(end));
    if (!here || !there)
        return result;
    const float bottom = getAltitude();
    const float top = bottom + getHeight();

    // The anchors of the nodes here whose segment joins the other end within
    // the band; one per node, the next anchor first.
    std::vector<NodeAnchor*> candidates;
    candidates.reserve(here->nodeCount());
    for (Node* node : here->nodes())
    {
        const NodeList* list = node->nodeList();
        const float listAltitude = list ? list->altitude() : 0.0f;
        for (ENodeAnchor index : {eNodeAnchorNext, eNodeAnchorPrev})
        {
            NodeAnchor* anchor = node->anchor(index);
            const NodeAnchor* linked = anchor->linkedAnchor();
            if (linked && linked->node()->controlPoint() == there &&
                math::spansOverlap(listAltitude, listAltitude + anchor->height(), bottom, top))
            {
                candidates.push_back(anchor);
                break;
            }
        }
    }

    // The walls the candidates' lists go on along past this end, with the
    // turn onto each, signed so that a larger value turns towards the side.
    const math::Vector2<float> hereAt = here->planPosition();
    const math::Vector2<float> backwards = (hereAt - there->planPosition()).normalized(math::LENGTH_THRESHOLD);
    const bool negate = (end == eControlPointStart) != !isLeft(side);
    std::vector<Continuation> continuations;
    for (const NodeAnchor* candidate : candidates)
    {
        const ENodeAnchor onward = candidate->index() == eNodeAnchorNext ? eNodeAnchorPrev : eNodeAnchorNext;
        const NodeAnchor* linked = candidate->node()->anchor(onward)->linkedAnchor();
        if (!linked)
            continue;
        const ControlPoint* beyond = linked->node()->controlPoint();
        // The list as it stands: regenerating here could delete this chunk.
        for (Wall* wall : here->attachedWalls())
        {
            if (wall->hasControlPoint(there) ||
                !math::spansOverlap(wall->getAltitude(), wall->getAltitude() + wall->getHeight(), bottom, top) ||
                !wall->hasControlPoint(beyond) ||
                std::any_of(continuations.begin(), continuations.end(),
                            [wall](const Continuation& c) { return c.wall == wall; }))
                continue;
            const float angle = math::Vector2<float>::signedAngle(backwards, beyond->planPosition() - hereAt);
            continuations.push_back({wall, negate ? -angle : angle});
        }
    }
    // Equal angles keep no particular order.
    std::sort(continuations.begin(), continuations.end(),
              [](const Continuation& a, const Continuation& b) { return a.angle > b.angle; });

    std::vector<Placed> order;
    order.reserve(candidates.size());
    std::vector<Placed> unplaced;
    unplaced.reserve(candidates.size());
    for (NodeAnchor* candidate : candidates)
        unplaced.push_back({candidate, kNoContinuation});
    std::vector<NodeList*> lists;
    for (const Continuation& continuation : continuations)
    {
        lists.clear();
        continuation.wall->getNodeLists(lists);
        for (const NodeList* list : lists)
            placeAnchorsOfList(unplaced, list, &continuation.angle, order);
    }
    placeRemaining(unplaced, order);

    // Two lists going on along the same wall tie: that wall's own list at
    // its far end orders them.
    if (order.size() >= 2 && order[0].angle == order[1].angle)
    {
        std::vector<Placed> reordered;
        reordered.reserve(order.size());
        for (const Continuation& continuation : continuations)
        {
            Wall* wall = continuation.wall;
            const EControlPoint farEnd = wall->getControlPoint(eControlPointStart) == here ? eControlPointEnd
                                                                                            : eControlPointStart;
            const EWallSide farSide = farEnd == end ? side : oppositeSide(side);
            if (wall->isEvaluatingNodeAnchorSides(farEnd, farSide))
            {
                // A cycle through the walls: that list is being built from
                // this one; its lists keep their angles.
                lists.clear();
                wall->getNodeLists(lists);
                for (const NodeList* list : lists)
                    placeAnchorsOfList(order, list, nullptr, reordered);
                continue;
            }
            for (const NodeAnchorSideResult& entry : wall->getNodeAnchorSides(farEnd, farSide))
                placeAnchorsOfList(order, entry.nodeAnchorSide->anchor()->node()->nodeList(), &entry.angle,
                                   reordered);
        }
        placeRemaining(order, reordered);
        order.swap(reordered);
    }

    result.reserve(order.size());
    for (const Placed& placed : order)
        result.push_back({placed.anchor->side(sideAt(*this, *placed.anchor->node(), end, side)), placed.angle});
    return result;
}

ENodeAnchorSide Wall::sideAt(const Wall& wall, const Node& node, EControlPoint end, EWallSide side)
{
    const Node* next = node.nextNode();
    bool forward;
    if (end == eControlPointStart)
        forward = next && next->controlPoint() == wall.getControlPoint(eControlPointEnd);
    else
        forward = !next || next->controlPoint() != wall.getControlPoint(eControlPointStart);
    return forward == isLeft(side) ? eNodeAnchorSideLeft : eNodeAnchorSideRight;
}

ENodeAnchorSide Wall::isNodeAnchorSideOfWall(const Wall& wall, const Node& node, EWallSide side)
{
    const EControlPoint end =
        node.controlPoint() == wall.getControlPoint(eControlPointStart) ? eControlPointStart : eControlPointEnd;
    return sideAt(wall, node, end, side);
}

NodeAnchorSide* Wall::computeBestNextNodeAnchorSide(EWallSide side)
{
    const std::vector<NodeAnchorSideResult>& atStart = getNodeAnchorSides(eControlPointStart, side);
    const std::vector<NodeAnchorSideResult>& atEnd = getNodeAnchorSides(eControlPointEnd, side);
    auto firstVisible = [](const std::vector<NodeAnchorSideResult>& list) -> const NodeAnchorSideResult* {
        for (const NodeAnchorSideResult& entry : list)
            if (entry.nodeAnchorSide->isVisible())
                return &entry;
        return nullptr;
    };
    const NodeAnchorSideResult* start = firstVisible(atStart);
    const NodeAnchorSideResult* finish = firstVisible(atEnd);
    if (!start && !finish)
    {
        start = atStart.empty() ? nullptr : &atStart.front();
        finish = atEnd.empty() ? nullptr : &atEnd.front();
    }
    auto key = [](float angle) { return angle == FLT_MAX ? -1000.0f : angle; };
    const NodeAnchorSideResult* winner = finish;
    if (start && (!finish || key(start->angle) > key(finish->angle)))
        winner = start;
    if (!winner)
        return nullptr;
    NodeAnchorSide* best = winner->nodeAnchorSide;
    if (best->anchor()->index() == eNodeAnchorNext)
        return best;
    // The same side of the preceding node's next anchor.
    NodeAnchor* linked = best->anchor()->linkedAnchor();
    return linked ? linked->side(best->index()) : nullptr;
}

NodeAnchorSide* Wall::getNodeAnchorSide(EControlPoint end, EWallSide side) const
{
    NodeAnchorSide* best = isLeft(side) ? mBestLeftNextNodeAnchorSide.get() : mBestRightNextNodeAnchorSide.get();
    if (!best)
        return nullptr;
    if (best->anchor()->node()->controlPoint() == getControlPoint(end))
        return best;
    NodeAnchor* linked = best->anchor()->linkedAnchor();
    return linked ? linked->side(best->index()) : nullptr;
}

float Wall::getThickness(EWallSide side) const
{
    if (isSlab() && !isAnchorsVisible())
        return 0.0f;
    const NodeAnchorSide* best = getNodeAnchorSide(eControlPointStart, side);
    return best ? best->thickness() : 0.1f;
}

float Wall::getThickness() const
{
    if (getWallType() != eWallTypeNormal && !isAnchorsVisible())
        return 0.0f;
    return getThickness(eWallSideLeft) + getThickness(eWallSideRight);
}

void Wall::resetThickness()
{
    if (Architecture* owner = architecture())
        setWallThickness(owner->defaultWallThickness());
}

void Wall::setWallThickness(float total)
{
    const float half = total * 0.5f;
    setWallThickness(eWallSideLeft, half);
    setWallThickness(eWallSideRight, half);
}

void Wall::setWallThickness(EWallSide side, float thickness)
{
    // Copies: every change below may re-evaluate the lists.
    const std::vector<NodeAnchorSideResult> atStart = getNodeAnchorSides(eControlPointStart, side);
    const std::vector<NodeAnchorSideResult> atEnd = getNodeAnchorSides(eControlPointEnd, side);
    for (const std::vector<NodeAnchorSideResult>* list : {&atStart, &atEnd})
        for (const NodeAnchorSideResult& entry : *list)
        {
            NodeAnchor* anchor = entry.nodeAnchorSide->anchor();
            anchor->setThickness(thickness * 2.0f);
            anchor->node()->setFlags(eNodeFlagCustomized);
        }
}

void Wall::setWallHeight(float height)
{
    std::vector<Node*> nodes;
    getStructureNodes(nodes);
    std::vector<Node*> prevNodes;
    getStructurePrevNodes(prevNodes);
    for (Node* node : nodes)
        node->anchor(eNodeAnchorNext)->setHeight(height);
    for (Node* node : prevNodes)
        node->anchor(eNodeAnchorPrev)->setHeight(height);
}
} // namespace arch
