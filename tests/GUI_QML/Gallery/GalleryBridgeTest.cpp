// The gallery pages' commands without a web engine: how a page address is
// read into a command, which pages may command the program at all, the
// project's gallery identity, the links a page may open, the project
// download from the scripted fake gallery and its import by a started
// application, and the upload pages' script.
#include "GUI_QML/Gallery/GalleryWebView.h"

#include "Application/ApplicationFixture.h"
#include "Architecture/Architecture.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/VRExportData.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/core.pb.h"
#include "Exports/OutsideTool.h"
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "GUI_QML/Gallery/GalleryWebViewListener.h"
#include "GalleryFake.h"
#include "PlatformTestSupport.h"
#include "Projects/ProjectManagerTestPeer.h"
#include "QmlContextEngine.h"
#include "TestHttpServer.h"

#include <QDesktopServices>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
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

// What node prints of the fields (a JavaScript array expression over
// projectSummary) once it has run the upload page's script in a bare page.
exporttest::ToolRun readSummary(const std::string& folder, const QString& script, const std::string& fields)
{
    const std::string prelude =
        "var document = { body: { setAttribute: function () {}, appendChild: function () {}, style: {} },"
        " getElementById: function () { return null; },"
        " createElement: function () { return { style: {}, appendChild: function () {} }; } };\n"
        "var window = globalThis;";
    const std::string path = folder + "/summary.js";
    testsupport::writeText(path, prelude + "\n" + script.toStdString() + "\nprocess.stdout.write(JSON.stringify(" +
                                     fields + "));");
    return exporttest::runTool(std::string(HD_NODE) + " '" + path + "' 2>&1");
}

// An application started with its engine on the recording GL table, over
// the program's package: its sample catalogue, its projects folder and the
// new-project template, with an empty site of one storey. A project the test
// made current is let go before the application ends.
struct GalleryApplication
{
    GalleryApplication()
    {
        started.buildEngine();
        core::SceneManager::instance()->architectureSiteManager()->createArchitectureSite();
    }
    ~GalleryApplication() { core::ProjectManagerTestPeer::setCurrentProject(projects(), nullptr); }

    core::Application& application() { return *started.application; }
    core::ProjectManager& projects() { return *core::ProjectManager::instance(); }
    // The storey whose objects the upload page counts.
    arch::Storey& storey() { return *application().architecture()->currentStorey(); }
    void place(const std::string& catalogueId)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = catalogueId;
        using V3 = math::Vector3<float>;
        snapshot.localBox = math::AABB3(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
        application().beginCommandGroup("GalleryApplication::place", false);
        storey().createObject(snapshot);
        application().endCommandGroup();
    }

    apptest::StartedApplication started;
};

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

// A download address that carries user information is logged without it,
// refused (a capital extension, another origin) or failed.
TEST_F(GalleryBridge, DownloadAddressesAreLoggedWithoutUserInformation)
{
    gallery.service.script("GET", "p/gone.cblk", {testsupport::ScriptedReply::answer("404 Not Found", "")});
    const std::string user = "marker-user:marker-pass-Vb63@";
    std::string withUser = gallery.origin();
    withUser.insert(withUser.find("://") + 3, user);
    struct Row
    {
        const char* name;
        std::string address;
        // A log line's text, the address without its user information.
        std::string logged;
        bool fetched;
    };
    const Row rows[] = {
        {"a capital extension", withUser + "/p/house.CBLK", "Invalid extension " + gallery.origin() + "/p/house.CBLK",
         false},
        {"another origin", "http://" + user + "elsewhere.example.test/p/house.cblk",
         "download of \"http://elsewhere.example.test/p/house.cblk\" refused", false},
        {"a failed download", withUser + "/p/gone.cblk", "download_project error " + gallery.origin() + "/p/gone.cblk",
         true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        qml::GalleryWebView item;
        QSignalSpy downloading(&item, &qml::GalleryWebView::isDownloadingProject);
        testsupport::LogCapture::lines().clear();
        item.__urlHasChanged(page("go&key=download_project&value=" + row.address));
        if (row.fetched)
        {
            EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return downloading.count() == 2; }, 30000));
        }
        EXPECT_EQ(downloading.count(), row.fetched ? 2 : 0);
        EXPECT_TRUE(gallerybridgetest::logged(row.logged));
        for (const std::string& line : testsupport::LogCapture::texts())
            EXPECT_EQ(line.find("marker-"), std::string::npos) << line;
    }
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

