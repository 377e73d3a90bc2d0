// The plan editor end to end: the program started in a fresh home on a
// virtual X server, driven with the mouse and the keyboard through its own
// controls; what it did is read back from the project archive it saves as
// the user draws.
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "Platform/FileHelper.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace plan_editor_test
{
namespace fs = std::filesystem;
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;

std::vector<std::string> archives(const std::string& home)
{
    return testsupport::projectArchives(home);
}

// The one archive's scene; an empty message when there is not exactly one
// or it does not read.
proto::core::SceneManager savedScene(const std::string& home)
{
    proto::core::SceneManager scene;
    const std::vector<std::string> found = archives(home);
    std::string bytes;
    if (found.size() == 1 && platform::FileHelper::readFileFromArchive(found[0], "project.proto", bytes, false))
        scene.ParsePartialFromString(bytes);
    return scene;
}

const proto::arch::Architecture& architectureOf(const proto::core::SceneManager& scene)
{
    static const proto::arch::Architecture none;
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    return sites.architecture_sites_size() > 0 ? sites.architecture_sites(0).architecture() : none;
}

// What the plan holds, in a few numbers.
struct PlanSummary
{
    int storeys = 0;
    int nodes = 0;
    int nodeLists = 0;
    int closedNodeLists = 0;
    int controlPoints = 0;
    int rooms = 0;
};

PlanSummary summary(const proto::core::SceneManager& scene)
{
    PlanSummary plan;
    const proto::arch::Architecture& architecture = architectureOf(scene);
    plan.storeys = architecture.storeys_size();
    for (const proto::arch::Storey& storey : architecture.storeys())
    {
        plan.nodes += storey.nodes_size();
        plan.nodeLists += storey.node_lists_size();
        for (const proto::arch::NodeList& list : storey.node_lists())
            plan.closedNodeLists += list.closed() ? 1 : 0;
        plan.controlPoints += storey.control_points_size();
        plan.rooms += storey.rooms_size();
    }
    return plan;
}

std::string describe(const PlanSummary& plan)
{
    std::ostringstream text;
    text << plan.storeys << " storeys, " << plan.nodes << " nodes, " << plan.nodeLists << " node lists ("
         << plan.closedNodeLists << " closed), " << plan.controlPoints << " control points, " << plan.rooms
         << " rooms";
    return text.str();
}

// The distance between two nodes of the storey (plan metres); -1 when
// either is missing.
double nodeDistance(const proto::arch::Storey& storey, int first, int second)
{
    if (std::max(first, second) >= storey.nodes_size())
        return -1.0;
    const proto::math::Vector2f& a = storey.nodes(first).position();
    const proto::math::Vector2f& b = storey.nodes(second).position();
    return std::hypot(double(a.x()) - b.x(), double(a.y()) - b.y());
}

// The four sides of the first storey's room, shortest first; empty unless
// the storey holds four nodes.
std::vector<double> sides(const proto::core::SceneManager& scene)
{
    std::vector<double> lengths;
    const proto::arch::Architecture& architecture = architectureOf(scene);
    if (architecture.storeys_size() > 0 && architecture.storeys(0).nodes_size() == 4)
        for (int i = 0; i < 4; ++i)
            lengths.push_back(nodeDistance(architecture.storeys(0), i, (i + 1) % 4));
    std::sort(lengths.begin(), lengths.end());
    return lengths;
}
} // namespace plan_editor_test

using PlanEditor = programtest::DrivenProgram;

