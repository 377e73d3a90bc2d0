/*
 * Recomputes each object's legacy constraint from its current transform; of the newer records,
 * only whether the primary one names a node matters.
 */
#include "Architecture/Storey.h"

#include "Architecture/Element.h"
#include "Architecture/Object.h"

#include <vector>

namespace arch
{
void Storey::rebuildLegacyRecords()
{
    for (Object* object : std::vector<Object*>(mObjects.get()))
    {
        // A missing primary record, or one without an element, counts as not on a node.
        const ObjectConstraint2* first = object->getPrimaryConstraint2();
        const bool onNode = first && first->element && first->element->asNode();
        object->setConstraintWithoutCommand(object->computeConstraintFromTransform(onNode, true, object->transform()));
    }
}
} // namespace arch
