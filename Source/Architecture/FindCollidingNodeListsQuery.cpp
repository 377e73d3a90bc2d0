/*
 * Finds the current storey's node lists near a given box by testing the outer box of each list in
 * turn.
 */
#include "Architecture/FindCollidingNodeListsQuery.h"

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"
#include "Math/AABB2.h"
#include "Utilities/Log.h"

namespace arch
{
template <typename Box>
std::vector<NodeList*> FindCollidingNodeListsQuery<Box>::collidingElementsBinding()
{
    if (!boxCallback)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "colliding node lists query without a box");
        return {};
    }
    const Box box = boxCallback();
    Storey* storey = architecture ? architecture->currentStorey() : nullptr;
    std::vector<NodeList*> found;
    // A missing storey or an empty box is an ordinary case: the result is empty and nothing is
    // logged.
    if (!storey || box.isEmpty())
        return found;
    for (NodeList* list : storey->nodeLists())
        if (list->externalPolygonAABB().intersects(box))
            found.push_back(list);
    return found;
}

// The binding is defined in this file, so each box type in use needs its instantiation here.
template class FindCollidingNodeListsQuery<math::AABB2>;
} // namespace arch
