// The selection panel end to end: the program opens a project of one room
// with a sofa in it, the user selects its parts in the plan and edits them
// through the panel; what changed is read back from the archive the program
// saves, decoded by protoc.
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"
#include "DecodedScene.h"
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace selection_panel_test
{
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;
using Scene = proto::core::SceneManager;

// Where the fixture's parts are in the window once the plan is zoomed out
// three wheel steps (50 pixels a metre, the plan's origin at the centre):
// the room runs from (0, 0) to (5, 4) m and the sofa, 2.10 x 0.90 m, stands
// at (2.5, 1.5) m.
constexpr std::array<int, 2> kWallAB{580, 300};
constexpr std::array<int, 2> kRoomInside{560, 140};
constexpr std::array<int, 2> kSofa{637, 225};
// The label of the sofa's distance to the left wall (1.35 m).
constexpr std::array<int, 2> kLeftDistanceLabel{550, 215};
constexpr float kSofaX = 2.5f;
constexpr float kSofaY = 1.5f;
constexpr float kSofaHalfWidth = 1.05f;
// The inner face of the wall at x = 0, 0.2 m thick.
constexpr float kLeftWallFace = 0.1f;

using testsupport::decodedScene;

const proto::arch::Storey* ground(const Scene& scene)
{
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0)
        return nullptr;
    const proto::arch::Architecture& architecture = sites.architecture_sites(0).architecture();
    for (const proto::arch::Storey& storey : architecture.storeys())
        if (storey.nodes_size() > 0)
            return &storey;
    return nullptr;
}

const proto::arch::Object* sofa(const Scene& scene)
{
    const proto::arch::Storey* storey = ground(scene);
    return storey && storey->objects_size() == 1 ? &storey->objects(0) : nullptr;
}

int objectCount(const Scene& scene)
{
    const proto::arch::Storey* storey = ground(scene);
    return storey ? storey->objects_size() : -1;
}

int controlPointCount(const Scene& scene)
{
    const proto::arch::Storey* storey = ground(scene);
    return storey ? storey->control_points_size() : -1;
}

// The thickness of the wall A-B, from (0, 0) to (5, 0), at each of its two
// nodes: the two sides of the node's anchor that faces the other node. Empty
// when the nodes are not found.
std::vector<float> wallABThickness(const Scene& scene)
{
    std::vector<float> thickness;
    const proto::arch::Storey* storey = ground(scene);
    if (!storey || storey->node_lists_size() != 1)
        return thickness;
    const proto::arch::NodeList& list = storey->node_lists(0);
    const auto nodeAt = [&](float x, float y) -> int {
        for (int i = 0; i < storey->nodes_size(); ++i)
        {
            const proto::math::Vector2f& p = storey->nodes(i).position();
            if (std::hypot(p.x() - x, p.y() - y) < 0.01f)
                return i;
        }
        return -1;
    };
    const auto place = [&](int node) -> int {
        const uint32_t id = storey->nodes(node).super().super().id().value();
        for (int i = 0; i < list.node_ids_size(); ++i)
            if (list.node_ids(i).value() == id)
                return i;
        return -1;
    };
    const int a = nodeAt(0.0f, 0.0f);
    const int b = nodeAt(5.0f, 0.0f);
    if (a < 0 || b < 0 || place(a) < 0 || place(b) < 0)
        return thickness;
    const int count = list.node_ids_size();
    const bool aBeforeB = (place(a) + 1) % count == place(b);
    const auto sides = [](const proto::arch::NodeAnchor& anchor) {
        return anchor.left_side().thickness() + anchor.right_side().thickness();
    };
    thickness.push_back(sides(aBeforeB ? storey->nodes(a).next_anchor() : storey->nodes(a).prev_anchor()));
    thickness.push_back(sides(aBeforeB ? storey->nodes(b).prev_anchor() : storey->nodes(b).next_anchor()));
    return thickness;
}

