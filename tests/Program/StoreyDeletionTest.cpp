// A storey deleted with what stands on it, then the deletion undone and
// redone, in the running program: a new project's ground floor of two rooms,
// a storey up with three rooms drawn by the room tool (one overhanging the
// ground floor) and a window dropped from the catalogue into one of their
// walls. What the program keeps is read from the archive it saves, from the
// project bar's area and from the VR description of the 3D scene.
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"
#include "DecodedScene.h"
#include "DrivenProgram.h"
#include "PlatformTestSupport.h"
#include "ProgramHarness.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace storey_deletion_test
{
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;
using Scene = programtest::DrivenProgram::Scene;

const std::string kShown = "Project area shown: ";

// What the saved project holds: its lists above the ground floor (altitude
// over 1 m), its rooms and its objects.
struct Upper
{
    int nodeLists = 0;
    int rooms = 0;
    int objects = 0;
};

Upper upper(const Scene& scene)
{
    Upper found;
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0)
        return found;
    for (const proto::arch::Storey& storey : sites.architecture_sites(0).architecture().storeys())
    {
        for (const proto::arch::NodeList& list : storey.node_lists())
            found.nodeLists += list.altitude() > 1.0f;
        found.rooms += storey.rooms_size();
        found.objects += storey.objects_size();
    }
    return found;
}

// The area the project bar showed the nth time (from 1), as the log tells
// it; empty when it showed fewer.
std::string shown(const std::string& output, int nth)
{
    size_t at = std::string::npos;
    for (int k = 0; k < nth; ++k)
    {
        at = output.find(kShown, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos)
            return std::string();
    }
    const size_t start = at + kShown.size();
    return output.substr(start, output.find('\n', start) - start);
}

// Points of the plan (window pixels) on the upper storey's walls: the
// overhanging room's right and bottom walls, which only that storey has, and
// the top, left and right walls drawn over the ground floor's. Seen from the
// upper storey they are drawn dark; once it is deleted, what shows there is
// the ground floor's pale outline or the grid.
const std::vector<std::array<int, 2>> kUpperWallPoints = {{820, 240}, {760, 299}, {600, 180}, {288, 300}, {700, 340}};

// How many of the points the picture draws dark, as a wall's fill is;
// -1 when it cannot be read.
int darkPoints(const std::vector<std::array<int, 3>>& colours)
{
    if (colours.size() != kUpperWallPoints.size())
        return -1;
    int dark = 0;
    for (const std::array<int, 3>& colour : colours)
        dark += colour[0] < 160 && colour[1] < 160 && colour[2] < 160;
    return dark;
}

std::string describe(const Upper& found)
{
    return std::to_string(found.nodeLists) + " lists above the ground, " + std::to_string(found.rooms) +
           " rooms in all, " + std::to_string(found.objects) + " objects";
}
} // namespace storey_deletion_test

using namespace storey_deletion_test;
using Program = programtest::DrivenProgram;

