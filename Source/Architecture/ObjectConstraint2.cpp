#include "Architecture/ObjectConstraint2.h"

#include "Architecture/ShallowObjectConstraint2.h"
#include "Architecture/Storey.h"

namespace arch
{
ObjectConstraint2::ObjectConstraint2(const ShallowObjectConstraint2& shallow, const Storey* storey)
    : element(storey ? storey->element(shallow.elementId) : nullptr), surfaceId(shallow.surfaceId),
      transform(shallow.transform)
{
}
} // namespace arch
