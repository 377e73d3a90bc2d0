// The gallery pages' commands without a web engine: how a page address is
// read into a command, which pages may command the program at all, the
// project's gallery identity, the links a page may open, the project
// download from the scripted fake gallery, and the upload pages' script.
#include "GUI_QML/GalleryWebView.h"

#include "Core/Application/VRExportData.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Exports/OutsideTool.h"
#include "GUI_QML/GalleryWebViewCustomSchemeHandler.h"
#include "GUI_QML/GalleryWebViewListener.h"
#include "GalleryFake.h"
#include "PlatformTestSupport.h"
#include "Projects/ProjectManagerTestPeer.h"
#include "QmlContextEngine.h"
#include "TestHttpServer.h"

#include <QDesktopServices>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace gallerybridgetest
{
bool logged(const std::string& text)
{
    const std::vector<std::string> lines = testsupport::LogCapture::texts();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Keeps every URL handed to it.
class RecordingListener : public qml::GalleryWebViewListener
{
public:
    void galleryWebViewCustomSchemeEvent(QUrl url) override { urls.push_back(url.toString().toStdString()); }
    std::vector<std::string> urls;
};
} // namespace gallerybridgetest

// The fake gallery on 127.0.0.1 as the production gallery, a temporary
// folder as the system's, the program's resources and a current project.
class GalleryBridge : public ::testing::Test
{
protected:
    GalleryBridge()
    {
        core::ProjectManagerTestPeer::setCurrentProject(manager, &project);
    }
    ~GalleryBridge() override { core::ProjectManagerTestPeer::setCurrentProject(manager, nullptr); }

    // A page address of the gallery carrying the text after "#".
    QString page(const std::string& fragment) const
    {
        return QString::fromStdString(gallery.origin() + "/gallery/home#" + fragment);
    }

    bool mQtApplication = (qmltest::ensureQtApplication(), true);
    testsupport::TemporaryFolder folder;
    bool mTemporaryMade = std::filesystem::create_directories(folder / "tmp");
    testsupport::ScopedEnvironment temporary{"TMPDIR", folder / "tmp"};
    gallerytest::FakeGallery gallery;
    gallerytest::GallerySettings settings{gallery.origin()};
    testsupport::LogCapture capture;
    gallerytest::GalleryPlatform platform{HD_RESOURCE_ROOT, folder.path()};
    core::ProjectManager manager;
    core::Project project;
};

// Key and value as the page writes them: the value runs to the end, later
// parameters included; only "console_log" decodes it; a fake reload and a
// URL without key change nothing.
TEST_F(GalleryBridge, AddressesAreReadIntoCommands)
{
    struct Case
    {
        std::string fragment;
        std::vector<std::string> expectedLines;
    };
    const std::vector<Case> cases = {
        {"go&key=analytics&value=open_gallery&param=home",
         {"analyticsLogEvent eventId=\"open_gallery\" parameters=[\"value\":\"home\"]"}},
        {"go&key=analytics&value=open_gallery", {"analyticsLogEvent eventId=\"open_gallery\" parameters=[]"}},
        {"go&key=close_gallery&source=menu",
         {"GalleryWebView::callNativeCodeFromWebView : close_gallery&source=menu"}},
        {"go&key=console_log&value=a%20b&c=d",
         {"GalleryWebView::callNativeCodeFromWebView : console_log -> a%20b&c=d", "WebView Log : a b&c=d"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fragment);
        testsupport::LogCapture::lines().clear();
        qml::GalleryWebView item;
        item.setVisible(true);
        item.__urlHasChanged(page(c.fragment));
        for (const std::string& line : c.expectedLines)
            EXPECT_TRUE(gallerybridgetest::logged(line)) << line;
        // No case closes the gallery: an unknown key is only logged.
        EXPECT_TRUE(item.isVisible());
    }

    for (const std::string fragment : {"gallery_fake_reload&key=close_gallery", "go&value=x&key=close_gallery",
                                       "go&nokey=close_gallery"})
    {
        SCOPED_TRACE(fragment);
        testsupport::LogCapture::lines().clear();
        qml::GalleryWebView item;
        item.setVisible(true);
        item.__urlHasChanged(page(fragment));
        EXPECT_TRUE(item.isVisible());
        EXPECT_FALSE(gallerybridgetest::logged("callNativeCodeFromWebView"));
    }

    qml::GalleryWebView item;
    item.setVisible(true);
    item.setEditingProject(true);
    item.__urlHasChanged(page("go&key=close_gallery&value=17"));
    EXPECT_FALSE(item.isVisible());
    EXPECT_FALSE(item.editingProject());
}

// The owner id always changes; the creator id only while it is empty.
TEST_F(GalleryBridge, OwnerIdBecomesCreatorIdOnlyOnce)
{
    struct Case
    {
        std::string creator;
        std::string expectedCreator;
    };
    for (const Case& c : std::vector<Case>{{"", "u1"}, {"c0", "c0"}})
    {
        SCOPED_TRACE(c.creator);
        project.setGalleryCreatorId(c.creator);
        project.setGalleryOwnerId("old");
        qml::GalleryWebView item;
        item.__urlHasChanged(page("go&key=set_owner_id&value=u1"));
        EXPECT_EQ(project.getGalleryOwnerId(), "u1");
        EXPECT_EQ(project.getGalleryCreatorId(), c.expectedCreator);
    }
}

// Only a document of the chosen gallery origin commands the program: another
// host, another port or a local file is ignored and logged.
TEST_F(GalleryBridge, OnlyTheGalleryOriginCommands)
{
    const std::string origin = gallery.origin();
    const std::string port = origin.substr(origin.rfind(':') + 1);
    struct Case
    {
        std::string url;
        bool runs;
    };
    const std::vector<Case> cases = {
        {origin + "/gallery#go&key=close_gallery", true},
        {"http://localhost:" + port + "/gallery#go&key=close_gallery", false},
        {"http://127.0.0.1:" + std::to_string(std::stoi(port) + 1) + "/gallery#go&key=close_gallery", false},
        {"https://127.0.0.1:" + port + "/gallery#go&key=close_gallery", false},
        {"file:///tmp/page.html#go&key=close_gallery", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        testsupport::LogCapture::lines().clear();
        qml::GalleryWebView item;
        item.setVisible(true);
        item.__urlHasChanged(QString::fromStdString(c.url));
        EXPECT_EQ(item.isVisible(), !c.runs);
        EXPECT_EQ(gallerybridgetest::logged("not a page of the gallery"), !c.runs);
    }

    // A foreign page never receives the project's archive; the gallery does.
    qml::GalleryWebView item;
    QSignalSpy scripts(&item, &qml::GalleryWebView::jsInjected);
    item.__urlHasChanged(QStringLiteral("http://evil.example.test/#go&key=update_project_data"));
    EXPECT_EQ(scripts.count(), 0);
    item.__urlHasChanged(page("go&key=update_project_data"));
    ASSERT_EQ(scripts.count(), 1);
    EXPECT_TRUE(scripts.at(0).at(0).toString().startsWith(QStringLiteral("updatedProjectData = '")));
}

// Web addresses and the program's own schemes are opened; local files and
// scripts are not.
TEST_F(GalleryBridge, OnlyWebAndOwnSchemesAreOpened)
{
    gallerybridgetest::RecordingListener listener;
    for (const char* scheme : {"http", "https", "x-bridge-test"})
        qml::GalleryWebViewCustomSchemeHandler::registerScheme(scheme, &listener);
    qml::GalleryWebView item;
    // What would go to the system instead lands in this spy.
    QSignalSpy system(&item, &qml::GalleryWebView::customSchemeEvent);
    for (const char* scheme : {"file", "javascript"})
        QDesktopServices::setUrlHandler(scheme, &item, "customSchemeEvent");
    for (const std::string value : {"https://example.test/a", "x-bridge-test:paid?order=3", "file:///etc/passwd",
                                    "javascript:alert(1)"})
        item.__urlHasChanged(page("go&key=open_url&value=" + value));
    for (const char* scheme : {"http", "https", "x-bridge-test"})
        qml::GalleryWebViewCustomSchemeHandler::unregisterScheme(scheme);
    for (const char* scheme : {"file", "javascript"})
        QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(listener.urls, (std::vector<std::string>{"https://example.test/a", "x-bridge-test:paid?order=3"}));
    EXPECT_EQ(system.count(), 0);
}

// Whatever ids a page sends, no folder outside the gallery folder is
// deleted: ids that could name one are refused and the project keeps its id.
TEST_F(GalleryBridge, HostileProjectIdsDeleteNothingOutsideTheGallery)
{
    const std::string canary = folder / "tmp/x";
    std::filesystem::create_directories(canary);
    testsupport::writeText(canary + "/keep.txt", "canary");
    const std::string galleryRoot = platform.temporaryPath() + "/Cblk_Gallery";
    std::filesystem::create_directories(galleryRoot + "/first");
    project.setGalleryId("first");

    qml::GalleryWebView item;
    for (const std::string value : {"../../x", "/etc", "..", "a/../../x"})
    {
        SCOPED_TRACE(value);
        item.__urlHasChanged(page("go&key=set_project_id&value=" + value));
        EXPECT_EQ(project.getGalleryId(), "first");
    }
    EXPECT_TRUE(std::filesystem::exists(galleryRoot + "/first"));

    // A gallery id is taken: the folder of the id before it goes.
    item.__urlHasChanged(page("go&key=set_project_id&value=second"));
    EXPECT_EQ(project.getGalleryId(), "second");
    EXPECT_FALSE(std::filesystem::exists(galleryRoot + "/first"));
    // Leaving the gallery: the empty id.
    item.__urlHasChanged(page("go&key=set_project_id&value="));
    EXPECT_EQ(project.getGalleryId(), "");
    EXPECT_EQ(testsupport::readText(canary + "/keep.txt"), "canary");

    // A gallery folder that is a link to a folder outside is not followed.
    std::filesystem::create_directory_symlink(canary, galleryRoot + "/linked");
    project.setGalleryId("linked");
    item.__urlHasChanged(page("go&key=set_project_id&value=third"));
    EXPECT_EQ(testsupport::readText(canary + "/keep.txt"), "canary");
}

// The archive downloads from the gallery into the temporary folder and is
// renamed to the announced name, only in its file name; a refused or failed
// download imports nothing.
TEST_F(GalleryBridge, ProjectsDownloadFromTheGalleryOnly)
{
    gallery.service.script("GET", "p/house.cblk", {testsupport::ScriptedReply::answer("200 OK", "zip bytes")});
    const std::string temporaryFolder = platform.temporaryPath();
    const auto download = [&](qml::GalleryWebView& item, const std::string& name, const std::string& path) {
        QSignalSpy downloading(&item, &qml::GalleryWebView::isDownloadingProject);
        if (!name.empty())
            item.__urlHasChanged(page("go&key=set_download_project_name&value=" + name));
        item.__urlHasChanged(page("go&key=download_project&value=" + gallery.origin() + path));
        EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return downloading.count() == 2; }, 30000));
        return downloading.count() == 2 ? downloading.at(1).at(0).toBool() : true;
    };

    {
        qml::GalleryWebView item;
        EXPECT_FALSE(download(item, "My%20house", "/p/house.cblk"));
        EXPECT_EQ(testsupport::readText(temporaryFolder + "/My house.cblk"), "zip bytes");
        EXPECT_FALSE(std::filesystem::exists(temporaryFolder + "/house.cblk"));
    }
    {
        qml::GalleryWebView item;
        EXPECT_FALSE(download(item, "", "/p/house.cblk"));
        EXPECT_EQ(testsupport::readText(temporaryFolder + "/house.cblk"), "zip bytes");
    }
    {
        // The failure: no file, the error page.
        qml::GalleryWebView item;
        QSignalSpy errors(&item, &qml::GalleryWebView::urlLoadingError);
        gallery.service.script("GET", "p/gone.cblk", {testsupport::ScriptedReply::answer("404 Not Found", "")});
        EXPECT_FALSE(download(item, "Gone", "/p/gone.cblk"));
        EXPECT_EQ(errors.count(), 1);
        EXPECT_FALSE(std::filesystem::exists(temporaryFolder + "/Gone.cblk"));
    }

    // Refused before anything is fetched: a capital extension, another origin.
    const size_t fetched = gallery.service.requestsTo("GET", "p/").size();
    qml::GalleryWebView item;
    QSignalSpy downloading(&item, &qml::GalleryWebView::isDownloadingProject);
    testsupport::LogCapture::lines().clear();
    item.__urlHasChanged(page("go&key=download_project&value=" + gallery.origin() + "/p/house.CBLK"));
    EXPECT_TRUE(gallerybridgetest::logged("Invalid extension " + gallery.origin() + "/p/house.CBLK"));
    item.__urlHasChanged(page("go&key=download_project&value=http://elsewhere.example.test/p/house.cblk"));
    EXPECT_EQ(downloading.count(), 0);
    EXPECT_EQ(gallery.service.requestsTo("GET", "p/").size(), fetched);
}

