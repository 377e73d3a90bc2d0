// What the plan tells a user about sizes, end to end: the scale bar against
// a wall drawn on the screen, the rooms a dividing wall leaves, a room's and
// a free wall's height changed in the 3D view, and the room's top seen from
// above at noon and at midnight. The program opens a project of one room and
// is driven with the mouse and the keyboard; what it did is read from the
// screen and from the archive it saves.
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"
#include "DecodedScene.h"
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"
#include "WallBandCompartments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace plan_measures_test
{
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;
using Scene = proto::core::SceneManager;

// Once zoomed out three wheel steps the plan shows about 50 pixels a metre,
// its origin at the window's centre; the fixture's room runs from (0, 0) to
// (5, 4) m.
constexpr int kOriginX = 512;
constexpr int kOriginY = 300;
// The scale bar's line: 4 pixels high, ending 8 pixels left of the bar's
// right edge (the bar's box spans x 736 to 1008, y 552 to 592).
constexpr int kBarRow = 582;
constexpr int kBarLeft = 736;
constexpr int kBarRight = 1008;
// The lengths the bar may name, in metres or in feet.
const double kRoundLengths[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100};

const proto::arch::Storey* ground(const Scene& scene)
{
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0)
        return nullptr;
    for (const proto::arch::Storey& storey : sites.architecture_sites(0).architecture().storeys())
        if (storey.nodes_size() > 0)
            return &storey;
    return nullptr;
}

const proto::arch::Node* nodeById(const proto::arch::Storey& storey, uint32_t id)
{
    for (const proto::arch::Node& node : storey.nodes())
        if (node.super().super().id().value() == id)
            return &node;
    return nullptr;
}

// The plan points of every closed list, one ring per list.
std::vector<std::vector<std::array<double, 2>>> closedRings(const Scene& scene)
{
    std::vector<std::vector<std::array<double, 2>>> rings;
    const proto::arch::Storey* storey = ground(scene);
    if (!storey)
        return rings;
    for (const proto::arch::NodeList& list : storey->node_lists())
    {
        if (!list.closed())
            continue;
        std::vector<std::array<double, 2>> ring;
        for (const auto& id : list.node_ids())
            if (const proto::arch::Node* node = nodeById(*storey, id.value()))
                ring.push_back({node->position().x(), node->position().y()});
        rings.push_back(ring);
    }
    return rings;
}

double ringArea(const std::vector<std::array<double, 2>>& ring)
{
    double twice = 0.0;
    for (size_t i = 0; i < ring.size(); ++i)
    {
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % ring.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return std::abs(twice) / 2.0;
}

// The longest open list's length on the plan: its first node to its last,
// and half its thickness beyond each end. 0 without one.
double freeWallLength(const Scene& scene)
{
    double longest = 0.0;
    const proto::arch::Storey* storey = ground(scene);
    if (!storey)
        return longest;
    for (const proto::arch::NodeList& list : storey->node_lists())
    {
        if (list.closed() || list.node_ids_size() < 2)
            continue;
        const proto::arch::Node* first = nodeById(*storey, list.node_ids(0).value());
        const proto::arch::Node* last = nodeById(*storey, list.node_ids(list.node_ids_size() - 1).value());
        if (first && last)
            longest = std::max(longest, double(std::hypot(first->position().x() - last->position().x(),
                                                          first->position().y() - last->position().y())) +
                                            first->next_anchor().left_side().thickness() +
                                            first->next_anchor().right_side().thickness());
    }
    return longest;
}

// The heights of both sides of the wall anchors of the closed lists (rooms)
// or of the open ones (free walls): every anchor of a closed list's nodes;
// along an open list, each node's anchor towards the next node and towards
// the previous one.
std::vector<float> wallHeights(const Scene& scene, bool closedLists)
{
    std::vector<float> heights;
    const proto::arch::Storey* storey = ground(scene);
    if (!storey)
        return heights;
    for (const proto::arch::NodeList& list : storey->node_lists())
    {
        if (list.closed() != closedLists)
            continue;
        const int count = list.node_ids_size();
        for (int index = 0; index < count; ++index)
        {
            const proto::arch::Node* node = nodeById(*storey, list.node_ids(index).value());
            if (!node)
                continue;
            std::vector<const proto::arch::NodeAnchor*> anchors;
            if (closedLists || index + 1 < count)
                anchors.push_back(&node->next_anchor());
            if (closedLists || index > 0)
                anchors.push_back(&node->prev_anchor());
            for (const proto::arch::NodeAnchor* anchor : anchors)
                for (const proto::arch::NodeAnchorSide* side : {&anchor->left_side(), &anchor->right_side()})
                    heights.push_back(side->height());
        }
    }
    return heights;
}

std::vector<float> roomWallHeights(const Scene& scene)
{
    return wallHeights(scene, true);
}

std::vector<float> freeWallHeights(const Scene& scene)
{
    return wallHeights(scene, false);
}

std::string heightsText(const std::vector<float>& values)
{
    std::string text = std::to_string(values.size()) + " heights:";
    for (const float value : values)
        text += " " + std::to_string(value);
    return text;
}

bool allNear(const std::vector<float>& values, float expected)
{
    if (values.empty())
        return false;
    for (const float value : values)
        if (std::fabs(value - expected) > 0.001f)
            return false;
    return true;
}

bool dark(const std::array<int, 3>& colour, int below)
{
    return colour[0] + colour[1] + colour[2] < below;
}

// The program on the fixture project, zoomed out so that the room shows.
class PlanMeasures : public programtest::DrivenProgram
{
protected:
    PlanMeasures() : DrivenProgram(false, "plan-measures") {}

    void startEachTest() override
    {
        ASSERT_TRUE(startOnFixture("Measured house")) << startFailure();
    }

    // The day-time slider's handle dragged from its middle to the factor's
    // place (0 midnight, 0.5 noon), and two seconds for the sun to move.
    bool setDayTime(double factor)
    {
        const int x = ui::kDayTime.x - 96 + int(192 * factor);
        return xdotool({"mousemove", "--window", window, std::to_string(ui::kDayTime.x), std::to_string(ui::kDayTime.y),
                        "mousedown", "1", "sleep", "0.3", "mousemove", "--window", window, std::to_string(x),
                        std::to_string(ui::kDayTime.y), "sleep", "0.3", "mouseup", "1", "sleep", "2"});
    }

    // The first and the last x of the row's dark pixels between the two
    // x; -1 and -1 without any.
    std::array<int, 2> darkRun(const std::string& path, int y, int from, int to, int below)
    {
        std::vector<std::array<int, 2>> points;
        for (int x = from; x <= to; ++x)
            points.push_back({x, y});
        const std::vector<std::array<int, 3>> colours = harness.pixels(path, points);
        std::array<int, 2> run{-1, -1};
        for (size_t i = 0; i < colours.size(); ++i)
            if (dark(colours[i], below))
            {
                if (run[0] < 0)
                    run[0] = from + int(i);
                run[1] = from + int(i);
            }
        return run;
    }
};

// The area of a ring of walls 0.2 thick (0.1 each side of the ring) that is
// a rectangle along the plan's axes, or nearly, up to their faces: inside
// (grow -0.2) or outside (grow 0.2).
double withinFaces(const std::vector<std::array<double, 2>>& ring, double grow)
{
    if (ring.empty())
        return 0.0;
    double left = ring[0][0];
    double right = left;
    double bottom = ring[0][1];
    double top = bottom;
    for (const auto& point : ring)
    {
        left = std::min(left, point[0]);
        right = std::max(right, point[0]);
        bottom = std::min(bottom, point[1]);
        top = std::max(top, point[1]);
    }
    return (right - left + grow) * (top - bottom + grow);
}

// The floor inside the walls of such a ring.
double floorInside(const std::vector<std::array<double, 2>>& ring)
{
    return withinFaces(ring, -0.2);
}

// The project bar's text for an area in square metres.
std::string areaText(double total)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f m\xC2\xB2", total);
    return text;
}

