#pragma once

#include "Utilities/Property.h"

#include <functional>
#include <vector>

namespace arch
{
class Architecture;
class NodeList;

// The node lists of the architecture's current storey whose plan boxes (the
// box of each list's outer polygon) meet a box given by a callback. Read
// through the properties, so the list follows the box, the current storey,
// its node lists and their boxes. Built empty: its owner sets the
// architecture and the callback right after.
template <typename Box>
class FindCollidingNodeListsQuery
{
public:
    FindCollidingNodeListsQuery() = default;
    FindCollidingNodeListsQuery(const FindCollidingNodeListsQuery&) = delete;
    FindCollidingNodeListsQuery& operator=(const FindCollidingNodeListsQuery&) = delete;

    // Not owned.
    Architecture* architecture = nullptr;
    std::function<Box()> boxCallback;

    // In the order of the storey's node lists.
    const std::vector<NodeList*>& getCollidingElements() const { return collidingElements.get(); }

private:
    void emptySlot() {}
    // An empty callback gives an empty list, with an ERROR.
    std::vector<NodeList*> collidingElementsBinding();

public:
    utilities::Property<std::vector<NodeList*>, FindCollidingNodeListsQuery,
                        &FindCollidingNodeListsQuery::collidingElementsBinding,
                        &FindCollidingNodeListsQuery::emptySlot>
        collidingElements{this};
};
} // namespace arch