// The steps a user took: the redone deletion left the window in the archive,
// drawn on the emptied storey and standing alone in the air in 3D; the
// deletion itself left the plan drawing the storey's walls and window.
TEST_F(Program, AStoreysDeletionRedoneTakesItsWindowAlong)
{
    ASSERT_TRUE(startOnNewProject("Two storeys")) << startFailure();
    std::string failure;
    ASSERT_TRUE(drawWalls({{300, 180}, {700, 180}, {700, 380}, {300, 380}, {300, 180}}, failure))
        << failure << "\n" << startFailure();
    ASSERT_TRUE(drawWalls({{500, 180}, {500, 380}}, failure)) << failure << "\n" << startFailure();
    const Scene groundOnly = savedWhen([](const Scene& saved) { return upper(saved).rooms == 2; });
    ASSERT_EQ(upper(groundOnly).rooms, 2) << describe(upper(groundOnly));

    ASSERT_TRUE(clickThenPause(ui::kStoreyUp));
    // The ground floor's area: what the bar showed last before the first
    // room upstairs.
    const int shownBeforeRooms = program->countInOutput(kShown);
    const std::vector<std::array<std::array<int, 2>, 2>> rooms = {
        {{{300, 180}, {500, 380}}}, {{{500, 180}, {700, 380}}}, {{{700, 180}, {820, 300}}}};
    for (const auto& room : rooms)
    {
        const int before = program->countInOutput(kShown);
        std::vector<std::string> script{"mousemove", "--window", window, std::to_string(ui::kRoomTool.x),
                                        std::to_string(ui::kRoomTool.y), "click", "1", "sleep", "0.5",
                                        "mousemove", "--window", window, std::to_string(room[0][0]),
                                        std::to_string(room[0][1]), "sleep", "0.3", "mousedown", "1", "sleep", "0.3"};
        for (int k = 1; k <= 10; ++k)
            script.insert(script.end(), {"mousemove", "--window", window,
                                         std::to_string(room[0][0] + (room[1][0] - room[0][0]) * k / 10),
                                         std::to_string(room[0][1] + (room[1][1] - room[0][1]) * k / 10), "sleep",
                                         "0.25"});
        script.insert(script.end(), {"sleep", "0.5", "mouseup", "1"});
        ASSERT_TRUE(xdotool(script)) << typed;
        ASSERT_TRUE(program->waitForOutput(kShown, 60s, before + 1)) << startFailure();
    }
    const std::string ground = shown(program->output(), shownBeforeRooms);
    ASSERT_FALSE(ground.empty()) << startFailure();
    const Scene upperRooms = savedWhen([](const Scene& saved) { return upper(saved).rooms == 5; });
    ASSERT_EQ(upper(upperRooms).rooms, 5) << describe(upper(upperRooms));
    ASSERT_FALSE(picture("upper-rooms").empty());

    ASSERT_TRUE(clickThenPause(ui::kCatalogueJoineries));
    ASSERT_TRUE(clickThenPause(ui::kCatalogueSearch));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "type", "Casement window"}));
    ASSERT_TRUE(xdotool({"key", "Return", "sleep", "1"}));
    ASSERT_TRUE(dragFrom(ui::kCatalogueFirstFound, {400, 222}));
    const Scene dropped = savedWhen([](const Scene& saved) { return upper(saved).objects == 1; });
    ASSERT_EQ(upper(dropped).objects, 1) << describe(upper(dropped));
    ASSERT_TRUE(clickThenPause(ui::kCatalogueClose));
    // The plan's pictures are taken until they show what is awaited: a busy
    // program builds the plan's shapes over several frames, and a picture
    // that stays the same for a moment may still be one of the first.
    const auto darkPointsOnceShown = [&](const std::string& name, int awaited) {
        int dark = -1;
        testsupport::waitUntil(
            [&] {
                dark = darkPoints(harness.pixels(picture(name), kUpperWallPoints));
                return dark == awaited;
            },
            testsupport::kAnswerBound);
        return dark;
    };
    const int allDark = static_cast<int>(kUpperWallPoints.size());
    ASSERT_EQ(darkPointsOnceShown("window-dropped", allDark), allDark);

    // Deleted: the bar shows the ground floor's area again, the archive
    // holds nothing of the storey. Undone: all of it is back. Redone: it is
    // gone again, the window with it.
    const auto deleted = [](const Scene& saved) {
        const Upper found = upper(saved);
        return found.nodeLists == 0 && found.rooms == 2 && found.objects == 0;
    };
    const auto whole = [](const Scene& saved) {
        const Upper found = upper(saved);
        return found.nodeLists == 3 && found.rooms == 5 && found.objects == 1;
    };
    // Both storeys' area: what the bar showed last before the deletion.
    const int shownBeforeDeletion = program->countInOutput(kShown);
    const std::string both = shown(program->output(), shownBeforeDeletion);
    ASSERT_NE(both, ground) << startFailure();
    // Each step: the control clicked, then the bar's area and the archive
    // waited for; the plan then draws the upper storey's walls (all points
    // dark) or none of them. The deletion is confirmed from a dialog, and no
    // input follows it to make the plan draw again.
    const auto step = [&](const ui::Control& control, const std::string& area,
                          const std::function<bool(const Scene&)>& expected, const std::string& name, int dark) {
        const int before = program->countInOutput(kShown + area);
        ASSERT_TRUE(clickThenPause(control));
        EXPECT_TRUE(program->waitForOutput(kShown + area, 60s, before + 1)) << name << "\n" << startFailure();
        const Scene saved = savedWhen(expected);
        EXPECT_TRUE(expected(saved)) << name << ": " << describe(upper(saved));
        EXPECT_EQ(darkPointsOnceShown(name, dark), dark) << name;
    };
    ASSERT_TRUE(clickThenPause(ui::kStoreyDelete));
    step(ui::kStoreyDeleteConfirm, ground, deleted, "deleted", 0);
    step(ui::kUndo, both, whole, "undone", allDark);
    step(ui::kRedo, ground, deleted, "redone", 0);
    ASSERT_FALSE(HasFatalFailure());

    // Nor does the 3D scene hold it any more.
    ASSERT_TRUE(clickUntilReady(ui::kViewSwitch, "3D")) << startFailure();
    ASSERT_FALSE(picture("redone-3d").empty());
    const std::string description = exportForVR(ui::kShare3D);
    ASSERT_FALSE(description.empty()) << typed;
    EXPECT_EQ(testsupport::readText(description).find("window_01"), std::string::npos);
    expectCleanEnd();
}