// What the project bar shows for the floors of the saved scene's rooms.
std::string barText(const Scene& scene)
{
    double total = 0.0;
    for (const auto& ring : closedRings(scene))
        total += floorInside(ring);
    return areaText(total);
}

// A new project's room of four walls drawn with the wall tool, and a wall
// across it where the walls meeting it computed their corners a few float
// steps apart: the left floor was read with a wall's strip.
const std::vector<std::array<int, 2>> kSplitRoomCorners = {{300, 180}, {700, 180}, {700, 380}, {300, 380}, {300, 180}};
const std::vector<std::array<int, 2>> kSplitRoomDivider = {{496, 180}, {496, 380}};

// Dividers across that room from its top wall to its bottom wall, in this
// order: the last one stands between two earlier ones.
const std::vector<int> kSplitRoomDividerColumns = {500, 367, 569, 431};

// The x extent of a saved ring.
std::array<double, 2> xExtent(const std::vector<std::array<double, 2>>& ring)
{
    std::array<double, 2> extent{ring.empty() ? 0.0 : ring[0][0], ring.empty() ? 0.0 : ring[0][0]};
    for (const auto& point : ring)
    {
        extent[0] = std::min(extent[0], point[0]);
        extent[1] = std::max(extent[1], point[0]);
    }
    return extent;
}

// The saved rooms of a rectangle divided across: the x ranges of any two
// overlapping by more than a millimetre, and rooms whose outlines do not
// add up to the outer walls' (rooms standing where none should, or missing).
std::string splitFaults(const Scene& scene, double outerArea)
{
    const auto rings = closedRings(scene);
    std::string faults;
    double total = 0.0;
    for (size_t i = 0; i < rings.size(); ++i)
    {
        total += ringArea(rings[i]);
        const std::array<double, 2> a = xExtent(rings[i]);
        for (size_t j = i + 1; j < rings.size(); ++j)
        {
            const std::array<double, 2> b = xExtent(rings[j]);
            if (std::min(a[1], b[1]) - std::max(a[0], b[0]) > 0.001)
                faults += " rooms over " + std::to_string(a[0]) + ".." + std::to_string(a[1]) + " and " +
                          std::to_string(b[0]) + ".." + std::to_string(b[1]) + " overlap;";
        }
    }
    if (std::abs(total - outerArea) > 0.01)
        faults += " the outlines add up to " + std::to_string(total) + " m2 for " + std::to_string(outerArea) + ";";
    return faults;
}

// The screen points of walls drawn on kSplitRoomCorners' room on the plan:
// the room's saved outline spans the drawn corners, the screen's y running
// down the plan's. Each point is the saved node nearest it within 35 cm
// (the Wall tool's magnetism moves a drawn point by up to 10 pixels, 0.26 m
// here): where the program put it.
struct DrawnPlan
{
    std::vector<std::array<double, 2>> nodes;
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;

