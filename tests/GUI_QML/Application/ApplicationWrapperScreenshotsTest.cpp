// The application wrapper's screenshots, print images and support mail, in
// this process on the fixture project, with the platform's popups, mails
// and prints recorded: the numbered list in the temporary folder and its
// limit, the print view on an A4 PDF page (read by pdfinfo) or printed,
// and the mail with the newest crash report.
#include "Core/Application/Application.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "OutsideTool.h"
#include "Platform/Logger.h"
#include "SharingFixture.h"

#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QSignalSpy>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace screenshots_test
{
std::vector<std::string> names(const QStringList& paths)
{
    std::vector<std::string> result;
    for (const QString& path : paths)
        result.push_back(QFileInfo(path).fileName().toStdString());
    return result;
}

bool isJpeg(const std::string& path)
{
    return testsupport::readText(path).rfind("\xFF\xD8\xFF", 0) == 0 && !QImage(QString::fromStdString(path)).isNull();
}

// The folder's entry names, sorted.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> result;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
}
} // namespace screenshots_test

class Screenshots : public testsupport::SharedProgramSuite<sharing_test::SharingProgram>
{
protected:
    // The current project's folder in the temporary folder's
    // "CblkScreenshots", named after its uuid, ending with "/".
    std::string projectFolder()
    {
        return sProgram->platform()->temporaryPath() + "/CblkScreenshots/" +
               sProgram->manager().getCurrentProject()->getUuid() + "/";
    }
    // An empty screenshot folder (made), its path ending with "/".
    std::string emptyFolder()
    {
        sProgram->wrapper.removeScreenshots();
        const std::string path = projectFolder();
        fs::create_directories(path);
        return path;
    }
};

// The folder is the current project's in the temporary folder's
// "CblkScreenshots", absolute; the names carry at least two digits.
TEST_F(Screenshots, NamesThePicturesInTheTemporaryFolder)
{
    qml::ApplicationWrapper& wrapper = sProgram->wrapper;
    ASSERT_FALSE(sProgram->manager().getCurrentProject()->getUuid().empty());
    const std::string folder = projectFolder();
    EXPECT_TRUE(fs::path(folder).is_absolute());
    EXPECT_EQ(wrapper.generateScreenshotFilePath(7).toStdString(), folder + "Screenshot_07.jpg");
    EXPECT_EQ(wrapper.generateScreenshotFilePath(100).toStdString(), folder + "Screenshot_100.jpg");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(wrapper.property("maxScreenshots").toInt(), 20);
}

// A new picture renumbers the folder first: by the numbers in the names,
// unnumbered pictures last, from 00 without gaps; the new one comes after.
TEST_F(Screenshots, RenumbersThePicturesWhenOneIsTaken)
{
    qml::ApplicationWrapper& wrapper = sProgram->wrapper;
    struct Case
    {
        std::vector<std::string> files;
        // The former names in their new order.
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {{"Screenshot_03.jpg", "Screenshot_10.jpg"}, {"Screenshot_03.jpg", "Screenshot_10.jpg"}},
        {{"holiday.jpg", "Screenshot_10.jpg", "Screenshot_03.jpg"},
         {"Screenshot_03.jpg", "Screenshot_10.jpg", "holiday.jpg"}},
        {{"Screenshot_02.jpg", "notes.txt", "Screenshot_01.jpg"}, {"Screenshot_01.jpg", "Screenshot_02.jpg"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.files));
        const std::string folder = emptyFolder();
        for (const std::string& file : c.files)
            testsupport::writeText(folder + file, "was " + file);
        QSignalSpy changed(&wrapper, &qml::ApplicationWrapper::screenshotsChanged);

        wrapper.takeScreenshot();

        EXPECT_EQ(changed.count(), 1);
        const QStringList list = wrapper.property("screenshots").toStringList();
        ASSERT_EQ(size_t(list.size()), c.order.size() + 1);
        for (size_t i = 0; i < c.order.size(); ++i)
        {
            EXPECT_EQ(list[int(i)].toStdString(), wrapper.generateScreenshotFilePath(int(i)).toStdString());
            EXPECT_EQ(testsupport::readText(list[int(i)].toStdString()), "was " + c.order[i]);
        }
        EXPECT_TRUE(screenshots_test::isJpeg(list.back().toStdString()));
        EXPECT_EQ(list.back(), wrapper.generateScreenshotFilePath(int(c.order.size())));
    }
}

