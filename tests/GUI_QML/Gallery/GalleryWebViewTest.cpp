// The gallery item without a web engine: the page addresses below the API
// base, the script templates and the texts they carry (checked by node), the
// screenshots in their owner-only folder and the pixel budget of the images
// sent to the page, the visibility rule, and the model-upload results.
#include "GUI_QML/Gallery/GalleryWebView.h"

#include "Application/ApplicationFixture.h"
#include "Core/ModelUpload/SketchFabUploader.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/ServiceSettings.h"
#include "Core/SkinManager/SkinManager.h"
#include "Exports/OutsideTool.h"
#include "GalleryFake.h"
#include "PlatformTestSupport.h"
#include "Projects/ProjectManagerTestPeer.h"
#include "QmlContextEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gallerytest
{
const std::string kProduction = "https://gallery.example.test";
const std::string kPreproduction = "https://preprod.example.test";
const std::string kDevelopment = "http://127.0.0.1:8123";

// The Base64 text between the quotes of the first "var image = '…';".
QByteArray sentImage(const QString& script)
{
    const QRegularExpressionMatch match = QRegularExpression("var image = '([A-Za-z0-9+/=]*)';").match(script);
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray("(no image)");
}

// What node prints when it runs the source ("--check" as options: only
// parses it); the status is 0 when it ran without error.
exporttest::ToolRun node(const std::string& folder, const std::string& options, const std::string& source)
{
    const std::string path = folder + "/script.js";
    testsupport::writeText(path, source);
    return exporttest::runTool(std::string(HD_NODE) + " " + options + " '" + path + "' 2>&1");
}

exporttest::ToolRun runNode(const std::string& folder, const std::string& prelude, const QString& script)
{
    return node(folder, "", prelude + "\n" + script.toStdString());
}

exporttest::ToolRun checkWithNode(const std::string& folder, const QString& script)
{
    return node(folder, "--check", script.toStdString());
}

std::vector<std::string> urls(const QSignalSpy& spy)
{
    std::vector<std::string> texts;
    for (const QList<QVariant>& call : spy)
        texts.push_back(call.at(0).toString().toStdString());
    return texts;
}

mode_t modeOf(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}
} // namespace gallerytest

#define HD_REQUIRE_NODE() HD_REQUIRE_TOOL(HD_NODE, "node")

// A temporary folder as the system's temporary folder, the deployment's
// three gallery origins, the program's own resources, and a project manager
// with one project that tests make current. Screenshots are written by a
// capture that saves a fixed JPEG and counts its calls.
class GalleryWebView : public ::testing::Test
{
protected:
    GalleryWebView()
    {
        std::filesystem::create_directories(folder / "tmp");
        testsupport::writeText(servicesFile, std::string(core::ServiceSettings::kGalleryProduction) + " = " +
                                                 gallerytest::kProduction + "\n" +
                                                 core::ServiceSettings::kGalleryPreproduction + " = " +
                                                 gallerytest::kPreproduction + "/\n" +
                                                 core::ServiceSettings::kGalleryDevelopment + " = " +
                                                 gallerytest::kDevelopment + "\n");
        qml::GalleryWebView::setCaptureFunction([this](const std::string& path) {
            captures.push_back(path);
            return gallerytest::writeJpeg(path, 64, 48);
        });
    }
    ~GalleryWebView() override
    {
        qml::GalleryWebView::setCaptureFunction(nullptr);
        core::ProjectManagerTestPeer::setCurrentProject(manager, nullptr);
    }

    void openProject(const std::string& galleryId)
    {
        project.setGalleryId(galleryId);
        core::ProjectManagerTestPeer::setCurrentProject(manager, &project);
    }
    // The gallery root below the platform's temporary path.
    std::string galleryRoot() { return platform.temporaryPath() + "/Cblk_Gallery"; }

    testsupport::TemporaryFolder folder;
    std::string servicesFile = folder / "services.conf";
    testsupport::ScopedEnvironment temporary{"TMPDIR", folder / "tmp"};
    testsupport::ScopedEnvironment services{core::ServiceSettings::kPathVariable, folder / "services.conf"};
    testsupport::LogCapture capture;
    gallerytest::GalleryPlatform platform{HD_RESOURCE_ROOT, folder.path()};
    core::ProjectManager manager;
    core::Project project;
    std::vector<std::string> captures;

private:
    bool mQtApplication = (qmltest::ensureQtApplication(), true);
};