// A temporary folder whose path holds the file's name: only the file is
// renamed, the folder part stays.
TEST_F(GalleryBridge, RenamingTheDownloadKeepsItsFolder)
{
    const std::string tricky = folder / "house.cblk.d";
    std::filesystem::create_directories(tricky);
    testsupport::ScopedEnvironment inside{"TMPDIR", tricky};
    gallerytest::GalleryPlatform trickyPlatform{HD_RESOURCE_ROOT, folder.path()};
    gallery.service.script("GET", "p/house.cblk", {testsupport::ScriptedReply::answer("200 OK", "zip bytes")});
    const std::string temporaryFolder = trickyPlatform.temporaryPath();
    ASSERT_NE(temporaryFolder.find("house.cblk"), std::string::npos);

    qml::GalleryWebView item;
    QSignalSpy downloading(&item, &qml::GalleryWebView::isDownloadingProject);
    item.__urlHasChanged(page("go&key=set_download_project_name&value=Villa"));
    item.__urlHasChanged(page("go&key=download_project&value=" + gallery.origin() + "/p/house.cblk"));
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return downloading.count() == 2; }, 30000));
    EXPECT_EQ(testsupport::readText(temporaryFolder + "/Villa.cblk"), "zip bytes");
}

// The upload pages over the same fixture.
class GalleryUploadPage : public GalleryBridge
{
};