// A finished download is imported by the application and opened, under the
// announced name or its own; a failed one imports nothing.
TEST_F(GalleryBridge, DownloadedArchivesAreImportedAndOpened)
{
    gallerybridgetest::GalleryApplication app;
    const std::string archive = testsupport::readText(app.projects().getEmptyProjectTemplatePath());
    ASSERT_FALSE(archive.empty());
    gallery.service.script("GET", "p/house.cblk",
                           {testsupport::ScriptedReply::answer("200 OK", QByteArray::fromStdString(archive))});
    gallery.service.script("GET", "p/gone.cblk", {testsupport::ScriptedReply::answer("404 Not Found", "")});
    std::vector<std::string>& imports = app.started.environment.platform.hooks;

    struct Case
    {
        std::string announced;
        std::string path;
        std::string expectedProject; // empty: nothing imported
    };
    const std::vector<Case> cases = {
        {"My%20house", "/p/house.cblk", "My house"},
        {"", "/p/house.cblk", "house"},
        {"Gone", "/p/gone.cblk", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path + " as " + c.announced);
        const size_t importsBefore = imports.size();
        const core::Project* openBefore = app.projects().getCurrentProject();
        qml::GalleryWebView item;
        QSignalSpy downloading(&item, &qml::GalleryWebView::isDownloadingProject);
        if (!c.announced.empty())
            item.__urlHasChanged(page("go&key=set_download_project_name&value=" + c.announced));
        item.__urlHasChanged(page("go&key=download_project&value=" + gallery.origin() + c.path));
        ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return downloading.count() == 2; }, 30000));

        const core::Project* open = app.projects().getCurrentProject();
        if (c.expectedProject.empty())
        {
            EXPECT_EQ(imports.size(), importsBefore);
            EXPECT_EQ(open, openBefore);
            continue;
        }
        ASSERT_EQ(imports.size(), importsBefore + 1);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(imports.back(), open->getUuid() + "|0");
        EXPECT_EQ(open->getName(), c.expectedProject);
        EXPECT_EQ(open->getFilePath(), app.projects().getProjectsPath() + "/" + c.expectedProject + ".cblk");
    }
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
    const exporttest::ToolRun read = gallerybridgetest::readSummary(
        folder.path(), script, "[projectSummary.name, projectSummary.contributors, projectSummary.vrChecks]");
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, R"(["O'Brien \"house\"","a</script>b",[]])");

    core::ProjectManagerTestPeer::setCurrentProject(manager, nullptr);
    const QString bare = item.getJSCodeToExecuteAfterLoading(false);
    EXPECT_FALSE(bare.contains(QStringLiteral("projectData")));
    EXPECT_TRUE(bare.contains(item.closeButtonJSCode()));
    item.loadUploadPage();
    EXPECT_EQ(requests.count(), 1);
}

// The upload page runs, once loaded, the project's script with the whole
// archive and then the top bar's back button; node decodes the archive back
// to the same bytes.
TEST_F(GalleryUploadPage, CarriesTheWholeArchive)
{
    HD_REQUIRE_TOOL(HD_NODE, "node");
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    const std::string archive = folder / "projects/house.cblk";
    testsupport::writeText(archive, bytes);
    auto* registered = new core::Project;
    registered->setName("house");
    manager.setProjectPath(registered, archive);
    core::ProjectManagerTestPeer::setCurrentProject(manager, registered);

    qml::GalleryWebView item;
    item.loadUploadPage();
    const QString script = item.webViewJSToExecuteAtLoadEnd();
    EXPECT_TRUE(script.endsWith(
        QStringLiteral("\n\n\n") + qml::GalleryWebView::loadScriptTemplate("setBackToAppTopBarBackButton.js", {})));
    const exporttest::ToolRun read = gallerybridgetest::readSummary(
        folder.path(), script, "[projectSummary.name, Buffer.from(projectData, 'base64').toString('hex')]");
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "[\"house\",\"" + QByteArray::fromStdString(bytes).toHex().toStdString() + "\"]");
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

