#pragma once

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ShallowObjectConstraint.h"
#include "Architecture/Storey.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace arch_test
{
// The model of a storey as text, one line per element sorted by kind and id,
// for comparing states before and after undo: node lists with altitude,
// closed flag and walk (a ring from its lowest id); nodes with position, flags, list, control point,
// neighbours and four sides; control points with their nodes; objects with
// type name, world transform, legacy record and records (transforms to
// 1e-5). Pointers never appear, so an element re-created under its id
// compares equal.
// A number rounded to 1e-5, with no negative zero.
inline std::string dumpNumber(float value)
{
    std::ostringstream text;
    const double rounded = std::round(static_cast<double>(value) * 1e5) / 1e5;
    text << (rounded == 0.0 ? 0.0 : rounded);
    return text.str();
}

inline std::string dumpTransform(const math::Transform3& t)
{
    std::string text;
    for (float value : {t.position.x, t.position.y, t.position.z, t.rotation.w, t.rotation.x, t.rotation.y,
                        t.rotation.z, t.scale.x, t.scale.y, t.scale.z})
        text += dumpNumber(value) + ",";
    return text;
}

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
    for (const arch::Object* object : storey.objects())
    {
        std::ostringstream line;
        line << "object " << id(object) << " " << object->typeName() << " at " << dumpTransform(object->transform());
        const arch::ShallowObjectConstraint legacy(object->constraint());
        line << " | legacy " << legacy.nodeListId.value() << " " << legacy.prevNodeId.value() << " "
             << legacy.nodeAnchorSide << " " << legacy.thisSide << " " << legacy.objectId.value() << " "
             << legacy.objectSide << " " << legacy.secondaryNodeListId.value() << " "
             << legacy.secondaryPrevNodeId.value() << " " << legacy.secondaryObjectId.value() << " "
             << dumpNumber(legacy.altitude) << " " << legacy.isOverTopSlab << legacy.valid;
        for (const arch::ObjectConstraint2& record : object->constraints2())
            line << " | on " << id(record.element) << " " << record.surfaceId << " " << dumpTransform(record.transform);
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
} // namespace arch_test
