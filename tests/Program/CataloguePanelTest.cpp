// The catalogue panel end to end: the program opens a project of one empty
// room, the user browses the catalogue with the mouse and the keyboard and
// drags its items into the plan; what the drag did is read back from the
// archive the program saves, decoded by protoc.
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"
#include "DecodedScene.h"
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace catalogue_panel_test
{
namespace fs = std::filesystem;
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;
using Scene = proto::core::SceneManager;

// The middle of the fixture's room, (2.5, 2) m, once the plan is zoomed out
// three wheel steps (50 pixels a metre, the plan's origin at the window's
// centre).
constexpr std::array<int, 2> kRoomCentre{637, 200};

// Spots of the sample house's plan as it opens (about 43 pixels a metre,
// the plan's origin at (512, 300)): on the terrace before its front wall,
// left of the door, between the door and the window, right of the window,
// where the 3D view's camera sees them whole.
constexpr std::array<int, 2> kSampleTerraceLeft{405, 486};
constexpr std::array<int, 2> kSampleTerraceMiddle{512, 486};
constexpr std::array<int, 2> kSampleTerraceRight{619, 486};

// A point of the wall the 3D view's camera faces at its start, left of the panel.
constexpr std::array<int, 2> kWallIn3D{600, 315};
// The star of the first tile at the materials' root: a favourite's, when
// there is one (the favourites row comes first).
constexpr std::array<int, 2> kFavouriteStar{ui::kCatalogueFirstMaterialStar.x, 180};

// The points of a star's glyph around its centre.
std::vector<std::array<int, 2>> starPoints(const std::array<int, 2>& centre)
{
    std::vector<std::array<int, 2>> points;
    for (int dy = -4; dy <= 4; dy += 2)
        for (int dx = -4; dx <= 4; dx += 2)
            points.push_back({centre[0] + dx, centre[1] + dy});
    return points;
}

// Whether a pixel is the filled star's gold.
bool anyGold(const std::vector<std::array<int, 3>>& pixels)
{
    for (const std::array<int, 3>& p : pixels)
        if (p[0] > 180 && p[1] > 110 && p[1] < 200 && p[2] < 90)
            return true;
    return false;
}

// The application data file somewhere under the home; empty when none.
std::string findApplicationData(const std::string& home)
{
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(home, ignored), end; it != end; it.increment(ignored))
        if (it->path().filename() == "application.data")
            return it->path().string();
    return std::string();
}

// The ids of the ground storey's objects, in the archive's order.
std::vector<std::string> objectIds(const Scene& scene)
{
    std::vector<std::string> ids;
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0)
        return ids;
    for (const proto::arch::Storey& storey : sites.architecture_sites(0).architecture().storeys())
        for (const proto::arch::Object& object : storey.objects())
            ids.push_back(object.type_name());
    return ids;
}

// How many wall sides (the sides of the nodes' anchors) name the oak.
int oakCount(const Scene& scene)
{
    int count = 0;
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0)
        return count;
    for (const proto::arch::Storey& storey : sites.architecture_sites(0).architecture().storeys())
        for (const proto::arch::Node& node : storey.nodes())
            for (const proto::arch::NodeAnchor* anchor : {&node.next_anchor(), &node.prev_anchor()})
                for (const proto::arch::NodeAnchorSide* side : {&anchor->left_side(), &anchor->right_side()})
                    count += side->meta_data().DebugString().find("\"oak") != std::string::npos ? 1 : 0;
    return count;
}

// The program on the fixture room, zoomed out so that the whole room shows;
// or at a first launch, on the sample house as it opens.
class CataloguePanel : public programtest::DrivenProgram
{
protected:
    CataloguePanel() : DrivenProgram(onSampleHouse(), "catalogue-panel") {}

