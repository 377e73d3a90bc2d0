#pragma once

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Storey.h"

#include <vector>

namespace arch_test
{
// Draws node lists the way the editing tools do, through the undoable
// operations: one new node (and control point) per point, every side with
// the given height and half the given thickness. The caller opens the group.
struct PlanBuilder
{
    struct Line
    {
        std::vector<math::Vector2<float>> points;
        bool closed = false;
        float height = 2.5f;
        float thickness = 0.2f;
        float altitude = 0.0f;
    };

    explicit PlanBuilder(arch::Storey& storeyValue) : storey(storeyValue) {}

    arch::NodeList* draw(const Line& line) const
    {
        arch::NodeList* list = storey.createNodeList();
        if (!list)
            return nullptr;
        list->setAltitude(line.altitude);
        for (const math::Vector2<float>& point : line.points)
        {
            arch::Node* node = storey.createNodeAt(point, arch::eNodeFlagCustomized);
            for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            {
                node->anchor(anchor)->setHeight(line.height);
                node->anchor(anchor)->setThickness(line.thickness);
            }
            list->appendNode(node);
        }
        if (line.closed)
            list->close();
        return list;
    }

    arch::Storey& storey;
};
} // namespace arch_test