TEST_F(PlanEditor, DrawsEditsAndKeepsAProjectThroughItsControls)
{
    using namespace plan_editor_test;
    using testsupport::lastLines;
    // The program starts on the projects: a new project is made there, and
    // the frames draw its plan and the editor.
    ASSERT_TRUE(startOnNewProject("My house")) << typed << "\n" << startFailure();
    std::string failure;
    const auto click = [&](const ui::Control& control) { return clickThenPause(control, "0.5"); };
    const auto withRooms = [&](int rooms) {
        return savedWhen([rooms](const proto::core::SceneManager& scene) { return summary(scene).rooms == rooms; });
    };

    // The new project is the only one, empty; undo has nothing to take back.
    ASSERT_TRUE(program->waitForOutput("Opening project", 60s)) << lastLines(program->output());
    EXPECT_EQ(archives(harness.home()).size(), 1u);
    ASSERT_EQ(harness.runTool({"xdotool", "windowfocus", "--sync", window}, typed), 0) << typed;
    ASSERT_TRUE(click(ui::kUndo));
    EXPECT_EQ(summary(savedScene(harness.home())).nodes, 0);

    // The wall tool by its button, the thickness typed, then four walls
    // around a rectangle, the tool picked by its button before each.
    ASSERT_TRUE(click(ui::kWallTool));
    ASSERT_TRUE(click(ui::kWallThickness));
    ASSERT_EQ(harness.runTool({"xdotool", "key", "ctrl+a", "type", "0.30"}, typed), 0) << typed;
    ASSERT_EQ(harness.runTool({"xdotool", "key", "Return", "sleep", "0.5"}, typed), 0) << typed;
    ASSERT_TRUE(drawWalls({{300, 200}, {700, 200}, {700, 500}, {300, 500}, {300, 200}}, failure))
        << failure << "\n"
        << lastLines(program->output());
    ASSERT_TRUE(program->waitForOutput("Create_new_room_from_free_walls", 30s)) << lastLines(program->output());
    proto::core::SceneManager scene = withRooms(1);
    PlanSummary plan = summary(scene);
    EXPECT_EQ(plan.storeys, 1) << describe(plan);
    EXPECT_EQ(plan.nodes, 4) << describe(plan);
    EXPECT_EQ(plan.nodeLists, 1) << describe(plan);
    EXPECT_EQ(plan.closedNodeLists, 1) << describe(plan);
    EXPECT_EQ(plan.controlPoints, 4) << describe(plan);
    EXPECT_EQ(plan.rooms, 1) << describe(plan);
    ASSERT_EQ(architectureOf(scene).storeys_size(), 1);
    const proto::arch::Storey& ground = architectureOf(scene).storeys(0);
    for (const proto::arch::Node& node : ground.nodes())
        for (const proto::arch::NodeAnchor* anchor : {&node.next_anchor(), &node.prev_anchor()})
            EXPECT_NEAR(anchor->left_side().thickness() + anchor->right_side().thickness(), 0.30, 0.001);

    // Undo takes the room and the last wall back, the list stays open;
    // redo brings them back; F6 still picks the wall tool.
    ASSERT_TRUE(click(ui::kUndo));
    plan = summary(withRooms(0));
    EXPECT_EQ(plan.rooms, 0) << describe(plan);
    EXPECT_EQ(plan.closedNodeLists, 0) << describe(plan);
    ASSERT_TRUE(click(ui::kRedo));
    plan = summary(withRooms(1));
    EXPECT_EQ(plan.rooms, 1) << describe(plan);
    EXPECT_EQ(plan.closedNodeLists, 1) << describe(plan);
    // The wall tool's panel shows its dark label text once F6 picked it.
    const auto wallPanelShown = [&]() {
        const std::string picture = harness.home() + "/panel.png";
        std::vector<std::array<int, 2>> points;
        for (int x = 20; x < 140; ++x)
            points.push_back({x, ui::kWallThickness.y});
        if (!harness.screenshot(window, picture))
            return false;
        for (const std::array<int, 3>& colour : harness.pixels(picture, points))
            if (colour[0] + colour[1] + colour[2] < 300)
                return true;
        return false;
    };
    EXPECT_FALSE(wallPanelShown());
    ASSERT_EQ(harness.runTool({"xdotool", "key", "F6", "sleep", "1"}, typed), 0) << typed;
    EXPECT_TRUE(wallPanelShown()) << "F6 did not pick the wall tool";
    ASSERT_EQ(harness.runTool({"xdotool", "key", "Escape", "sleep", "0.5"}, typed), 0) << typed;

    // The wall A-B selected, its dimension label tapped, a length typed:
    // Enter moves the walls so that the label measures it, Escape leaves
    // them as they are.
    const std::vector<double> before = sides(savedScene(harness.home()));
    ASSERT_EQ(before.size(), 4u);
    const auto editLabel = [&](const char* value, const char* key) {
        if (!click(ui::kSelectionTool) ||
            harness.runTool({"xdotool", "mousemove", "--window", window, "500", "200", "click", "1", "sleep", "1"},
                            typed) != 0)
            return false;
        // The labels lie along the wall, outside and inside it.
        for (const int y : {156, 244})
        {
            const int edits = program->countInOutput("wallSide2");
            if (harness.runTool({"xdotool", "mousemove", "--window", window, "494", std::to_string(y), "mousedown",
                                 "1", "sleep", "0.15", "mouseup", "1"},
                                typed) != 0)
                return false;
            if (program->waitForOutput("wallSide2", 5s, edits + 1))
                return harness.runTool({"xdotool", "sleep", "0.5", "type", value}, typed) == 0 &&
                       harness.runTool({"xdotool", "key", key, "sleep", "0.5"}, typed) == 0;
        }
        return false;
    };
    ASSERT_TRUE(editLabel("5", "Return")) << lastLines(program->output());
    const std::vector<double> after = sides(savedWhen([](const proto::core::SceneManager& saved) {
        const std::vector<double> lengths = sides(saved);
        return lengths.size() == 4 && lengths[0] < 6.0;
    }));
    ASSERT_EQ(after.size(), 4u);
    // The label tapped measures the room's outer faces: the walls' nodes,
    // on their middle lines, lie one thickness (0.30) closer. A-B and the
    // opposite wall shorten, the other two stay.
    EXPECT_NEAR(after[0], 5.0 - 0.30, 0.01);
    EXPECT_NEAR(after[1], 5.0 - 0.30, 0.01);
    EXPECT_NEAR(after[2], before[0], 0.01);
    EXPECT_NEAR(after[3], before[1], 0.01);
    ASSERT_TRUE(editLabel("7", "Escape")) << lastLines(program->output());
    ASSERT_EQ(harness.runTool({"xdotool", "sleep", "2"}, typed), 0);
    const std::vector<double> escaped = sides(savedScene(harness.home()));
    ASSERT_EQ(escaped.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(escaped[i], after[i], 0.001) << "side " << i;

    // A storey up, one wall there; then that storey deleted, confirmed:
    // the ground's four walls are all that is left.
    ASSERT_TRUE(click(ui::kStoreyUp));
    ASSERT_TRUE(drawWalls({{350, 300}, {650, 300}}, failure))
        << failure << "\n"
        << lastLines(program->output());
    scene = savedWhen([](const proto::core::SceneManager& saved) { return summary(saved).nodeLists == 2; });
    ASSERT_GT(scene.architecture_site_manager().architecture_sites_size(), 0);
    EXPECT_GT(scene.architecture_site_manager().architecture_sites(0).current_storey_altitude(), 2.0f);
    bool upperList = false;
    for (const proto::arch::Storey& storey : architectureOf(scene).storeys())
        for (const proto::arch::NodeList& list : storey.node_lists())
            upperList = upperList || list.altitude() > 2.0f;
    EXPECT_TRUE(upperList) << describe(summary(scene));
    ASSERT_TRUE(click(ui::kStoreyDelete));
    ASSERT_TRUE(click(ui::kStoreyDeleteConfirm));
    plan = summary(savedWhen([](const proto::core::SceneManager& saved) { return summary(saved).nodeLists == 1; }));
    EXPECT_EQ(plan.nodes, 4) << describe(plan);
    EXPECT_EQ(plan.nodeLists, 1) << describe(plan);
    EXPECT_EQ(plan.rooms, 1) << describe(plan);

    // The 3D view, its sun and its camera: each changes the picture.
    ASSERT_TRUE(click(ui::kSelectionTool));
    const std::string planShot = harness.home() + "/plan.png";
    ASSERT_TRUE(harness.screenshot(window, planShot));
    ASSERT_TRUE(click(ui::kViewSwitch));
    ASSERT_TRUE(program->waitForOutput("Switch_to_3D_view", 30s)) << lastLines(program->output());
    std::string shot = harness.home() + "/view3d.png";
    const auto turned = std::chrono::steady_clock::now() + 60s;
    do
        ASSERT_TRUE(harness.settledScreenshot(window, shot));
    while (harness.differingShare(planShot, shot) <= 0.1 && std::chrono::steady_clock::now() < turned);
    EXPECT_GT(harness.differingShare(planShot, shot), 0.1) << "the 3D view looks like the plan";

    struct Step
    {
        const char* name;
        std::vector<std::string> script;
    };
    const auto at = [](const ui::Control& control, double share) {
        const int left = control.x - 100 + 8;
        return std::to_string(left + int(share * (200 - 16)));
    };
    const std::vector<Step> steps = {
        {"time of day 0.5 to 0.75", {"mousemove", "--window", window, at(ui::kDayTime, 0.5),
                                     std::to_string(ui::kDayTime.y), "mousedown", "1", "sleep", "0.3", "mousemove",
                                     "--window", window, at(ui::kDayTime, 0.75), std::to_string(ui::kDayTime.y),
                                     "sleep", "0.3", "mouseup", "1"}},
        {"season to its end", {"mousemove", "--window", window, at(ui::kSeason, 0.5), std::to_string(ui::kSeason.y),
                               "mousedown", "1", "sleep", "0.3", "mousemove", "--window", window,
                               at(ui::kSeason, 1.0), std::to_string(ui::kSeason.y), "sleep", "0.3", "mouseup", "1"}},
        {"walk, Up held for a second", {"mousemove", "--window", window, std::to_string(ui::kWalk.x),
                                        std::to_string(ui::kWalk.y), "click", "1", "sleep", "2", "keydown", "Up",
                                        "sleep", "1", "keyup", "Up"}},
        {"orbital", {"mousemove", "--window", window, std::to_string(ui::kOrbit.x), std::to_string(ui::kOrbit.y),
                     "click", "1"}},
    };
    for (const Step& step : steps)
    {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), step.script.begin(), step.script.end());
        ASSERT_EQ(harness.runTool(command, typed), 0) << step.name << ": " << typed;
        const std::string next = harness.home() + "/step.png";
        const auto changed = std::chrono::steady_clock::now() + 30s;
        do
            ASSERT_TRUE(harness.settledScreenshot(window, next));
        while (harness.differingShare(shot, next) <= 0.005 && std::chrono::steady_clock::now() < changed);
        EXPECT_GT(harness.differingShare(shot, next), 0.005) << step.name;
        fs::copy_file(next, shot, fs::copy_options::overwrite_existing);
        // The pictures outlive the test's home in the folder named by
        // HD_KEEP_SCREENSHOTS, for a look by eye.
        if (const char* keep = std::getenv("HD_KEEP_SCREENSHOTS"))
            fs::copy_file(next, fs::path(keep) / ("plan-editor-" + std::to_string(&step - steps.data()) + ".png"),
                          fs::copy_options::overwrite_existing);
    }
    if (const char* keep = std::getenv("HD_KEEP_SCREENSHOTS"))
        fs::copy_file(planShot, fs::path(keep) / "plan-editor-plan.png", fs::copy_options::overwrite_existing);

    // A restart in the same home opens the same project with its walls.
    expectCleanEnd();
    startProgram();
    ASSERT_TRUE(program->waitForOutput("Opening project", 120s)) << lastLines(program->output());
    ASSERT_TRUE(program->waitForOutput("Contextual menu ready", 120s)) << lastLines(program->output());
    EXPECT_EQ(archives(harness.home()).size(), 1u);
    plan = summary(savedScene(harness.home()));
    EXPECT_EQ(plan.nodes, 4) << describe(plan);
    EXPECT_EQ(plan.rooms, 1) << describe(plan);
    expectCleanEnd();
}

