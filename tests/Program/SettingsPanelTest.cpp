// The settings panel end to end: the program started on the fixture house
// in a fresh home on a virtual X server, driven through the panel with the
// mouse; what it did is read back from the settings file (decoded by protoc,
// the outside reader), from the window's pictures and from the user's
// imported-textures folder.
#include "Core/core.pb.h"
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace settings_panel_program_test
{
namespace fs = std::filesystem;
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;
using testsupport::lastLines;

std::string settingsPath(const testsupport::ProgramHarness& harness)
{
    return harness.home() + "/Documents/Casabloc/settings.proto";
}

// The settings file as protoc prints it; empty when it does not decode.
std::string decodedSettings(testsupport::ProgramHarness& harness)
{
    std::string text;
    const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                                "' --decode=proto.core.Settings Core/core.proto < '" + settingsPath(harness) + "'";
    return harness.runTool({"sh", "-c", command}, text) == 0 ? text : std::string();
}

// Whether the decoded settings hold every line asked for, polled for up to
// two minutes: each change saves the file once its frame ran, in the
// program's own process, which tells the test nothing but its log.
bool settingsHold(testsupport::ProgramHarness& harness, const std::vector<std::string>& lines, std::string& seen)
{
    return testsupport::waitUntil(
        [&] {
            seen = decodedSettings(harness);
            bool all = !seen.empty();
            for (const std::string& line : lines)
                all = all && seen.find(line + "\n") != std::string::npos;
            return all;
        },
        120s);
}

// Turns the fixture's room names on, so that turning them off is a change.
bool showRoomNames(const testsupport::ProgramHarness& harness)
{
    proto::core::Settings settings;
    {
        std::ifstream in(settingsPath(harness), std::ios::binary);
        if (!in || !settings.ParseFromIstream(&in))
            return false;
    }
    settings.set_room_name_displayed(true);
    std::ofstream out(settingsPath(harness), std::ios::binary | std::ios::trunc);
    return out && settings.SerializeToOstream(&out);
}

// A part of the window's picture, as a picture of its own.
struct Region
{
    int x;
    int y;
    int width;
    int height;
};

std::string cut(testsupport::ProgramHarness& harness, const std::string& picture, const Region& region,
                const std::string& name)
{
    const std::string path = harness.home() + "/" + name + ".png";
    std::string output;
    const std::string geometry = std::to_string(region.width) + "x" + std::to_string(region.height) + "+" +
                                 std::to_string(region.x) + "+" + std::to_string(region.y);
    harness.runTool({"convert", picture, "-crop", geometry, "+repage", path}, output);
    return path;
}

bool near(const std::array<int, 3>& pixel, const std::array<int, 3>& expected)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(pixel[i] - expected[i]) > 2)
            return false;
    return true;
}

// The plan's background colour (view2DBackgroundColor of the program's
// skins.js, light and dark).
constexpr std::array<int, 3> kLightBackground{247, 247, 242};
constexpr std::array<int, 3> kDarkBackground{41, 43, 48};

// The colour most of a small patch of the plan shows, away from the
// controls, the settings panel and the fixture house: the background
// between the grid's lines.
std::array<int, 3> backgroundOf(testsupport::ProgramHarness& harness, const std::string& picture)
{
    std::vector<std::array<int, 2>> points;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            points.push_back({20 + 3 * i, 570 + 3 * j});
    const std::vector<std::array<int, 3>> pixels = harness.pixels(picture, points);
    std::array<int, 3> most{-1, -1, -1};
    long count = 0;
    for (const std::array<int, 3>& pixel : pixels)
    {
        const long same = std::count(pixels.begin(), pixels.end(), pixel);
        if (same > count)
        {
            most = pixel;
            count = same;
        }
    }
    return most;
}

std::string describe(const std::array<int, 3>& pixel)
{
    return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) + " " + std::to_string(pixel[2]);
}

