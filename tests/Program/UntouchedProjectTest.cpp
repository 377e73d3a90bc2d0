// A project opened and left as it was, then closed with the window or left
// for the projects: its archive is not written again, so its bytes, its
// modification time and its place under "Newest first" stay as they were,
// and one without a picture gets none. One edited and closed with the
// window gets the picture of its plan.
#include "Core/Projects/Project.h"
#include "Core/core.pb.h"
#include "DecodedScene.h"
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "Platform/FileHelper.h"
#include "ProgramHarness.h"
#include "TestData.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace untouched_test
{
namespace fs = std::filesystem;
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;

// Gives the fixture archive a uuid, a date in the past and a one-colour
// picture for its tile (none for an empty colour), then dates the file
// three hours back.
bool restamp(testsupport::ProgramHarness& harness, const std::string& archive, const std::string& uuid,
             std::chrono::hours age, const std::string& colour)
{
    const auto date = std::chrono::system_clock::now() - age;
    const uint64_t dateMs =
        uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
    bool stored = testsupport::changeStoredMetaData(archive, [&](proto::core::ProjectMetaData& metaData) {
        metaData.set_uuid(uuid);
        metaData.set_last_modification_date(dateMs);
    });
    if (!colour.empty())
    {
        const std::string picture = archive + ".png";
        std::string said;
        if (harness.runTool({"convert", "-size", "160x116", "xc:" + colour, "png:" + picture}, said) != 0)
            return false;
        stored = stored && platform::FileHelper::addStringToArchive(archive, core::Project::kThumbnailEntry,
                                                                    testsupport::readText(picture), true, true);
        fs::remove(picture);
    }
    std::error_code error;
    fs::last_write_time(archive, fs::file_time_type::clock::now() - 3h, error);
    return stored && !error;
}

// An archive's bytes and modification time.
struct Stamp
{
    std::string bytes;
    fs::file_time_type modified;
    bool operator==(const Stamp& other) const { return bytes == other.bytes && modified == other.modified; }
};

Stamp stampOf(const std::string& archive)
{
    std::error_code error;
    return {testsupport::readText(archive), fs::last_write_time(archive, error)};
}
} // namespace untouched_test

class UntouchedProject : public programtest::DrivenProgram
{
protected:
    // Whether the picture of the project tile in that row and column of the
    // grid is of one primary colour: that channel (0 red, 1 green, 2 blue)
    // high, the two others low.
    bool tileShows(int row, int column, int channel)
    {
        namespace ui = testsupport::uilayout;
        const int left = ui::kGridLeft + column * ui::kTileWidth + 12 + 80;
        const int top = ui::kGridTop + row * ui::kTileHeight + 12 + 58;
        return testsupport::waitUntil(
            [&] {
                const std::string grid = picture("untouched-grid");
                std::vector<std::array<int, 3>> shown;
                if (!grid.empty())
                    shown = harness.pixels(grid, {{left, top}});
                if (shown.size() != 1)
                    return false;
                for (int c = 0; c < 3; ++c)
                    if ((c == channel) != (shown[0][size_t(c)] > 160))
                        return false;
                return true;
            },
            std::chrono::seconds(60));
    }
    // The projects button, until the projects show.
    bool showProjects()
    {
        namespace ui = testsupport::uilayout;
        const int shown = program->countInOutput("Projects screen shown");
        return click(ui::kProjects) && program->waitForOutput("Projects screen shown", std::chrono::seconds(60),
                                                              shown + 1);
    }
};

// Three projects, each with a picture of its own colour: the newest blue,
// then green, the oldest red. The oldest opens (the settings name it) and is
// left untouched: closed with the window, opened again at the next start and
// left for the projects, where another is opened from its tile and left in
// turn. No archive changes, and the projects keep their order by date: after
// the open project comes the green one, not the red one.
TEST_F(UntouchedProject, OpenedAndClosedItIsNotWrittenAgain)
{
    using namespace untouched_test;
    using testsupport::lastLines;
    const std::string newest = testsupport::writeFixtureProject(home, "Newest");
    const std::string middle = testsupport::writeFixtureProject(home, "Middle");
    const std::string oldest = testsupport::writeFixtureProject(home, "Oldest");
    ASSERT_TRUE(restamp(harness, newest, "5f0c2b9e-1d4a-4c3b-8e7f-6a5b4c3d2e1f", 24h, "rgb(0,0,255)"));
    ASSERT_TRUE(restamp(harness, middle, "6e1d3c0f-2e5b-4d4c-9f80-7b6c5d4e3f20", 48h, "rgb(0,255,0)"));
    ASSERT_TRUE(restamp(harness, oldest, "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d", 72h, "rgb(255,0,0)"));
    const std::vector<std::string> archives = {newest, middle, oldest};
    std::vector<Stamp> before;
    for (const std::string& archive : archives)
        before.push_back(stampOf(archive));
    const auto unchanged = [&] {
        for (size_t i = 0; i < archives.size(); ++i)
            if (!(stampOf(archives[i]) == before[i]))
                return "\"" + archives[i] + "\" was written again";
        return std::string();
    };

    ASSERT_TRUE(launchOnProject()) << startFailure();
    EXPECT_EQ(program->countInOutput("Opening project \"Oldest\""), 1) << lastLines(program->output());
    std::string failure;
    ASSERT_TRUE(harness.requestClose(window, failure)) << failure;
    EXPECT_EQ(program->waitForExit(testsupport::kProgramEnd), 0) << lastLines(program->output());
    EXPECT_EQ(unchanged(), "") << "after the close";

    ASSERT_TRUE(launchOnProject()) << startFailure();
    EXPECT_EQ(program->countInOutput("Opening project \"Oldest\""), 1) << lastLines(program->output());
    EXPECT_EQ(unchanged(), "") << "after the start";
    // The project left comes first, then the others newest first.
    ASSERT_TRUE(showProjects()) << typed << lastLines(program->output());
    EXPECT_EQ(unchanged(), "") << "once left for the projects";
    EXPECT_TRUE(tileShows(1, 0, 2)) << "the newest project is not the first after the one left";
    const int views = program->countInOutput("View ready: plan");
    ASSERT_TRUE(click(ui::tileCentreX(0), ui::tileCentreY(1))) << typed;
    ASSERT_TRUE(program->waitForOutput("Opening project \"Newest\"", 60s)) << lastLines(program->output());
    ASSERT_TRUE(program->waitForOutput("View ready: plan", 60s, views + 1)) << lastLines(program->output());
    ASSERT_TRUE(showProjects()) << typed << lastLines(program->output());
    EXPECT_TRUE(tileShows(1, 0, 1)) << "the project left untouched moved before an older one";
    EXPECT_EQ(unchanged(), "") << "after another project was opened and left";
    EXPECT_EQ(program->countInOutput(kSaved), 0) << lastLines(program->output());
    expectCleanEnd();
}

