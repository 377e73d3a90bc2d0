// Damaged project files given to the running program: on the command line,
// in either order with its options, and through the projects screen's
// Import. Each refusal shows one message, then the projects screen as it was.
// A damaged project of the projects folder opened from its tile says so,
// and the projects screen comes back with its tile marked.
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "PlatformTestSupport.h"
#include "UiLayout.h"

#include "Platform/FileHelper.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::lastLines;
namespace ui = testsupport::uilayout;

uint32_t littleEndian(const std::string& bytes, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Inverts sixteen bytes in the middle of the entry's stored data, so that
// it no longer inflates or no longer matches its checksum; false when the
// entry is not found.
bool damageEntry(std::string& bytes, const std::string& name)
{
    for (size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4))
    {
        if (at + 30 > bytes.size())
            break;
        const uint32_t nameLength = littleEndian(bytes, at + 26, 2);
        const uint32_t extraLength = littleEndian(bytes, at + 28, 2);
        if (bytes.compare(at + 30, nameLength, name) != 0)
            continue;
        const size_t data = at + 30 + nameLength + extraLength;
        const size_t size = littleEndian(bytes, at + 18, 4);
        if (size < 32 || data + size > bytes.size())
            return false;
        for (size_t i = data + size / 2 - 8; i < data + size / 2 + 8; ++i)
            bytes[i] = static_cast<char>(~bytes[i]);
        return true;
    }
    return false;
}

// The ERROR lines of the output that come from the archive library.
int archiveErrors(const std::string& output)
{
    std::istringstream lines(output);
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
        count += line.find("ERROR") != std::string::npos && line.find("zip_") != std::string::npos ? 1 : 0;
    return count;
}

class DamagedFiles : public programtest::DrivenProgram
{
protected:
    // A fixture project cut in half, outside the projects folder.
    std::string halfArchive()
    {
        const std::string fixture = testsupport::writeFixtureProject(home + "/fixture", "house");
        EXPECT_FALSE(fixture.empty());
        std::string bytes = testsupport::readText(fixture);
        bytes.resize(bytes.size() / 2);
        fs::create_directories(home + "/Downloads");
        const std::string path = home + "/Downloads/Half.cblk";
        testsupport::writeText(path, bytes);
        return path;
    }
    std::set<std::string> archives()
    {
        const std::vector<std::string> found = testsupport::projectArchives(home);
        return std::set<std::string>(found.begin(), found.end());
    }
    // The refusal's box: logged, shown (its picture saved and checked for
    // text), closed with Enter; then the projects screen.
    void expectRefusalShown(const std::string& shot)
    {
        const std::string message = "Popup \"Error\": This file can't be opened \"Half.cblk\": the file is damaged";
        ASSERT_TRUE(program->waitForOutput(message, 120s)) << lastLines(program->output());
        const std::string box = shownErrorBox(shot);
        ASSERT_FALSE(box.empty()) << "the box shows its text: " << shot << "\n" << lastLines(program->output());
        const int shown = program->countInOutput("Projects screen shown");
        closeErrorBox(box);
        EXPECT_TRUE(program->waitForOutput("Projects screen shown", 60s, std::max(shown, 1)))
            << lastLines(program->output());
        EXPECT_EQ(program->countInOutput("Popup \""), 1) << lastLines(program->output());
    }
    // Pixels of the tile (its margin left out) in the damaged mark's red.
    int redPixels(const std::string& png, int row, int column)
    {
        const std::string geometry = std::to_string(ui::kTileWidth - 16) + "x" + std::to_string(ui::kTileHeight - 16) +
                                     "+" + std::to_string(ui::kGridLeft + column * ui::kTileWidth + 8) + "+" +
                                     std::to_string(ui::kGridTop + row * ui::kTileHeight + 8);
        std::string said;
        if (harness.runTool({"convert", png, "-crop", geometry, "+repage", "-fuzz", "12%", "-fill", "white", "+opaque",
                             "#c0392b", "-fill", "black", "-opaque", "#c0392b", "-format", "%[fx:int((1-mean)*w*h)]",
                             "info:"},
                            said) != 0)
            return -1;
        return std::atoi(said.c_str());
    }
};
} // namespace