bool wallABIs(const Scene& scene, float value)
{
    const std::vector<float> thickness = wallABThickness(scene);
    return thickness.size() == 2 && std::fabs(thickness[0] - value) < 0.001f &&
           std::fabs(thickness[1] - value) < 0.001f;
}

bool roomNamed(const Scene& scene, const std::string& name)
{
    const proto::arch::Storey* storey = ground(scene);
    if (!storey)
        return false;
    for (const proto::arch::Room& room : storey->rooms())
        for (const proto::arch::MetaDataKeyValue& entry : room.meta_data().custom_data())
            if (entry.value_string() == name)
                return true;
    return false;
}

// The program on the fixture, zoomed out so that the whole room shows.
class SelectionPanel : public programtest::DrivenProgram
{
protected:
    SelectionPanel() : DrivenProgram(false, "selection-panel") {}

    void startEachTest() override
    {
        ASSERT_TRUE(startOnFixture("Fixture house", {{"sofa_01", kSofaX, kSofaY}})) << startFailure();
        before = decodedScene(home);
        ASSERT_NE(sofa(before), nullptr);
        ASSERT_TRUE(wallABIs(before, 0.2f));
    }

    // Clicks a part of the plan and waits until the window shows the panel
    // of its selection: a busy program would otherwise take a click on the
    // panel that has not come yet for one on the plan.
    bool select(const std::array<int, 2>& at, const std::string& name)
    {
        return clickThenPause(at) && !picture(name).empty();
    }
    // Clicks the field, replaces its text and presses the key.
    bool type(const ui::Control& field, const std::string& text, const std::string& key = "Return")
    {
        return clickThenPause(field) && xdotool({"key", "ctrl+a", "type", text}) && xdotool({"key", key});
    }

    // The first row of entries of a panel's picture: an object's Resize and
    // Mirror in the plan, its altitude in the 3D view.
    std::string firstRow(const std::string& panelPath) { return crop(panelPath, "272x30+0+37", "-row.png"); }

    Scene before;
};

} // namespace selection_panel_test

using namespace selection_panel_test;

