#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace arch
{
namespace
{
// The nodes from `from` along `direction` up to `to`, which is left out.
// reached tells whether `to` was met; otherwise the walk ended at an open
// list's end, or came back to `from` round a ring.
std::vector<Node*> walkTowards(Node* from, const Node* to, ENodeAnchor direction, bool& reached)
{
    std::vector<Node*> walk;
    reached = false;
    for (Node* node = from; node; node = node->neighbour(direction))
    {
        if (node == to)
        {
            reached = true;
            break;
        }
        if (!walk.empty() && node == from)
            break;
        walk.push_back(node);
    }
    return walk;
}
} // namespace

void ControlPoint::collapseNodeListLoops(std::vector<std::pair<Node*, Node*>>& removed,
                                         std::vector<NodeList*>& opened, std::vector<std::vector<Node*>>& runs)
{
    // The nodes of every list that passes here more than once, by list in
    // the order the lists first appear, each node once.
    std::vector<std::pair<NodeList*, std::vector<Node*>>> groups;
    const std::vector<Node*> all = nodes();
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
        {
            NodeList* list = all[i]->nodeList();
            if (!list || all[j]->nodeList() != list)
                continue;
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [list](const auto& entry) { return entry.first == list; });
            if (group == groups.end())
                group = groups.insert(groups.end(), {list, {}});
            for (Node* node : {all[i], all[j]})
                if (std::find(group->second.begin(), group->second.end(), node) == group->second.end())
                    group->second.push_back(node);
        }

    for (auto& group : groups)
    {
        NodeList* list = group.first;
        Node* a = group.second.front();
        for (size_t k = 1; k < group.second.size(); ++k)
        {
            Node* b = group.second[k];
            // A node that an earlier walk took out is no visit any more.
            if (b->nodeList() != list)
                continue;
            if (a->nodeList() != list)
            {
                a = b;
                continue;
            }
            bool forwardReached = false;
            bool backwardReached = false;
            std::vector<Node*> forward = walkTowards(a, b, eNodeAnchorNext, forwardReached);
            const std::vector<Node*> backward = walkTowards(a, b, eNodeAnchorPrev, backwardReached);
            std::vector<Node*> walk;
            // A backward walk that misses b runs to an open list's first
            // node, which could never be put back after a neighbour: it is
            // no choice. A forward walk may run to the end: it takes the
            // tail after the second visit.
            if (!backwardReached || forward.size() <= backward.size())
                walk = std::move(forward);
            else
                walk = backward;
            // The same loop taken from b's side, back to a, when a starts an
            // open list: then every node taken out keeps a neighbour in the
            // list to go back after.
            if (!walk.empty() && walk.front() == a && !a->prevNode() && forwardReached)
            {
                bool reached = false;
                walk = walkTowards(b, a, eNodeAnchorPrev, reached);
            }
            for (Node* node : walk)
            {
                // Read as each node goes: after a forward walk every pair
                // names the node before the loop, so putting them back last
                // first rebuilds the order.
                removed.emplace_back(node, node->prevNode());
                list->removeNode(node);
            }
            if (list->closed() && list->nodeCount() < 3)
            {
                opened.push_back(list);
                list->openAfter(list->firstNode());
            }
            if (walk.size() > 1)
                runs.push_back(walk);
            if (a->nodeList() != list)
                a = b;
        }
    }
}

void ControlPoint::restoreNodeListLoops(std::vector<std::pair<Node*, Node*>>& removed,
                                        const std::vector<NodeList*>& opened)
{
    for (NodeList* list : opened)
        list->close();
    while (!removed.empty())
    {
        bool putBack = false;
        for (size_t i = removed.size(); i-- > 0;)
        {
            Node* node = removed[i].first;
            Node* previous = removed[i].second;
            NodeList* list = previous ? previous->nodeList() : nullptr;
            if (!list)
                continue;
            list->addNodeAfter(node, previous);
            removed.erase(removed.begin() + static_cast<std::ptrdiff_t>(i));
            putBack = true;
        }
        // Pairs whose previous node never comes back would loop for ever.
        if (!putBack)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "restoreNodeListLoops: %u nodes have no previous node in a list, left out",
                           static_cast<unsigned>(removed.size()));
            break;
        }
    }
}
} // namespace arch
