// A wall's height set in the 3D view, end to end: a new project, four walls
// drawn with the wall tool make a room, the 3D view, a wall of the room
// selected and its height typed in the selection panel. What changed is read
// back from the archive the program saves and from the window's pictures.
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"
#include "DrivenProgram.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace wall_heights_test
{
namespace ui = testsupport::uilayout;
using Scene = programtest::DrivenProgram::Scene;

// In the 3D view that follows, seen from above: the faces of two of the
// room's walls and its ceiling.
constexpr std::array<int, 2> kRightWall{600, 420};
constexpr std::array<int, 2> kLeftWall{420, 420};
constexpr std::array<int, 2> kCeiling{540, 300};
// The selection panel's height field, below the thickness, for a wall and
// for a room alike, and the part of it that shows the number.
constexpr ui::Control kHeightField{"selectionHeightField", 242, 188, ui::eUiState3D};
constexpr int kNumberLeft = 216;
constexpr int kNumberTop = 176;
constexpr int kNumberWidth = 52;
constexpr int kNumberHeight = 24;
// Columns of the window through the house, scanned from the tool bar down to
// the sun's panel.
constexpr int kColumns[] = {420, 505, 600};
constexpr int kColumnTop = 100;
constexpr int kColumnBottom = 520;

// The heights of every side of every anchor of the room's walls; empty
// without a room.
std::vector<float> roomWallHeights(const Scene& scene)
{
    std::vector<float> heights;
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0)
        return heights;
    for (const proto::arch::Storey& storey : sites.architecture_sites(0).architecture().storeys())
    {
        if (storey.rooms_size() != 1)
            continue;
        for (const proto::arch::Node& node : storey.nodes())
            for (const proto::arch::NodeAnchor* anchor : {&node.next_anchor(), &node.prev_anchor()})
                for (const proto::arch::NodeAnchorSide* side : {&anchor->left_side(), &anchor->right_side()})
                    heights.push_back(side->height());
    }
    return heights;
}

bool allWallsAre(const Scene& scene, float height)
{
    const std::vector<float> heights = roomWallHeights(scene);
    if (heights.size() != 4 * 2 * 2)
        return false;
    for (const float each : heights)
        if (std::fabs(each - height) > 0.001f)
            return false;
    return true;
}

class WallHeights : public programtest::DrivenProgram
{
protected:
    WallHeights() : DrivenProgram(false, "wall-heights") {}

    void startEachTest() override
    {
        std::string failure;
        ASSERT_TRUE(startOnDrawnRoom("My house", failure)) << failure;
        // The wall tool's own height.
        ASSERT_TRUE(allWallsAre(savedWhen([](const Scene& scene) { return allWallsAre(scene, 2.7f); }), 2.7f));
        ASSERT_TRUE(clickUntilReady(ui::kViewSwitch, "3D")) << startFailure();
    }

    // Clicks the place and waits until the selection panel shows other
    // entries than on the picture before: a busy program can take the click
    // long after a settled picture. Returns the picture then taken, kept
    // under the name; empty when the panel never changed.
    std::string select(const std::array<int, 2>& at, const std::string& name, const std::string& before)
    {
        const std::string panelBefore = crop(before, "272x220+8+100", "panel");
        if (panelBefore.empty() || !clickThenPause(at))
            return std::string();
        std::string shown;
        const bool changed = testsupport::waitUntil(
            [&] {
                shown = picture(name);
                const std::string panel = crop(shown, "272x220+8+100", "panel");
                return !panel.empty() && harness.differingShare(panelBefore, panel) > 0.02;
            },
            testsupport::kAnswerBound);
        return changed ? shown : std::string();
    }
    // Takes pictures under the name until the panel's height number on one
    // looks like the expected one: the panel follows a click or an undo only
    // once the program gets to it. Returns that picture; the last one taken
    // when the number never came.
    std::string pictureShowing(const std::string& name, const std::string& expectedNumber)
    {
        std::string shown;
        testsupport::waitUntil(
            [&] {
                shown = picture(name);
                const std::string number = heightNumber(shown);
                return !number.empty() && sameNumber(number, expectedNumber);
            },
            testsupport::kAnswerBound);
        return shown;
    }
    // The part of the picture given by an ImageMagick geometry, as a picture
    // of its own named with the suffix; empty when none could be cut.
    std::string crop(const std::string& path, const std::string& geometry, const std::string& suffix)
    {
        const std::string cropped = path.substr(0, path.size() - 4) + "-" + suffix + ".png";
        return !path.empty() && harness.runTool({"convert", path, "-crop", geometry, "+repage", cropped}, typed) == 0
                   ? cropped
                   : std::string();
    }
    // The number the panel's height field shows, as a picture of its own.
    std::string heightNumber(const std::string& path)
    {
        return crop(path,
                    std::to_string(kNumberWidth) + "x" + std::to_string(kNumberHeight) + "+" +
                        std::to_string(kNumberLeft) + "+" + std::to_string(kNumberTop),
                    "height");
    }
    // Whether two numbers of the field look alike: the same text draws the
    // same pixels.
    bool sameNumber(const std::string& first, const std::string& second)
    {
        const double share = harness.differingShare(first, second, 0.1);
        return share >= 0.0 && share < 0.01;
    }
    // How many pixels of each column show something other than the ground
    // around the house: a taller house covers more of each.
    std::vector<int> houseColumns(const std::string& path)
    {
        const std::vector<std::array<int, 3>> ground = harness.pixels(path, {{150, 480}});
        std::vector<int> counts;
        if (ground.size() != 1)
            return counts;
        for (const int x : kColumns)
        {
            std::vector<std::array<int, 2>> points;
            for (int y = kColumnTop; y <= kColumnBottom; ++y)
                points.push_back({x, y});
            int count = 0;
            for (const std::array<int, 3>& colour : harness.pixels(path, points))
            {
                const int dr = colour[0] - ground[0][0];
                const int dg = colour[1] - ground[0][1];
                const int db = colour[2] - ground[0][2];
                count += dr * dr + dg * dg + db * db > 900 ? 1 : 0;
            }
            counts.push_back(count);
        }
        return counts;
    }
};
} // namespace wall_heights_test