// Every environment gives its configured origin (a trailing "/" of the
// deployment file dropped), "/app_dev.php" when asked, then the path; the
// project pages need a current project whose id is a gallery id.
TEST_F(GalleryWebView, PagesLieBelowTheChosenApiBase)
{
    struct Case
    {
        int environment;
        bool development;
        std::string base;
    };
    const std::vector<Case> cases = {
        {0, false, gallerytest::kProduction},
        {0, true, gallerytest::kProduction + "/app_dev.php"},
        {1, false, gallerytest::kPreproduction},
        {1, true, gallerytest::kPreproduction + "/app_dev.php"},
        {7, false, gallerytest::kDevelopment},
        {7, true, gallerytest::kDevelopment + "/app_dev.php"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.environment) + (c.development ? " dev" : ""));
        qml::GalleryWebView item;
        QSignalSpy requests(&item, &qml::GalleryWebView::urlLoadingBegan);
        item.setGalleryUrl(c.environment);
        item.setGalleryEnvDev(c.development);
        item.loadGalleryPage();
        item.loadLoginPage();
        item.loadCurrentProjectPage();
        item.loadDeleteCurrentProjectPage();
        EXPECT_EQ(gallerytest::urls(requests), (std::vector<std::string>{c.base + "/gallery", c.base + "/webview/login"}));
    }

    qml::GalleryWebView item;
    QSignalSpy requests(&item, &qml::GalleryWebView::urlLoadingBegan);
    openProject("p-42_x");
    item.loadCurrentProjectPage();
    item.loadDeleteCurrentProjectPage();
    // An id that would carry a command into the address is refused.
    openProject("42#&key=upload_sketchfab");
    item.loadCurrentProjectPage();
    EXPECT_EQ(gallerytest::urls(requests),
              (std::vector<std::string>{gallerytest::kProduction + "/project/p-42_x",
                                        gallerytest::kProduction + "/project/delete/p-42_x"}));

    // Without the origin in the deployment file: nothing is asked for.
    testsupport::writeText(servicesFile, "");
    qml::GalleryWebView unconfigured;
    QSignalSpy none(&unconfigured, &qml::GalleryWebView::urlLoadingBegan);
    unconfigured.loadGalleryPage();
    EXPECT_EQ(none.count(), 0);
}

