// The online screens without their service, as a new user meets them: the
// gallery from the projects with no service configured, the publishing
// from the plan editor with a service that refuses the connection, and the
// print and the publishing with no address configured. Each says so, with
// its cause, instead of a blank page, and the program runs on. The
// program is started without the test harness's variable that turns the web
// engine's sandbox off, as a user starts it: run as root (as on CI), it must
// turn the sandbox off itself rather than end at the first web page.
#include "DrivenProgram.h"
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "ServedFake.h"
#include "TestData.h"
#include "UiLayout.h"

#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace online_without_service_test
{
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;

// The message over the page and its retry button, in the 1024 x 600 window
// below the screen's bar.
constexpr int kMessageLeft = 212;
constexpr int kMessageTop = 262;
constexpr int kMessageWidth = 600;
constexpr int kMessageHeight = 60;
constexpr int kRetryX = 512;
constexpr int kRetryY = 352;

// The texts the screens show, as the log repeats them.
const char* const kNotConfigured = "No address of the gallery is configured, so the gallery is not available.";
const char* const kNoConnection = "The gallery cannot be reached. Check the internet connection.";
// (Its start: the texts put a no-break space before "3D".)
const char* const kPrintNotConfigured = "No address of the print service is configured";

// A loopback port nobody listens on: one the system just gave and took back.
int closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return -1;
    const int port = server.serverPort();
    server.close();
    return port;
}
} // namespace online_without_service_test

class OnlineWithoutService : public programtest::DrivenProgram
{
protected:
    // Starts the program with the web engine's sandbox left as the
    // program sets it. `as` is put before the command (a tool that changes
    // the user).
    bool launchAsAUser(const std::string& ready, std::vector<std::string> as = {},
                       const std::string& path = HD_PROGRAM_PATH)
    {
        programtest::Start how;
        how.through = std::move(as);
        how.through.insert(how.through.end(), {"env", "-u", "QTWEBENGINE_DISABLE_SANDBOX"});
        how.path = path;
        if (!launch(ready, how))
            return false;
        // Drawn before it is clicked.
        const std::string shot = home + "/started.png";
        return testsupport::waitUntil(
            [&] { return harness.settledScreenshot(window, shot) && harness.colourCount(shot) > 1; },
            std::chrono::seconds(60));
    }

    // Clicks the control that opens the screen for `purpose` and waits for
    // the message; its picture is kept. The times to the message are
    // recorded, not bounded: the screen sets no time of its own, and the
    // message follows the web engine's failed load as soon as the engine
    // reports it, which a loaded machine can make take any time.
    void expectMessageAfterClicking(int x, int y, const std::string& purpose)
    {
        using namespace online_without_service_test;
        using testsupport::lastLines;
        const std::string unavailable = "Gallery screen unavailable: " + purpose;
        const int before = program->countInOutput(unavailable);
        const std::string opened = "Gallery screen shown: " + purpose;
        const int openedBefore = program->countInOutput(opened);
        const auto clicked = std::chrono::steady_clock::now();
        ASSERT_TRUE(click(x, y)) << typed;
        ASSERT_TRUE(program->waitForOutput(opened, testsupport::kAnswerBound, openedBefore + 1))
            << lastLines(program->output());
        const auto shown = std::chrono::steady_clock::now();
        ASSERT_TRUE(program->waitForOutput(unavailable, testsupport::kAnswerBound, before + 1))
            << lastLines(program->output());
        const auto now = std::chrono::steady_clock::now();
        const auto ms = [](std::chrono::steady_clock::duration span) {
            return int(std::chrono::duration_cast<std::chrono::milliseconds>(span).count());
        };
        RecordProperty("messageAfterClickMs", ms(now - clicked));
        RecordProperty("messageAfterScreenMs", ms(now - shown));

        // The message and the retry are drawn (more than the plain
        // background) where the page would be, on the screen's background
        // (the screen is drawn, not only told in the log).
        const std::string shot = home + "/" + purpose + "-unavailable.png";
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                return harness.settledScreenshot(window, shot) &&
                       harness.colourCount(shot, kMessageLeft, kMessageTop, kMessageWidth, kMessageHeight) > 1 &&
                       harness.colourCount(shot, kRetryX - 60, kRetryY - 12, 120, 24) > 1 && onBackground(shot);
            },
            testsupport::kAnswerBound))
            << shot;
        EXPECT_TRUE(program->running()) << lastLines(program->output());
    }

    // The corners of the message's area show the screen's background.
    bool onBackground(const std::string& shot)
    {
        for (const std::array<int, 3>& pixel : harness.pixels(shot, {{100, 150}, {900, 150}, {100, 450}, {900, 450}}))
            if (std::abs(pixel[0] - 0xee) > 2 || std::abs(pixel[1] - 0xf1) > 2 || std::abs(pixel[2] - 0xf5) > 2)
                return false;
        return true;
    }

    // Run as root, the start says once that the web engine has no sandbox.
    void expectRootWarning()
    {
        if (::geteuid() != 0)
            return;
        EXPECT_EQ(program->countInOutput("Running as root: the web pages"), 1) << testsupport::lastLines(program->output());
    }
};

