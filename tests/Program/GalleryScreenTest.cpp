// The online gallery end to end, reached as a user reaches it: from the
// projects the gallery's start page, whose card downloads a project into
// the projects; from the plan editor the house published through the upload
// page. The gallery and the model-hosting service are the scripted fake,
// served by a thread of the test and named by the deployment file in the
// program's private home.
#include "FixtureProject.h"
#include "ProgramHarness.h"
#include "ScriptedService.h"
#include "DrivenProgram.h"
#include "ServedFake.h"
#include "TestData.h"
#include "UiLayout.h"

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gallery_screen_test
{
namespace fs = std::filesystem;
namespace ui = testsupport::uilayout;
using namespace std::chrono_literals;

const char* const kModelUid = "abc123";

// The card of the start page fills the middle of the view in this colour.
constexpr std::array<int, 3> kCardColour{240, 176, 48};
constexpr int kCardX = 512;
constexpr int kCardY = 300;

// The start page: one project card whose "download" link has the program
// fetch the card's archive from the gallery.
const char* const kStartPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Gallery</title>
<style>
body { margin: 0; background: #1d4f91; font-family: sans-serif; }
#card { position: fixed; left: 10%; top: 40px; width: 80%; height: 400px; display: block;
        background: #f0b030; color: #202020; font-size: 40px; line-height: 400px; text-align: center;
        text-decoration: none; }
</style></head>
<body><a id="card" href="#">download</a>
<script>
document.getElementById('card').onclick = function (event) {
    event.preventDefault();
    location.hash = 'go&key=download_project&value=' + location.origin + '/p/house.cblk';
};
</script></body></html>)";

// The upload page (plain or VR): once the program has handed it the house,
// it asks for the model upload, and it takes the uploaded model's id (none
// after a failed upload) as the project's gallery id.
const char* const kUploadPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Upload</title>
<style>body { margin: 0; background: #3a7d44; }</style></head>
<body><h1>Upload</h1>
<script>
window.onApplicationLoaded = function () {
    location.hash = 'go&key=upload_sketchfab';
};
window.modelUploaded = function (uid, uri) {
    if (uid !== 'undefined')
        location.hash = 'go&key=set_project_id&value=' + uid;
};
</script></body></html>)";

bool closeTo(const std::array<int, 3>& colour, const std::array<int, 3>& expected)
{
    for (int channel = 0; channel < 3; ++channel)
        if (std::abs(colour[channel] - expected[channel]) > 24)
            return false;
    return true;
}

using programtest::readBytes;
using programtest::ServedFake;
using programtest::writeBytes;
using programtest::writeServices;
} // namespace gallery_screen_test

// The program in a private home with a display of its own, driven by
// clicks at the layout table's places.
class GalleryScreen : public programtest::DrivenProgram
{
protected:
    // The fixture room's plan editor against a fake whose model hosting
    // answers with the status and body; "publish" clicked, the upload page
    // loaded. The fixture room passes the VR viewer's checks: the VR
    // variant.
    bool publish(const QByteArray& status, const QByteArray& body)
    {
        using namespace gallery_screen_test;
        archive = testsupport::writeFixtureProject(home, "Fixture house");
        fake = std::make_unique<ServedFake>([status, body](testsupport::ScriptedService& service) {
            service.script("GET", "vr", {testsupport::ScriptedReply::page(kUploadPage)});
            service.script("GET", "project/upload", {testsupport::ScriptedReply::page(kUploadPage)});
            service.script("POST", "v3/models", {testsupport::ScriptedReply::answer(status, body)});
        });
        const std::string base = fake->serve();
        return !archive.empty() && !base.empty() &&
               writeServices(home, "gallery.production = " + fake->origin() + "\nhosting.base = " + base +
                                       "\nhosting.token = 0123456789abcdef0123456789abcdef\ncontent.base = " + base +
                                       "content/\n") &&
               launch("View ready: plan") && click(ui::kPublish.x, ui::kPublish.y) &&
               program->waitForOutput("Gallery screen shown: publish", std::chrono::seconds(30)) &&
               program->waitForOutput("Gallery page loaded: " + fake->origin() + "/vr", std::chrono::seconds(120)) &&
               fake->requests("GET", "project/upload/0").empty();
    }
    // The upload requests the fake received once there is one, within two
    // minutes (the house is exported first).
    std::vector<testsupport::HttpRequest> uploads()
    {
        std::vector<testsupport::HttpRequest> found;
        testsupport::waitUntil(
            [&] {
                found = fake->requests("POST", "v3/models");
                return !found.empty();
            },
            std::chrono::seconds(120));
        return found;
    }
    // The project's metadata as protoc decodes it from the archive.
    std::string metadata()
    {
        const std::string decode = "unzip -p '" + archive + "' project.meta | '" + HD_PROTOC + "' --proto_path='" +
                                   HD_SCHEMA_ROOT + "' --decode=proto.core.ProjectMetaData Core/core.proto";
        std::string meta;
        harness.runTool({"sh", "-c", decode}, meta);
        return meta;
    }

