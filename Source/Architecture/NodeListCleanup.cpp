#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/OpeningWallReach.h"
#include "Architecture/Storey.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace arch
{
namespace
{
// A segment whose ends come closer than this has collapsed.
constexpr float COLLAPSED_SEGMENT_LENGTH = 0.01f;

bool acceptEveryRecord(const ObjectConstraint&)
{
    return true;
}

// The record with every wall segment starting at `from` starting at `to`
// instead; false when it names no such segment.
bool renameSegmentStart(ObjectConstraint& record, const Node* from, Node* to)
{
    bool changed = false;
    if (record.prevNode == from)
    {
        record.prevNode = to;
        changed = true;
    }
    // Both supports are looked at: a second support left on a destroyed
    // node would point at freed memory.
    if (record.secondaryPrevNode == from)
    {
        record.secondaryPrevNode = to;
        changed = true;
    }
    return changed;
}
} // namespace

void NodeList::onNodeMoved(Node* node, const math::Vector2<float>& position)
{
    // The segments the move shrinks below the limit, by their start node.
    std::vector<Node*> collapsing;
    Node* next = node->nextNode();
    if (next && next != node && position.distance(next->position()) < COLLAPSED_SEGMENT_LENGTH)
        collapsing.push_back(node);
    Node* prev = node->prevNode();
    if (prev && prev != node && position.distance(prev->position()) < COLLAPSED_SEGMENT_LENGTH)
        collapsing.push_back(prev);

    // The records in use decide: the legacy record is rebuilt only by
    // loading, and the same move must do the same thing in a project just
    // drawn and in one opened from its file. A legacy record on the segment
    // still counts for an object that has no record in use there.
    for (Node* start : collapsing)
    {
        // Copies: each change below edits these lists.
        std::vector<Object*> standing = start->objects();
        for (Object* object : std::vector<Object*>(objects()))
            if (object->constraint().prevNode == start &&
                std::find(standing.begin(), standing.end(), object) == standing.end())
                standing.push_back(object);
        for (Object* object : standing)
        {
            if (!mStorey->contains(object))
                continue;
            const ObjectConstraint2* primary = object->getPrimaryConstraint2();
            const bool inUse = primary && primary->element == start;
            const bool onSegment = inUse || object->constraint().prevNode == start;
            const EConstraintType type = object->constraintType();
            // A door or window goes with the segment; anything else falls
            // back on what lies around it. The merge solver replays every
            // frame of a drag from its start, so a segment that only
            // collapses in passing loses nothing.
            if (onSegment && (type == ConstraintTypeWall || type == ConstraintTypeWallAttached))
            {
                mStorey->destroyObject(object);
                continue;
            }
            if (onSegment)
                object->setConstraint(object->computeConstraintFromPosition(object->transform(), acceptEveryRecord));
            // Its records in use leave the segment too. A door or window
            // hung on another wall by its first record stays where that
            // record holds it, only without the records on this segment: a
            // re-attachment where it stands could hang it first on a wall it
            // merely crosses.
            if (std::find(start->objects().begin(), start->objects().end(), object) == start->objects().end())
                continue;
            if (type == ConstraintTypeWall && primary)
                object->computeSupportSurface(start);
            else
                object->reattachIgnoring(start);
        }
    }
}

void NodeList::keepObjectsOnSegmentsOf(Node* node)
{
    Node* prev = node->prevNode();
    for (Node* start : {prev != node ? prev : nullptr, node})
    {
        Node* end = start ? start->nextNode() : nullptr;
        if (!end || end == start)
            continue;
        const math::Vector2<float> a = start->position();
        const float length = a.distance(end->position());
        if (length < COLLAPSED_SEGMENT_LENGTH)
            continue;
        // A copy: each change below edits the node's list.
        for (Object* object : std::vector<Object*>(start->objects()))
        {
            const EConstraintType type = object->constraintType();
            const ObjectConstraint2* primary = object->getPrimaryConstraint2();
            if (!mStorey->contains(object) || !primary || primary->element != start ||
                (type != ConstraintTypeWall && type != ConstraintTypeWallAttached))
                continue;
            // Where its record on the segment puts it, and its extent along
            // the segment there, from the corners of its box.
            const math::AABB3& box = object->localBox();
            const math::Transform3 own = primary->computeWorldTransform(box);
            const OpeningWallReach reach = openingWallReachAt(start, box, own);
            // Its other records, on walls that did not move with this one,
            // may hold it elsewhere now: the segment keeps it alone then.
            const std::vector<ObjectConstraint2>& records = object->constraints2();
            const bool agreed = std::all_of(records.begin() + 1, records.end(), [&](const ObjectConstraint2& other) {
                return other.computeWorldTransform(box).position.distance(own.position) <= OPENING_OVERHANG_TOLERANCE;
            });
            bool within =
                reach.low >= -OPENING_OVERHANG_TOLERANCE && reach.high <= length + OPENING_OVERHANG_TOLERANCE;
            if (!within || !agreed)
            {
                // Longer than its segment: it goes, unless it is a door or
                // window whose centre stands in the wall where its first
                // record puts it (one set where short walls meet), which
                // stays there on that record alone.
                if (reach.high - reach.low > length + OPENING_OVERHANG_TOLERANCE)
                {
                    if (type != ConstraintTypeWall || !reach.standsIn())
                    {
                        mStorey->destroyObject(object);
                        continue;
                    }
                    within = true;
                }
                slideAlongItsWall(*object, within ? 0.0f : reach.low < 0.0f ? -reach.low : length - reach.high);
            }
            // The extent along the segment says nothing of the distance
            // across it: an object that stood where two walls meet, held in
            // one by its record on the other, follows that other wall away
            // and stands beside both. It is hung again where it stands.
            mStorey->rehangIfOffItsWall(object);
        }
    }
}

bool NodeList::mergeCoincidentNodes(std::vector<ControlPoint*>& out)
{
    Node* p = firstNode();
    if (p && p->nextNode() && p->nextNode() != p)
    {
        for (Node* g = p->nextNode(); g && g != p; g = p->nextNode())
        {
            if (g->controlPoint() != p->controlPoint())
            {
                p = g;
                if (!p->nextNode() || p == firstNode())
                    break;
                continue;
            }

            // g merges into p: the segment p-g has no length left.
            p->anchor(eNodeAnchorNext)->copyFrom(*g->anchor(eNodeAnchorPrev));
            for (Object* object : std::vector<Object*>(objects()))
            {
                ObjectConstraint record = object->constraint();
                if (renameSegmentStart(record, g, p))
                    object->setConstraint(record);
            }
            for (Object* object : std::vector<Object*>(g->objects()))
            {
                std::vector<ObjectConstraint2> records = object->constraints2();
                for (ObjectConstraint2& entry : records)
                    if (entry.element == g)
                        entry.element = p;
                object->setConstraints2(records);
            }
            // A segment of no length goes: the list's ends stay where they
            // were, and no end is freed.
            const size_t noted = mStorey->notedEndCount();
            mStorey->destroyNode(g);
            mStorey->forgetEndsNotedSince(noted);

            if (closed() && nodeCount() == 2)
            {
                // A ring of two nodes runs over one segment twice: it is
                // opened after q, and what stood on q's segment (q to f)
                // moves onto f's (f to q), which runs the other way.
                Node* f = firstNode();
                Node* q = f->prevNode();
                for (Object* object : std::vector<Object*>(objects()))
                {
                    ObjectConstraint record = object->constraint();
                    bool changed = false;
                    if (record.prevNode == q)
                    {
                        // Offsets count from the segment's middle and sides
                        // from its direction: reversed, the object keeps its
                        // place with the offset negated and the other side.
                        record.prevNode = f;
                        record.positionFromCenter.x = -record.positionFromCenter.x;
                        record.nodeAnchorSide =
                            record.nodeAnchorSide == eNodeAnchorSideLeft ? eNodeAnchorSideRight : eNodeAnchorSideLeft;
                        changed = true;
                    }
                    if (record.secondaryPrevNode == q)
                    {
                        record.secondaryPrevNode = f;
                        record.secondaryNodeAnchorSide = record.secondaryNodeAnchorSide == eNodeAnchorSideLeft
                                                             ? eNodeAnchorSideRight
                                                             : eNodeAnchorSideLeft;
                        changed = true;
                    }
                    if (changed)
                        object->setConstraint(record);
                }
                // Destroys the room first, in the same group.
                openAfter(q);
            }
            if (!p->nextNode())
                break;
        }
    }
    if (nodeCount() > 1)
        return false;

    mStorey->releaseObjectsOfShortList(this);
    if (Node* last = firstNode())
    {
        // The list goes: a wall ending at its point may be left free.
        const size_t noted = mStorey->notedEndCount();
        for (Object* object : std::vector<Object*>(last->objects()))
            object->reattachIgnoring(last);
        if (ControlPoint* point = last->controlPoint())
        {
            out.push_back(point);
            if (point->nodeCount() == 1)
                mStorey->destroyControlPoint(point);
        }
        mStorey->destroyNode(last);
        mStorey->keepOpeningsOffEndsNotedSince(noted);
    }
    mStorey->destroyNodeList(this);
    return true;
}
} // namespace arch