TEST_F(DamagedFiles, ACommandLineFileInEitherOrder)
{
    const std::string half = halfArchive();
    const std::string fixture = testsupport::writeFixtureProject(home + "/Downloads", "house");
    ASSERT_FALSE(fixture.empty());
    const struct
    {
        std::vector<std::string> arguments;
        bool opens;
    } rows[] = {
        {{half, "-console"}, false},
        {{"-console", fixture}, true},
        {{fixture, "-console"}, true},
    };
    int row = 0;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.arguments.front() + " " + r.arguments.back());
        const std::set<std::string> before = archives();
        programtest::Start how;
        how.arguments = r.arguments;
        startProgram(how);
        if (r.opens)
        {
            // The project of the last run may open first: the import is
            // waited for in the projects folder.
            EXPECT_TRUE(program->waitForOutput("import project: " + fixture, 120s)) << lastLines(program->output());
            EXPECT_TRUE(testsupport::waitUntil([&] { return archives().size() == before.size() + 1; }, 120s))
                << lastLines(program->output());
        }
        else
        {
            ASSERT_TRUE(awaitWindow()) << lastLines(program->output());
            expectRefusalShown(home + "/refused-" + std::to_string(row) + ".png");
            EXPECT_EQ(archives(), before);
            EXPECT_EQ(program->countInOutput("Opening project"), 0);
        }
        EXPECT_EQ(end(), 0) << lastLines(program->output());
        ++row;
    }
}

TEST_F(DamagedFiles, ThroughTheImportButton)
{
    const std::string half = halfArchive();
    ASSERT_TRUE(launch("Projects screen shown"));
    const std::set<std::string> before = archives();
    ASSERT_TRUE(click(testsupport::uilayout::kImport.x, testsupport::uilayout::kImport.y)) << typed;
    const std::string dialog = harness.waitForWindow("Open.*", 60s);
    ASSERT_FALSE(dialog.empty()) << lastLines(program->output());
    ASSERT_EQ(harness.runTool({"xdotool", "windowfocus", "--sync", dialog, "type", "--delay", "20", half}, typed), 0)
        << typed;
    ASSERT_EQ(harness.runTool({"xdotool", "key", "--window", dialog, "Return"}, typed), 0) << typed;
    expectRefusalShown(home + "/refused-import.png");
    EXPECT_EQ(archives(), before);
    expectCleanEnd();
}

// A project whose scene (and picture) no longer reads, opened from its tile:
// the message, then the projects screen with its tile marked damaged; its
// picture is asked for no more, through a visit to another project and back.
TEST_F(DamagedFiles, ADamagedProjectOpenedFromItsTile)
{
    const std::string archive = testsupport::writeFixtureProject(home, "Broken house");
    ASSERT_FALSE(archive.empty());
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, "project.proto.bmp", std::string(4096, 'p'), false,
                                                         true));
    std::string bytes = testsupport::readText(archive);
    ASSERT_TRUE(damageEntry(bytes, "project.proto"));
    ASSERT_TRUE(damageEntry(bytes, "project.proto.bmp"));
    testsupport::writeText(archive, bytes);
    // No project to reopen: the start shows the projects.
    ASSERT_TRUE(testsupport::writeSettingsFile(testsupport::settingsFilePath(home), home + "/elsewhere.cblk"));

    ASSERT_TRUE(launch("Projects screen shown"));
    ASSERT_TRUE(click(ui::tileCentreX(1), ui::tileCentreY(0))) << typed;
    // The text ends in a no-break space and "!".
    ASSERT_TRUE(program->waitForOutput("Popup \"Error\": The project can't be loaded", 120s))
        << lastLines(program->output());
    const std::string boxShot = home + "/not-loaded.png";
    const std::string box = shownErrorBox(boxShot);
    ASSERT_FALSE(box.empty()) << "the box shows its text: " << boxShot << "\n" << lastLines(program->output());
    const int shown = program->countInOutput("Projects screen shown");
    closeErrorBox(box);
    ASSERT_TRUE(program->waitForOutput("Projects screen shown", 60s, shown + 1)) << lastLines(program->output());

    const std::string projectsShot = home + "/damaged-tile.png";
    ASSERT_TRUE(harness.settledScreenshot(window, projectsShot));
    EXPECT_GT(redPixels(projectsShot, 0, 1), 40) << projectsShot;
    const int errors = archiveErrors(program->output());

    // Another project and back: the projects screen is shown anew.
    std::string failure;
    ASSERT_TRUE(harness.createProject(*program, window, "Other house", failure)) << failure;
    const int back = program->countInOutput("Projects screen shown");
    ASSERT_TRUE(click(ui::kProjects.x, ui::kProjects.y)) << typed;
    ASSERT_TRUE(program->waitForOutput("Projects screen shown", 60s, back + 1)) << lastLines(program->output());
    // The newer project comes first; the damaged one is drawn once more,
    // still marked.
    const std::string againShot = home + "/damaged-tile-again.png";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return harness.settledScreenshot(window, againShot) && redPixels(againShot, 1, 0) > 40; }, 60s))
        << againShot;
    ASSERT_TRUE(harness.settledScreenshot(window, againShot));
    EXPECT_EQ(archiveErrors(program->output()), errors) << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("Popup \""), 1) << lastLines(program->output());
    expectCleanEnd();
}