// A project written beside the program's folders and named in its settings
// is the one the program opens, with its room and its catalogue object: a
// door set in its wall.
TEST_F(PlanEditor, OpensTheFixtureProjectNamedInItsSettings)
{
    using namespace plan_editor_test;
    using testsupport::lastLines;
    const std::string path =
        testsupport::writeFixtureProject(harness.home(), "Fixture house", {{"door_01", 2.5f, 0.0f, 0.9f, 2.1f}});
    ASSERT_FALSE(path.empty());

    startProgram();
    ASSERT_TRUE(program->waitForOutput("Opening project \"Fixture house\"", 120s)) << lastLines(program->output());
    ASSERT_TRUE(program->waitForOutput("Load_project_Complete", 60s)) << lastLines(program->output());
    ASSERT_TRUE(program->waitForOutput("Contextual menu ready", 120s)) << lastLines(program->output());
    EXPECT_EQ(archives(harness.home()), std::vector<std::string>{path});
    const proto::core::SceneManager scene = savedScene(harness.home());
    const PlanSummary plan = summary(scene);
    EXPECT_EQ(plan.nodes, 4) << describe(plan);
    EXPECT_EQ(plan.closedNodeLists, 1) << describe(plan);
    EXPECT_EQ(plan.rooms, 1) << describe(plan);
    ASSERT_EQ(architectureOf(scene).storeys_size(), 1);
    ASSERT_EQ(architectureOf(scene).storeys(0).objects_size(), 1);
    const proto::arch::Object& door = architectureOf(scene).storeys(0).objects(0);
    EXPECT_EQ(door.type_name(), "door_01");
    ASSERT_EQ(door.constraints2_size(), 1) << "the door is set in its wall";
    EXPECT_EQ(door.constraints2(0).surface_id(), "eNodeAnchorSideLeft_center");
    expectCleanEnd();
}