// A project edited (a wall drawn), then closed with the window: its tile's
// picture is made anew, as when it is left for the projects, in place of the
// one-colour picture of an earlier save.
TEST_F(UntouchedProject, EditedAndClosedWithTheWindowItGetsItsNewPicture)
{
    using namespace untouched_test;
    using testsupport::lastLines;
    const std::string archive = testsupport::writeFixtureProject(home, "Edited");
    ASSERT_TRUE(restamp(harness, archive, "0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f", 72h, "rgb(255,0,0)"));
    std::string earlier;
    ASSERT_TRUE(platform::FileHelper::readFileFromArchive(archive, core::Project::kThumbnailEntry, earlier, true));

    ASSERT_TRUE(launch("View ready: plan")) << lastLines(program->output());
    std::string failure;
    ASSERT_TRUE(drawWalls({{350, 300}, {650, 300}}, failure)) << failure << "\n" << lastLines(program->output());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return testsupport::savedNodeLists(testsupport::decodedScene(home)) == 2; }, 60s))
        << lastLines(program->output());
    ASSERT_TRUE(harness.requestClose(window, failure)) << failure;
    EXPECT_EQ(program->waitForExit(testsupport::kProgramEnd), 0) << lastLines(program->output());

    std::string shown;
    ASSERT_TRUE(platform::FileHelper::readFileFromArchive(archive, core::Project::kThumbnailEntry, shown, true));
    EXPECT_NE(shown, earlier) << "the tile keeps the picture of the earlier save";
    // The plan's picture: the walls and the floor, not one colour.
    const std::string picture = home + "/edited-tile.png";
    testsupport::writeText(picture, shown);
    EXPECT_GT(harness.colourCount(picture), 8) << picture;
    // Kept in the folder named by HD_KEEP_SCREENSHOTS, for a look by eye.
    if (const char* keep = std::getenv("HD_KEEP_SCREENSHOTS"))
        fs::copy_file(picture, std::string(keep) + "/edited-tile.png", fs::copy_options::overwrite_existing);
    EXPECT_EQ(testsupport::savedNodeLists(testsupport::decodedScene(home)), 2);
    EXPECT_EQ(testsupport::qmlWarnings(program->output()), "");
}

// A project without a picture, opened and closed with the window as it was:
// its archive is not written, no picture rendered for it.
TEST_F(UntouchedProject, AnUntouchedProjectWithoutAPictureIsNotWrittenAtTheClose)
{
    using namespace untouched_test;
    using testsupport::lastLines;
    const std::string plain = testsupport::writeFixtureProject(home, "Plain");
    ASSERT_TRUE(restamp(harness, plain, "1b2c3d4e-5f60-4718-8a9b-0c1d2e3f4a5b", 48h, ""));
    ASSERT_FALSE(platform::FileHelper::fileExistInArchive(plain, core::Project::kThumbnailEntry));
    const Stamp plainBefore = stampOf(plain);

    ASSERT_TRUE(launchOnProject()) << startFailure();
    ASSERT_EQ(program->countInOutput("Opening project \"Plain\""), 1) << lastLines(program->output());
    std::string failure;
    ASSERT_TRUE(harness.requestClose(window, failure)) << failure;
    EXPECT_EQ(program->waitForExit(testsupport::kProgramEnd), 0) << lastLines(program->output());
    EXPECT_TRUE(stampOf(plain) == plainBefore) << "the untouched project was written at the close";
    EXPECT_FALSE(platform::FileHelper::fileExistInArchive(plain, core::Project::kThumbnailEntry));
}