    // The tests named "SampleHouse..." start as a first launch does, on the
    // sample house; the others on the fixture's empty room.
    static bool onSampleHouse()
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return name.rfind("SampleHouse", 0) == 0;
    }

    void startEachTest() override
    {
        ASSERT_TRUE(onSampleHouse() ? launchOnProject() : startOnFixture("Fixture house")) << startFailure();
        if (!onSampleHouse())
        {
            ASSERT_TRUE(objectIds(testsupport::decodedScene(home)).empty());
        }
    }

    // The 3D view: the project may reopen in it; otherwise its button.
    bool to3D()
    {
        const std::string& text = program->output();
        const size_t in3D = text.rfind("Switch_to_3D_view");
        const size_t in2D = text.rfind("Switch_to_2D_view");
        if (in3D != std::string::npos && (in2D == std::string::npos || in3D > in2D))
            return true;
        return clickUntilReady(ui::kViewSwitch, "3D");
    }

    // The step done, once the window shows the panel on the category.
    bool shownAfter(const std::function<bool()>& step, const std::string& category)
    {
        const std::string line = "Catalogue shown: " + category;
        const int before = program->countInOutput(line);
        return step() && program->waitForOutput(line, testsupport::kAnswerBound, before + 1);
    }
    // In 3D, F9 and the materials' first category, the wooden ones.
    bool showWoodMaterials()
    {
        return to3D() && !picture("3d").empty() && shownAfter([&] { return key("F9"); }, "materials") &&
               !picture("materials").empty() &&
               shownAfter([&] { return clickThenPause(ui::kCatalogueFirstCategory); }, "Bois") &&
               !picture("wood").empty();
    }

    bool drag(const ui::Control& tile, const std::array<int, 2>& to, bool release)
    {
        return dragFrom(tile, to, release);
    }

    // Whether the star glyph around the point turns gold: the panel's rows
    // and pictures arrive over a few frames on a loaded machine, so pictures
    // are taken until it shows.
    bool showsGold(const std::string& name, const std::array<int, 2>& star)
    {
        const auto deadline = std::chrono::steady_clock::now() + testsupport::kAnswerBound;
        do
        {
            const std::string shot = picture(name);
            if (!shot.empty() && anyGold(harness.pixels(shot, starPoints(star))))
                return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
};
} // namespace catalogue_panel_test

using catalogue_panel_test::CataloguePanel;

// F8, the first category, its first object dragged into the room: the
// archive holds that object; Ctrl+Z takes it back; a second drag ended by
// Escape leaves nothing.
TEST_F(CataloguePanel, DraggedObjectIsPlacedUndoneAndEscapeCancels)
{
    using namespace catalogue_panel_test;
    ASSERT_TRUE(key("F8"));
    ASSERT_FALSE(picture("furniture").empty());
    ASSERT_TRUE(clickThenPause(ui::kCatalogueFirstCategory));
    ASSERT_FALSE(picture("category").empty());
    // The sample catalogue's first category of furniture holds the roof.
    const std::string id = "roof_01";
    ASSERT_TRUE(drag(ui::kCatalogueFirstObject, kRoomCentre, true));
    Scene scene = savedWhen([](const Scene& saved) { return objectIds(saved).size() == 1; });
    EXPECT_EQ(objectIds(scene), std::vector<std::string>{id}) << testsupport::lastLines(program->output());

    ASSERT_TRUE(xdotool({"key", "ctrl+z"}));
    scene = savedWhen([](const Scene& saved) { return objectIds(saved).empty(); });
    EXPECT_TRUE(objectIds(scene).empty());

    const int saves = program->countInOutput(kSaved);
    ASSERT_TRUE(drag(ui::kCatalogueFirstObject, kRoomCentre, false));
    ASSERT_FALSE(picture("dragging").empty());
    ASSERT_TRUE(xdotool({"key", "Escape", "sleep", "1", "mouseup", "1", "sleep", "2"}));
    ASSERT_FALSE(picture("escaped").empty());
    scene = testsupport::decodedScene(home);
    EXPECT_TRUE(objectIds(scene).empty()) << program->countInOutput(kSaved) - saves << " saves since";
    expectCleanEnd();
}

// The first four letters of an object's name list it first; dragged from
// the results it lands in the room as from its category.
TEST_F(CataloguePanel, SearchListsTheObjectAndItsTileDrags)
{
    using namespace catalogue_panel_test;
    ASSERT_TRUE(key("F8"));
    ASSERT_TRUE(clickThenPause(ui::kCatalogueSearch));
    ASSERT_TRUE(xdotool({"type", "Armc"}));
    ASSERT_TRUE(xdotool({"key", "Return", "sleep", "1"}));
    ASSERT_FALSE(picture("search").empty());
    ASSERT_TRUE(drag(ui::kCatalogueFirstFound, kRoomCentre, true));
    const Scene scene = savedWhen([](const Scene& saved) { return objectIds(saved).size() == 1; });
    EXPECT_EQ(objectIds(scene), std::vector<std::string>{"armchair_01"})
        << testsupport::lastLines(program->output());
    expectCleanEnd();
}