using namespace wall_heights_test;

// A wall of the room shows the room's height, 2.70; typed 3.10, every wall
// of the room is 3.10 in the archive and in the panel, and the house stands
// taller; one undo gives 2.70 back.
TEST_F(WallHeights, AWallHeightTypedIn3DRaisesTheWholeRoom)
{
    const std::string room = select(kCeiling, "room", picture("nothing"));
    const std::string roomNumber = heightNumber(room);
    const std::string wall = select(kRightWall, "wall", room);
    const std::string wallNumber = heightNumber(wall);
    ASSERT_FALSE(roomNumber.empty());
    ASSERT_FALSE(wallNumber.empty());
    EXPECT_TRUE(sameNumber(wallNumber, roomNumber)) << "the wall does not show its room's 2.70";
    const std::vector<int> low = houseColumns(wall);

    ASSERT_TRUE(clickThenPause(kHeightField));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "type", "3.10"}));
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(allWallsAre(savedWhen([](const Scene& scene) { return allWallsAre(scene, 3.1f); }), 3.1f));
    std::string raised;
    testsupport::waitUntil(
        [&] {
            raised = picture("raised");
            const std::string number = heightNumber(raised);
            return !number.empty() && !sameNumber(number, wallNumber);
        },
        testsupport::kAnswerBound);
    const std::string raisedNumber = heightNumber(raised);
    ASSERT_FALSE(raisedNumber.empty());
    EXPECT_FALSE(sameNumber(raisedNumber, wallNumber)) << "the panel still shows 2.70";
    const std::vector<int> high = houseColumns(raised);
    ASSERT_EQ(high.size(), low.size());
    for (size_t i = 0; i < low.size(); ++i)
        EXPECT_GT(high[i], low[i] + 4) << "column x = " << kColumns[i];
    // The other wall in sight and the room show the same number.
    ASSERT_TRUE(clickThenPause(kLeftWall));
    const std::string otherNumber = heightNumber(pictureShowing("other-wall", raisedNumber));
    ASSERT_TRUE(clickThenPause(kCeiling));
    const std::string raisedRoomNumber = heightNumber(pictureShowing("raised-room", raisedNumber));
    EXPECT_TRUE(sameNumber(otherNumber, raisedNumber)) << "the other wall does not show 3.10";
    EXPECT_TRUE(sameNumber(raisedRoomNumber, raisedNumber)) << "the room does not show 3.10";

    ASSERT_TRUE(clickThenPause(ui::kUndo));
    EXPECT_TRUE(allWallsAre(savedWhen([](const Scene& scene) { return allWallsAre(scene, 2.7f); }), 2.7f));
    ASSERT_TRUE(clickThenPause(kRightWall));
    const std::string undone = pictureShowing("undone", wallNumber);
    const std::string undoneNumber = heightNumber(undone);
    ASSERT_FALSE(undoneNumber.empty());
    EXPECT_TRUE(sameNumber(undoneNumber, wallNumber)) << "the panel does not show 2.70 after the undo";
    const std::vector<int> back = houseColumns(undone);
    ASSERT_EQ(back.size(), low.size());
    for (size_t i = 0; i < low.size(); ++i)
        EXPECT_NEAR(back[i], low[i], 2) << "column x = " << kColumns[i];
    expectCleanEnd();
}