    // The publishing's project archive and fake (stopped before the Qt
    // application it needs goes).
    std::string archive;
    std::unique_ptr<gallery_screen_test::ServedFake> fake;
};

// From the projects, the gallery's start page; its card's "download" puts
// the card's project among the projects, whose tile shows once back. The
// same download again, and "open" leaves the gallery for the plan editor
// of the downloaded project.
TEST_F(GalleryScreen, TheStartPagesCardDownloadsAProjectIntoTheProjects)
{
    using namespace gallery_screen_test;
    using testsupport::lastLines;
    const std::string fixture = testsupport::writeFixtureProject(home + "/fixture", "house");
    ASSERT_FALSE(fixture.empty());
    const QByteArray archive = QByteArray::fromStdString(readBytes(fixture));
    ServedFake fake([&archive](testsupport::ScriptedService& service) {
        service.script("GET", "gallery", {testsupport::ScriptedReply::page(kStartPage)});
        service.script("GET", "p/house.cblk", {testsupport::ScriptedReply::answer("200 OK", archive)});
    });
    ASSERT_FALSE(fake.serve().empty());
    ASSERT_TRUE(writeServices(home, "gallery.production = " + fake.origin() + "\n"));

    ASSERT_TRUE(launch("Projects screen shown")) << lastLines(program->output());
    const std::string projectsShot = home + "/projects.png";
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return harness.settledScreenshot(window, projectsShot) && harness.colourCount(projectsShot) > 1; },
        60s));
    const size_t archivesBefore = testsupport::projectArchives(home).size();

    // The gallery opened from the projects; true once its start page shows:
    // the card's colour where the card lies. The time from the click to the
    // first such picture is kept.
    const std::string galleryShot = home + "/gallery.png";
    int firstPaintMs = -1;
    const auto openGallery = [&] {
        const int opened = program->countInOutput("Gallery screen shown: gallery");
        const auto clicked = std::chrono::steady_clock::now();
        if (!click(ui::kGallery.x, ui::kGallery.y) ||
            !program->waitForOutput("Gallery screen shown: gallery", 30s, opened + 1))
            return false;
        const bool painted = testsupport::waitUntil(
            [&] {
                if (!harness.screenshot(window, galleryShot))
                    return false;
                const std::vector<std::array<int, 3>> colours = harness.pixels(galleryShot, {{kCardX, kCardY}});
                return colours.size() == 1 && closeTo(colours[0], kCardColour);
            },
            120s);
        if (firstPaintMs < 0)
            firstPaintMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - clicked)
                                   .count());
        return painted;
    };
    // "download" on the card: one more archive among the projects within
    // 30 s, the transfer shown to its end, and "open" offered.
    const auto download = [&](size_t archives) {
        const int ended = program->countInOutput("Gallery transfer progress: 1");
        const std::string downloadedShot = home + "/downloaded.png";
        return click(kCardX, kCardY) &&
               testsupport::waitUntil(
                   [&] { return testsupport::projectArchives(home).size() == archives; }, 30s) &&
               program->waitForOutput("Gallery transfer progress: 1", 30s, ended + 1) &&
               testsupport::waitUntil(
                   [&] {
                       return harness.screenshot(window, downloadedShot) &&
                              harness.colourCount(downloadedShot, ui::kGalleryOpen.x - 50, ui::kGalleryOpen.y - 12,
                                                  100, 24) > 1;
                   },
                   30s);
    };

    ASSERT_TRUE(openGallery()) << typed << lastLines(program->output());
    RecordProperty("firstGalleryPagePaintedMs", firstPaintMs);
    std::printf("first gallery page painted %d ms after the click\n", firstPaintMs);
    EXPECT_GT(harness.differingShare(projectsShot, galleryShot), 0.3);
    EXPECT_EQ(fake.requests("GET", "gallery").size(), 1u);
    EXPECT_TRUE(download(archivesBefore + 1)) << typed << lastLines(program->output());
    EXPECT_EQ(fake.requests("GET", "p/house.cblk").size(), 1u);

    // Back on the projects, its tile beside the new project's.
    const int shown = program->countInOutput("Projects screen shown");
    ASSERT_TRUE(click(ui::kGalleryBack.x, ui::kGalleryBack.y)) << typed;
    ASSERT_TRUE(program->waitForOutput("Projects screen shown", 30s, shown + 1)) << lastLines(program->output());
    const std::string backShot = home + "/back.png";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return harness.settledScreenshot(window, backShot) &&
                   harness.colourCount(backShot, ui::kGridLeft + ui::kTileWidth + 8, ui::kGridTop + 8,
                                       ui::kTileWidth - 16, ui::kTileHeight - 16) > 1;
        },
        60s))
        << lastLines(program->output());

    // Downloaded again and opened: the plan editor, no projects screen.
    ASSERT_TRUE(openGallery()) << typed << lastLines(program->output());
    ASSERT_TRUE(download(archivesBefore + 2)) << typed << lastLines(program->output());
    const int shownBeforeOpen = program->countInOutput("Projects screen shown");
    ASSERT_TRUE(click(ui::kGalleryOpen.x, ui::kGalleryOpen.y)) << typed;
    EXPECT_TRUE(program->waitForOutput("Gallery screen opens the downloaded project", 30s))
        << lastLines(program->output());
    const std::string openedShot = home + "/opened.png";
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            if (!harness.settledScreenshot(window, openedShot))
                return false;
            const std::vector<std::array<int, 3>> colours = harness.pixels(openedShot, {{kCardX, kCardY}});
            return colours.size() == 1 && !closeTo(colours[0], kCardColour);
        },
        60s));
    EXPECT_EQ(program->countInOutput("Projects screen shown"), shownBeforeOpen);
    expectCleanEnd();
}

