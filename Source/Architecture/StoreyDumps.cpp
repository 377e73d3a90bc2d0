/*
 * Writes a storey's control points, node lists, nodes and walls as GeoGebra text for inspection,
 * and reports faults and anchor heights through the log. The whole-storey dumps gather one text
 * per element and hand them to geogebra::dumpCommand together. The dumps that mix node lists and
 * nodes share one template, which writes its command line by line and takes an altitude test to
 * choose the entries. Labels carry element ids, so an entry can be matched to its element.
 */
#include "Architecture/Storey.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/GeoGebraText.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/Wall.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <cmath>
#include <limits>

namespace arch
{
namespace
{
constexpr float LEVEL_TOLERANCE = 0.001f;

// Gives 0 for null, so a node without a list is labelled NL0 instead of being dereferenced.
int idValue(const Element* element)
{
    return element ? static_cast<int>(element->getId().value()) : 0;
}

// The altitude in centimetres, truncated toward zero; 0 for an altitude no
// int can hold (or not a number), which a building never has.
int centimetres(float altitude)
{
    // Multiplied as double, so large altitudes keep their precision: 2.5 gives 250, and -0.129
    // gives -12, not -13.
    const double value = std::trunc(static_cast<double>(altitude) * 100.0);
    // Tested as "not inside the range" because NaN fails both comparisons and so lands here too;
    // casting such a value to int would be undefined.
    if (!(value > static_cast<double>(std::numeric_limits<int>::min()) &&
          value < static_cast<double>(std::numeric_limits<int>::max())))
        return 0;
    return static_cast<int>(value);
}

// A list with id 7 at altitude 2.5 is labelled NodeList7__Alt250.
std::string nodeListText(const NodeList& list)
{
    return utilities::format("NodeList%d__Alt%d = %s", idValue(&list), centimetres(list.altitude()),
                             list.dumpGeoGebra().c_str());
}

// Prints the node's own position; unlike dumpNodes, it does not add the altitude of the node's
// list.
std::string planNodeText(const Node& node)
{
    return utilities::format("Node%d__NL%d = %s", idValue(&node), idValue(node.nodeList()),
                             node.position().toGeoGebraString().c_str());
}

// Both ends count: level 3 takes altitudes from about 2.999 to 3.001. NaN matches no level.
bool withinLevel(float altitude, float level)
{
    return altitude >= level - LEVEL_TOLERANCE && altitude <= level + LEVEL_TOLERANCE;
}
} // namespace

void Storey::dumpControlPoints() const
{
    std::vector<std::string> texts;
    for (const auto& entry : controlPoints())
    {
        const ControlPoint& point = *entry.second;
        const math::Vector3<float>& p = point.position();
        // A vertical segment from the point's position up by its height: a point at z 1 with
        // height 2.5 ends at z 3.5.
        const std::string segment = "Segment[" + geogebra::point(p.x, p.y, p.z) + "," +
                                    geogebra::point(p.x, p.y, p.z + point.height()) + "]";
        texts.push_back(utilities::format("ControlPoint%d = %s", idValue(&point), segment.c_str()));
    }
    geogebra::dumpCommand({"CONTROL POINT ------------------------------\n"}, texts);
}

void Storey::dumpNodeLists() const
{
    std::vector<std::string> texts;
    for (const NodeList* list : nodeLists())
        texts.push_back(nodeListText(*list));
    geogebra::dumpCommand({"NODELIST ------------------------------"}, texts);
}

// Goes over the nodes twice, so that the log lines with the anchor heights come after the finished
// command and not inside it.
void Storey::dumpNodes() const
{
    std::vector<std::string> texts;
    for (const Node* node : nodes())
    {
        const NodeList* list = node->nodeList();
        // The list supplies z; a node without one is drawn at 0.
        const std::string point =
            geogebra::point(node->position().x, node->position().y, list ? list->altitude() : 0.0f);
        texts.push_back(utilities::format("Node%d__NL%d = %s", idValue(node), idValue(list), point.c_str()));
    }
    geogebra::dumpCommand({"NODES ------------------------------"}, texts);
    for (const Node* node : nodes())
    {
        auto height = [node](ENodeAnchor anchor, ENodeAnchorSide side) {
            return static_cast<double>(node->anchorSide(anchor, side)->height());
        };
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "node %d prev height left %f right %f next height left %f right %f", idValue(node),
                       height(eNodeAnchorPrev, eNodeAnchorSideLeft), height(eNodeAnchorPrev, eNodeAnchorSideRight),
                       height(eNodeAnchorNext, eNodeAnchorSideLeft), height(eNodeAnchorNext, eNodeAnchorSideRight));
    }
}