// A window dragged from the catalogue by the corner at (0, 0), where it
// lands in the wall along x = 0 with its end against the wall along y = 0,
// placed in this session rather than read from a file. Its wall deleted with
// the selection panel's button takes the window with it, in the same step;
// it is not hung on the wall it touches.
TEST_F(PlanEditor, AWindowDroppedByACornerGoesWithItsWall)
{
    using namespace plan_editor_test;
    using testsupport::lastLines;
    // 50 pixels a metre, the plan's origin at (512, 300): the wall along
    // x = 0 at 3 m, away from the window.
    constexpr std::array<int, 2> kWallAlongY{512, 150};
    constexpr std::array<int, 2> kNearTheCorner{530, 300};
    constexpr std::array<int, 2> kWallDelete{ui::kSelectionDelete.x, ui::kSelectionDelete.y + 36};
    ASSERT_TRUE(startOnFixture("Fixture house")) << startFailure();
    const auto objects = [](const proto::core::SceneManager& scene) {
        const proto::arch::Architecture& architecture = architectureOf(scene);
        return architecture.storeys_size() > 0 ? architecture.storeys(0).objects_size() : -1;
    };
    ASSERT_TRUE(clickThenPause(ui::kCatalogueJoineries));
    ASSERT_TRUE(clickThenPause(ui::kCatalogueSearch));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "type", "Casement window"}));
    ASSERT_TRUE(xdotool({"key", "Return", "sleep", "1"}));
    ASSERT_TRUE(dragFrom(ui::kCatalogueFirstFound, kNearTheCorner));
    proto::core::SceneManager scene =
        savedWhen([&](const proto::core::SceneManager& saved) { return objects(saved) == 1; });
    ASSERT_EQ(objects(scene), 1) << lastLines(program->output());
    const proto::arch::Object& window = architectureOf(scene).storeys(0).objects(0);
    ASSERT_NEAR(window.transform().position().x(), 0.0f, 0.01f) << "in the wall along x = 0";
    ASSERT_LT(window.transform().position().y(), 0.6f) << "by the corner";
    ASSERT_TRUE(clickThenPause(ui::kCatalogueClose));
    ASSERT_FALSE(picture("window dropped").empty());

    // The wall's Delete is clicked once its panel shows: it stands a row
    // below the window's panel.
    ASSERT_FALSE(selectOther(kWallAlongY, "wall selected", panel(picture("before the wall"))).empty());
    ASSERT_TRUE(clickThenPause(kWallDelete));
    scene = savedWhen([](const proto::core::SceneManager& saved) { return summary(saved).closedNodeLists == 0; });
    EXPECT_EQ(summary(scene).closedNodeLists, 0) << describe(summary(scene)) << "\n" << lastLines(program->output());
    EXPECT_EQ(objects(scene), 0) << "the window stands in no wall now";
    ASSERT_FALSE(picture("wall deleted").empty());
    expectCleanEnd();
}