// No service configured: the gallery from the projects says it cannot be
// reached, its retry asks again (and says so again), and "Back" returns to
// the projects.
TEST_F(OnlineWithoutService, TheGalleryWithoutServiceSaysSoAndOffersARetry)
{
    using namespace online_without_service_test;
    using testsupport::lastLines;
    ASSERT_TRUE(launchAsAUser("Projects screen shown")) << lastLines(program->output());
    expectMessageAfterClicking(ui::kGallery.x, ui::kGallery.y, "gallery");
    EXPECT_TRUE(program->waitForOutput("Service setting \"gallery.production\" is missing", 5s));
    EXPECT_EQ(program->countInOutput("Gallery screen unavailable: gallery: " + std::string(kNotConfigured)), 1)
        << lastLines(program->output());

    ASSERT_TRUE(click(kRetryX, kRetryY)) << typed;
    EXPECT_TRUE(program->waitForOutput("Gallery screen retries: gallery", testsupport::kAnswerBound))
        << lastLines(program->output());
    EXPECT_TRUE(program->waitForOutput("Gallery screen unavailable: gallery", testsupport::kAnswerBound, 2))
        << lastLines(program->output());

    ASSERT_TRUE(click(ui::kGalleryBack.x, ui::kGalleryBack.y)) << typed;
    EXPECT_TRUE(program->waitForOutput("Gallery screen left", testsupport::kAnswerBound))
        << lastLines(program->output());
    EXPECT_TRUE(program->running());
    expectRootWarning();
    expectCleanEnd();
}

// A service that refuses the connection: "Publish" says the gallery cannot
// be reached instead of a blank page, and the program runs on.
TEST_F(OnlineWithoutService, PublishingToARefusingServiceSaysSo)
{
    using namespace online_without_service_test;
    using testsupport::lastLines;
    ASSERT_FALSE(testsupport::writeFixtureProject(home, "Fixture house").empty());
    const int port = closedPort();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(programtest::writeServices(home, "gallery.production = http://127.0.0.1:" + std::to_string(port) + "\n"));
    ASSERT_TRUE(launchAsAUser("View ready: plan")) << lastLines(program->output());
    expectMessageAfterClicking(ui::kPublish.x, ui::kPublish.y, "publish");
    EXPECT_TRUE(program->waitForOutput("Gallery page failed: http://127.0.0.1:" + std::to_string(port), 5s))
        << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("Gallery screen unavailable: publish: " + std::string(kNoConnection)), 1)
        << lastLines(program->output());
    expectRootWarning();
    expectCleanEnd();
}

