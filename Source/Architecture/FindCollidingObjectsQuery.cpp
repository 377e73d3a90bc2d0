/*
 * Narrows the current storey's objects to those colliding with a shape, in two passes. The shape's
 * box and the vertical band go to the storey's object query, then the candidates go through the
 * filter and the test against the shape itself. Each stage reads the earlier ones through their
 * properties, so a new shape reaches both lists, while the filter matters only to the second.
 */
#include "Architecture/FindCollidingObjectsQuery.h"

#include "Architecture/Architecture.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Math/AABB2.h"
#include "Math/Ring2.h"
#include "Utilities/Log.h"

namespace arch
{
template <typename Geometry>
Geometry FindCollidingObjectsQuery<Geometry>::geometryBinding()
{
    if (!geometryCallback)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "colliding objects query without a shape");
        return Geometry();
    }
    return geometryCallback();
}

template <typename Geometry>
std::vector<Object*> FindCollidingObjectsQuery<Geometry>::collidingAABBElementsBinding()
{
    const math::AABB2 box = math::AABB2::fromPoints(getGeometry());
    if (!bottomCallback || !heightCallback)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "colliding objects query without a vertical band");
        return {};
    }
    const float bottom = bottomCallback();
    const float height = heightCallback();
    std::vector<Object*> found;
    Storey* storey = architecture ? architecture->currentStorey() : nullptr;
    // Without a storey or with an empty box the storey is not queried and the list stays empty.
    if (storey && !box.isEmpty())
        storey->queryObjects(box, bottom, height, found);
    return found;
}

template <typename Geometry>
std::vector<Object*> FindCollidingObjectsQuery<Geometry>::collidingElementsBinding()
{
    const Geometry& shape = getGeometry();
    const std::vector<Object*>& candidates = getCollidingAABBElements();
    std::vector<Object*> colliding;
    // The second pass only removes candidates, so their number is enough room.
    colliding.reserve(candidates.size());
    keepColliding(shape, candidates, filterCallback, colliding);
    return colliding;
}

template <typename Geometry>
void FindCollidingObjectsQuery<Geometry>::keepColliding(const Geometry& shape, const std::vector<Object*>& candidates,
                                                        const std::function<bool(Object*)>& filter,
                                                        std::vector<Object*>& out)
{
    for (Object* object : candidates)
    {
        // The filter runs before the box is read, so a rejected object's box does not become an
        // input of the calling property.
        if (filter && !filter(object))
            continue;
        const math::AABB3& box = object->aabb();
        // Height is dropped: a box from (0, 0, 1) to (2, 1, 3) becomes the rectangle (0, 0) to (2,
        // 1). Callers bringing their own candidates must have checked the vertical band
        // themselves.
        const math::AABB2 plan(math::Vector2<float>(box.minimum.x, box.minimum.y),
                               math::Vector2<float>(box.maximum.x, box.maximum.y));
        if (shape.intersectsBox(plan))
            out.push_back(object);
    }
}

template class FindCollidingObjectsQuery<math::Ring2<float>>;
} // namespace arch