    explicit DrawnPlan(const Scene& whole)
    {
        const auto rings = closedRings(whole);
        if (rings.empty() || rings[0].empty())
            return;
        left = right = rings[0][0][0];
        bottom = top = rings[0][0][1];
        for (const auto& point : rings[0])
        {
            left = std::min(left, point[0]);
            right = std::max(right, point[0]);
            bottom = std::min(bottom, point[1]);
            top = std::max(top, point[1]);
        }
    }
    testsupport::wall_bands::Point at(const std::array<int, 2>& screen) const
    {
        testsupport::wall_bands::Point point{left + (screen[0] - 300) / 400.0 * (right - left),
                                              bottom + (380 - screen[1]) / 200.0 * (top - bottom)};
        double nearest = 0.35;
        testsupport::wall_bands::Point placed = point;
        for (const auto& node : nodes)
        {
            const double distance = std::hypot(node[0] - point.x(), node[1] - point.y());
            if (distance < nearest)
            {
                nearest = distance;
                placed = {node[0], node[1]};
            }
        }
        return placed;
    }
};

// Every saved node of the ground storey.
std::vector<std::array<double, 2>> savedNodes(const Scene& scene)
{
    std::vector<std::array<double, 2>> nodes;
    if (const proto::arch::Storey* storey = ground(scene))
        for (const proto::arch::Node& node : storey->nodes())
            nodes.push_back({node.position().x(), node.position().y()});
    return nodes;
}

// The segments of the saved lists (the closing one of a closed list too)
// that lie on none of the drawn walls, within 5 cm: walls nobody drew.
std::string undrawnWalls(const Scene& scene,
                         const std::vector<std::pair<testsupport::wall_bands::Point, testsupport::wall_bands::Point>>& drawn)
{
    namespace bg = boost::geometry;
    using testsupport::wall_bands::Point;
    std::string faults;
    const proto::arch::Storey* storey = ground(scene);
    if (!storey)
        return " no storey";
    for (const proto::arch::NodeList& list : storey->node_lists())
    {
        const int count = list.node_ids_size();
        for (int i = 0; i + (list.closed() ? 0 : 1) < count; ++i)
        {
            const proto::arch::Node* a = nodeById(*storey, list.node_ids(i).value());
            const proto::arch::Node* b = nodeById(*storey, list.node_ids((i + 1) % count).value());
            if (!a || !b)
                continue;
            const Point from{a->position().x(), a->position().y()};
            const Point to{b->position().x(), b->position().y()};
            const bool onADrawnWall = std::any_of(drawn.begin(), drawn.end(), [&](const auto& wall) {
                const bg::model::segment<Point> line(wall.first, wall.second);
                return bg::distance(from, line) < 0.05 && bg::distance(to, line) < 0.05;
            });
            if (!onADrawnWall)
                faults += " a wall from (" + std::to_string(from.x()) + ", " + std::to_string(from.y()) + ") to (" +
                          std::to_string(to.x()) + ", " + std::to_string(to.y()) + ");";
        }
    }
    return faults;
}

// What the project bar shows for the compartments the runs of walls drawn
// leave in the room's outline, each wall 0.2 thick.
std::string compartmentsBarText(const DrawnPlan& plan, const std::vector<std::vector<testsupport::wall_bands::Point>>& runs)
{
    const std::vector<testsupport::wall_bands::Point> outline{
        {plan.left, plan.bottom}, {plan.right, plan.bottom}, {plan.right, plan.top}, {plan.left, plan.top}};
    double total = 0.0;
    for (const auto& part : testsupport::wall_bands::compartments(outline, runs, 0.1))
        total += boost::geometry::area(part);
    return areaText(total);
}

// What the project bar shows for a room with closets drawn wholly inside it:
// the room's floor stops at the closets' outer faces, and each closet counts
// its own floor.
std::string barTextWithClosets(const Scene& scene)
{
    auto rings = closedRings(scene);
    std::sort(rings.begin(), rings.end(),
              [](const auto& a, const auto& b) { return std::abs(ringArea(a)) > std::abs(ringArea(b)); });
    double total = rings.empty() ? 0.0 : floorInside(rings[0]);
    for (size_t i = 1; i < rings.size(); ++i)
        total += floorInside(rings[i]) - withinFaces(rings[i], 0.2);
    return areaText(total);
}

class SplitRoomAreas : public programtest::DrivenProgram
{
protected:
    SplitRoomAreas() : DrivenProgram(false, "split-room-areas") {}
};
} // namespace plan_measures_test

using plan_measures_test::PlanMeasures;
using plan_measures_test::SplitRoomAreas;
using Program = programtest::DrivenProgram;

// A 10 m wall drawn below the room: its length on the screen, per metre of
// its saved length, is the scale bar's length per metre of its label (the
// label being one of the bar's round lengths).
TEST_F(PlanMeasures, TheScaleBarMeasuresAWallDrawnOnTheScreen)
{
    using namespace plan_measures_test;
    const int y = kOriginY + 150;
    std::string failure;
    ASSERT_TRUE(drawWalls({{kOriginX - 250, y}, {kOriginX + 250, y}}, failure))
        << failure << "\n" << testsupport::lastLines(program->output());
    const Scene scene = savedWhen([](const Scene& saved) { return freeWallLength(saved) > 9.0; });
    const double metres = freeWallLength(scene);
    ASSERT_NEAR(metres, 10.0, 0.6);
    // Nothing selected: the wall's grips and dimension lines go. The click
    // is on the plan left of the wall, clear of the selection panel that the
    // new wall may already show. A program busy saving shows its last
    // picture for a while: the pictures are looked at until the selected
    // wall's blue length label above its middle is gone.
    ASSERT_TRUE(clickThenPause(150, y - 50));
    const std::string pending = home + "/deselecting.png";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            if (!harness.screenshot(window, pending))
                return false;
            const std::vector<std::array<int, 3>> label = harness.pixels(pending, {{kOriginX - 6, y - 52}});
            return !label.empty() && label[0][2] - label[0][0] < 60;
        },
        60s));
    const std::string shot = picture("wall");
    ASSERT_FALSE(shot.empty());

    const std::array<int, 2> wall = darkRun(shot, y, 100, 924, 600);
    ASSERT_GE(wall[0], 0) << "no wall on row " << y;
    const double wallPerMetre = double(wall[1] - wall[0] + 1) / metres;
    const std::array<int, 2> bar = darkRun(shot, kBarRow, kBarLeft, kBarRight, 250);
    ASSERT_GE(bar[0], 0) << "no scale bar";
    const double barMetres = double(bar[1] - bar[0] + 1) / wallPerMetre;
    double nearest = kRoundLengths[0];
    for (const double length : kRoundLengths)
        if (std::abs(length - barMetres) < std::abs(nearest - barMetres))
            nearest = length;
    EXPECT_NEAR(barMetres / nearest, 1.0, 0.03)
        << "the bar spans " << (bar[1] - bar[0] + 1) << " px, the wall " << wallPerMetre << " px a metre";
    expectCleanEnd();
}

