#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"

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
    // A copy: each change below edits the list's objects.
    const std::vector<Object*> standing = objects();
    for (Object* object : standing)
    {
        const Node* start = object->constraint().prevNode;
        if (!start)
            continue;
        const Node* otherEnd = nullptr;
        if (node == start)
            otherEnd = start->nextNode();
        else if (node == start->nextNode())
            otherEnd = start;
        if (!otherEnd || !(position.distance(otherEnd->position()) < COLLAPSED_SEGMENT_LENGTH))
            continue;
        // The segment the object stands on is going: a door or window goes
        // with it, anything else falls back on the room around it. The merge
        // solver replays every frame of a drag from its start, so a segment
        // that only collapses in passing loses nothing.
        const ObjectConstraint record = object->computeConstraintFromPosition(object->transform(), acceptEveryRecord);
        const EConstraintType type = object->constraintType();
        if (type == ConstraintTypeWall || type == ConstraintTypeWallAttached)
            mStorey->destroyObject(object);
        else
            object->setConstraint(record);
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
            mStorey->destroyNode(g);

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
        for (Object* object : std::vector<Object*>(last->objects()))
            object->reattachIgnoring(last);
        if (ControlPoint* point = last->controlPoint())
        {
            out.push_back(point);
            if (point->nodeCount() == 1)
                mStorey->destroyControlPoint(point);
        }
        mStorey->destroyNode(last);
    }
    mStorey->destroyNodeList(this);
    return true;
}
} // namespace arch