// A wall, the room and the sofa selected in turn, each edited through its
// own entries; the archive keeps every change.
TEST_F(SelectionPanel, EditsTheSelectedWallRoomAndSofa)
{
    const float z = sofa(before)->transform().position().z();
    const auto mirrored = [](const Scene& scene) {
        const proto::arch::Object* object = sofa(scene);
        return object && object->transform().scale().x() < 0.0f;
    };
    const auto raised = [z](const Scene& scene) {
        const proto::arch::Object* object = sofa(scene);
        return object && std::fabs(object->transform().position().z() - z - 0.40f) < 0.001f;
    };
    const auto named = [](const Scene& scene) { return roomNamed(scene, "Kitchen"); };

    // Each edit is waited for in the saved archive before the next part is
    // clicked: a busy program takes a click meant for the next panel while
    // it still shows the last one.
    const std::string nothingPanel = panel(picture("nothing"));
    const std::string wallPanel = selectOther(kWallAB, "wall", nothingPanel);
    ASSERT_FALSE(wallPanel.empty());
    ASSERT_TRUE(type(ui::kSelectionThicknessField, "0.25"));
    ASSERT_TRUE(wallABIs(savedWhen([](const Scene& scene) { return wallABIs(scene, 0.25f); }), 0.25f));

    const std::string roomPanel = selectOther(kRoomInside, "room", wallPanel);
    ASSERT_FALSE(roomPanel.empty());
    ASSERT_TRUE(type(ui::kSelectionNameField, "Kitchen"));
    ASSERT_TRUE(named(savedWhen(named)));

    // The sofa's panel is told from the room's as it shows the typed name:
    // the name and the focused field alone change that picture too.
    const std::string namedPanel = panel(picture("room-named"));
    const std::string sofaPanel = selectOther(kSofa, "sofa", namedPanel);
    ASSERT_FALSE(sofaPanel.empty());
    ASSERT_TRUE(clickThenPause(ui::kSelectionMirror));
    ASSERT_TRUE(mirrored(savedWhen(mirrored)));
    // Each kind shows its own entries: the three panels look different.
    EXPECT_GT(harness.differingShare(wallPanel, roomPanel), 0.02);
    EXPECT_GT(harness.differingShare(wallPanel, sofaPanel), 0.02);
    EXPECT_GT(harness.differingShare(roomPanel, sofaPanel), 0.02);
    EXPECT_GT(harness.differingShare(namedPanel, sofaPanel), 0.02);

    // An object's altitude is changed in the 3D view, where it shows. Its
    // field is clicked once the panel's first row shows it instead of the
    // plan's buttons: told apart by most of its pixels, with a tolerance
    // that leaves out the view showing faintly through the panel.
    const std::string planRow = firstRow(sofaPanel);
    ASSERT_FALSE(planRow.empty());
    ASSERT_TRUE(clickUntilReady(ui::kViewSwitch, "3D")) << testsupport::lastLines(program->output());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const std::string row = firstRow(panel(picture("sofa-3d")));
            return !row.empty() && harness.differingShare(planRow, row, 0.05) > 0.5;
        },
        testsupport::kAnswerBound));
    ASSERT_TRUE(type(ui::kSelectionAltitudeField3D, "0.40"));

    const Scene after = savedWhen([&](const Scene& scene) {
        return wallABIs(scene, 0.25f) && named(scene) && raised(scene) && mirrored(scene);
    });
    const std::vector<float> thickness = wallABThickness(after);
    ASSERT_EQ(thickness.size(), 2u);
    EXPECT_NEAR(thickness[0], 0.25f, 0.001f);
    EXPECT_NEAR(thickness[1], 0.25f, 0.001f);
    EXPECT_TRUE(roomNamed(after, "Kitchen"));
    ASSERT_NE(sofa(after), nullptr);
    EXPECT_NEAR(sofa(after)->transform().position().z(), z + 0.40f, 0.001f);
    EXPECT_LT(sofa(after)->transform().scale().x(), 0.0f);
    expectCleanEnd();
}