// A wall across the room, from its bottom wall to its top wall, leaves two
// rooms, each on its own outline; one undo gives the one room back.
TEST_F(PlanMeasures, AWallAcrossTheRoomLeavesTwoRoomsOfTheirOwnOutlines)
{
    using namespace plan_measures_test;
    std::string failure;
    const int x = kOriginX + 100; // 2 m from the left wall
    ASSERT_TRUE(drawWalls({{x, kOriginY}, {x, kOriginY - 200}}, failure))
        << failure << "\n" << testsupport::lastLines(program->output());
    const Scene split = savedWhen([](const Scene& saved) { return closedRings(saved).size() == 2; });
    const auto rings = closedRings(split);
    ASSERT_EQ(rings.size(), 2u) << testsupport::lastLines(program->output());
    ASSERT_EQ(ground(split)->rooms_size(), 2);
    double total = 0.0;
    for (const auto& ring : rings)
        total += ringArea(ring);
    // The two outlines share the dividing wall and cover the room once.
    EXPECT_NEAR(total, 20.0, 0.05);
    EXPECT_LT(std::max(ringArea(rings[0]), ringArea(rings[1])), 13.0);
    picture("split");

    ASSERT_TRUE(clickThenPause(ui::kUndo));
    const Scene undone = savedWhen([](const Scene& saved) {
        return ground(saved) && ground(saved)->rooms_size() == 1;
    });
    const auto back = closedRings(undone);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(ringArea(back[0]), 20.0, 0.01);
    expectCleanEnd();
}

// The room selected in the plan, the view switched to 3D: its height typed
// in the panel changes every wall side of the room in one undo step; the
// plan's panel of a selected wall says where the height is set.
TEST_F(PlanMeasures, ARoomsHeightIsSetInThe3DViewInOneStep)
{
    using namespace plan_measures_test;
    const Scene before = savedWhen([](const Scene& saved) { return allNear(roomWallHeights(saved), 2.5f); });
    ASSERT_TRUE(allNear(roomWallHeights(before), 2.5f));
    // The wall A-B selected in the plan: the panel's last line points to the
    // 3D view.
    ASSERT_TRUE(clickThenPause(kOriginX + 125, kOriginY));
    const std::string wallPanel = picture("wall-panel");
    ASSERT_FALSE(wallPanel.empty());
    ASSERT_TRUE(xdotool({"key", "Escape", "sleep", "1"}));

    ASSERT_TRUE(clickThenPause(kOriginX + 60, kOriginY - 150));
    ASSERT_TRUE(clickUntilReady(ui::kViewSwitch, "3D")) << testsupport::lastLines(program->output());
    const std::string panel3D = picture("room-3d");
    ASSERT_FALSE(panel3D.empty());
    // A room's entries in 3D: the thickness, then the height.
    ASSERT_TRUE(clickThenPause(242, 188));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "type", "3.10"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    const Scene raised = savedWhen([](const Scene& saved) { return allNear(roomWallHeights(saved), 3.1f); });
    EXPECT_TRUE(allNear(roomWallHeights(raised), 3.1f));
    picture("room-3d-raised");

    ASSERT_TRUE(clickThenPause(ui::kUndo));
    const Scene undone = savedWhen([](const Scene& saved) { return allNear(roomWallHeights(saved), 2.5f); });
    EXPECT_TRUE(allNear(roomWallHeights(undone), 2.5f));
    expectCleanEnd();
}

// A free wall (no room) drawn in the plan and selected in the 3D view: the
// panel offers its height, a typed value is one undo step, and the room's
// walls keep theirs.
TEST_F(PlanMeasures, AFreeWallsHeightIsSetInThe3DViewInOneStep)
{
    using namespace plan_measures_test;
    const int y = kOriginY + 100; // 2 m below the room
    std::string failure;
    ASSERT_TRUE(drawWalls({{kOriginX - 50, y}, {kOriginX + 250, y}}, failure))
        << failure << "\n" << testsupport::lastLines(program->output());
    // The wall takes the height new walls are drawn at.
    const Scene drawn = savedWhen([](const Scene& saved) { return !freeWallHeights(saved).empty(); });
    const std::vector<float> drawnHeights = freeWallHeights(drawn);
    ASSERT_FALSE(drawnHeights.empty());
    const float initial = drawnHeights.front();
    ASSERT_TRUE(allNear(drawnHeights, initial)) << heightsText(drawnHeights);
    ASSERT_GT(std::fabs(initial - 3.4f), 0.1f);
    ASSERT_TRUE(xdotool({"key", "Escape", "sleep", "1"}));

    ASSERT_TRUE(clickThenPause(ui::kSelectionTool));
    ASSERT_TRUE(clickUntilReady(ui::kViewSwitch, "3D")) << testsupport::lastLines(program->output());
    // The wall selected in 3D, where it stands in front of the room.
    ASSERT_TRUE(clickThenPause(580, 365));
    ASSERT_FALSE(picture("free-wall-3d").empty());
    // A wall's entries in 3D, as a room's: the thickness, then the height.
    ASSERT_TRUE(clickThenPause(242, 188));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "type", "3.40"}));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    const Scene raised = savedWhen([](const Scene& saved) { return allNear(freeWallHeights(saved), 3.4f); });
    EXPECT_TRUE(allNear(freeWallHeights(raised), 3.4f)) << heightsText(freeWallHeights(raised));
    EXPECT_TRUE(allNear(roomWallHeights(raised), 2.5f));
    ASSERT_FALSE(picture("free-wall-3d-raised").empty());

    ASSERT_TRUE(clickThenPause(ui::kUndo));
    const Scene undone =
        savedWhen([initial](const Scene& saved) { return allNear(freeWallHeights(saved), initial); });
    EXPECT_TRUE(allNear(freeWallHeights(undone), initial)) << heightsText(freeWallHeights(undone));
    picture("free-wall-3d-undone");
    expectCleanEnd();
}