// The program on the fixture house, driven through the panel.
class SettingsPanel : public programtest::DrivenProgram
{
protected:
    void startEachTest() override
    {
        ASSERT_FALSE(testsupport::writeFixtureProject(home, "Fixture house").empty());
    }

    // Clicks, and leaves the program half a second to answer.
    bool click(const ui::Control& control) { return clickThenPause(control, "0.5"); }

    // Pictures of the window, each once it stopped changing, until one
    // shows what the condition asks (given the picture's path), for at most
    // a minute; whether one did. The last one is kept as `path`.
    bool pictureUntil(const std::string& name, const std::function<bool(const std::string&)>& condition,
                      std::string& path)
    {
        path = home + "/" + name + ".png";
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (;;)
        {
            const bool taken = harness.settledScreenshot(window, path);
            if (taken && condition(path))
                return true;
            if (!taken || std::chrono::steady_clock::now() > deadline)
                return false;
        }
    }
};
} // namespace settings_panel_program_test

using settings_panel_program_test::SettingsPanel;

// Imperial units, room names and snap off, the low quality preset: the
// settings file holds them after the program ends, and the next start draws
// the wall dimensions in feet and inches until metres are chosen again.
TEST_F(SettingsPanel, UnitsDisplayAndQualityReachTheSettingsFileAndTheNextStart)
{
    using namespace settings_panel_program_test;
    ASSERT_TRUE(showRoomNames(harness));

    // The plan, drawn once the fixture is open, in the light skin.
    const auto planShown = [&](const std::string& picture) {
        return near(backgroundOf(harness, picture), kLightBackground);
    };
    std::string metric;
    std::string seen;
    ASSERT_TRUE(launchOnProject()) << lastLines(program->output());
    ASSERT_TRUE(pictureUntil("metric", planShown, metric)) << describe(backgroundOf(harness, metric));
    ASSERT_TRUE(click(ui::kSettings));
    ASSERT_TRUE(click(ui::kUnitsImperial));
    ASSERT_TRUE(click(ui::kRoomNames));
    ASSERT_TRUE(click(ui::kSnap));
    // The high preset first, so that the low one is a change.
    ASSERT_TRUE(click(ui::kQualityHigh));
    EXPECT_TRUE(settingsHold(harness, {"ssao: true"}, seen)) << seen;
    ASSERT_TRUE(click(ui::kQualityLow));
    ASSERT_TRUE(click(ui::kSettingsClose));
    expectCleanEnd();
    EXPECT_TRUE(settingsHold(harness,
                             {"in_meters: false", "room_name_displayed: false", "snap: false", "ssao: false",
                              "light_scattering: false", "max_shadows: 0"},
                             seen))
        << seen;

    // The dimension labels of the fixture's walls that the window shows:
    // the left wall's two, the right wall's inner one, the bottom wall's two.
    const Region labels[] = {{476, 70, 72, 50}, {988, 70, 32, 50}, {740, 265, 56, 70}};
    const auto labelShares = [&](const std::string& picture, const std::string& kind) {
        std::vector<double> shares;
        for (size_t i = 0; i < std::size(labels); ++i)
        {
            const std::string name = "label" + std::to_string(i);
            shares.push_back(harness.differingShare(cut(harness, metric, labels[i], name + "-metric"),
                                                    cut(harness, picture, labels[i], name + "-" + kind)));
        }
        return shares;
    };
    ASSERT_TRUE(launchOnProject()) << lastLines(program->output());
    std::string imperial;
    ASSERT_TRUE(pictureUntil("imperial", planShown, imperial)) << describe(backgroundOf(harness, imperial));
    for (const double share : labelShares(imperial, "imperial"))
        EXPECT_GT(share, 0.0);
    ASSERT_TRUE(click(ui::kSettings));
    ASSERT_TRUE(click(ui::kUnitsMetres));
    ASSERT_TRUE(click(ui::kSettingsClose));
    // The metric picture of every label comes back.
    std::string metricAgain;
    EXPECT_TRUE(pictureUntil(
        "metric-again",
        [&](const std::string& picture) {
            const std::vector<double> shares = labelShares(picture, "again");
            return std::all_of(shares.begin(), shares.end(), [](double share) { return share == 0.0; });
        },
        metricAgain));
    expectCleanEnd();
}