// A drag of the thickness slider over several steps is one undo step, and
// undo does nothing while the drag goes on: its button is disabled and
// Ctrl+Z is refused.
TEST_F(SelectionPanel, ADragOfTheThicknessSliderIsOneUndoStep)
{
    const std::vector<std::array<int, 2>> undoIcon = {
        {ui::kUndo.x - 6, ui::kUndo.y}, {ui::kUndo.x, ui::kUndo.y - 6}, {ui::kUndo.x + 6, ui::kUndo.y},
        {ui::kUndo.x, ui::kUndo.y + 6}, {ui::kUndo.x - 16, ui::kUndo.y - 16}};
    using Colours = std::vector<std::array<int, 3>>;
    // The undo button's look once it is as `shown` wants: a busy program
    // draws the button's new state a while after the step that changes it.
    const auto undoColoursOnce = [&](const std::string& name, const std::function<bool(const Colours&)>& shown) {
        Colours colours;
        const bool seen = testsupport::waitUntil(
            [&] {
                colours = harness.pixels(picture(name), undoIcon);
                return !colours.empty() && shown(colours);
            },
            testsupport::kAnswerBound);
        return seen ? colours : Colours();
    };
    // The project has just been opened: nothing to undo yet.
    const Colours disabled = harness.pixels(picture("undo-disabled"), undoIcon);
    ASSERT_FALSE(disabled.empty());

    const std::string nothingPanel = panel(picture("nothing"));
    const std::string wallPanel = selectOther(kWallAB, "wall", nothingPanel);
    ASSERT_GT(harness.differingShare(nothingPanel, wallPanel), 0.02);
    ASSERT_TRUE(type(ui::kSelectionThicknessField, "0.30"));
    ASSERT_TRUE(wallABIs(savedWhen([](const Scene& scene) { return wallABIs(scene, 0.30f); }), 0.30f));
    const Colours enabled = undoColoursOnce("undo-enabled", [&](const Colours& c) { return c != disabled; });
    ASSERT_FALSE(enabled.empty()) << "the undo button never looked enabled after the typed thickness";

    // The slider runs from 0.05 to 1 m: the drag goes from its left part
    // rightwards in five steps, each a frame of its own. Ctrl+Z is pressed
    // once the button shows the drag, before the button is let go.
    const ui::Control& slider = ui::kSelectionThicknessSlider;
    const int y = slider.y;
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, std::to_string(slider.x - 30), std::to_string(y), "mousedown",
                         "1", "sleep", "0.5"}));
    for (int step = 1; step <= 5; ++step)
        ASSERT_TRUE(xdotool({"mousemove", "--window", window, std::to_string(slider.x - 30 + 8 * step),
                             std::to_string(y), "sleep", "0.5"}));
    EXPECT_FALSE(undoColoursOnce("undo-during-drag", [&](const Colours& c) { return c != enabled; }).empty())
        << "the undo button looks enabled during the drag";
    ASSERT_TRUE(xdotool({"key", "ctrl+z", "mouseup", "1"}));
    EXPECT_FALSE(undoColoursOnce("undo-after-drag", [&](const Colours& c) { return c == enabled; }).empty())
        << "the undo button did not come back after the drag";

    const Scene dragged = savedWhen([](const Scene& scene) {
        const std::vector<float> thickness = wallABThickness(scene);
        return thickness.size() == 2 && std::fabs(thickness[0] - 0.30f) > 0.01f;
    });
    const std::vector<float> thickness = wallABThickness(dragged);
    ASSERT_EQ(thickness.size(), 2u);
    EXPECT_GT(std::fabs(thickness[0] - 0.30f), 0.01f) << "the drag changed nothing";
    EXPECT_GT(std::fabs(thickness[0] - 0.20f), 0.01f) << "Ctrl+Z undid the typed thickness during the drag";

    ASSERT_TRUE(clickThenPause(ui::kUndo));
    EXPECT_TRUE(wallABIs(savedWhen([](const Scene& scene) { return wallABIs(scene, 0.30f); }), 0.30f));
    ASSERT_TRUE(clickThenPause(ui::kUndo));
    EXPECT_TRUE(wallABIs(savedWhen([](const Scene& scene) { return wallABIs(scene, 0.20f); }), 0.20f));
    expectCleanEnd();
}

// The sofa's distance to the left wall typed over its label: Enter moves the
// sofa to it in one undo step; Escape leaves it where it is.
TEST_F(SelectionPanel, TypedDistanceMovesTheSofaAndEscapeDoesNot)
{
    const auto sofaAt = [](float x) {
        return [x](const Scene& scene) {
            const proto::arch::Object* object = sofa(scene);
            return object && std::fabs(object->transform().position().x() - x) < 0.01f;
        };
    };
    const auto editDistance = [&](const char* value, const char* key) {
        return select(kSofa, "sofa") && clickThenPause(kLeftDistanceLabel) &&
               !picture(std::string("distance-") + key).empty() && xdotool({"key", "ctrl+a", "type", value}) &&
               xdotool({"key", key});
    };
    // The sofa's left side, 1.05 m from its middle, then stands 0.50 m
    // from the wall's face.
    const float moved = kLeftWallFace + 0.50f + kSofaHalfWidth;
    ASSERT_TRUE(editDistance("0.50", "Return"));
    Scene scene = savedWhen(sofaAt(moved));
    ASSERT_NE(sofa(scene), nullptr);
    EXPECT_NEAR(sofa(scene)->transform().position().x() - kSofaHalfWidth - kLeftWallFace, 0.50f, 0.01f);
    EXPECT_NEAR(sofa(scene)->transform().position().y(), kSofaY, 0.001f);

    ASSERT_TRUE(clickThenPause(ui::kUndo));
    scene = savedWhen(sofaAt(kSofaX));
    ASSERT_NE(sofa(scene), nullptr);
    EXPECT_NEAR(sofa(scene)->transform().position().x(), kSofaX, 0.001f);

    const int saves = program->countInOutput(kSaved);
    ASSERT_TRUE(editDistance("0.70", "Escape"));
    ASSERT_TRUE(xdotool({"sleep", "2"}));
    scene = decodedScene(home);
    ASSERT_NE(sofa(scene), nullptr);
    EXPECT_NEAR(sofa(scene)->transform().position().x(), kSofaX, 0.001f)
        << program->countInOutput(kSaved) - saves << " saves since";
    expectCleanEnd();
}