// The upload page of a project outside the gallery, and the script it gets:
// "[]" as VR checks, texts a page reads back whole, and without a project
// only the page set-up and the top bar.
TEST_F(GalleryUploadPage, CarriesTheProjectAndItsTexts)
{
    HD_REQUIRE_TOOL(HD_NODE, "node");
    project.setName("O'Brien \"house\"");
    project.setContributors("a</script>b");
    qml::GalleryWebView item;
    QSignalSpy requests(&item, &qml::GalleryWebView::urlLoadingBegan);
    item.loadUploadPage();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toString().toStdString(), gallery.origin() + "/project/upload/0");
    EXPECT_TRUE(item.editingProject());

    const QString script = item.getJSCodeToExecuteAfterLoading(false);
    EXPECT_TRUE(script.contains(QStringLiteral("JSON.parse(\"[]\")")));
    const std::string prelude = "var document = { body: { setAttribute: function () {}, appendChild: function () {},"
                                " style: {} }, getElementById: function () { return null; },"
                                " createElement: function () { return { style: {}, appendChild: function () {} }; } };\n"
                                "var window = globalThis;";
    testsupport::writeText(folder / "script.js",
                           prelude + "\n" + script.toStdString() +
                               "\nprocess.stdout.write(JSON.stringify([projectSummary.name, "
                               "projectSummary.contributors, projectSummary.vrChecks]));");
    const exporttest::ToolRun read = exporttest::runTool(std::string(HD_NODE) + " '" + (folder / "script.js") + "' 2>&1");
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, R"(["O'Brien \"house\"","a</script>b",[]])");

    core::ProjectManagerTestPeer::setCurrentProject(manager, nullptr);
    const QString bare = item.getJSCodeToExecuteAfterLoading(false);
    EXPECT_FALSE(bare.contains(QStringLiteral("projectData")));
    EXPECT_TRUE(bare.contains(item.closeButtonJSCode()));
    item.loadUploadPage();
    EXPECT_EQ(requests.count(), 1);
}