// Lists come first, then nodes, both within one Execute command. The test sees only an altitude,
// and a node is judged by that of its list.
template <typename AltitudeTest>
void Storey::dumpNodeListsAndNodesWhere(AltitudeTest accepts) const
{
    geogebra::dumpLine("Execute[{");
    // The separator goes before every entry but the first one written, so
    // the command stays well formed whatever the levels hold.
    bool first = true;
    for (const NodeList* list : nodeLists())
    {
        if (!accepts(list->altitude()))
            continue;
        geogebra::dumpLine(geogebra::entry(first, nodeListText(*list)));
        first = false;
    }
    for (const Node* node : nodes())
    {
        // A node of no list counts at altitude 0; one of another level keeps
        // its line, empty.
        const NodeList* list = node->nodeList();
        if (!accepts(list ? list->altitude() : 0.0f))
        {
            geogebra::dumpLine(std::string());
            continue;
        }
        // The flag carries over from the lists' loop, so the first node gets a separator only if
        // some list was written.
        geogebra::dumpLine(geogebra::entry(first, planNodeText(*node)));
        first = false;
    }
    geogebra::dumpLine("}]");
}

// The index picks a level of the architecture, while the lists and nodes written are this storey's
// own.
void Storey::dumpGeoGebra(int storeyIndex) const
{
    const std::vector<Architecture::StoreyDesc*>& levels = mArchitecture->storeyDescs();
    // With three levels, 0 to 2 pass; -1 or 3 logs an error and no command is started.
    if (storeyIndex < 0 || static_cast<size_t>(storeyIndex) >= levels.size())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "dumpGeoGebra: no level %d (%d levels)", storeyIndex,
                       static_cast<int>(levels.size()));
        return;
    }
    const float level = levels[static_cast<size_t>(storeyIndex)]->mAltitude;
    dumpNodeListsAndNodesWhere([level](float altitude) { return withinLevel(altitude, level); });
}

void Storey::dumpNodesAndNodeLists() const
{
    dumpNodeListsAndNodesWhere([](float) { return true; });
}

void Storey::dumpWalls()
{
    std::vector<std::string> texts;
    for (const Wall* wall : walls())
    {
        const ControlPoint* start = wall->getControlPoint(0);
        const ControlPoint* end = wall->getControlPoint(1);
        // Stays empty when either control point is missing; the wall still gets its entry.
        std::vector<std::string> corners;
        if (start && end)
        {
            const float z = wall->getAltitude();
            const float top = z + wall->getHeight();
            const math::Vector3<float>& s = start->position();
            const math::Vector3<float>& e = end->position();
            // The corners run around the outline, bottom start, bottom end, top end, top start;
            // another order would make the polygon cross itself. Heights come from the wall, not
            // from its control points: altitude 3 and height 2.5 span z 3 to 5.5.
            corners = {geogebra::point(s.x, s.y, z), geogebra::point(e.x, e.y, z), geogebra::point(e.x, e.y, top),
                       geogebra::point(s.x, s.y, top)};
        }
        texts.push_back("Wall" + geogebra::wallName(*wall) + " = " + geogebra::polygon(corners));
    }
    geogebra::dumpCommand({"WALLS ------------------------------"}, texts);
}
} // namespace arch
