/*
 * Rewrites the constraint records of a node list's objects: a primary attachment to the list is
 * computed again from the object's current transform, a secondary one is cleared.
 */
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"

#include <vector>

namespace arch
{
void Storey::releaseObjectsOfShortList(NodeList* list)
{
    // A copy: each new record changes the list's objects.
    const std::vector<Object*> objects = list->objects();
    for (Object* object : objects)
    {
        ObjectConstraint record = object->constraint();
        if (record.nodeList == list && record.prevNode)
        {
            record = object->computeConstraintFromPosition(object->transform(),
                                                           [](const ObjectConstraint&) { return true; });
            object->setConstraint(record);
        }
        // Reads the record as it stands now: after a recomputation above, the new record's
        // secondary list is tested, not the old one's.
        if (record.secondaryNodeList == list)
        {
            record.secondaryNodeList = nullptr;
            record.secondaryPrevNode = nullptr;
            object->setConstraint(record);
        }
    }
}
} // namespace arch