// In 3D, F9, the first material dragged onto the wall facing the camera:
// that wall's side names it. Starred, it is a favourite: after a restart the
// favourites row shows it, and the application data file holds it once.
TEST_F(CataloguePanel, MaterialPaintsTheWallAndItsStarLastsARestart)
{
    using namespace catalogue_panel_test;
    ASSERT_EQ(oakCount(testsupport::decodedScene(home)), 0);
    ASSERT_TRUE(showWoodMaterials()) << testsupport::lastLines(program->output());
    ASSERT_TRUE(drag(ui::kCatalogueFirstMaterial, kWallIn3D, true));
    ASSERT_FALSE(picture("painted").empty());
    const Scene painted = savedWhen([&](const Scene& saved) { return oakCount(saved) > 0; });
    EXPECT_GT(oakCount(painted), 0) << testsupport::lastLines(program->output());

    ASSERT_TRUE(clickThenPause(ui::kCatalogueFirstMaterialStar));
    EXPECT_TRUE(showsGold("starred", {ui::kCatalogueFirstMaterialStar.x, ui::kCatalogueFirstMaterialStar.y}));
    expectCleanEnd();

    // The next start: the favourites row at the materials' root.
    ASSERT_TRUE(launchOnProject()) << testsupport::lastLines(program->output());
    ASSERT_TRUE(xdotool({"sleep", "2"}));
    ASSERT_TRUE(to3D()) << testsupport::lastLines(program->output());
    ASSERT_TRUE(key("F9"));
    // The favourites row comes first: its tile's star is filled, in gold.
    EXPECT_TRUE(showsGold("favourites", kFavouriteStar)) << "no filled star on the first tile";
    const std::string data = findApplicationData(home);
    ASSERT_FALSE(data.empty());
    std::string decoded;
    const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT +
                                "' --decode=proto.core.ApplicationData Core/core.proto < '" + data + "'";
    ASSERT_EQ(harness.runTool({"sh", "-c", command}, decoded), 0) << decoded;
    size_t favouritesFound = 0;
    for (size_t at = decoded.find("favorite_materials {"); at != std::string::npos;
         at = decoded.find("favorite_materials {", at + 1))
        ++favouritesFound;
    EXPECT_EQ(favouritesFound, 1u) << decoded;
    EXPECT_NE(decoded.find("id: \"oak\""), std::string::npos) << decoded;
    expectCleanEnd();
}

// In 3D, the first wooden material dragged from its tile onto the wall in
// one move and released there: the drag's entry is its only event over the
// view before the drop, as when a busy machine merges the pointer's moves.
// The drop paints the wall under it.
TEST_F(CataloguePanel, MaterialDroppedAsItEntersTheViewPaintsTheWall)
{
    using namespace catalogue_panel_test;
    ASSERT_EQ(oakCount(testsupport::decodedScene(home)), 0);
    ASSERT_TRUE(showWoodMaterials()) << testsupport::lastLines(program->output());
    const std::string tile[2] = {std::to_string(ui::kCatalogueFirstMaterial.x),
                                 std::to_string(ui::kCatalogueFirstMaterial.y)};
    ASSERT_TRUE(xdotool({"mousemove", "--window", window, tile[0], tile[1], "mousedown", "1", "sleep", "0.5",
                         "mousemove", "--window", window, std::to_string(kWallIn3D[0]), std::to_string(kWallIn3D[1]),
                         "sleep", "1", "mouseup", "1"}));
    const Scene painted = savedWhen([&](const Scene& saved) { return oakCount(saved) > 0; });
    EXPECT_GT(oakCount(painted), 0) << testsupport::lastLines(program->output());
    ASSERT_FALSE(picture("painted-at-entry").empty());
    expectCleanEnd();
}