// Placeholders are replaced in order, every occurrence, without escaping;
// those without a value stay; the text ends at a NUL byte; a missing file
// gives an empty script.
TEST_F(GalleryWebView, TemplatesReplaceEachPlaceholderInOrder)
{
    platform.setResourceRoot(folder / "resources");
    testsupport::writeText(folder / "resources/qml/GalleryWebView/t.js", "a %%1%% b %%1%% %%2%%");
    testsupport::writeText(folder / "resources/qml/GalleryWebView/cut.js", std::string("x %%1%%\0 hidden", 15));
    struct Case
    {
        const char* file;
        std::vector<std::string> values;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"t.js", {"x"}, "a x b x %%2%%"},
        {"t.js", {"%%2%%", "y"}, "a y b y y"},
        {"t.js", {"'\"", "\\"}, "a '\" b '\" \\"},
        {"t.js", {}, "a %%1%% b %%1%% %%2%%"},
        {"cut.js", {"v"}, "x v"},
        {"missing.js", {"v"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qml::GalleryWebView::loadScriptTemplate(c.file, c.values), c.expected) << c.file;
}

// The top bar takes the skin's sizes truncated to integers: 40.9 and 21
// give 40, 40.9 - 42 = -1.1 gives -1, and 21; then the back icon.
TEST_F(GalleryWebView, TopBarTakesTheSkinSizesAsIntegers)
{
    platform.setResourceRoot(folder / "resources");
    testsupport::writeText(folder / "resources/qml/GalleryWebView/topBar.js", "%%1%%|%%2%%|%%3%%|%%4%%");
    testsupport::writeText(folder / "resources/GUI/Common/back.svg", "<svg/>");
    core::SkinManager skin;
    skin.guiBarHeight.set(40.9f);
    skin.guiMenuIconMargin.set(21.0f);
    qml::GalleryWebView item;
    EXPECT_EQ(item.closeButtonJSCode().toStdString(), "40|-1|21|" + QByteArray("<svg/>").toBase64().toStdString());
}

// Texts of projects, pages and services keep every character through the
// program's own scripts: node accepts the filled script and, run, gives
// the original texts back.
TEST_F(GalleryWebView, PageTextsSurviveTheScriptsUnchanged)
{
    HD_REQUIRE_NODE();
    const std::vector<std::string> texts = {
        "O'Brien \"house\"\nsecond line</script><script>alert(1)</script>",
        "a\\b\\'c\r\n\t\x01 end",
        "line\xE2\x80\xA8separator\xE2\x80\xA9paragraph",
        "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8F\xA0 %%2%%",
        "",
    };
    std::vector<std::string> values(19, "0");
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        values[0] = qml::GalleryWebView::javaScriptText(text);
        values[16] = qml::GalleryWebView::javaScriptText(text + "!");
        values[18] = "[]";
        const QString script = qml::GalleryWebView::loadScriptTemplate("setProjectData.js", values);
        ASSERT_FALSE(script.isEmpty());
        const exporttest::ToolRun check = gallerytest::checkWithNode(folder.path(), script);
        EXPECT_EQ(check.status, 0) << check.output;
        const exporttest::ToolRun run = gallerytest::runNode(
            folder.path(),
            "var window = globalThis;\n"
            "window.setProjectData = function (p) {\n"
            "  process.stdout.write(JSON.stringify([p.name, p.contributors, p.vrChecks.length]));\n"
            "};",
            script);
        ASSERT_EQ(run.status, 0) << run.output;
        const QJsonArray read = QJsonDocument::fromJson(QByteArray::fromStdString(run.output)).array();
        ASSERT_EQ(read.size(), 3) << run.output;
        EXPECT_EQ(read.at(0).toString().toStdString(), text);
        EXPECT_EQ(read.at(1).toString().toStdString(), text + "!");
        EXPECT_EQ(read.at(2).toInt(), 0);
    }

    // The error page's message is escaped the same way, and every script of
    // the gallery folder is valid as the item fills it.
    qml::GalleryWebView item;
    EXPECT_TRUE(item.errorJSCode().endsWith("\n\n\n"));
    for (const QString& script : {item.errorJSCode(), item.closeButtonJSCode(),
                                  qml::GalleryWebView::loadScriptTemplate("afterLoading.js", {"40", "var x = 1;"}),
                                  qml::GalleryWebView::loadScriptTemplate("setBackToAppTopBarBackButton.js", {}),
                                  qml::GalleryWebView::loadScriptTemplate("addScreenshot.js", {"AAAA"})})
    {
        ASSERT_FALSE(script.trimmed().isEmpty());
        const exporttest::ToolRun check = gallerytest::checkWithNode(folder.path(), script);
        EXPECT_EQ(check.status, 0) << check.output << script.toStdString();
    }
}