// Twenty pictures are the limit: nothing is taken and nothing announced;
// once one is removed (the rest renumbered) the next is Screenshot_19.jpg.
TEST_F(Screenshots, KeepsTwentyAtMost)
{
    qml::ApplicationWrapper& wrapper = sProgram->wrapper;
    const std::string folder = emptyFolder();
    for (int i = 0; i < 20; ++i)
        testsupport::writeText(wrapper.generateScreenshotFilePath(i).toStdString(), std::to_string(i));
    QSignalSpy changed(&wrapper, &qml::ApplicationWrapper::screenshotsChanged);

    wrapper.takeScreenshot();
    wrapper.takePrintImageAsScreenshot();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(screenshots_test::entries(folder).size(), 20u);

    wrapper.removeScreenshot(wrapper.generateScreenshotFilePath(4));
    EXPECT_EQ(changed.count(), 1);
    QStringList list = wrapper.getScreenshots();
    ASSERT_EQ(list.size(), 19);
    EXPECT_EQ(testsupport::readText(list[4].toStdString()), "5");
    EXPECT_EQ(testsupport::readText(list[18].toStdString()), "19");

    wrapper.takePrintImageAsScreenshot();
    EXPECT_EQ(changed.count(), 2);
    list = wrapper.getScreenshots();
    ASSERT_EQ(list.size(), 20);
    EXPECT_EQ(screenshots_test::names(list).back(), "Screenshot_19.jpg");
    EXPECT_TRUE(screenshots_test::isJpeg(list.back().toStdString()));

    // A missing picture, or a file outside the folder, is not removed.
    const std::string outside = sharing_test::home() + "/Screenshot_00.jpg";
    testsupport::writeText(outside, "mine");
    wrapper.removeScreenshot(QString::fromStdString(outside));
    wrapper.removeScreenshot(wrapper.generateScreenshotFilePath(25));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(testsupport::readText(outside), "mine");
    EXPECT_EQ(wrapper.getScreenshots().size(), 20);
}

// Reading the list renames nothing and shows nothing; a picture whose new
// name is taken by a folder stays out of the list and on the disk, and its
// popup comes once, after the call that renumbered, never inside a read.
TEST_F(Screenshots, ReportsARenameFailureAfterTheRead)
{
    qml::ApplicationWrapper& wrapper = sProgram->wrapper;
    testsupport::PopupRecordingPlatform& platform = *sProgram->platform();
    const std::string folder = emptyFolder();
    testsupport::writeText(folder + "Screenshot_05.jpg", "five");
    testsupport::writeText(folder + "holiday.jpg", "holiday");
    fs::create_directory(folder + "Screenshot_00.jpg");
    sharing_test::SharingProgram::settle();
    const size_t before = platform.popups.size();

    EXPECT_TRUE(wrapper.getScreenshots().isEmpty());
    EXPECT_TRUE(fs::exists(folder + "Screenshot_05.jpg"));

    wrapper.removeScreenshot(QString::fromStdString(folder + "holiday.jpg"));
    EXPECT_TRUE(wrapper.getScreenshots().isEmpty());
    EXPECT_EQ(platform.popups.size(), before);
    sharing_test::SharingProgram::settle();
    EXPECT_EQ(sProgram->popupsFrom(before),
              std::vector<std::string>{"Rename error|Screenshot file \"" + folder +
                                       "Screenshot_05.jpg\" can't be renamed to \"" + folder +
                                       "Screenshot_00.jpg\""});
    EXPECT_EQ(testsupport::readText(folder + "Screenshot_05.jpg"), "five");
    EXPECT_TRUE(wrapper.getScreenshots().isEmpty());
    sharing_test::SharingProgram::settle();
    EXPECT_EQ(platform.popups.size(), before + 1);
    wrapper.removeScreenshots();
    EXPECT_FALSE(fs::exists(folder));
}

// The pictures of the folder go to the platform's sharing.
TEST_F(Screenshots, SharesThePictures)
{
    qml::ApplicationWrapper& wrapper = sProgram->wrapper;
    testsupport::PopupRecordingPlatform& platform = *sProgram->platform();
    const std::string folder = emptyFolder();
    wrapper.takeScreenshot();
    wrapper.takeScreenshot();
    const size_t shares = platform.sharedFiles.size();
    wrapper.sendScreenshotsAndPlanByMail();
    ASSERT_EQ(platform.sharedFiles.size(), shares + 1);
    EXPECT_EQ(platform.sharedFiles.back().kind, 2);
    EXPECT_EQ(platform.sharedFiles.back().items,
              (std::vector<std::string>{folder + "Screenshot_00.jpg", folder + "Screenshot_01.jpg"}));
}