namespace catalogue_panel_test
{
// The window's picture as 8-bit RGB rows, decoded by ImageMagick; empty
// when it cannot be read or is not of the window's size.
std::string rgbRows(testsupport::ProgramHarness& harness, const std::string& png)
{
    std::string rows;
    if (harness.runTool({"convert", png, "-depth", "8", "rgb:-"}, rows) != 0 ||
        rows.size() != size_t(ui::kWindowWidth) * ui::kWindowHeight * 3)
        return std::string();
    return rows;
}

// The colours, in coarse steps of 64 per channel, that more than 15 of the
// pixels of the 3D view (left of the catalogue panel, below the tool bar)
// show after a change: one flat colour lit from a few sides makes one or
// two, a model of parts of several colours more.
int changedColourBins(const std::string& before, const std::string& after, int& changed)
{
    std::map<int, int> bins;
    changed = 0;
    for (int y = 100; y < ui::kWindowHeight - 80 && !before.empty() && before.size() == after.size(); ++y)
        for (int x = 10; x < 710; ++x)
        {
            const size_t at = (size_t(y) * ui::kWindowWidth + x) * 3;
            int difference = 0;
            for (int c = 0; c < 3; ++c)
                difference += std::abs(int(uint8_t(before[at + c])) - int(uint8_t(after[at + c])));
            if (difference < 30)
                continue;
            ++changed;
            ++bins[(uint8_t(after[at]) / 64) * 16 + (uint8_t(after[at + 1]) / 64) * 4 + uint8_t(after[at + 2]) / 64];
        }
    int counted = 0;
    for (const auto& [bin, count] : bins)
        counted += count > 15 ? 1 : 0;
    return counted;
}
} // namespace catalogue_panel_test

// At a first launch, on the sample house: a bed, a dining table and a
// bathtub found by name and dragged onto its terrace are saved with the
// house; in 3D they show as models of several colours where the view showed
// the ground before.
TEST_F(CataloguePanel, SampleHouseTakesABedADiningTableAndABathtub)
{
    using namespace catalogue_panel_test;
    const auto countOf = [](const Scene& scene, const std::string& id) {
        const std::vector<std::string> ids = objectIds(scene);
        return std::count(ids.begin(), ids.end(), id);
    };
    const Scene opened = testsupport::decodedScene(home);
    const size_t objectsAtStart = objectIds(opened).size();
    ASSERT_GT(objectsAtStart, 20u) << "the sample house is furnished";
    ASSERT_FALSE(picture("sample-plan").empty());

    ASSERT_TRUE(to3D()) << testsupport::lastLines(program->output());
    ASSERT_TRUE(xdotool({"sleep", "3"})); // the view turns from the plan's to its own
    const std::string empty3D = picture("sample-3d-before");
    ASSERT_FALSE(empty3D.empty());
    const int toPlan = program->countInOutput("Switch_to_2D_view");
    ASSERT_TRUE(clickThenPause(ui::kViewSwitch) &&
                program->waitForOutput("Switch_to_2D_view", testsupport::kAnswerBound, toPlan + 1));

    struct Drop
    {
        const char* search;
        const char* id;
        std::array<int, 2> at; // a free spot of the plan
    };
    const Drop drops[] = {
        {"Double bed", "bed_double_01", kSampleTerraceLeft},
        {"Dining table", "dining_table_01", kSampleTerraceMiddle},
        {"Bathtub", "bathtub_01", kSampleTerraceRight},
    };
    ASSERT_TRUE(key("F8"));
    for (const Drop& drop : drops)
    {
        SCOPED_TRACE(drop.id);
        const long before = countOf(opened, drop.id);
        ASSERT_TRUE(clickThenPause(ui::kCatalogueSearch));
        ASSERT_TRUE(xdotool({"key", "ctrl+a", "type", drop.search}));
        ASSERT_TRUE(xdotool({"key", "Return", "sleep", "1"}));
        ASSERT_FALSE(picture(std::string("sample-search-") + drop.id).empty());
        ASSERT_TRUE(drag(ui::kCatalogueFirstFound, drop.at, true));
        const Scene scene = savedWhen([&](const Scene& saved) { return countOf(saved, drop.id) > before; });
        EXPECT_EQ(countOf(scene, drop.id), before + 1) << testsupport::lastLines(program->output());
    }
    ASSERT_TRUE(clickThenPause(ui::kCatalogueClose)); // the panel closed, as for the first picture
    ASSERT_TRUE(to3D()) << testsupport::lastLines(program->output());
    ASSERT_TRUE(xdotool({"sleep", "3"}));
    const std::string furnished3D = picture("sample-3d-after");
    ASSERT_FALSE(furnished3D.empty());
    const std::string before = rgbRows(harness, empty3D);
    ASSERT_FALSE(before.empty());
    int changed = 0;
    const int colours = changedColourBins(before, rgbRows(harness, furnished3D), changed);
    EXPECT_GT(changed, 200) << "the three objects show in 3D";
    EXPECT_GE(colours, 4) << "models of parts of several colours, not flat boxes";
    expectCleanEnd();
}
