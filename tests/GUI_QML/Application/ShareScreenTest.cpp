// The share screen of the program's own user interface, in this process on
// the fixture project, with the platform's popups, mails, prints and saved
// or shared files recorded: opened by the plan editor's button, its
// controls stand where the layout table says; "take" stops at the limit of
// screenshots and removing one gives it back; each control reaches its
// operation, none the ones the desktop leaves empty, and the controls for
// augmented reality and screen recording are absent. A QML warning fails it.
#include "Core/Application/Application.h"
#include "GUI_QML/Services/FileDialogWrapper.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "SharingFixture.h"
#include "UiLayout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace share_screen_test
{
namespace fs = std::filesystem;
namespace ui = testsupport::uilayout;

// The names of the screenshot folder's files, sorted.
std::vector<std::string> screenshotFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// "Screenshot_00.jpg" to "Screenshot_<count - 1>.jpg".
std::vector<std::string> numbered(int count)
{
    std::vector<std::string> names;
    for (int n = 0; n < count; ++n)
        names.push_back(QStringLiteral("Screenshot_%1.jpg").arg(n, 2, 10, QLatin1Char('0')).toStdString());
    return names;
}
} // namespace share_screen_test

class ShareScreen : public testsupport::SharedProgramSuite<sharing_test::SharingProgram>
{
protected:
    qml::ApplicationWrapper& wrapper() { return sProgram->wrapper; }
    QQuickItem* root() { return wrapper().view()->rootObject(); }
    QQuickItem* item(const char* objectName) { return testsupport::anyItem(root(), objectName); }
    bool enabled(const char* objectName)
    {
        QQuickItem* found = item(objectName);
        return found && found->isEnabled();
    }
    // A click at the place, as the user makes it, and the events it leads to.
    void click(int x, int y)
    {
        QTest::mouseClick(wrapper().view(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QCoreApplication::processEvents();
    }
    void click(const testsupport::uilayout::Control& control) { click(control.x, control.y); }

    // The share screen opened by the editor's button.
    bool openShareScreen()
    {
        namespace ui = testsupport::uilayout;
        if (!testsupport::runEventsUntil(
                [&] { return wrapper().editionMode() == 0 && testsupport::visibleItem(root(), "shareButton"); }))
            return false;
        click(ui::kShare);
        return testsupport::runEventsUntil([&] { return testsupport::visibleItem(root(), "shareScreen"); });
    }
    bool closeShareScreen()
    {
        click(testsupport::uilayout::kShareBack);
        return testsupport::runEventsUntil([&] { return item("shareScreen") == nullptr; });
    }
    int stripCount()
    {
        QQuickItem* strip = item("screenshotStrip");
        return strip ? strip->property("count").toInt() : -1;
    }
    std::string screenshotFolder()
    {
        return QFileInfo(wrapper().generateScreenshotFilePath(0)).absolutePath().toStdString();
    }
};

// With 19 pictures in the folder "take" adds the 20th and is disabled, with
// "take the plan"; a click then takes nothing. The first picture picked and
// removed, the rest are renumbered and "take the plan" writes the 20th
// again; "remove all" empties the strip and the folder.
TEST_F(ShareScreen, TakeStopsAtTheLimitUntilAPictureIsRemoved)
{
    using namespace share_screen_test;
    namespace ui = testsupport::uilayout;
    const std::string folder = screenshotFolder();
    // Twenty small pictures, the last removed through the list: the list
    // is read again from the folder and holds the other nineteen.
    for (int n = 0; n < 20; ++n)
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(10 * n, 120, 200));
        ASSERT_TRUE(picture.save(wrapper().generateScreenshotFilePath(n), "JPG"));
    }
    wrapper().removeScreenshot(wrapper().generateScreenshotFilePath(19));
    ASSERT_EQ(screenshotFiles(folder), numbered(19));

