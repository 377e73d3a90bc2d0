/*
 * Builds node lists whose nodes carry short names, and turns a list back into one line of text
 * that a test can compare in a single step. Creating a node records its name in a map, which both
 * the lookup by name and the printed walk read. The text comes from walking the links from the
 * first node and holding the result against the list's own ends, counts and closed flag.
 */
#pragma once

#include "NodeFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/NodeListSnapshot.h"

#include <map>
#include <string>
#include <vector>

namespace arch_test
{
// Node lists of named nodes, and a text of a list's state that also checks
// every link: "a b c | a..c 3 open", "b c | b..b 2 closed", "- | -..- 0 open".
class NodeListFixture : public NodeFixture
{
public:
    // Public so that tables of edits can reach them.
    arch::Node* named(const std::string& name, float x = 0, float y = 0)
    {
        arch::Node* node = makeNode(x, y);
        mNames[node] = name;
        return node;
    }
    arch::NodeList* listOf(const std::string& names, bool closed = false)
    {
        arch::NodeListSnapshot snapshot;
        snapshot.id = architecture.newId();
        arch::NodeList* list = storey.createNodeListWithoutCommand(snapshot);
        float x = 0;
        // Each character names one node, placed at x = 0, 1, 2 ... on y = 0, so in "abcd" the node
        // c stands at (2, 0).
        for (char c : names)
            list->appendNodeWithoutCommand(named(std::string(1, c), x++, 0));
        if (closed)
            list->closeWithoutCommand();
        return list;
    }
    arch::Node* node(const std::string& name) const
    {
        // The map is ordered by pointer, so with a name used twice either node could come back;
        // names have to be unique within a test.
        for (const auto& entry : mNames)
            if (entry.second == name)
                return entry.first;
        return nullptr;
    }
    std::string nameOf(const arch::Node* node) const
    {
        auto found = mNames.find(const_cast<arch::Node*>(node));
        return node ? (found == mNames.end() ? "?" : found->second) : "-";
    }

    // The walk (bounded), the ends, the count and the state; a broken link
    // or a node that does not name the list adds " BROKEN <why>".
    std::string describe(const arch::NodeList& list) const
    {
        std::string walk;
        std::string broken;
        const arch::Node* first = list.firstNode();
        const arch::Node* previous = nullptr;
        size_t steps = 0;
        for (const arch::Node* n = first; n;)
        {
            // With 3 named nodes the fifth step stops the walk. This catches a loop that comes
            // back to a node other than the first, which the check at the end of the loop body
            // would miss.
            if (++steps > mNames.size() + 1)
            {
                broken += " walk does not end";
                break;
            }
            walk += (walk.empty() ? "" : " ") + nameOf(n);
            if (n->nodeList() != &list)
                broken += " " + nameOf(n) + " names another list";
            if (previous && n->prevNode() != previous)
                broken += " prev of " + nameOf(n);
            previous = n;
            n = n->nextNode();
            if (n == first)
            {
                if (first->prevNode() != previous)
                    broken += " ring not closed backwards";
                break;
            }
        }
        // Judged by the links alone, so that it can be held against the closed flag; a single node
        // linked to itself is a ring too.
        const bool ring = first && previous && previous->nextNode() == first;
        if (first && !ring && first->prevNode())
            broken += " first has a previous node";
        if (list.closed() && first && !ring)
            broken += " closed but not a ring";
        if (!list.closed() && ring)
            broken += " open but a ring";
        if (list.closed() && first && list.lastNode() != first)
            broken += " closed with last != first";
        if (!list.closed() && list.lastNode() != previous)
            broken += " last is not the walk's end";
        // The text shows only nodeCount() and the steps, so two equal numbers mean that
        // countLinkedNodes() differs.
        if (list.nodeCount() != steps || list.countLinkedNodes() != steps)
            broken += " count " + std::to_string(list.nodeCount()) + " vs " + std::to_string(steps);
        return (walk.empty() ? "-" : walk) + " | " + nameOf(list.firstNode()) + ".." + nameOf(list.lastNode()) + " " +
               std::to_string(list.nodeCount()) + (list.closed() ? " closed" : " open") +
               (broken.empty() ? "" : " BROKEN" + broken);
    }

    std::map<arch::Node*, std::string> mNames;
};
} // namespace arch_test
