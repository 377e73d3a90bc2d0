// A project file of a few megabytes whose entries announce gigabytes,
// handed over by a later start: the running program refuses it with one
// message, takes no such memory and imports nothing.
#include "../Core/Projects/DamagedArchives.h"
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "PlatformTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::lastLines;

class ArchiveLimits : public programtest::DrivenProgram
{
};
} // namespace

TEST_F(ArchiveLimits, ALaterStartsArchiveOfManyLargeEntriesIsRefused)
{
    // A project with eight picture entries of 480 MiB of zeros each, about
    // half a megabyte apiece on disk, outside the projects folder.
    const std::string fixture = testsupport::writeFixtureProject(home + "/fixture", "house");
    ASSERT_FALSE(fixture.empty());
    fs::create_directories(home + "/Downloads");
    const std::string handed = home + "/Downloads/Many.cblk";
    fs::copy_file(fixture, handed);
    std::vector<std::string> pictures;
    for (int i = 0; i < 8; ++i)
        pictures.push_back("Textures/picture" + std::to_string(i) + ".webp");
    ASSERT_TRUE(projecttest::putZeroEntries(handed, pictures, uint64_t(480) << 20));
    ASSERT_LT(fs::file_size(handed), 8u << 20);
    const std::string bytes = testsupport::readText(handed);

    // Without a project to reopen, it starts on the projects.
    ASSERT_TRUE(launch("Projects screen shown")) << lastLines(program->output());
    const std::vector<std::string> before = testsupport::projectArchives(home);
    const std::string process = std::to_string(program->pid());
    const uint64_t peak = projecttest::residentPeakBytes(process);

    std::unique_ptr<testsupport::ChildProcess> later = laterStart(handed);
    EXPECT_EQ(later->waitForExit(testsupport::kProgramEnd), 0) << lastLines(later->output());
    ASSERT_TRUE(program->waitForOutput(
        "Popup \"Error\": This file can't be opened \"Many.cblk\": the project is too large to be opened", 120s))
        << lastLines(program->output());
    EXPECT_LT(projecttest::residentPeakBytes(process) - peak, uint64_t(600) << 20);
    EXPECT_EQ(testsupport::projectArchives(home), before);
    EXPECT_TRUE(testsupport::readText(handed) == bytes) << "the handed file is left as it was";

    expectCleanEnd();
    EXPECT_EQ(program->countInOutput("Popup \""), 1) << lastLines(program->output());
    EXPECT_EQ(testsupport::projectArchives(home), before);
}