// A window set in the wall from (0, 0) to (5, 0) at (0.6, 0) m, its end
// touching the inner face of the wall at x = 0; that wall selected in the
// plan and deleted with the selection panel's button: the window goes with
// it, not hung on the wall it touches, in the same step (the room and the
// wall come back with one Ctrl+Z, the window in its wall).
TEST_F(PlanEditor, AWindowGoesWithTheWallDeletedUnderIt)
{
    using namespace plan_editor_test;
    using testsupport::lastLines;
    // 50 pixels a metre once zoomed out, the plan's origin at (512, 300):
    // the wall A-B at 3 m from its start, away from the window. A wall's
    // panel has a row more than an object's (Visible): its Delete button
    // stands a row below the object's.
    constexpr std::array<int, 2> kWallAB{662, 300};
    constexpr std::array<int, 2> kWallDelete{ui::kSelectionDelete.x, ui::kSelectionDelete.y + 36};
    ASSERT_TRUE(startOnFixture("Fixture house", {{"window_01", 0.6f, 0.0f, 1.0f, 1.2f}})) << startFailure();
    const auto objects = [](const proto::core::SceneManager& scene) {
        const proto::arch::Architecture& architecture = architectureOf(scene);
        return architecture.storeys_size() > 0 ? architecture.storeys(0).objects_size() : -1;
    };
    proto::core::SceneManager scene = savedScene(harness.home());
    ASSERT_EQ(objects(scene), 1);
    ASSERT_EQ(summary(scene).closedNodeLists, 1) << describe(summary(scene));

    ASSERT_FALSE(selectOther(kWallAB, "wall selected", panel(picture("nothing selected"))).empty());
    ASSERT_TRUE(clickThenPause(kWallDelete));
    scene = savedWhen([](const proto::core::SceneManager& saved) { return summary(saved).closedNodeLists == 0; });
    PlanSummary plan = summary(scene);
    EXPECT_EQ(plan.closedNodeLists, 0) << describe(plan) << "\n" << lastLines(program->output());
    EXPECT_EQ(plan.rooms, 0) << describe(plan);
    EXPECT_EQ(objects(scene), 0) << "the window stands in no wall now";

    ASSERT_TRUE(xdotool({"key", "ctrl+z"}));
    scene = savedWhen([](const proto::core::SceneManager& saved) { return summary(saved).closedNodeLists == 1; });
    plan = summary(scene);
    EXPECT_EQ(plan.closedNodeLists, 1) << describe(plan);
    EXPECT_EQ(plan.rooms, 1) << describe(plan);
    EXPECT_EQ(objects(scene), 1) << "the window back in its wall";
    expectCleanEnd();
}

