#include "Architecture/ControlPoint.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/WallSideFrame.h"

#include <vector>

namespace arch
{
void ControlPoint::moveObjectsOffNode(Node* m)
{
    Node* p = m->prevNode();
    Node* q = m->nextNode();
    NodeList* list = m->nodeList();
    if (!p || !q || !list)
        return;
    const float pm = (m->position() - p->position()).length();
    const float mq = (q->position() - m->position()).length();
    const float pq = (q->position() - p->position()).length();

    // Legacy records measure from the middle of their segment: the merged
    // segment p-q has its middle elsewhere. A copy of the list: a record
    // that changes leaves it and joins it again.
    const std::vector<Object*> constrained = list->objects();
    for (Object* object : constrained)
    {
        ObjectConstraint record = object->constraint();
        if (record.prevNode == m)
        {
            record.prevNode = p;
            record.positionFromCenter.x += (pq - mq) / 2.0f;
        }
        else if (record.prevNode && record.prevNode->nextNode() == m)
        {
            record.positionFromCenter.x -= (pq - pm) / 2.0f;
        }
        if (record.secondaryPrevNode == m)
            record.secondaryPrevNode = p;
        object->setConstraint(record);
    }

    // Records on the node's wall sides move to p, whose surfaces start that
    // much further back along the same straight wall.
    const math::Vector2<float> d = p->position() - m->position();
    const std::vector<Object*> attached = m->objects();
    for (Object* object : attached)
    {
        std::vector<ObjectConstraint2> records = object->constraints2();
        for (ObjectConstraint2& record : records)
        {
            if (record.element != m)
                continue;
            record.element = p;
            const math::Vector2<float> normal = Node::isLeftSideSurfaceName(record.surfaceId)
                                                    ? math::Vector2<float>(-d.y, d.x)
                                                    : math::Vector2<float>(d.y, -d.x);
            record.transform.position = record.transform.position + toWallSideFrame(normal, d);
        }
        object->setConstraints2(records);
    }
}
} // namespace arch