// The dark skin darkens the plan at once and is the one the settings file
// names; the light one brings the plan's colour back. A picture imported
// through the platform's file dialog becomes a texture tile of the panel
// and a file of the imported-textures folder; deleting it removes both.
TEST_F(SettingsPanel, SkinAndImportedTexturesChangeAtOnce)
{
    using namespace settings_panel_program_test;
    ASSERT_TRUE(launchOnProject()) << lastLines(program->output());

    // The plan's background turns dark with the dark skin, and light again.
    std::string picture;
    const auto backgroundIs = [this](const std::array<int, 3>& colour) {
        return [this, colour](const std::string& path) { return near(backgroundOf(harness, path), colour); };
    };
    ASSERT_TRUE(pictureUntil("light", backgroundIs(kLightBackground), picture))
        << describe(backgroundOf(harness, picture));
    ASSERT_TRUE(click(ui::kSettings));
    ASSERT_TRUE(click(ui::kSkinDark));
    EXPECT_TRUE(pictureUntil("dark", backgroundIs(kDarkBackground), picture))
        << describe(backgroundOf(harness, picture));
    std::string seen;
    EXPECT_TRUE(settingsHold(harness, {"skin: \"AlderThemeDark\""}, seen)) << seen;
    ASSERT_TRUE(click(ui::kSkinLight));
    EXPECT_TRUE(pictureUntil("light-again", backgroundIs(kLightBackground), picture))
        << describe(backgroundOf(harness, picture));

    // A 64 x 64 picture, typed into the file dialog.
    const std::string source = harness.home() + "/tiles.png";
    std::string output;
    ASSERT_EQ(harness.runTool({"convert", "-size", "64x64", "gradient:red-blue", source}, output), 0) << output;
    const std::string imported = harness.home() + "/Documents/Casabloc/ImportedTextures/tiles.webp";
    ASSERT_TRUE(click(ui::kImportTexture));
    const std::string dialog = harness.waitForWindow("Open", 60s);
    ASSERT_FALSE(dialog.empty()) << lastLines(program->output());
    ASSERT_EQ(harness.runTool({"xdotool", "windowfocus", "--sync", dialog, "type", "--delay", "20", source}, output), 0)
        << output;
    ASSERT_EQ(harness.runTool({"xdotool", "key", "Return"}, output), 0) << output;
    // The texture is saved once the picture is read, cut and turned.
    ASSERT_TRUE(program->waitForOutput("ImportedTextures/tiles.webp", 60s)) << lastLines(program->output());
    EXPECT_TRUE(fs::is_regular_file(imported)) << imported;
    // The tile shows the picture, red to blue; the panel around it is grey.
    const auto tileShown = [&](const std::string& path) {
        const std::vector<std::array<int, 3>> pixels =
            harness.pixels(path, {{ui::kTextureDelete.x - 30, ui::kTextureDelete.y + 30}});
        return !pixels.empty() && std::abs(pixels[0][0] - pixels[0][1]) + std::abs(pixels[0][2] - pixels[0][1]) > 60;
    };
    EXPECT_TRUE(pictureUntil("imported", tileShown, picture));

    ASSERT_TRUE(click(ui::kTextureDelete));
    ASSERT_TRUE(click(ui::kTextureDeleteConfirm));
    EXPECT_TRUE(pictureUntil(
        "deleted", [&](const std::string& path) { return !tileShown(path); }, picture));
    EXPECT_FALSE(fs::exists(imported)) << imported;
    expectCleanEnd();
}
