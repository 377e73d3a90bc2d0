/*
 * Turns a node list into GeoGebra input text, from node positions or from node names, in the order
 * the nodes are walked. The position form can also be printed to standard output behind a label.
 */
#include "Architecture/NodeList.h"

#include "Architecture/GeoGebraText.h"
#include "Architecture/Node.h"
#include "Utilities/StringUtils.h"

#include <cstdio>

namespace arch
{
std::string NodeList::dumpGeoGebra() const
{
    std::vector<Node*> walked;
    nodes(walked);
    if (nodeCount() == 0 || walked.empty())
        return "{}";
    // A lone node is written from its position only, without the altitude the forms below add.
    if (nodeCount() == 1)
        return walked.front()->position().toGeoGebraString();
    const float z = altitude();
    auto point = [z](const Node* node) { return geogebra::point(node->position().x, node->position().y, z); };
    if (closed())
    {
        std::vector<std::string> points;
        points.reserve(walked.size());
        for (const Node* node : walked)
            points.push_back(point(node));
        return geogebra::polygon(points);
    }
    std::string text = "{";
    // Stops one short, as the last node of an open list starts no segment: three nodes give two.
    for (size_t i = 0; i + 1 < walked.size(); ++i)
    {
        if (i != 0)
            text += ",";
        text += "Segment[" + point(walked[i]) + "," + point(walked[i + 1]) + "]";
    }
    return text + "}";
}

std::string NodeList::dumpGeoGebraNodeIds() const
{
    std::vector<Node*> walked;
    nodes(walked);
    auto name = [](const Node* node) { return utilities::format("Node%d", static_cast<int>(node->getId().value())); };
    if (walked.empty())
        return "{}";
    if (walked.size() == 1)
        return name(walked.front());
    std::vector<std::string> names;
    names.reserve(walked.size());
    for (const Node* node : walked)
        names.push_back(name(node));
    // An open list also becomes a polygon here, since closed() is not asked.
    return geogebra::polygon(names);
}

void NodeList::printGeoGebra(const std::string& label) const
{
    const std::string line = "Go to : the GeoGebra input bar, paste " + label + " " + dumpGeoGebra() + "\n";
    // With fputs, a percent sign in the label prints as it stands.
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}
} // namespace arch