    ASSERT_TRUE(openShareScreen()) << testsupport::programLog();
    testsupport::expectRowsPlaced(root(), ui::eUiStateShare, "share");
    testsupport::expectRowsPlaced(root(), ui::eUiStateShareScreenshots, "share, screenshots taken");
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return stripCount() == 19; })) << stripCount();
    EXPECT_TRUE(enabled("shareTakeButton"));
    EXPECT_FALSE(enabled("shareRemoveButton")) << "nothing picked yet";

    click(ui::kShareTake);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return stripCount() == 20; })) << stripCount();
    EXPECT_EQ(screenshotFiles(folder), numbered(20));
    EXPECT_FALSE(enabled("shareTakeButton"));
    EXPECT_FALSE(enabled("shareTakePlanButton"));
    click(ui::kShareTake);
    click(ui::kShareTakePlan);
    EXPECT_EQ(screenshotFiles(folder), numbered(20));

    // The first picture picked and removed: its place goes to the second.
    const std::string second = testsupport::readText(folder + "/Screenshot_01.jpg");
    click(ui::kShareFirstScreenshot);
    ASSERT_TRUE(enabled("shareRemoveButton"));
    click(ui::kShareRemove);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return stripCount() == 19; })) << stripCount();
    EXPECT_EQ(screenshotFiles(folder), numbered(19));
    EXPECT_EQ(testsupport::readText(folder + "/Screenshot_00.jpg"), second);
    EXPECT_TRUE(enabled("shareTakeButton"));
    EXPECT_TRUE(enabled("shareTakePlanButton"));
    EXPECT_FALSE(enabled("shareRemoveButton")) << "the removed picture stays picked";

    click(ui::kShareTakePlan);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return stripCount() == 20; })) << stripCount();
    EXPECT_EQ(screenshotFiles(folder), numbered(20));
    EXPECT_FALSE(enabled("shareTakeButton"));

    click(ui::kShareRemoveAll);
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return stripCount() == 0; })) << stripCount();
    EXPECT_EQ(screenshotFiles(folder), numbered(0));
    EXPECT_TRUE(enabled("shareTakeButton"));
    EXPECT_FALSE(enabled("shareRemoveAllButton"));
    EXPECT_TRUE(closeShareScreen());
    EXPECT_EQ(sProgram->warnings, "");
}

