/*
 * Copies a constraint, storing the element's id, or the invalid id when the constraint has no
 * element.
 */
#include "Architecture/ShallowObjectConstraint2.h"

#include "Architecture/Element.h"
#include "Architecture/ObjectConstraint2.h"

namespace arch
{
ShallowObjectConstraint2::ShallowObjectConstraint2(const ObjectConstraint2& deep)
    : elementId(deep.element ? deep.element->getId() : Id::INVALID), surfaceId(deep.surfaceId),
      transform(deep.transform)
{
}
} // namespace arch
