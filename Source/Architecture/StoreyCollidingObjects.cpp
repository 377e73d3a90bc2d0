#include "Architecture/Architecture.h"
#include "Architecture/FindCollidingObjectsQuery.h"
#include "Architecture/Storey.h"
#include "Math/AABB2.h"
#include "Math/Ring2.h"

namespace arch
{
void Storey::queryCollidingObjects(const math::Ring2<float>& ring, float altitude, float height,
                                   std::vector<Object*>& out)
{
    // The query's two passes without a query object of its own, so that a
    // binding calling this records the reads itself.
    out.clear();
    Storey* current = architecture() ? architecture()->currentStorey() : nullptr;
    const math::AABB2 box = math::AABB2::fromPoints(ring);
    if (!current || box.isEmpty())
        return;
    std::vector<Object*> candidates;
    current->queryObjects(box, altitude, height, candidates);
    FindCollidingObjectsQuery<math::Ring2<float>>::keepColliding(ring, candidates, nullptr, out);
}
} // namespace arch