// Each control reaches its operation, the popups of the exports included;
// the support mail carries a copy of the project only with the box checked.
// Nothing goes to the sharing the desktop leaves empty, and the platform
// has neither augmented reality nor screen recording: their controls are
// absent, not hidden.
TEST_F(ShareScreen, EachControlReachesItsOperation)
{
    using namespace share_screen_test;
    namespace ui = testsupport::uilayout;
    testsupport::PopupRecordingPlatform& platform = *sProgram->platform();
    ASSERT_TRUE(openShareScreen()) << testsupport::programLog();

    const std::string desktop = sharing_test::home() + "/Desktop/Cblk_Exported_OBJ/export.obj";
    const std::string copy = platform.temporaryPath() + "/House.cblk";
    const auto attached = [&] {
        const std::vector<std::string>& files = platform.mails.back().attachments;
        return std::count(files.begin(), files.end(), copy);
    };
    // Each step's clicks add one entry to what the platform records.
    struct Step
    {
        const char* what;
        std::vector<ui::Control> clicks;
        std::function<size_t()> recorded;
        std::function<void()> check;
    };
    const auto popups = [&] { return platform.popups.size(); };
    const auto mails = [&] { return platform.mails.size(); };
    const Step steps[] = {
        {"the OBJ model", {ui::kShareObj}, popups,
         [&] {
             EXPECT_EQ(platform.popups.back(), "COOL|Project exported to '" + desktop + "'");
             EXPECT_TRUE(fs::is_regular_file(desktop));
         }},
        {"the VR scene", {ui::kShareVr}, popups,
         [&] { EXPECT_EQ(platform.popups.back(), "OK|VR Exported to " + platform.temporaryPath() + "/exportVR.xml"); }},
        {"printing", {ui::kSharePrint}, [&] { return platform.prints.size(); },
         [&] {
             EXPECT_EQ(QFileInfo(QString::fromStdString(platform.prints.back().path)).suffix(), "jpg");
             EXPECT_FALSE(platform.prints.back().bytes.empty());
             EXPECT_FALSE(fs::exists(platform.prints.back().path)) << "the picture printed is deleted";
         }},
        {"a copy of the project", {ui::kShareSaveCopy}, [&] { return platform.savedFiles.size(); },
         [&] {
             EXPECT_EQ(platform.savedFiles.back().files, std::vector<std::string>{copy});
             EXPECT_TRUE(platform.savedFiles.back().removeSources);
         }},
        {"support, the box unchecked", {ui::kShareSupport}, mails,
         [&] {
             EXPECT_EQ(platform.mails.back().subject, "Crash report");
             EXPECT_EQ(attached(), 0);
         }},
        {"support, the box checked", {ui::kShareAttachProject, ui::kShareSupport}, mails,
         [&] {
             EXPECT_EQ(platform.mails.back().subject, "Crash report");
             EXPECT_EQ(attached(), 1);
         }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const size_t before = step.recorded();
        for (const ui::Control& control : step.clicks)
            click(control);
        ASSERT_TRUE(testsupport::runEventsUntil([&] { return step.recorded() == before + 1; }))
            << testsupport::programLog();
        step.check();
    }
    EXPECT_TRUE(platform.sharedFiles.empty());

    EXPECT_FALSE(wrapper().isARAvailable());
    EXPECT_FALSE(wrapper().isVideoRecordingAvailable());
    for (const char* absent : {"shareArButton", "shareRecordButton"})
        EXPECT_EQ(item(absent), nullptr) << absent;
    EXPECT_TRUE(closeShareScreen());
    EXPECT_EQ(sProgram->warnings, "");
}

// The print picture goes where the save dialog says: a PDF page, or a JPEG
// picture for a ".jpg" name; a name without a known suffix, or with one in
// capitals, gets the PDF page with ".pdf" in lower case.
TEST_F(ShareScreen, PrintPictureGoesWhereTheDialogSays)
{
    namespace ui = testsupport::uilayout;
    ASSERT_TRUE(openShareScreen()) << testsupport::programLog();
    testsupport::TemporaryFolder folder;
    struct Case
    {
        const char* picked;
        const char* written;
        const char* magic;
    };
    const Case cases[] = {
        {"plan.pdf", "plan.pdf", "%PDF"},
        {"plan", "plan.pdf", "%PDF"},
        {"Plan.PDF", "Plan.pdf", "%PDF"},
        {"house.v2", "house.v2.pdf", "%PDF"},
        {"plan.jpg", "plan.jpg", "\xFF\xD8\xFF"},
    };
    // The platform's save dialog, answering with the case's name.
    std::string picked;
    std::vector<bool> forSaving;
    qml::FileDialogWrapper::setPicker([&](const QUrl&, const QStringList& filters, bool saving) {
        forSaving.push_back(saving && filters.size() == 2);
        wrapper().application()->onFilePicked(picked);
    });
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.picked);
        const std::string written = folder.path() + "/" + one.written;
        picked = folder.path() + "/" + one.picked;
        click(ui::kSharePrintSave);
        ASSERT_TRUE(testsupport::runEventsUntil([&] { return std::filesystem::is_regular_file(written); }))
            << testsupport::programLog();
        EXPECT_EQ(testsupport::readText(written).rfind(one.magic, 0), 0u);
    }
    // Only the files asked for: no picture of a PDF page is left.
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Plan.pdf", "house.v2.pdf", "plan.jpg", "plan.pdf"}));
    EXPECT_EQ(forSaving, std::vector<bool>(std::size(cases), true)) << "a save dialog offering PDF and JPEG";
    qml::FileDialogWrapper::setPicker(nullptr);
    EXPECT_TRUE(closeShareScreen());
    EXPECT_EQ(sProgram->warnings, "");
}
