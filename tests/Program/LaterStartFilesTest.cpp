// Files handed to the running program by later starts: each one either
// opens or gets one box with its reason, one box at a time however many
// arrive together; a close request while a box shows ends the run.
#include "DrivenProgram.h"
#include "FixtureProject.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::lastLines;

const char* const kRefusal = "Popup \"Error\": This file can't be opened ";

class LaterStartFiles : public programtest::DrivenProgram
{
protected:
    void startEachTest() override
    {
        fs::create_directories(downloads);
        const std::string fixture = testsupport::writeFixtureProject(home + "/fixture", "house");
        ASSERT_FALSE(fixture.empty());
        fs::copy_file(fixture, downloads + "/House.CBLK");
        fs::copy_file(fixture, downloads + "/House:v2.cblk");
        testsupport::writeText(downloads + "/random.bin", std::string(4096, '\x5a'));
        testsupport::writeText(downloads + "/Empty.cblk", "");
        std::string half = testsupport::readText(fixture);
        half.resize(half.size() / 2);
        testsupport::writeText(downloads + "/Half.cblk", half);
        fs::create_directories(downloads + "/Folder.cblk");
        // Without a project to reopen, it starts on the projects.
        ASSERT_TRUE(launch("Projects screen shown")) << lastLines(program->output());
    }

    // The later start ends at once, with 0.
    void expectEnded(testsupport::ChildProcess& later)
    {
        EXPECT_EQ(later.waitForExit(testsupport::kProgramEnd), 0) << lastLines(later.output());
    }
    // The box of the next refusal: its log line, its picture, its window
    // the only box on the screen.
    std::string nextBox(int refusals)
    {
        EXPECT_TRUE(program->waitForOutput(kRefusal, 120s, refusals)) << lastLines(program->output());
        const std::string box = shownErrorBox(home + "/refusal-" + std::to_string(refusals) + ".png");
        EXPECT_FALSE(box.empty()) << lastLines(program->output());
        std::string found;
        harness.runTool({"xdotool", "search", "--onlyvisible", "--name", "^Error$"}, found);
        EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 1) << found;
        return box;
    }
    // The reasons of the refusals logged so far, one each.
    std::multiset<std::string> refusals()
    {
        std::multiset<std::string> reasons;
        const std::string& output = program->output();
        for (size_t at = output.find(kRefusal); at != std::string::npos; at = output.find(kRefusal, at + 1))
        {
            const size_t start = at + std::string(kRefusal).size();
            reasons.insert(output.substr(start, output.find('\n', start) - start));
        }
        return reasons;
    }

    const std::string downloads = home + "/Downloads";
};
} // namespace

// Each file in turn: a refused one shows one box with its reason, which the
// user closes; a project opens, whatever the case of its extension or a
// colon in its name, named relative to the later start's folder.
TEST_F(LaterStartFiles, EachFileOpensOrGetsOneBoxWithItsReason)
{
    const struct
    {
        std::string argument;
        std::string handed;
        // The box's text after the file's name; empty: the project opens.
        std::string reason;
    } rows[] = {
        {"random.bin", downloads + "/random.bin", "\"random.bin\": it is not a project file"},
        {downloads + "/Gone.cblk", downloads + "/Gone.cblk", "\"Gone.cblk\": the file does not exist"},
        {"Folder.cblk", downloads + "/Folder.cblk", "\"Folder.cblk\": it is a folder, not a file"},
        {"House.CBLK", downloads + "/House.CBLK", ""},
        {"House:v2.cblk", downloads + "/House:v2.cblk", ""},
    };
    int refused = 0;
    int opened = program->countInOutput("Opening project");
    int messages = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.argument);
        std::unique_ptr<testsupport::ChildProcess> later = laterStart(row.argument, downloads);
        expectEnded(*later);
        EXPECT_TRUE(program->waitForOutput("Message from a later start: \"" + row.handed + "\"", 60s))
            << lastLines(program->output());
        ++messages;
        if (row.reason.empty())
        {
            ++opened;
            EXPECT_TRUE(program->waitForOutput("Opening project", 120s, opened)) << lastLines(program->output());
            EXPECT_EQ(program->countInOutput("import project: " + row.handed), 1) << lastLines(program->output());
        }
        else
        {
            ++refused;
            closeErrorBox(nextBox(refused));
            EXPECT_EQ(program->countInOutput(std::string(kRefusal) + row.reason), 1) << lastLines(program->output());
        }
        EXPECT_EQ(program->countInOutput("Popup \""), refused) << lastLines(program->output());
    }
    EXPECT_EQ(program->countInOutput("Message from a later start"), messages);
    expectCleanEnd();
}

// Five refused files handed over at once: one box at a time, each with its
// reason, the next once the last is closed. Then, with a box open, the
// window's close request ends the run with 0, the box going with it.
TEST_F(LaterStartFiles, FiveAtOnceShowOneBoxAtATimeAndACloseEndsTheRun)
{
    const std::vector<std::string> files = {"random.bin", "Gone.cblk", "Folder.cblk", "Empty.cblk", "Half.cblk"};
    std::vector<std::unique_ptr<testsupport::ChildProcess>> starts;
    for (const std::string& file : files)
        starts.push_back(laterStart(file, downloads));
    for (const std::unique_ptr<testsupport::ChildProcess>& later : starts)
        expectEnded(*later);
    ASSERT_TRUE(program->waitForOutput("Message from a later start", 60s, int(files.size())))
        << lastLines(program->output());

    for (int shown = 1; shown <= int(files.size()); ++shown)
    {
        SCOPED_TRACE(shown);
        const std::string box = nextBox(shown);
        // Every file has arrived: the others wait for this box.
        EXPECT_EQ(program->countInOutput(kRefusal), shown) << lastLines(program->output());
        closeErrorBox(box);
    }
    EXPECT_EQ(refusals(), (std::multiset<std::string>{"\"random.bin\": it is not a project file",
                                                       "\"Gone.cblk\": the file does not exist",
                                                       "\"Folder.cblk\": it is a folder, not a file",
                                                       "\"Empty.cblk\": it is not a project file",
                                                       "\"Half.cblk\": the file is damaged"}))
        << lastLines(program->output());

    // A box open, the window asked to close.
    std::unique_ptr<testsupport::ChildProcess> later = laterStart("random.bin", downloads);
    expectEnded(*later);
    nextBox(int(files.size()) + 1);
    std::string failure;
    ASSERT_TRUE(harness.requestClose(window, failure)) << failure;
    EXPECT_EQ(program->waitForExit(testsupport::kProgramEnd), 0) << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("Close request while a box is open"), 1) << lastLines(program->output());
    EXPECT_EQ(testsupport::qmlWarnings(program->output()), "");
}