// Seen from above in the 3D view, the room's top follows the time of day:
// lit at noon, dark at midnight (it used to glow white with the lamp under
// it at any hour). The orbiting view draws no ceiling, so the top is looked
// at from the level the room ends at, where its top slab shows.
TEST_F(PlanMeasures, ARoomsTopSeenFromAboveIsDarkAtNight)
{
    using namespace plan_measures_test;
    ASSERT_TRUE(clickThenPause(ui::kStoreyUp));
    ASSERT_TRUE(clickUntilReady(ui::kViewSwitch, "3D")) << testsupport::lastLines(program->output());
    // Points on the room's top in the opening view, its middle among them
    // (where the lamp under it is nearest).
    const std::vector<std::array<int, 2>> top = {{595, 245}, {545, 235}, {640, 258}, {600, 232}};
    const auto brightness = [&](const std::string& shot) {
        int sum = 0;
        for (const std::array<int, 3>& colour : harness.pixels(shot, top))
            sum += colour[0] + colour[1] + colour[2];
        return sum / int(top.size());
    };
    ASSERT_TRUE(setDayTime(0.5));
    const std::string noon = picture("aerial-noon");
    ASSERT_FALSE(noon.empty());
    ASSERT_TRUE(setDayTime(0.0));
    const std::string night = picture("aerial-night");
    ASSERT_FALSE(night.empty());
    const int atNoon = brightness(noon);
    const int atNight = brightness(night);
    EXPECT_LT(atNight, 250) << "the top glows at midnight";
    EXPECT_GT(atNoon, atNight + 150) << "the top does not follow the time of day";
    expectCleanEnd();
}

// Two walls meet the room's side walls from outside, one drawn up to the
// room, one drawn from it outwards; a free wall stands in front of the room,
// and a partition runs from inside up to the room's right wall. In the 3D
// view the faces the camera sees all face it: the sun lights the outside
// ones alike, at noon and early in the morning, and the room's light the
// partition at any hour. A wall touching the room from outside used to be
// taken for one inside it and drawn black, or dark grey, at any hour; the
// partition was taken for one outside and followed the sun.
TEST_F(PlanMeasures, WallsMeetingTheRoomFromOutsideAreLitByTheSun)
{
    using namespace plan_measures_test;
    std::string failure;
    // Both 3 m long at 2 m up the room; the free wall 2 m below it.
    const std::vector<std::vector<std::array<int, 2>>> walls = {
        {{kOriginX - 150, kOriginY - 100}, {kOriginX, kOriginY - 100}},
        {{kOriginX + 250, kOriginY - 100}, {kOriginX + 400, kOriginY - 100}},
        {{kOriginX - 150, kOriginY + 100}, {kOriginX, kOriginY + 100}},
        {{kOriginX + 100, kOriginY - 150}, {kOriginX + 250, kOriginY - 150}},
    };
    for (const auto& wall : walls)
        ASSERT_TRUE(drawWalls(wall, failure)) << failure << "\n" << testsupport::lastLines(program->output());
    // The room's side walls take a node where each wall meets them.
    const Scene drawn = savedWhen([](const Scene& saved) {
        const auto rings = closedRings(saved);
        return rings.size() == 1 && rings[0].size() == 7;
    });
    ASSERT_EQ(closedRings(drawn).size(), 1u);
    ASSERT_EQ(closedRings(drawn)[0].size(), 7u) << testsupport::lastLines(program->output());
    // Nothing stays selected: a selected wall is drawn with its handles.
    ASSERT_TRUE(xdotool({"key", "Escape", "sleep", "1"}));
    ASSERT_TRUE(clickThenPause(ui::kSelectionTool));
    ASSERT_TRUE(clickThenPause(900, 450));
    ASSERT_TRUE(clickUntilReady(ui::kViewSwitch, "3D")) << testsupport::lastLines(program->output());

    // The faces in the opening view: the wall up to the room, the wall from
    // it, the free wall, the partition.
    const std::vector<std::array<int, 2>> faces = {{440, 265}, {730, 275}, {450, 360}, {630, 255}};
    const char* const names[] = {"drawn up to the room", "drawn from the room"};
    std::vector<int> freeWall;
    std::vector<int> partition;
    for (const double factor : {0.5, 0.25})
    {
        ASSERT_TRUE(setDayTime(factor));
        const std::string shot = picture(factor == 0.5 ? "outside-walls-noon" : "outside-walls-morning");
        ASSERT_FALSE(shot.empty());
        const std::vector<std::array<int, 3>> colours = harness.pixels(shot, faces);
        ASSERT_EQ(colours.size(), faces.size());
        const std::array<int, 3>& free = colours[2];
        for (size_t i = 0; i < 2; ++i)
        {
            const int off = std::abs(colours[i][0] - free[0]) + std::abs(colours[i][1] - free[1]) +
                            std::abs(colours[i][2] - free[2]);
            EXPECT_LT(off, 30) << "the wall " << names[i] << " is lit unlike the free wall at day time " << factor
                               << ": rgb(" << colours[i][0] << "," << colours[i][1] << "," << colours[i][2]
                               << ") beside rgb(" << free[0] << "," << free[1] << "," << free[2] << ")";
        }
        freeWall.push_back(free[0] + free[1] + free[2]);
        partition.push_back(colours[3][0] + colours[3][1] + colours[3][2]);
    }
    // The sun moved: the faces in the sun are brighter at noon; the room's
    // light shows the partition as bright at both hours.
    EXPECT_GT(freeWall[0], freeWall[1] + 150);
    EXPECT_GT(partition[1], 250) << "the partition is dark in the morning";
    EXPECT_LT(std::abs(partition[0] - partition[1]), 30) << "the partition follows the sun";
    expectCleanEnd();
}

