// A checkout page finished in the system browser returns to the program
// through the desktop: the browser starts the program with the return
// address, and that later start hands it to the running program, whose print
// order hears it. A project archive handed over the same way still opens.
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long a later start took until it ended.
std::chrono::milliseconds sinceStart(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
}
} // namespace

using PaymentHandOver = programtest::DrivenProgram;

TEST_F(PaymentHandOver, ThePaymentReturnReachesTheRunningProgram)
{
    using testsupport::lastLines;
    const std::string fixture = testsupport::writeFixtureProject(harness.home() + "/fixture", "house");
    ASSERT_FALSE(fixture.empty());
    const std::string handed = harness.home() + "/Downloads/house.cblk";
    fs::create_directories(fs::path(handed).parent_path());
    fs::copy_file(fixture, handed);

    ASSERT_TRUE(launch("Projects screen shown")) << lastLines(program->output());
    const int opened = program->countInOutput("Opening project");

    // The browser's start of the program ends at once and hands the address
    // to the print order, not to the project route.
    const std::string address = "fabzat://paymentdone?authResult=AUTHORISED";
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<testsupport::ChildProcess> browserStart = laterStart(address);
    EXPECT_EQ(browserStart->waitForExit(testsupport::kProgramEnd), 0) << lastLines(browserStart->output());
    const std::chrono::milliseconds handOver = sinceStart(started);
    RecordProperty("handOverMs", int(handOver.count()));
    // The later start waits 5 s at most for the running program's answer;
    // its own start-up comes on top on a loaded machine.
    EXPECT_LT(handOver, 60s);
    EXPECT_TRUE(program->waitForOutput("FABZAT event: " + address, 30s)) << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("FABZAT event: "), 1);
    EXPECT_EQ(program->countInOutput("import project: "), 0);

    // A project archive handed over the same way is still imported and opened.
    std::unique_ptr<testsupport::ChildProcess> fileStart = laterStart(handed);
    EXPECT_EQ(fileStart->waitForExit(testsupport::kProgramEnd), 0) << lastLines(fileStart->output());
    EXPECT_TRUE(program->waitForOutput("import project: " + handed, 30s)) << lastLines(program->output());
    EXPECT_TRUE(program->waitForOutput("Opening project", 60s, opened + 1)) << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("FABZAT event: "), 1);
    EXPECT_TRUE(program->running());

    EXPECT_EQ(end(), 0) << lastLines(program->output());
}
