/*
 * Joins a control point with its close neighbours, or splits one in two. Listing candidates and
 * merging both start from the same neighbourhood query, so they go by one rule of closeness. In
 * either direction nodes change hands by command, leaving their old point before they join the new
 * one.
 */
#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/MergeCandidate.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"

#include <algorithm>
#include <vector>

namespace arch
{
namespace
{
// Control points closer than this in plan may merge.
constexpr float MERGE_RADIUS = 0.2f;

// Moves the node from one control point to the other, by command.
void moveNode(Node* node, ControlPoint* from, ControlPoint* to)
{
    from->unregisterNodeWithCommand(node);
    to->registerNodeWithCommand(node);
}
} // namespace

void ControlPoint::collectMergeNeighbourhood(std::vector<ControlPoint*>& out)
{
    if (!mStorey)
        return;
    const math::Vector3<float>& here = position();
    const float bottom = bottomAltitude();
    std::vector<ControlPoint*> near;
    // The query brings the pending index entries up to date first.
    mStorey->controlPointsNear(math::Vector3<float>(here.x, here.y, bottom), MERGE_RADIUS, topAltitude() - bottom,
                               near);
    for (ControlPoint* other : near)
        if (other != this)
            out.push_back(other);
}

void ControlPoint::collectMergeCandidates(std::vector<MergeCandidate>& out)
{
    std::vector<ControlPoint*> neighbours;
    collectMergeNeighbourhood(neighbours);
    const math::Vector3<float>& here = position();
    for (ControlPoint* other : neighbours)
    {
        MergeCandidate candidate;
        candidate.kind = MergeCandidate::eControlPointOntoControlPoint;
        candidate.source = this;
        candidate.target = other;
        const math::Vector3<float>& there = other->position();
        // The plan vector from this point to the target: from (1, 2) to (1.1, 2) it is (0.1, 0).
        candidate.offset = math::Vector2<float>(there.x - here.x, there.y - here.y);
        out.push_back(candidate);
    }
}

void ControlPoint::merge(std::vector<ControlPoint*>& absorbed)
{
    // Taken once: the moves below change this control point's position.
    std::vector<ControlPoint*> neighbours;
    collectMergeNeighbourhood(neighbours);
    // Without a storey the list is empty, so the loop never reaches mStorey.
    for (ControlPoint* other : neighbours)
    {
        architecture()->trace("merge control point %d on control point %d", static_cast<int>(mId.value()),
                              static_cast<int>(other->getId().value()));
        const math::Vector3<float>& there = other->position();
        // Each neighbour's plan position is taken over in turn, so a later one replaces an earlier
        // one.
        setPosition(math::Vector2<float>(there.x, there.y));
        // A copy, since each move takes a node out of the neighbour's own list.
        const std::vector<Node*> taken = other->nodes();
        for (Node* node : taken)
            moveNode(node, other, this);
        absorbed.push_back(other);
        mStorey->destroyControlPoint(other);
    }
}

// Nodes whose list is not in staying go to a new control point: with nodes of lists A, B and C and
// staying {A}, those of B and C leave. Returns null, with no node moved, when none leaves or no
// point is created.
ControlPoint* ControlPoint::splitNode(const std::vector<NodeList*>& staying)
{
    std::vector<Node*> leaving;
    for (Node* node : std::vector<Node*>(nodes()))
        if (std::find(staying.begin(), staying.end(), node->nodeList()) == staying.end())
            leaving.push_back(node);
    if (leaving.empty() || !mStorey)
        return nullptr;
    ControlPoint* split = mStorey->createControlPoint();
    if (!split)
        return nullptr;
    for (Node* node : leaving)
        moveNode(node, this, split);
    return split;
}
} // namespace arch