// The upload page gets the house, has it uploaded as a model (the OBJ
// zipped under the project's name) and keeps the model's id as the
// project's gallery id; the bar's transfer reaches its end.
TEST_F(GalleryScreen, PublishingUploadsTheHouseAndKeepsTheGalleryId)
{
    using namespace gallery_screen_test;
    using testsupport::lastLines;
    ASSERT_TRUE(publish("201 Created", QByteArray("{\"uid\":\"") + kModelUid + "\",\"uri\":\"https://models.example/" +
                                           kModelUid + "\"}"))
        << typed << lastLines(program->output());

    const std::vector<testsupport::HttpRequest> requests = uploads();
    ASSERT_EQ(requests.size(), 1u) << lastLines(program->output());
    std::vector<testsupport::MultipartPart> parts;
    ASSERT_TRUE(testsupport::readMultipart(requests[0].header("Content-Type"), requests[0].body, parts));
    const testsupport::MultipartPart* model = nullptr;
    for (const testsupport::MultipartPart& part : parts)
        if (part.name == "modelFile")
            model = &part;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parameters.count("filename") ? model->parameters.at("filename") : "", "Fixture house.zip");
    const std::string zip = home + "/model.zip";
    ASSERT_TRUE(writeBytes(zip, model->bytes.toStdString()));
    std::string listing;
    EXPECT_EQ(harness.runTool({"unzip", "-l", zip}, listing), 0) << listing;
    EXPECT_NE(listing.find("export.obj"), std::string::npos) << listing;
    EXPECT_TRUE(program->waitForOutput("Gallery transfer done: upload", 60s)) << lastLines(program->output());
    EXPECT_TRUE(program->waitForOutput("Gallery transfer progress: 1", 60s)) << lastLines(program->output());

    // The model's id, handed back to the page, is the project's gallery id.
    const std::string expected = std::string("gallery_id: \"") + kModelUid + "\"";
    EXPECT_TRUE(testsupport::waitUntil([&] { return metadata().find(expected) != std::string::npos; }, 30s))
        << metadata() << lastLines(program->output());
    expectCleanEnd();
}

// A refused upload ends the transfer as failed: the bar never fills, and
// the page, told of no model, gives the project no gallery id.
TEST_F(GalleryScreen, ARefusedUploadShowsTheTransferFailed)
{
    using testsupport::lastLines;
    ASSERT_TRUE(publish("500 Internal Server Error", "{}")) << typed << lastLines(program->output());
    EXPECT_EQ(uploads().size(), 1u) << lastLines(program->output());
    EXPECT_TRUE(program->waitForOutput("Gallery transfer failed: upload", 60s)) << lastLines(program->output());
    EXPECT_EQ(program->countInOutput("Gallery transfer progress: 1"), 0);
    EXPECT_NE(metadata().find("gallery_id: \"\""), std::string::npos) << metadata();
    expectCleanEnd();
}