// The sofa deleted through the panel comes back with Ctrl+Z; a wall's
// "add a point" splits it at a fifth control point.
TEST_F(SelectionPanel, DeletesTheSofaAndAddsAPointToAWall)
{
    ASSERT_TRUE(select(kSofa, "sofa"));
    ASSERT_TRUE(clickThenPause(ui::kSelectionDelete));
    EXPECT_EQ(objectCount(savedWhen([](const Scene& scene) { return objectCount(scene) == 0; })), 0);
    ASSERT_TRUE(xdotool({"key", "ctrl+z"}));
    EXPECT_EQ(objectCount(savedWhen([](const Scene& scene) { return objectCount(scene) == 1; })), 1);

    ASSERT_EQ(controlPointCount(before), 4);
    ASSERT_TRUE(select(kWallAB, "wall"));
    ASSERT_TRUE(clickThenPause(ui::kSelectionAddPoint));
    EXPECT_EQ(controlPointCount(savedWhen([](const Scene& scene) { return controlPointCount(scene) == 5; })), 5);
    expectCleanEnd();
}

// The sofa selected in the plan, then let go by a click on the ground
// outside the house: the plan draws it in its own colours again at once,
// not in the selection's shade until some later redraw.
TEST_F(SelectionPanel, ADeselectedSofaShowsItsOwnColoursAgain)
{
    // A point of the ground outside the room.
    constexpr std::array<int, 2> kGround{300, 450};
    const std::vector<std::array<int, 2>> sofaPixels = {kSofa, {kSofa[0] - 30, kSofa[1]}, {kSofa[0] + 30, kSofa[1]}};
    const std::string unselected = picture("sofa-unselected");
    ASSERT_FALSE(unselected.empty());
    // Each picture is taken once the panel shows the click answered.
    const std::string nothingPanel = panel(unselected);
    const std::string sofaPanel = selectOther(kSofa, "sofa-selected", nothingPanel);
    ASSERT_GT(harness.differingShare(nothingPanel, sofaPanel), 0.02);
    ASSERT_GT(harness.differingShare(sofaPanel, selectOther(kGround, "sofa-deselected", sofaPanel)), 0.02);
    const std::vector<std::array<int, 3>> before = harness.pixels(unselected, sofaPixels);
    const std::vector<std::array<int, 3>> selected = harness.pixels(home + "/sofa-selected.png", sofaPixels);
    const std::vector<std::array<int, 3>> after = harness.pixels(home + "/sofa-deselected.png", sofaPixels);
    ASSERT_EQ(before.size(), sofaPixels.size());
    ASSERT_EQ(selected.size(), sofaPixels.size());
    ASSERT_EQ(after.size(), sofaPixels.size());
    for (size_t i = 0; i < sofaPixels.size(); ++i)
    {
        SCOPED_TRACE(i);
        int shaded = 0;
        for (int c = 0; c < 3; ++c)
        {
            shaded += std::abs(selected[i][c] - before[i][c]);
            EXPECT_NEAR(after[i][c], before[i][c], 6) << "rgb(" << after[i][0] << ", " << after[i][1] << ", "
                                                      << after[i][2] << ") instead of rgb(" << before[i][0]
                                                      << ", " << before[i][1] << ", " << before[i][2] << ")";
        }
        EXPECT_GT(shaded, 30) << "the selection shows no shade to take away";
    }
    expectCleanEnd();
}