// Both sides of a wall drawn across a room read the floors inside their
// walls' faces, and the project bar shows their sum.
TEST_F(SplitRoomAreas, BothSidesOfADividingWallReadTheirFloorsAndTheBarTheirSum)
{
    using namespace plan_measures_test;
    const std::string kShown = "Project area shown: ";
    ASSERT_TRUE(startOnNewProject("Split room")) << startFailure();
    std::string failure;
    ASSERT_TRUE(drawWalls(kSplitRoomCorners, failure)) << failure << "\n" << startFailure();
    const Scene whole = savedWhen([](const Scene& saved) { return ground(saved) && ground(saved)->rooms_size() == 1; });
    ASSERT_EQ(closedRings(whole).size(), 1u);
    EXPECT_TRUE(program->waitForOutput(kShown + barText(whole), 60s)) << barText(whole) << "\n" << startFailure();

    ASSERT_TRUE(drawWalls(kSplitRoomDivider, failure)) << failure << "\n" << startFailure();
    const Scene split = savedWhen([](const Scene& saved) { return closedRings(saved).size() == 2; });
    ASSERT_EQ(closedRings(split).size(), 2u) << startFailure();
    EXPECT_TRUE(program->waitForOutput(kShown + barText(split), 60s)) << barText(split) << "\n" << startFailure();
    ASSERT_FALSE(picture("split").empty());
    expectCleanEnd();
}

// A closet of four walls drawn wholly inside the room: the room's floor stops
// at the closet's outer faces, the closet reads its own floor, and the
// project bar shows their sum (the closet once, no wall as floor).
TEST_F(Program, AClosetInsideTheRoomIsTakenOffItsFloorAtItsWallsFaces)
{
    using namespace plan_measures_test;
    const std::string kShown = "Project area shown: ";
    ASSERT_TRUE(startOnNewProject("Room with a closet")) << startFailure();
    std::string failure;
    ASSERT_TRUE(drawWalls(kSplitRoomCorners, failure)) << failure << "\n" << startFailure();
    const Scene whole = savedWhen([](const Scene& saved) { return ground(saved) && ground(saved)->rooms_size() == 1; });
    ASSERT_EQ(closedRings(whole).size(), 1u);
    EXPECT_TRUE(program->waitForOutput(kShown + barText(whole), 60s)) << barText(whole) << "\n" << startFailure();

    ASSERT_TRUE(drawWalls({{350, 230}, {450, 230}, {450, 330}, {350, 330}, {350, 230}}, failure))
        << failure << "\n" << startFailure();
    const Scene closet = savedWhen([](const Scene& saved) { return ground(saved) && ground(saved)->rooms_size() == 2; });
    ASSERT_EQ(closedRings(closet).size(), 2u) << startFailure();
    EXPECT_TRUE(program->waitForOutput(kShown + barTextWithClosets(closet), 60s))
        << barTextWithClosets(closet) << "\n" << startFailure();
    ASSERT_FALSE(picture("closet").empty());
    expectCleanEnd();
}

// Dividers drawn across the room one after the other, the last between two
// earlier ones: every compartment is one room of its own, no two saved rooms
// overlap, and the project bar shows the sum of the compartments' floors.
TEST_F(Program, DividersInAnyOrderLeaveOneRoomPerCompartmentAndTheBarTheirSum)
{
    using namespace plan_measures_test;
    const std::string kShown = "Project area shown: ";
    ASSERT_TRUE(startOnNewProject("Divided house")) << startFailure();
    std::string failure;
    ASSERT_TRUE(drawWalls(kSplitRoomCorners, failure)) << failure << "\n" << startFailure();
    const Scene whole = savedWhen([](const Scene& saved) { return ground(saved) && ground(saved)->rooms_size() == 1; });
    const auto outline = closedRings(whole);
    ASSERT_EQ(outline.size(), 1u);
    const double outerArea = ringArea(outline[0]);

    size_t rooms = 1;
    Scene split = whole;
    for (const int x : kSplitRoomDividerColumns)
    {
        ASSERT_TRUE(drawWalls({{x, 180}, {x, 380}}, failure)) << failure << "\n" << startFailure();
        ++rooms;
        split = savedWhen([rooms](const Scene& saved) { return closedRings(saved).size() == rooms; });
        ASSERT_EQ(closedRings(split).size(), rooms) << "after the divider at x = " << x << "\n" << startFailure();
        EXPECT_EQ("", splitFaults(split, outerArea)) << "after the divider at x = " << x;
    }
    EXPECT_TRUE(program->waitForOutput(kShown + barText(split), 60s)) << barText(split) << "\n" << startFailure();
    ASSERT_FALSE(picture("divided").empty());
    expectCleanEnd();
}

