// Damaged project files given to the running program: on the command line,
// in either order with its options, and through the projects screen's
// Import. Each refusal shows one message, then the projects screen as it was.
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "PlatformTestSupport.h"
#include "UiLayout.h"

#include <filesystem>
#include <set>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::lastLines;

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
        // A busy program draws the box late: its picture is taken until it
        // shows its text.
        std::string box;
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                box = harness.waitForWindow("Error.*", 5s);
                return !box.empty() && harness.screenshot(box, shot) && harness.colourCount(shot) > 8;
            },
            120s))
            << "the box shows its text: " << shot;
        ASSERT_FALSE(box.empty()) << lastLines(program->output());
        const int shown = program->countInOutput("Projects screen shown");
        // The box's window may be replaced while it is drawn (its id then
        // goes stale): it is found again until the key reaches it.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                if (harness.runTool({"xdotool", "windowfocus", "--sync", box, "key", "Return"}, typed) == 0)
                    return true;
                box = harness.waitForWindow("Error.*", 5s);
                return false;
            },
            60s))
            << typed;
        EXPECT_TRUE(program->waitForOutput("Projects screen shown", 60s, std::max(shown, 1)))
            << lastLines(program->output());
        EXPECT_EQ(program->countInOutput("Popup \""), 1) << lastLines(program->output());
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
        std::vector<std::string> command{HD_PROGRAM_PATH};
        command.insert(command.end(), r.arguments.begin(), r.arguments.end());
        program = harness.start(command, "", {{"LANGUAGE", "en"}});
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
            ASSERT_FALSE(harness.waitForWindow("Casabloc", 120s).empty()) << lastLines(program->output());
            expectRefusalShown(home + "/refused-" + std::to_string(row) + ".png");
            EXPECT_EQ(archives(), before);
            EXPECT_EQ(program->countInOutput("Opening project"), 0);
        }
        program->signal(SIGTERM);
        EXPECT_EQ(program->waitForExit(30s), 0) << lastLines(program->output());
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