// No service address configured: "Print in 3D" and "Publish" say that no
// address is configured, not to check the internet connection, which
// could not help.
TEST_F(OnlineWithoutService, WithoutAnAddressPrintAndPublishNameTheCause)
{
    using namespace online_without_service_test;
    using testsupport::lastLines;
    ASSERT_FALSE(testsupport::writeFixtureProject(home, "Fixture house").empty());
    ASSERT_TRUE(launchAsAUser("View ready: plan")) << lastLines(program->output());

    expectMessageAfterClicking(ui::kPublish.x, ui::kPublish.y, "publish");
    EXPECT_EQ(program->countInOutput("Gallery screen unavailable: publish: " + std::string(kNotConfigured)), 1)
        << lastLines(program->output());
    ASSERT_TRUE(click(ui::kGalleryBack.x, ui::kGalleryBack.y)) << typed;
    ASSERT_TRUE(program->waitForOutput("Gallery screen left", testsupport::kAnswerBound))
        << lastLines(program->output());
    // The plan drawn again before its button is clicked.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return harness.settledScreenshot(window, home + "/plan.png") && !onBackground(home + "/plan.png"); },
        testsupport::kAnswerBound));

    ASSERT_TRUE(click(ui::kPrint3D)) << typed;
    ASSERT_TRUE(program->waitForOutput("Print popup shown: printNoConnectionPopup: ", testsupport::kAnswerBound))
        << lastLines(program->output());
    EXPECT_TRUE(program->waitForOutput("Print popup shown: printNoConnectionPopup: Service not configured: " +
                                           std::string(kPrintNotConfigured),
                                       5s))
        << lastLines(program->output());
    // The popup drawn: its white box over the darkened screen.
    const std::string shot = home + "/print-not-configured.png";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            if (!harness.settledScreenshot(window, shot))
                return false;
            const std::vector<std::array<int, 3>> pixels = harness.pixels(shot, {{280, 330}, {745, 330}, {100, 300}});
            return pixels.size() == 3 && pixels[0] == std::array<int, 3>{255, 255, 255} &&
                   pixels[1] == std::array<int, 3>{255, 255, 255} && pixels[2][0] < 200;
        },
        testsupport::kAnswerBound))
        << shot;
    ASSERT_TRUE(click(ui::kPrintPopupOk)) << typed;
    ASSERT_TRUE(program->waitForOutput("Print order left", testsupport::kAnswerBound))
        << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("Check the internet connection"), 0) << lastLines(program->output());
    expectCleanEnd();
}

// Run by root, the same gallery as an ordinary user (the system's "nobody",
// owning the private home): the web engine keeps its sandbox, no warning
// is logged, and the message shows as well.
TEST_F(OnlineWithoutService, AsAnOrdinaryUserTheGallerySaysSoToo)
{
    using testsupport::lastLines;
    if (::geteuid() != 0)
        GTEST_SKIP() << "not run as root: the other tests already run as an ordinary user";
    // The home is the user's, and the test's private temporary folder
    // holding it may be passed through.
    std::string output;
    ASSERT_EQ(harness.runTool({"chown", "-R", "65534:65534", home}, output), 0) << output;
    ASSERT_EQ(harness.runTool({"chmod", "o+x", std::filesystem::path(home).parent_path().string()}, output), 0)
        << output;
    const std::vector<std::string> nobody{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    // A build in a folder closed to other users (a checkout in root's home)
    // cannot be run by them: the user then runs a copy of the program and
    // of the package it reads beside itself.
    std::string path = HD_PROGRAM_PATH;
    std::vector<std::string> probe = nobody;
    probe.insert(probe.end(), {"test", "-x", path});
    if (harness.runTool(probe, output) != 0)
    {
        const std::filesystem::path copy = std::filesystem::path(home).parent_path() / "program";
        const std::filesystem::path built = std::filesystem::path(path).parent_path();
        std::filesystem::create_directories(copy);
        for (const std::filesystem::path& file : {std::filesystem::path(path).filename(),
                                                  std::filesystem::path("resources.obb")})
            std::filesystem::copy_file(built / file, copy / file, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(harness.runTool({"chmod", "-R", "a+rX", copy.string()}, output), 0) << output;
        path = (copy / std::filesystem::path(path).filename()).string();
    }
    ASSERT_TRUE(launchAsAUser("Projects screen shown", nobody, path)) << lastLines(program->output());
    expectMessageAfterClicking(testsupport::uilayout::kGallery.x, testsupport::uilayout::kGallery.y, "gallery");
    EXPECT_EQ(program->countInOutput("Running as root"), 0);
    expectCleanEnd();
}