// Each project keeps its own strip: another project's starts empty and
// shares only its own pictures, and the first project's pictures are there
// again once it is current again.
TEST_F(Screenshots, EachProjectKeepsItsOwnPictures)
{
    qml::ApplicationWrapper& wrapper = sProgram->wrapper;
    testsupport::PopupRecordingPlatform& platform = *sProgram->platform();
    const std::string house = sProgram->currentArchive();
    emptyFolder();
    wrapper.takeScreenshot();
    const QStringList houses = wrapper.getScreenshots();
    ASSERT_EQ(houses.size(), 1);
    const std::string housePicture = testsupport::readText(houses[0].toStdString());
    ASSERT_FALSE(housePicture.empty());

    ASSERT_TRUE(testsupport::openNewProject(wrapper, QStringLiteral("Two rooms")));
    EXPECT_TRUE(wrapper.getScreenshots().isEmpty()) << "the house's picture in the strip of \"Two rooms\"";
    wrapper.takeScreenshot();
    const QStringList twoRooms = wrapper.getScreenshots();
    ASSERT_EQ(twoRooms.size(), 1);
    EXPECT_NE(twoRooms[0], houses[0]);
    wrapper.sendScreenshotsAndPlanByMail();
    ASSERT_FALSE(platform.sharedFiles.empty());
    EXPECT_EQ(platform.sharedFiles.back().items, std::vector<std::string>{twoRooms[0].toStdString()});

    ASSERT_TRUE(qml::ProjectManagerWrapper::getInstance()->setCurrentProject(QString::fromStdString(house)));
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return sProgram->currentArchive() == house; }));
    EXPECT_EQ(wrapper.getScreenshots(), houses);
    EXPECT_EQ(testsupport::readText(houses[0].toStdString()), housePicture);
}

// Without a current project nothing is taken. Runs last: it closes the project.
TEST_F(Screenshots, TakesNothingWithoutAProject)
{
    qml::ApplicationWrapper& wrapper = sProgram->wrapper;
    const std::string folder = emptyFolder();
    qml::ProjectManagerWrapper::getInstance()->closeCurrentProject();
    ASSERT_FALSE(sProgram->manager().hasCurrentProject());
    QSignalSpy changed(&wrapper, &qml::ApplicationWrapper::screenshotsChanged);
    wrapper.takeScreenshot();
    wrapper.takePrintImageAsScreenshot();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(screenshots_test::entries(folder).empty());
    EXPECT_TRUE(wrapper.getScreenshots().isEmpty());
}

class PrintImages : public testsupport::SharedProgramSuite<sharing_test::SharingProgram>
{
};

// A picture goes on the page from its top-left corner, as large as the
// page allows, its proportions kept.
TEST_F(PrintImages, FillsThePageInOneDirection)
{
    struct Case
    {
        QSize image;
        QSize page;
        QRect expected;
    };
    const Case cases[] = {
        {{2000, 1000}, {1000, 1414}, {0, 0, 1000, 500}}, // wide: the page's width
        {{500, 2000}, {1000, 1414}, {0, 0, 353, 1414}},  // tall: the page's height
        {{1000, 1414}, {1000, 1414}, {0, 0, 1000, 1414}},
        {{100, 50}, {1000, 1414}, {0, 0, 1000, 500}}, // small pictures grow
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>{c.image.width(), c.image.height()}));
        EXPECT_EQ(qml::ApplicationWrapper::printImageRect(c.image, c.page), c.expected);
    }
}

// A ".pdf" target (a file URL here) gets one A4 page; the picture made for
// it is gone, the user's picture of the same name and a folder named
// "x.pdf" on the way are left as they were.
TEST_F(PrintImages, WritesOneA4PageAndOnlyItsOwnPicture)
{
    HD_REQUIRE_TOOL(HD_PDFINFO, "pdfinfo");
    HD_REQUIRE_TOOL(HD_PDFIMAGES, "pdfimages");
    testsupport::TemporaryFolder folder;
    const std::string within = folder / "x.pdf";
    const std::string pdf = within + "/plan.pdf";
    testsupport::writeText(within + "/plan.jpg", "the user's picture");
    testsupport::writeText(within + "/plan-tempo.jpg", "another of the user's");

    sProgram->wrapper.savePrintImage(QStringLiteral("file://") + QString::fromStdString(pdf));

    const exporttest::ToolRun info = exporttest::runTool("'" + std::string(HD_PDFINFO) + "' '" + pdf + "'");
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info.output;
    // The page's one picture has the same resolution across and down (its
    // proportions kept) and spans the page's width or its height.
    const exporttest::ToolRun images = exporttest::runTool("'" + std::string(HD_PDFIMAGES) + "' -list '" + pdf + "'");
    ASSERT_EQ(images.status, 0) << images.output;
    std::istringstream lines(images.output);
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
        if (fields.size() > 13 && fields[0] == "1")
            rows.push_back(fields);
    }
    ASSERT_EQ(rows.size(), 1u) << images.output;
    const double width = std::stod(rows[0][3]);
    const double height = std::stod(rows[0][4]);
    const double across = std::stod(rows[0][12]);
    const double down = std::stod(rows[0][13]);
    EXPECT_NEAR(across, down, 1.0) << images.output;
    const double pointsWide = width / across * 72.0;
    const double pointsHigh = height / down * 72.0;
    EXPECT_TRUE(std::abs(pointsWide - 595.0) < 8.0 || std::abs(pointsHigh - 842.0) < 8.0) << images.output;
    EXPECT_LE(pointsWide, 603.0);
    EXPECT_LE(pointsHigh, 850.0);
    EXPECT_EQ(screenshots_test::entries(within),
              (std::vector<std::string>{"plan-tempo.jpg", "plan.jpg", "plan.pdf"}));
    EXPECT_EQ(testsupport::readText(within + "/plan.jpg"), "the user's picture");
    EXPECT_EQ(testsupport::readText(within + "/plan-tempo.jpg"), "another of the user's");
    EXPECT_EQ(screenshots_test::entries(folder.path()), std::vector<std::string>{"x.pdf"});
}

