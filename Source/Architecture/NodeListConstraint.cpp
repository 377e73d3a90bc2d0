/*
 * Peels nested node lists from the outside in until one is left.
 */
#include "Architecture/NodeListConstraint.h"

#include <algorithm>

namespace arch
{
NodeList* NodeListConstraint::innermost(std::vector<NodeList*> set,
                                        const std::function<NodeList*(NodeList*)>& constraintOf)
{
    while (set.size() > 1)
    {
        // With A carried by B and B by C, {A, B, C} loses C, then B, leaving A.
        auto outer = std::find_if(set.begin(), set.end(), [&](NodeList* member) {
            NodeList* carrier = constraintOf(member);
            return std::find(set.begin(), set.end(), carrier) == set.end();
        });
        if (outer == set.end())
            return nullptr;
        set.erase(outer);
    }
    return set.empty() ? nullptr : set.front();
}
} // namespace arch
