#pragma once

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Storey.h"

#include <map>
#include <utility>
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
            arch::Node* node = createNode(point);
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
    bool shareControlPoints = false;

private:
    arch::Node* createNode(const math::Vector2<float>& point) const
    {
        arch::NodeSnapshot snapshot;
        snapshot.position = point;
        snapshot.flags = arch::eNodeFlagCustomized;
        const std::pair<float, float> key(point.x, point.y);
        if (shareControlPoints)
        {
            // A control point drawn earlier is shared only while it still
            // stands there: destroying or undoing its lists may have taken it
            // away, and a node named after a missing one gets none at all.
            auto found = mControlPoints.find(key);
            if (found != mControlPoints.end())
            {
                const arch::ControlPoint* shared = storey.controlPoint(found->second);
                if (shared && shared->position().x == point.x && shared->position().y == point.y)
                    snapshot.controlPointId = found->second;
                else
                    mControlPoints.erase(found);
            }
        }
        arch::Node* node = storey.createNode(snapshot);
        if (node && shareControlPoints)
            mControlPoints.emplace(key, snapshot.controlPointId);
        return node;
    }

    mutable std::map<std::pair<float, float>, arch::Id> mControlPoints;
};
} // namespace arch_test
