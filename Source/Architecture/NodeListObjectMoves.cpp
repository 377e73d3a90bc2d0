#include "Architecture/NodeList.h"

#include "Architecture/Node.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/OpeningWallReach.h"
#include "Architecture/WallSideFrame.h"
#include "Math/Constants.h"

#include <vector>

namespace arch
{
void NodeList::moveObjectsToInsertedNode(Node* node, Node* previousNode)
{
    // A node added after the last one splits no segment: the one up to it
    // is new, and what its previous node carries (segments a split moves
    // whole, hanging out past their end) stays there.
    if (!previousNode || previousNode == node || !node->nextNode())
        return;
    const math::Vector2<float> step = node->position() - previousNode->position();
    const float distance = step.length();
    const math::Vector2<float> along =
        distance > math::LENGTH_THRESHOLD ? math::Vector2<float>(step.x / distance, step.y / distance)
                                          : math::Vector2<float>(0.0f, 0.0f);
    // A copy: each change moves the object to the new node's list.
    const std::vector<Object*> attached = previousNode->objects();
    for (Object* object : attached)
    {
        std::vector<ObjectConstraint2> records = object->constraints2();
        for (ObjectConstraint2& record : records)
        {
            if (record.element != previousNode)
                continue;
            const math::Vector2<float> normal = Node::isLeftSideSurfaceName(record.surfaceId)
                                                    ? math::Vector2<float>(-along.y, along.x)
                                                    : math::Vector2<float>(along.y, -along.x);
            // Only a record beyond the new node leaves the previous one; the
            // objects between the two, and those hanging out before the
            // segment's start, keep theirs. The way along the segment is
            // read in the side's own frame, whose axis may run either way.
            const float way = record.transform.position.dot(toWallSideFrame(normal, along));
            if (!(way > distance))
                continue;
            const std::vector<ObjectConstraint2> kept = object->constraints2();
            record.element = node;
            record.transform.position = record.transform.position - toWallSideFrame(normal, step);
            object->setConstraints2(records);
            // Its record's origin is past the new node, but a door, window
            // or wall-hung object the new segment does not hold (one turned
            // across the wall beside the node) keeps its record on the
            // segment before it.
            const EConstraintType type = object->constraintType();
            if ((type == ConstraintTypeWall || type == ConstraintTypeWallAttached) &&
                openingWallReach(*object).start == node && !heldByItsWall(*object))
                object->setConstraints2(kept);
            break;
        }
    }
}

void NodeList::handOverObjectsStartingAt(const Node* start, NodeList* to)
{
    // A copy: each change takes the object off this list.
    const std::vector<Object*> constrained = objects();
    for (Object* object : constrained)
    {
        ObjectConstraint record = object->constraint();
        if (record.prevNode == start)
            record.nodeList = to;
        if (record.secondaryPrevNode == start)
            record.secondaryNodeList = to;
        object->setConstraint(record);
    }
}
} // namespace arch