namespace plan_editor_test
{
// The list of the storey whose two nodes lie on either side of x along the
// plan's x axis, by the id of the node it starts with; 0 when none.
uint32_t wallStartAcross(const proto::arch::Storey& storey, float x)
{
    for (const proto::arch::NodeList& list : storey.node_lists())
    {
        if (list.node_ids_size() != 2)
            continue;
        float ends[2] = {0.0f, 0.0f};
        for (int i = 0; i < 2; ++i)
            for (const proto::arch::Node& node : storey.nodes())
                if (node.super().super().id().value() == list.node_ids(i).value())
                    ends[i] = node.position().x();
        if (std::min(ends[0], ends[1]) < x && x < std::max(ends[0], ends[1]))
            return list.node_ids(0).value();
    }
    return 0;
}
} // namespace plan_editor_test

// Two walls drawn in line with the wall tool below the house, from
// (-6, -1.5) to (-2, -1.5) m and on from its end to (2, -1.5); a casement
// window (1.2 m wide) dragged from the catalogue so that it lands across
// their joint with its centre 0.2 m inside the first: its first record
// names the first wall. The second wall deleted with the selection panel's
// button: the window stays in the first wall, moved back along it until it
// no longer reaches past the end left free.
TEST_F(PlanEditor, AWindowAcrossAJointStaysInTheWallItsCentreStandsIn)
{
    using namespace plan_editor_test;
    using testsupport::lastLines;
    // 50 pixels a metre once zoomed out, the plan's origin at (512, 300).
    constexpr std::array<int, 2> kFirstStart{212, 375};
    constexpr std::array<int, 2> kJoint{412, 375};
    constexpr std::array<int, 2> kSecondEnd{612, 375};
    constexpr std::array<int, 2> kOnTheSecond{562, 375};
    constexpr std::array<int, 2> kDropped{437, 375};
    constexpr std::array<int, 2> kWallDelete{ui::kSelectionDelete.x, ui::kSelectionDelete.y + 36};
    ASSERT_TRUE(startOnFixture("Fixture house")) << startFailure();
    std::string failure;
    ASSERT_TRUE(drawWalls({kFirstStart, kJoint}, failure)) << failure;
    ASSERT_TRUE(drawWalls({kJoint, kSecondEnd}, failure)) << failure;
    const auto storeyOf = [](const proto::core::SceneManager& scene) {
        const proto::arch::Architecture& architecture = architectureOf(scene);
        return architecture.storeys_size() > 0 ? architecture.storeys(0) : proto::arch::Storey();
    };
    proto::core::SceneManager scene =
        savedWhen([&](const proto::core::SceneManager& saved) { return summary(saved).nodeLists == 3; });
    ASSERT_EQ(summary(scene).nodeLists, 3) << describe(summary(scene)) << "\n" << lastLines(program->output());

    ASSERT_TRUE(clickThenPause(ui::kCatalogueJoineries));
    ASSERT_TRUE(clickThenPause(ui::kCatalogueSearch));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "type", "Casement window"}));
    ASSERT_TRUE(xdotool({"key", "Return", "sleep", "1"}));
    ASSERT_TRUE(dragFrom(ui::kCatalogueFirstFound, kDropped, false));
    ASSERT_FALSE(picture("window dragged across the joint").empty());
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    scene = savedWhen([&](const proto::core::SceneManager& saved) { return storeyOf(saved).objects_size() == 1; });
    ASSERT_EQ(storeyOf(scene).objects_size(), 1) << lastLines(program->output());
    proto::arch::Object window = storeyOf(scene).objects(0);
    const float x = window.transform().position().x();
    ASSERT_NEAR(window.transform().position().y(), -1.5f, 0.01f) << "in the walls, at " << x;
    ASSERT_GT(x, -2.5f) << "across the joint";
    ASSERT_LT(x, -2.05f) << "its centre in the first wall";
    ASSERT_GT(window.constraints2_size(), 0);
    EXPECT_EQ(window.constraints2(0).element_id().value(), wallStartAcross(storeyOf(scene), x))
        << "held first by the wall its centre stands in";
    ASSERT_TRUE(clickThenPause(ui::kCatalogueClose));
    ASSERT_FALSE(picture("window across the joint").empty());

    ASSERT_FALSE(
        selectOther(kOnTheSecond, "second wall selected", panel(picture("before the second wall"))).empty());
    ASSERT_TRUE(clickThenPause(kWallDelete));
    scene = savedWhen([](const proto::core::SceneManager& saved) { return summary(saved).nodeLists == 2; });
    ASSERT_EQ(summary(scene).nodeLists, 2) << describe(summary(scene)) << "\n" << lastLines(program->output());
    ASSERT_EQ(storeyOf(scene).objects_size(), 1) << "the window stands in the first wall";
    window = storeyOf(scene).objects(0);
    // 1.2 m wide: its centre 0.6 m before the first wall's end, or less
    // when the drawn end lies a little short of the pointer's pixel.
    EXPECT_LE(window.transform().position().x(), -2.6f + 0.03f) << "reaches past the wall's end";
    EXPECT_NEAR(window.transform().position().y(), -1.5f, 0.01f);
    ASSERT_FALSE(picture("second wall deleted").empty());
    expectCleanEnd();
}