// Printing hands the picture to the platform, which finds it there; the
// picture is gone afterwards and no PDF is written. Any other target is the
// picture itself, kept.
TEST_F(PrintImages, PrintsThePictureOrKeepsAPictureTarget)
{
    testsupport::PopupRecordingPlatform& platform = *sProgram->platform();
    testsupport::TemporaryFolder folder;
    const std::string pdf = folder / "plan.pdf";
    sProgram->wrapper.savePrintImage(QString::fromStdString(pdf), true);
    ASSERT_EQ(platform.prints.size(), 1u);
    const std::string printed = platform.prints.back().path;
    EXPECT_EQ(fs::path(printed).parent_path(), fs::path(folder.path()));
    EXPECT_EQ(platform.prints.back().bytes.rfind("\xFF\xD8\xFF", 0), 0u);
    EXPECT_FALSE(fs::exists(printed));
    EXPECT_TRUE(screenshots_test::entries(folder.path()).empty());

    const std::string picture = folder / "view.jpg";
    sProgram->wrapper.savePrintImage(QString::fromStdString(picture));
    EXPECT_TRUE(screenshots_test::isJpeg(picture));
    EXPECT_EQ(platform.prints.size(), 1u);
}

class SupportMail : public testsupport::SharedProgramSuite<sharing_test::SharingProgram>
{
};

// The mail to support: "Crash report" to one address, with the newest of
// the log folder's crash reports wherever it stands in the listing, and the
// current project's copy when asked for.
TEST_F(SupportMail, AttachesTheNewestCrashReport)
{
    testsupport::PopupRecordingPlatform& platform = *sProgram->platform();
    const std::string logs = Logger::instance()->logFolderPath();
    const auto now = fs::file_time_type::clock::now();
    struct Case
    {
        const char* name;
        // File names and their ages in hours.
        std::vector<std::pair<std::string, int>> files;
        bool joinProject;
        std::string attachedCrash;
    };
    const Case cases[] = {
        {"no report, no project", {}, false, ""},
        {"newest in the middle",
         {{"2024-01-01.crash", 30}, {"2024-01-02.crash", 2}, {"2024-01-03.crash", 20}, {"notes.txt", 1}},
         false,
         "2024-01-02.crash"},
        {"newest last, with the project", {{"2024-01-04.crash", 0}}, true, "2024-01-04.crash"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& [name, hours] : c.files)
        {
            testsupport::writeText(logs + name, name);
            fs::last_write_time(logs + name, now - std::chrono::hours(hours));
        }
        const size_t mails = platform.mails.size();
        sProgram->wrapper.sendMailToSupport(c.joinProject);
        ASSERT_EQ(platform.mails.size(), mails + 1);
        const testsupport::PopupRecordingPlatform::Mail& mail = platform.mails.back();
        EXPECT_EQ(mail.subject, "Crash report");
        EXPECT_EQ(mail.recipients.size(), 1u);
        EXPECT_EQ(mail.body, "Please explain your problem ( english or french ).");
        std::vector<std::string> expected;
        if (!c.attachedCrash.empty())
            expected.push_back(logs + c.attachedCrash);
        if (c.joinProject)
            expected.push_back(platform.temporaryPath() + "/House.cblk");
        EXPECT_EQ(mail.attachments, expected);
    }
    EXPECT_TRUE(fs::is_regular_file(platform.temporaryPath() + "/House.cblk"));
}