// Screenshots are numbered once per run across projects, Screenshot_01.jpg
// first, in the project's folder below an owner-only gallery root (a
// project without gallery id uses "NewProject"); removing one deletes its
// file, and a path whose file is already gone leaves the list as it is.
TEST_F(GalleryWebView, ScreenshotsAreNumberedInTheProjectsOwnFolder)
{
    for (const auto& [number, name] : std::vector<std::pair<int, QString>>{
             {1, "Screenshot_01.jpg"}, {9, "Screenshot_09.jpg"}, {10, "Screenshot_10.jpg"}, {100, "Screenshot_100.jpg"}})
        EXPECT_EQ(qml::GalleryWebView::screenshotFileName(number), name);

    qml::GalleryWebView item;
    QSignalSpy changes(&item, &qml::GalleryWebView::screenshotsChanged);
    item.takeScreenshot();
    EXPECT_TRUE(captures.empty()) << "no project is open";

    openProject("");
    item.takeScreenshot();
    openProject("g1");
    item.takeScreenshot();
    ASSERT_EQ(item.screenshots().size(), 2);
    ASSERT_EQ(changes.count(), 2);
    const QString first = item.screenshots().at(0);
    const QString second = item.screenshots().at(1);
    const QRegularExpression name("/Screenshot_(\\d{2,})\\.jpg$");
    ASSERT_TRUE(name.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(name.match(second).captured(1).toInt(), name.match(first).captured(1).toInt() + 1);
    EXPECT_EQ(first.toStdString(), galleryRoot() + "/NewProject/" + name.match(first).captured(0).mid(1).toStdString());
    EXPECT_TRUE(second.startsWith(QString::fromStdString(galleryRoot() + "/g1/Screenshot_")));
    EXPECT_EQ(captures, (std::vector<std::string>{first.toStdString(), second.toStdString()}));
    for (const std::string& path : {galleryRoot(), galleryRoot() + "/NewProject", galleryRoot() + "/g1"})
        EXPECT_EQ(gallerytest::modeOf(path), mode_t(0700)) << path;

    item.removeScreenshot(first);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(item.screenshots(), QStringList{second});
    QFile::remove(second);
    changes.clear();
    item.removeScreenshot(second);
    EXPECT_EQ(item.screenshots(), QStringList{second});
    EXPECT_EQ(changes.count(), 0);
}

// Each image goes to the page within the pixel budget: 4000 x 3000 is
// shrunk once into a 3200 square (3200 x 2400), 3000 x 4000 into a 2400
// square (1800 x 2400); a small image keeps its size and an unreadable one
// is sent empty. Then the help text's script, and the list is emptied.
TEST_F(GalleryWebView, ScreenshotsAreSentWithinThePixelBudget)
{
    struct Case
    {
        QSize written;
        QSize sent;
    };
    const std::vector<Case> cases = {
        {{4000, 3000}, {3200, 2400}}, {{3000, 4000}, {1800, 2400}}, {{640, 480}, {640, 480}}, {{0, 0}, {0, 0}}};
    QStringList paths;
    for (const Case& c : cases)
    {
        const std::string path = folder / ("shot_" + std::to_string(paths.size()) + ".jpg");
        if (!c.written.isEmpty())
        {
            ASSERT_TRUE(gallerytest::writeJpeg(path, c.written.width(), c.written.height()));
        }
        paths << QString::fromStdString(path);
    }

    qml::GalleryWebView item;
    item.setScreenshots(paths);
    QSignalSpy scripts(&item, &qml::GalleryWebView::jsInjected);
    QSignalSpy changes(&item, &qml::GalleryWebView::screenshotsChanged);
    item.addScreenshots();
    ASSERT_EQ(scripts.count(), int(cases.size()) + 1);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const QByteArray base64 = gallerytest::sentImage(scripts.at(int(i)).at(0).toString());
        const QImage sent = QImage::fromData(QByteArray::fromBase64(base64), "JPG");
        EXPECT_EQ(sent.size(), cases[i].sent) << i;
    }
    EXPECT_EQ(scripts.last().at(0).toString(), "if ( window.updateHelpTextVisibility ) updateHelpTextVisibility();");
    EXPECT_TRUE(item.screenshots().isEmpty());
    ASSERT_EQ(changes.count(), 1);
}

// A request made while hidden shows the item at the first real page only;
// later loads change nothing until the next request.
TEST_F(GalleryWebView, OnlyTheFirstRealPageShowsAHiddenItem)
{
    qml::GalleryWebView item;
    item.setVisible(false);
    item.loadGalleryPage();
    for (const char* url : {"about:blank", ""})
    {
        item.__urlLoadedWithSuccess(url);
        EXPECT_FALSE(item.isVisible()) << url;
    }
    item.__urlLoadedWithSuccess(QString::fromStdString(gallerytest::kProduction + "/gallery"));
    EXPECT_TRUE(item.isVisible());
    item.setVisible(false);
    item.__urlLoadedWithSuccess(QString::fromStdString(gallerytest::kProduction + "/gallery#top"));
    EXPECT_FALSE(item.isVisible());

    // Requested while visible: a load leaves it as the user interface set it.
    qml::GalleryWebView shown;
    shown.loadURL("http://127.0.0.1/");
    shown.setVisible(false);
    shown.__urlLoadedWithSuccess("http://127.0.0.1/");
    EXPECT_FALSE(shown.isVisible());
}