// A corner room drawn in two strokes from the right wall to the bottom one,
// then a divider with a bend drawn in two strokes from the top wall to the
// bottom one: the saved project holds no wall nobody drew, every compartment
// is a room and the project bar shows the sum of their floors.
TEST_F(Program, ACornerRoomAndABentDividerAddNoWallAndTheBarReadsTheCompartmentsSum)
{
    using namespace plan_measures_test;
    const std::string kShown = "Project area shown: ";
    ASSERT_TRUE(startOnNewProject("Corner room")) << startFailure();
    std::string failure;
    ASSERT_TRUE(drawWalls(kSplitRoomCorners, failure)) << failure << "\n" << startFailure();
    const Scene whole = savedWhen([](const Scene& saved) { return closedRings(saved).size() == 1; });
    ASSERT_EQ(closedRings(whole).size(), 1u) << startFailure();
    DrawnPlan plan(whole);

    // Each run of walls drawn stroke after stroke, and the picture taken
    // once it is drawn.
    const std::vector<std::vector<std::array<int, 2>>> runs = {{{700, 280}, {600, 280}, {600, 380}},
                                                               {{500, 180}, {530, 280}, {500, 380}}};
    const char* const pictures[] = {"corner-room", "bent-divider"};
    size_t rooms = 1;
    for (size_t run = 0; run < runs.size(); ++run)
    {
        for (size_t i = 0; i + 1 < runs[run].size(); ++i)
            ASSERT_TRUE(drawWalls({runs[run][i], runs[run][i + 1]}, failure)) << failure << "\n" << startFailure();
        ++rooms;
        const Scene split = savedWhen([rooms](const Scene& saved) {
            const proto::arch::Storey* storey = ground(saved);
            return closedRings(saved).size() == rooms && storey &&
                   std::all_of(storey->node_lists().begin(), storey->node_lists().end(),
                               [](const proto::arch::NodeList& list) { return list.closed(); });
        });
        ASSERT_EQ(closedRings(split).size(), rooms) << "after the " << pictures[run] << "\n" << startFailure();
        plan.nodes = savedNodes(split);
        std::vector<std::pair<testsupport::wall_bands::Point, testsupport::wall_bands::Point>> drawn;
        for (size_t corner = 0; corner + 1 < kSplitRoomCorners.size(); ++corner)
            drawn.emplace_back(plan.at(kSplitRoomCorners[corner]), plan.at(kSplitRoomCorners[corner + 1]));
        std::vector<std::vector<testsupport::wall_bands::Point>> placed;
        for (size_t done = 0; done <= run; ++done)
        {
            placed.emplace_back();
            for (size_t i = 0; i < runs[done].size(); ++i)
            {
                placed.back().push_back(plan.at(runs[done][i]));
                if (i > 0)
                    drawn.emplace_back(placed.back()[i - 1], placed.back()[i]);
            }
        }
        std::string drawnText;
        for (const auto& wall : drawn)
            drawnText += " (" + std::to_string(wall.first.x()) + ", " + std::to_string(wall.first.y()) + ")-(" +
                         std::to_string(wall.second.x()) + ", " + std::to_string(wall.second.y()) + ")";
        EXPECT_EQ("", undrawnWalls(split, drawn)) << "after the " << pictures[run] << "; drawn:" << drawnText;
        const std::string bar = compartmentsBarText(plan, placed);
        EXPECT_TRUE(program->waitForOutput(kShown + bar, 60s))
            << "after the " << pictures[run] << ": " << bar << "\n" << startFailure();
        ASSERT_FALSE(picture(pictures[run]).empty());
    }
    expectCleanEnd();
}

// A corner room drawn in two strokes from the right wall to the bottom one;
// its first wall selected in the plan and deleted with the selection panel's
// button: the two rooms become one again, the second wall stays standing
// into it, and the project bar reads the whole room's floor as
// before the corner room. One undo brings the corner room back.
TEST_F(Program, DeletingAWallOfACornerRoomJoinsTheRoomsBack)
{
    using namespace plan_measures_test;
    const std::string kShown = "Project area shown: ";
    // A wall's panel has a row more than an object's: its Delete button
    // stands a row below the object's.
    constexpr std::array<int, 2> kWallDelete{ui::kSelectionDelete.x, ui::kSelectionDelete.y + 36};
    ASSERT_TRUE(startOnNewProject("Corner room deleted")) << startFailure();
    std::string failure;
    ASSERT_TRUE(drawWalls(kSplitRoomCorners, failure)) << failure << "\n" << startFailure();
    const Scene whole = savedWhen([](const Scene& saved) { return closedRings(saved).size() == 1; });
    ASSERT_EQ(closedRings(whole).size(), 1u) << startFailure();
    const std::string wholeBar = barText(whole);
    ASSERT_TRUE(program->waitForOutput(kShown + wholeBar, 60s)) << wholeBar << "\n" << startFailure();

    const std::vector<std::array<int, 2>> corner = {{700, 280}, {600, 280}, {600, 380}};
    for (size_t i = 0; i + 1 < corner.size(); ++i)
        ASSERT_TRUE(drawWalls({corner[i], corner[i + 1]}, failure)) << failure << "\n" << startFailure();
    const Scene split = savedWhen([](const Scene& saved) { return closedRings(saved).size() == 2; });
    ASSERT_EQ(closedRings(split).size(), 2u) << startFailure();
    // The bar reads the whole floor once more only after the deletion.
    const int wholeShown = program->countInOutput(kShown + wholeBar);

    ASSERT_TRUE(xdotool({"key", "Escape", "sleep", "1"}));
    ASSERT_TRUE(clickThenPause(ui::kSelectionTool));
    // The first wall away from its ends (the second one stands a grid step
    // from where it was drawn).
    ASSERT_FALSE(
        selectOther({650, 280}, "corner wall selected", panel(picture("before the corner wall"))).empty());
    ASSERT_TRUE(clickThenPause(kWallDelete));
    const Scene joined = savedWhen([](const Scene& saved) {
        return closedRings(saved).size() == 1 && ground(saved) && ground(saved)->rooms_size() == 1;
    });
    ASSERT_EQ(closedRings(joined).size(), 1u) << startFailure();
    EXPECT_EQ(ground(joined)->rooms_size(), 1);
    EXPECT_NEAR(ringArea(closedRings(joined)[0]), ringArea(closedRings(whole)[0]), 0.01);
    EXPECT_TRUE(program->waitForOutput(kShown + wholeBar, 60s, wholeShown + 1)) << wholeBar << "\n" << startFailure();
    ASSERT_FALSE(picture("corner wall deleted").empty());

    ASSERT_TRUE(xdotool({"key", "ctrl+z"}));
    const Scene undone = savedWhen([](const Scene& saved) { return closedRings(saved).size() == 2; });
    EXPECT_EQ(closedRings(undone).size(), 2u) << startFailure();
    expectCleanEnd();
}

