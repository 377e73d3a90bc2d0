#pragma once

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace arch_test
{
// The model of a storey as text, one line per element sorted by kind and id,
// for comparing states before and after undo: node lists with altitude,
// closed flag and walk (a ring from its lowest id); nodes with position, flags, list, control point,
// neighbours and four sides; control points with their nodes. Pointers never
// appear, so an element re-created under its id compares equal.
inline std::string dumpModel(const arch::Storey& storey)
{
    auto id = [](const arch::Element* element) {
        return element ? std::to_string(element->getId().value()) : std::string("-");
    };
    std::vector<std::string> lines;
    for (const arch::NodeList* list : storey.nodeLists())
    {
        std::ostringstream line;
        line << "list " << id(list) << " z " << list->altitude() << (list->closed() ? " closed" : " open") << " :";
        std::vector<arch::Node*> nodes;
        list->nodes(nodes);
        // A ring reopened and closed again by undo may start elsewhere: only
        // its cyclic order counts, so it is written from its lowest id.
        if (list->closed() && !nodes.empty())
            std::rotate(nodes.begin(),
                        std::min_element(nodes.begin(), nodes.end(),
                                         [](const arch::Node* a, const arch::Node* b) {
                                             return a->getId().value() < b->getId().value();
                                         }),
                        nodes.end());
        for (const arch::Node* node : nodes)
            line << " " << id(node);
        lines.push_back(line.str());
    }
    for (const arch::Node* node : storey.nodes())
    {
        std::ostringstream line;
        line << "node " << id(node) << " at " << node->position().x << "," << node->position().y << " flags "
             << node->flags().value() << " list " << id(node->nodeList()) << " point " << id(node->controlPoint())
             << " prev " << id(node->prevNode()) << " next " << id(node->nextNode());
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
            {
                const arch::NodeAnchorSide& s = *node->anchorSide(anchor, side);
                line << " | " << s.height() << " " << s.thickness() << " " << s.isVisible() << s.isForTerrain() << " "
                     << s.material();
            }
        lines.push_back(line.str());
    }
    for (const auto& entry : storey.controlPoints())
    {
        std::ostringstream line;
        line << "point " << entry.first.value() << " :";
        for (const arch::Node* node : entry.second->nodes())
            line << " " << id(node);
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
} // namespace arch_test