// The objects of the current storey as the page counts them: windows, doors
// and the other catalogue objects with their distinct ids; an object the
// catalogue does not know counts nowhere. Objects are added case after case.
TEST_F(GalleryUploadPage, CountsTheStoreysCatalogueObjects)
{
    HD_REQUIRE_TOOL(HD_NODE, "node");
    gallerybridgetest::GalleryApplication app;
    ASSERT_NE(app.application().databaseManager()->getObjectById("window_01"), nullptr);
    core::ProjectManagerTestPeer::setCurrentProject(app.projects(), &project);
    qml::GalleryWebView item;

    struct Case
    {
        std::vector<std::string> added;
        std::string expectedCounts; // others, distinct others, windows, doors, stairs, openings
    };
    const std::vector<Case> cases = {
        {{}, "[0,0,0,0,0,0]"},
        {{"sofa_01", "sofa_01", "window_01"}, "[2,1,1,0,0,0]"},
        {{"nowhere-in-the-catalogue"}, "[2,1,1,0,0,0]"},
        {{"plant_01", "door_01"}, "[3,2,1,1,0,0]"},
    };
    for (const Case& c : cases)
    {
        for (const std::string& id : c.added)
            app.place(id);
        SCOPED_TRACE(std::to_string(app.storey().objects().size()) + " objects");
        const exporttest::ToolRun read = gallerybridgetest::readSummary(
            folder.path(), item.getJSCodeToExecuteAfterLoading(false),
            "[projectSummary.otherObjects, projectSummary.distinctOtherObjects, projectSummary.windows, "
            "projectSummary.doors, projectSummary.stairs, projectSummary.openings]");
        EXPECT_EQ(read.status, 0) << read.output;
        EXPECT_EQ(read.output, c.expectedCounts);
    }
}

// The working time and the format version as the project's metadata holds
// them: whole seconds, truncated, and both as signed 32-bit numbers.
TEST_F(GalleryUploadPage, TimeAndVersionComeFromTheMetadata)
{
    HD_REQUIRE_TOOL(HD_NODE, "node");
    struct Case
    {
        uint64_t workingTime;
        uint32_t protoVersion;
        std::string expected; // seconds, version
    };
    const std::vector<Case> cases = {
        {59999, 7, "[59,7]"},
        {60000, 0, "[60,0]"},
        {((uint64_t(1) << 32) + 59) * 1000 + 999, 1, "[59,1]"},
        {(uint64_t(1) << 31) * 1000, 0xFFFFFFFFu, "[-2147483648,-1]"},
    };
    qml::GalleryWebView item;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.workingTime) + " ms");
        proto::core::ProjectMetaData metaData;
        metaData.set_name("house");
        metaData.set_description("");
        metaData.set_is_public(true);
        metaData.set_working_time(c.workingTime);
        metaData.set_protoversion(c.protoVersion);
        std::istringstream stream(metaData.SerializeAsString());
        ASSERT_TRUE(project.readMetaData(stream));
        ASSERT_EQ(project.getWorkingTime(), c.workingTime);
        const exporttest::ToolRun read = gallerybridgetest::readSummary(
            folder.path(), item.getJSCodeToExecuteAfterLoading(false),
            "[projectSummary.workingTime, projectSummary.protoVersion]");
        EXPECT_EQ(read.status, 0) << read.output;
        EXPECT_EQ(read.output, c.expected);
    }
}
