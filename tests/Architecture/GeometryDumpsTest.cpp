/*
 * Draws small node lists and walls, runs the GeoGebra dumps on them and compares the text line by
 * line. Most dumps write to the log, so a LogCapture is set up just before each one and linesAt()
 * picks its entries by level; a node list can also return its text or print it to stdout. Expected
 * lines are put together from the live ids and often from the list's own dumpGeoGebra(), so the
 * storey tests lean on NodeListTexts, where the coordinates are spelled out.
 */
#include "LogCapture.h"
#include "ObjectFactory.h"
#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/NodeListSnapshot.h"
#include "Architecture/StoreyDesc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

using testing_support::LogCapture;

namespace
{
// Keeps the order of the log. Dump text, side heights and errors come at different levels, so one
// capture can be checked for each of them.
std::vector<std::string> linesAt(const LogCapture& log, int32_t level)
{
    std::vector<std::string> lines;
    for (const LogCapture::Entry& entry : log.entries)
        if (entry.level == level)
            lines.push_back(entry.text);
    return lines;
}

int id(const arch::Element* element)
{
    return static_cast<int>(element->getId().value());
}

std::string idText(const arch::Element* element)
{
    return std::to_string(id(element));
}

// The dumps print through the process's numeric locale, which the program
// keeps at "C".
class GeometryDumps : public arch_test::WallFixture
{
protected:
    // With a decimal comma the numbers would no longer match the expected texts, and the comma
    // also separates the coordinates.
    GeometryDumps() { std::setlocale(LC_NUMERIC, "C"); }
    // Runs before the base fixture is torn down, while the storey can still destroy its objects.
    ~GeometryDumps() override { arch_test::destroyObjects(storey); }