// Ids that are not gallery ids name no folder: the gallery creates, writes
// and deletes nothing for them, and a canary beside the gallery root lives
// on. A gallery root that is a symbolic link is refused too.
TEST_F(GalleryWebView, FoldersOfForeignIdsAndLinksAreRefused)
{
    const std::string canary = platform.temporaryPath() + "/canary";
    testsupport::writeText(canary + "/keep.txt", "keep");
    qml::GalleryWebView item;
    for (const std::string& id :
         std::vector<std::string>{"../canary", "a/b", "..", std::string(65, 'a'), std::string("x\0y", 3)})
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(qml::GalleryWebView::galleryFolderOf(id).isEmpty());
        openProject(id);
        item.takeScreenshot();
    }
    EXPECT_TRUE(qml::GalleryWebView::galleryFolderOf("").isEmpty());
    EXPECT_EQ(qml::GalleryWebView::galleryFolderOf(std::string(64, 'a')).toStdString(),
              galleryRoot() + "/" + std::string(64, 'a'));
    EXPECT_TRUE(captures.empty());
    EXPECT_TRUE(item.screenshots().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(galleryRoot()));

    // The gallery root replaced by a link to the canary.
    std::filesystem::create_symlink(canary, galleryRoot());
    openProject("");
    item.takeScreenshot();
    EXPECT_TRUE(captures.empty());
    EXPECT_FALSE(std::filesystem::exists(canary + "/NewProject"));
    item.setScreenshots({QString::fromStdString(galleryRoot() + "/keep.txt")});
    item.removeScreenshot(QString::fromStdString(galleryRoot() + "/keep.txt"));
    EXPECT_EQ(testsupport::readText(canary + "/keep.txt"), "keep");
    bool logged = false;
    for (const std::string& line : testsupport::LogCapture::texts())
        logged = logged || line.find("is not a folder of this user alone") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The model uploader's results reach the newest item, as a script whose
// texts node reads back unchanged ("undefined" twice after a failure); an
// item that is gone receives none, even when the uploader still ends a run.
TEST_F(GalleryWebView, UploadResultsReachOnlyALiveItem)
{
    HD_REQUIRE_NODE();
    apptest::StartedApplication started;
    started.buildEngine();
    SketchFabUploader* uploader = started.application->sketchfabUploader();
    ASSERT_NE(uploader, nullptr);
    const std::string prelude = "var window = globalThis;\n"
                                "window.modelUploaded = function (uid, uri) {\n"
                                "  process.stdout.write(JSON.stringify([uid, uri]));\n"
                                "};";
    const auto readBack = [&](const QSignalSpy& spy) {
        const exporttest::ToolRun run = gallerytest::runNode(folder.path(), prelude, spy.last().at(0).toString());
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output;
    };

    auto older = std::make_unique<qml::GalleryWebView>();
    auto newer = std::make_unique<qml::GalleryWebView>();
    QSignalSpy olderScripts(older.get(), &qml::GalleryWebView::jsInjected);
    QSignalSpy newerScripts(newer.get(), &qml::GalleryWebView::jsInjected);
    ASSERT_TRUE(uploader->resultCallback());
    uploader->resultCallback()("", "https://models.example.test/abc");
    ASSERT_EQ(newerScripts.count(), 1);
    EXPECT_EQ(readBack(newerScripts), R"(["undefined","undefined"])");

    // The older item going does not take the newer one's results away.
    older.reset();
    ASSERT_TRUE(uploader->resultCallback());
    uploader->resultCallback()("a'b\"c</script>", "https://models.example.test/m?x='1'&y=\\");
    ASSERT_EQ(newerScripts.count(), 2);
    EXPECT_EQ(readBack(newerScripts), R"(["a'b\"c</script>","https://models.example.test/m?x='1'&y=\\"])");
    EXPECT_EQ(olderScripts.count(), 0);

    newer.reset();
    if (const SketchFabUploader::ResultCallback callback = uploader->resultCallback())
        callback("late", "https://models.example.test/late");
    EXPECT_FALSE(uploader->resultCallback());
}