// The VR checks as the page gets them: quotes escaped once more, which a
// page's string literal takes off before JSON reads them.
TEST_F(GalleryUploadPage, VrChecksAreEscapedJson)
{
    HD_REQUIRE_TOOL(HD_NODE, "node");
    core::VRExportData tooBig;
    tooBig.code = "PROJECT_TOO_BIG";
    tooBig.value = 250.0f;
    tooBig.limit = 200.0f;
    core::VRExportData skipped;
    skipped.code = "OBJECTS_TO_SKIP";
    skipped.value = 3.0f;
    skipped.limit = 0.5f;
    EXPECT_EQ(qml::GalleryWebView::vrChecksText({}), "[]");
    const std::string text = qml::GalleryWebView::vrChecksText({tooBig});
    EXPECT_EQ(text, R"([{\"code\":\"PROJECT_TOO_BIG\",\"valid\":false,\"current\":250.000000,\"allowed\":200.000000}])");

    testsupport::writeText(folder / "vr.js", "process.stdout.write(JSON.stringify(JSON.parse(\"" +
                                                 qml::GalleryWebView::vrChecksText({tooBig, skipped}) + "\")));");
    const exporttest::ToolRun run = exporttest::runTool(std::string(HD_NODE) + " '" + (folder / "vr.js") + "' 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, R"([{"code":"PROJECT_TOO_BIG","valid":false,"current":250,"allowed":200},)"
                          R"({"code":"OBJECTS_TO_SKIP","valid":true,"current":3,"allowed":0.5}])");
}