    arch::NodeList* emptyList()
    {
        // The snapshot carries an id and no nodes, which gives a list that draw() is not used for
        // here.
        arch::NodeListSnapshot snapshot;
        snapshot.id = architecture.newId();
        return storey.createNodeListWithoutCommand(snapshot);
    }
    // The walk's node names, "Node<id>", as the node-id dump writes them.
    static std::vector<std::string> nodeNames(const arch::NodeList& list)
    {
        std::vector<arch::Node*> nodes;
        // The names follow the list's own walk, not the order in which the storey holds its nodes,
        // because the dump is compared in that order.
        list.nodes(nodes);
        std::vector<std::string> names;
        for (const arch::Node* node : nodes)
            names.push_back("Node" + idText(node));
        return names;
    }
    // The index of the first level within half a millimetre of the
    // altitude; -1 when none.
    int levelNear(float altitude) const
    {
        const auto& levels = architecture.storeyDescs();
        for (size_t i = 0; i < levels.size(); ++i)
            if (std::fabs(levels[i]->mAltitude - altitude) <= 0.0005f)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(GeometryDumps, NodeListTexts)
{
    // The last argument is the altitude and becomes the z of the segment; the ring is drawn
    // without one and gets 0.
    arch::NodeList* open = draw({{0, 0}, {1, 0}}, false, 2.5f, 2.5f);
    arch::NodeList* ring = draw({{0, 0}, {2, 0}, {0, 1}}, true);
    arch::NodeList* single = draw({{5.25f, -1.5f}});
    arch::NodeList* none = emptyList();
    const std::vector<std::string> ringNames = nodeNames(*ring);
    ASSERT_EQ(3u, ringNames.size());

    struct Case
    {
        const char* what;
        const arch::NodeList* list;
        std::string text;
        std::string nodeIds;
    };
    const Case cases[] = {
        {"open list", open,
         "{Segment[(0.000000000,0.000000000,2.500000000),(1.000000000,0.000000000,2.500000000)]}",
         "Polygon[" + nodeNames(*open)[0] + "," + nodeNames(*open)[1] + "]"},
        // No repeated closing point.
        {"closed list", ring,
         "Polygon[(0.000000000,0.000000000,0.000000000),(2.000000000,0.000000000,0.000000000),"
         "(0.000000000,1.000000000,0.000000000)]",
         "Polygon[" + ringNames[0] + "," + ringNames[1] + "," + ringNames[2] + "]"},
        // A plan point, without the altitude.
        {"one node", single, "Point[{5.250000000,-1.500000000}]", nodeNames(*single)[0]},
        {"no node", none, "{}", "{}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text, c.list->dumpGeoGebra());
        EXPECT_EQ(c.nodeIds, c.list->dumpGeoGebraNodeIds());
    }

    // An open list of three nodes: the segments follow each other.
    arch::NodeList* chain = draw({{0, 0}, {1, 0}, {1, 1}}, false, 2.5f, 1.0f);
    // Three nodes give two segments, so the middle node appears twice: as the end of one and the
    // start of the next.
    EXPECT_EQ("{Segment[(0.000000000,0.000000000,1.000000000),(1.000000000,0.000000000,1.000000000)],"
              "Segment[(1.000000000,0.000000000,1.000000000),(1.000000000,1.000000000,1.000000000)]}",
              chain->dumpGeoGebra());

    testing::internal::CaptureStdout();
    open->printGeoGebra("outline");
    const std::string printed = testing::internal::GetCapturedStdout();
    // Only the part from the label on is compared, as other text may stand before it on the
    // printed line.
    EXPECT_NE(std::string::npos, printed.find(" outline " + open->dumpGeoGebra() + "\n")) << printed;
}

TEST_F(GeometryDumps, NodeListEntriesTruncateTheAltitudeToCentimetres)
{
    // The altitude in the name is cut, not rounded: 2.999 gives 299 and not 300. A negative
    // altitude keeps its sign, so -0.5 gives -50.
    arch::NodeList* high = draw({{0, 0}, {1, 0}}, false, 2.5f, 2.999f);
    arch::NodeList* low = draw({{0, 2}, {1, 2}}, false, 2.5f, -0.5f);
    LogCapture log;
    storey.dumpNodeLists();
    // The first entry has no comma and the later ones start with one, so the list inside the
    // braces never ends in a comma.
    EXPECT_EQ((std::vector<std::string>{"NODELIST ------------------------------", "Execute[{",
                                        "\"NodeList" + idText(high) + "__Alt299 = " + high->dumpGeoGebra() + "\"",
                                        ",\"NodeList" + idText(low) + "__Alt-50 = " + low->dumpGeoGebra() + "\"",
                                        "}]"}),
              linesAt(log, eLogLevelDump));
    // Nothing was logged at another level, so the dump raised no errors or warnings on the way.
    EXPECT_EQ(log.entries.size(), linesAt(log, eLogLevelDump).size());
}

TEST_F(GeometryDumps, LevelDumpKeepsTheListsWithinAMillimetre)
{
    // Measured from the level at 2.5, the second list is 2 mm off and left out, the third 0.9 mm
    // off and kept. Both kept lists are named Alt250, since the name is cut to centimetres.
    arch::NodeList* at = draw({{0, 0}, {1, 0}}, false, 2.5f, 2.5f);
    arch::NodeList* above = draw({{0, 1}, {1, 1}}, false, 2.5f, 2.502f);
    arch::NodeList* near = draw({{0, 2}, {1, 2}}, false, 2.5f, 2.5009f);
    const int level = levelNear(2.5f);
    // levelNear() gives -1 when no level fits, and a dump of level -1 writes only an error, so the
    // test stops here.
    ASSERT_GE(level, 0);

    LogCapture log;
    storey.dumpGeoGebra(level);
    std::vector<std::string> expected = {
        "Execute[{", "\"NodeList" + idText(at) + "__Alt250 = " + at->dumpGeoGebra() + "\"",
        ",\"NodeList" + idText(near) + "__Alt250 = " + near->dumpGeoGebra() + "\""};
    // Node lines follow in the storey's order, one for each node. They all start with a comma
    // because list entries already stand before them.
    for (const arch::Node* node : storey.nodes())
    {
        const arch::NodeList* list = node->nodeList();
        // A node of another level keeps an empty line.
        expected.push_back(list == above ? std::string()
                                         : ",\"Node" + idText(node) + "__NL" + idText(list) + " = " +
                                               node->position().toGeoGebraString() + "\"");
    }
    expected.push_back("}]");
    EXPECT_EQ(expected, linesAt(log, eLogLevelDump));

    LogCapture outside;
    // One past the last level and one before the first: each must log an error and write no frame.
    storey.dumpGeoGebra(static_cast<int>(architecture.storeyDescs().size()));
    storey.dumpGeoGebra(-1);
    EXPECT_EQ(2, outside.count(eLogLevelError, "dumpGeoGebra"));
    EXPECT_TRUE(linesAt(outside, eLogLevelDump).empty());
}

TEST_F(GeometryDumps, ControlPointsAndNodes)
{
    {
        LogCapture log;
        storey.dumpControlPoints();
        // Without control points the header and the empty frame are still written. This header
        // carries its own line break, unlike the other ones.
        EXPECT_EQ((std::vector<std::string>{"CONTROL POINT ------------------------------\n", "Execute[{", "}]"}),
                  linesAt(log, eLogLevelDump));
    }

    arch::NodeList* list = draw({{1, 2}, {3, 2}}, false, 2.5f, 0.5f);
    std::vector<arch::Node*> nodes;
    list->nodes(nodes);
    ASSERT_EQ(2u, nodes.size());
    const arch::ControlPoint* first = nodes[0]->controlPoint();
    ASSERT_FLOAT_EQ(2.5f, first->height());

    LogCapture log;
    storey.dumpControlPoints();
    storey.dumpNodes();
    const std::vector<std::string> dump = linesAt(log, eLogLevelDump);
    // Five lines for each of the two dumps: header, opening, two entries, closing. The control
    // points are therefore at 2 and 3, and the node dump starts at 5.
    ASSERT_EQ(10u, dump.size());
    // The segment stands upright from the node's altitude 0.5 to 0.5 + 2.5 = 3, the height of the
    // control point.
    EXPECT_EQ("\"ControlPoint" + idText(first) +
                  " = Segment[(1.000000000,2.000000000,0.500000000),(1.000000000,2.000000000,3.000000000)]\"",
              dump[2]);
    // The first 14 characters are the comma, the quote and the word; the id of the second control
    // point is left open.
    EXPECT_EQ(",\"ControlPoint", dump[3].substr(0, 14));
    EXPECT_EQ((std::vector<std::string>{"NODES ------------------------------", "Execute[{",
                                        "\"Node" + idText(nodes[0]) + "__NL" + idText(list) +
                                            " = (1.000000000,2.000000000,0.500000000)\"",
                                        ",\"Node" + idText(nodes[1]) + "__NL" + idText(list) +
                                            " = (3.000000000,2.000000000,0.500000000)\"",
                                        "}]"}),
              std::vector<std::string>(dump.begin() + 5, dump.end()));
    // The side heights go to the log at INFO, one line per node.
    EXPECT_EQ((std::vector<std::string>{"node " + idText(nodes[0]) +
                                            " prev height left 2.500000 right 2.500000 next height left 2.500000 "
                                            "right 2.500000",
                                        "node " + idText(nodes[1]) +
                                            " prev height left 2.500000 right 2.500000 next height left 2.500000 "
                                            "right 2.500000"}),
              linesAt(log, eLogLevelInfo));
}

TEST_F(GeometryDumps, WallNamesSpellTheMinusSign)
{
    draw({{0, 0}, {2, 0}}, false, 2.0f, -0.5f);
    ASSERT_EQ(1u, storey.walls().size());
    const arch::Wall* wall = storey.walls().front();
    const std::string name = "CP" + idText(wall->getControlPoint(0)) + "CP" + idText(wall->getControlPoint(1));
    // The wall's name gives the altitude in millimetres, -0.5 as -500. The debug name keeps the
    // sign, and the dump below must write "Minus" in its place.
    ASSERT_EQ(name + "Alt-500", wall->getDebugName());
    // The wall runs against the drawing direction, so the polygon below starts at x 2. It follows
    // the bottom edge at -0.5, then comes back along the top at -0.5 + 2 = 1.5.
    ASSERT_FLOAT_EQ(2.0f, wall->getControlPoint(0)->position().x);

    LogCapture log;
    storey.dumpWalls();
    EXPECT_EQ((std::vector<std::string>{"WALLS ------------------------------", "Execute[{",
                                        "\"Wall" + name +
                                            "AltMinus500 = Polygon[(2.000000000,0.000000000,-0.500000000),"
                                            "(0.000000000,0.000000000,-0.500000000),"
                                            "(0.000000000,0.000000000,1.500000000),"
                                            "(2.000000000,0.000000000,1.500000000)]\"",
                                        "}]"}),
              linesAt(log, eLogLevelDump));
}

TEST_F(GeometryDumps, ArchitectureScript)
{
    draw({{0, 0}, {2, 0}}, false, 2.0f, -0.5f);
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = "big_low_table";
    snapshot.constraintType = arch::ConstraintTypeWallCollision;
    // Placed at (2, 1), the box covers x 1.5 to 2.5 and y 0.75 to 1.25, the corners expected at
    // the end of the script.
    snapshot.localBox = math::AABB3(math::Vector3<float>(-0.5f, -0.25f, 0.0f), math::Vector3<float>(0.5f, 0.25f, 1.0f));
    snapshot.transform.position = math::Vector3<float>(2.0f, 1.0f, 0.0f);
    const arch::Object* table = storey.createObjectWithoutCommand(snapshot);
    ASSERT_NE(nullptr, table);

    LogCapture log;
    architecture.dumpGeoGebra();
    const std::vector<std::string> dump = linesAt(log, eLogLevelDump);
    // Guards the fixed indices below and the four lines counted back from the end.
    ASSERT_GE(dump.size(), 6u);
    EXPECT_EQ((std::vector<std::string>{"ARCHITECTURE GEOGEBRA ===============================\n",
                                        "WALLS ------------------------------", "Execute[{"}),
              std::vector<std::string>(dump.begin(), dump.begin() + 3));
    // The wall's outline at its altitude, its name without a minus sign.
    EXPECT_EQ(0u, dump[3].find("\"WallCP"));
    EXPECT_NE(std::string::npos, dump[3].find("AltMinus500 = Polygon[("));
    EXPECT_NE(std::string::npos, dump[3].find(",-0.500000000)"));
    EXPECT_EQ("}]", dump[4]);
    // Then the node lists, the nodes and the control points, then the objects.
    const auto section = [&dump](const std::string& header) {
        return std::find(dump.begin(), dump.end(), header) - dump.begin();
    };
    // A header that is not found gives the size of the dump, which is never less than another
    // position, so each comparison also fails when its left header is absent. The objects header
    // is checked by the last comparison.
    EXPECT_LT(section("NODELIST ------------------------------"), section("NODES ------------------------------"));
    EXPECT_LT(section("NODES ------------------------------"),
              section("CONTROL POINT ------------------------------\n"));
    EXPECT_LT(section("CONTROL POINT ------------------------------\n"),
              section("OBJECTS ------------------------------"));

    // Object corners are printed with 64 decimals: two digits here plus 62 zeros. The values are
    // exact binary fractions, so no rounding digits show up. The object's name loses the
    // underscores of its type name.
    const std::string zeros(62, '0');
    auto full = [&zeros](const char* digits) { return std::string(digits) + zeros; };
    EXPECT_EQ((std::vector<std::string>{"OBJECTS ------------------------------", "Execute[{",
                                        "\"Object" + idText(table) + "__biglowtable = Polygon[(" + full("1.50") + "," +
                                            full("0.75") + "),(" + full("2.50") + "," + full("0.75") + "),(" +
                                            full("2.50") + "," + full("1.25") + "),(" + full("1.50") + "," +
                                            full("1.25") + ")]\"",
                                        "}]"}),
              std::vector<std::string>(dump.end() - 4, dump.end()));
}
} // namespace