// A partition drawn from inside the room down to its bottom wall, and a wall
// from the room's middle, where its lamp hangs, up to its top wall. Seen in
// the 3D view, the face of each that turns away from the lamp still shows
// the wall's colour in the room's ambient share, at noon and in the morning,
// and again after a restart: such faces used to be drawn black.
TEST_F(PlanMeasures, WallsInsideTheRoomShowTheirColourOnFacesTurnedAwayFromItsLight)
{
    using namespace plan_measures_test;
    std::string failure;
    const std::vector<std::vector<std::array<int, 2>>> walls = {
        {{kOriginX + 75, kOriginY - 125}, {kOriginX + 75, kOriginY}},
        {{kOriginX + 125, kOriginY - 100}, {kOriginX + 125, kOriginY - 200}},
    };
    for (const auto& wall : walls)
        ASSERT_TRUE(drawWalls(wall, failure)) << failure << "\n" << testsupport::lastLines(program->output());
    // The bottom and the top wall take a node where each wall meets them.
    const Scene drawn = savedWhen([](const Scene& saved) {
        const auto rings = closedRings(saved);
        return rings.size() == 1 && rings[0].size() == 6;
    });
    ASSERT_EQ(closedRings(drawn).size(), 1u);
    ASSERT_EQ(closedRings(drawn)[0].size(), 6u) << testsupport::lastLines(program->output());
    ASSERT_TRUE(xdotool({"key", "Escape", "sleep", "1"}));
    ASSERT_TRUE(clickThenPause(ui::kSelectionTool));
    ASSERT_TRUE(clickThenPause(900, 450));
    ASSERT_TRUE(clickUntilReady(ui::kViewSwitch, "3D")) << testsupport::lastLines(program->output());
    // Three wheel steps nearer: the room fills the middle of the view.
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, "600", "280", "click", "4", "sleep", "0.5", "click", "4",
                         "sleep", "0.5", "click", "4", "sleep", "1"}));

    // The faces the view shows of the partition and of the wall from the
    // middle: both turn away from the lamp, the partition's towards the
    // room's west wall, the other's beside the lamp that hangs at its end.
    const std::vector<std::array<int, 2>> faces = {{584, 235}, {622, 235}};
    const char* const names[] = {"the partition", "the wall from the middle"};
    // The walls' beige, (219, 204, 173), in the room's ambient share 0.3
    // reads (66, 61, 52): 179 in all. Black is 0.
    constexpr int kAmbientShare = 179;
    std::vector<std::array<int, 3>> seen;
    const auto look = [&](const std::string& when) {
        for (const double factor : {0.5, 0.25})
        {
            ASSERT_TRUE(setDayTime(factor));
            const std::string shot = picture("inside-walls-" + when + (factor == 0.5 ? "-noon" : "-morning"));
            ASSERT_FALSE(shot.empty());
            const std::vector<std::array<int, 3>> colours = harness.pixels(shot, faces);
            ASSERT_EQ(colours.size(), faces.size());
            for (size_t i = 0; i < faces.size(); ++i)
            {
                const std::array<int, 3>& colour = colours[i];
                EXPECT_GT(colour[0] + colour[1] + colour[2], kAmbientShare - 30)
                    << "the face of " << names[i] << " turned away from the room's light is dark " << when
                    << " at day time " << factor << ": rgb(" << colour[0] << "," << colour[1] << "," << colour[2]
                    << ")";
                seen.push_back(colour);
            }
        }
    };
    look("before-restart");
    expectCleanEnd();
    ASSERT_TRUE(launchOnProject()) << startFailure();
    look("after-restart");
    // The room's light, not the sun, lights these faces: the same at both
    // hours and after the restart.
    ASSERT_EQ(seen.size(), 8u);
    for (size_t i = 2; i < seen.size(); ++i)
    {
        const std::array<int, 3>& first = seen[i % 2];
        EXPECT_LT(std::abs(seen[i][0] - first[0]) + std::abs(seen[i][1] - first[1]) + std::abs(seen[i][2] - first[2]),
                  30)
            << "the face of " << names[i % 2] << " changed: look " << i / 2;
    }
    expectCleanEnd();
}
