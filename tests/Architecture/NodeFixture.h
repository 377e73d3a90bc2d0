#pragma once

#include "ModelFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Storey.h"

#include <string>

namespace arch_test
{
class NodeFixture : public ModelFixture
{
protected:
    arch::Node* makeNode(float x, float y)
    {
        arch::NodeSnapshot snapshot;
        snapshot.id = architecture.newId();
        snapshot.position = {x, y};
        return storey.createNodeWithoutCommand(snapshot);
    }
    // Links a -> b in both directions, as a node list does.
    static void link(arch::Node* a, arch::Node* b)
    {
        a->setNextNodeWithoutCommand(b);
        b->setPrevNodeWithoutCommand(a);
    }
    // Every value of the four sides, "h t v f m" per side.
    static std::string sides(const arch::Node& node)
    {
        std::string text;
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
            {
                const arch::NodeAnchorSide& s = *node.anchorSide(anchor, side);
                text += (text.empty() ? "" : " | ") + std::to_string(s.height()) + " " +
                        std::to_string(s.thickness()) + " " + (s.isVisible() ? "v" : "-") + " " +
                        (s.isForTerrain() ? "t" : "-") + " " + s.material();
            }
        return text;
    }
    // Reads every property of the node and its sides.
    static void readAll(const arch::Node& node)
    {
        node.position();
        sides(node);
    }
};
} // namespace arch_test
