// The plan picture import as QML drives it ("ImageSelector"): the working
// copy processImage writes to the temporary folder, and createPlan, which
// stores the picture in the open project's archive (checked with zipinfo and
// dwebp) and adds the storey's plan in one undo step.
#include "EngineHarness.h"
#include "FakeProjectPaths.h"
#include "LogCapture.h"

#include "Architecture/Plan.h"
#include "GUI_QML/Plan/ImageSelectionWrapper.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "TestData.h"
#include "Utilities/UndoStack.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace pictureimporttest
{
// The engine with an open project archive (holding its "mimetype" entry)
// and the importer made by QML, which calls it with the texts it is given.
class ImportScene : public enginetest::EngineHarness
{
public:
    ImportScene()
    {
        qml::ImageSelectionWrapper::registerQmlType();
        archive = environment().home() + "/Projects/house.cblk";
        std::filesystem::create_directories(environment().home() + "/Projects");
        platform::FileHelper::addStringToArchive(archive, "mimetype", "application/x-cblk", false, true);
        paths.openProjectArchive = archive;

        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\n"
                          "import ImageSelector 1.0\n"
                          "ImageSelector {\n"
                          "    property url source\n"
                          "    property string lastUrl\n"
                          "    property real lastRatio: -1\n"
                          "    onImageProcessed: { lastUrl = img; lastRatio = ratio }\n"
                          "    function processText(text, angle) { processImage(text, angle) }\n"
                          "    function processUrl(angle) { processImage(source, angle) }\n"
                          "    function plan(text, width, height) { createPlan(text, width, height) }\n"
                          "}\n",
                          QUrl());
        made.reset(component.create());
        importer = qobject_cast<qml::ImageSelectionWrapper*>(made.get());
        creationErrors = component.errorString().toStdString();
    }

    std::string temporaryFolder() const { return platform::PlatformSpecifications::instance()->temporaryPath(); }
    // A picture of the size, filled with one colour, written in the format.
    std::string picture(const std::string& relative, int width, int height, const char* format = "JPEG")
    {
        const std::string path = environment().home() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 200));
        EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << path;
        return path;
    }
    void processText(const QString& text, double angle)
    {
        QMetaObject::invokeMethod(made.get(), "processText", Q_ARG(QVariant, text), Q_ARG(QVariant, angle));
    }
    void processUrl(const QUrl& url, double angle)
    {
        made->setProperty("source", url);
        QMetaObject::invokeMethod(made.get(), "processUrl", Q_ARG(QVariant, angle));
    }
    void plan(const QString& text, double width, double height)
    {
        QMetaObject::invokeMethod(made.get(), "plan", Q_ARG(QVariant, text), Q_ARG(QVariant, width),
                                  Q_ARG(QVariant, height));
    }
    int undoSteps() { return application().commandGroupController().undoStack().count(); }
    std::string entry()
    {
        std::string bytes;
        platform::FileHelper::readFileFromArchive(archive, qml::ImageSelectionWrapper::kPlanEntry, bytes, false);
        return bytes;
    }

    rendertest::FakeProjectPaths paths;
    std::string archive;
    QQmlEngine engine;
    std::unique_ptr<QObject> made;
    qml::ImageSelectionWrapper* importer = nullptr;
    std::string creationErrors;
};

// Runs an outside tool; its exit code, or -1 when it could not start.
int runTool(const QString& program, const QStringList& arguments, QString& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(60000) || !process.waitForFinished(120000))
        return -1;
    output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The log line of the import's command group.
const std::string kBeginGroup = std::string("begin command group ") + qml::ImageSelectionWrapper::kCommandGroupLabel;

bool toolsInstalled()
{
    return !QStandardPaths::findExecutable("zipinfo").isEmpty() && !QStandardPaths::findExecutable("dwebp").isEmpty();
}
} // namespace pictureimporttest

// The working copy: turned, fitted into the 1024-pixel square (larger or
// smaller), written as "<name>.png" in the temporary folder; the signal's URL
// opens that file. Paths come as plain texts, URL texts or URLs.
TEST(PictureImport, ProcessImageWritesTheFittedCopy)
{
    using namespace pictureimporttest;
    ImportScene scene;
    ASSERT_NE(scene.importer, nullptr) << scene.creationErrors;
    const std::string house = scene.picture("scans/house.jpeg", 3000, 1500);
    const std::string small = scene.picture("My pictures/petit plan.v2.png", 300, 150, "PNG");
    // The format comes from the contents: PNG bytes under a JPEG name, and
    // a name without a suffix, which gets ".png" added.
    const std::string misnamed = scene.picture("scans/photo.jpg", 200, 400, "PNG");
    const std::string bare = scene.picture("scans/scan", 200, 400, "PNG");
    struct Case
    {
        std::string path;
        enum { ePlain, eUrlText, eUrl } form;
        double angle;
        QSize size;
        float ratio;
        const char* name;
    };
    const Case cases[] = {
        {house, Case::ePlain, 0.0, QSize(1024, 512), 2.0f, "house.png"},
        {house, Case::eUrlText, 90.0, QSize(512, 1024), 0.5f, "house.png"},
        {house, Case::eUrl, 0.0, QSize(1024, 512), 2.0f, "house.png"},
        {small, Case::eUrlText, 0.0, QSize(1024, 512), 2.0f, "petit plan.v2.png"},
        {misnamed, Case::ePlain, 0.0, QSize(512, 1024), 0.5f, "photo.png"},
        {bare, Case::ePlain, 0.0, QSize(512, 1024), 0.5f, "scan.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path + " at " + std::to_string(c.angle));
        QSignalSpy processed(scene.made.get(), SIGNAL(imageProcessed(QString, float)));
        const QString path = QString::fromStdString(c.path);
        const QUrl url = QUrl::fromLocalFile(path);
        if (c.form == Case::eUrl)
            scene.processUrl(url, c.angle);
        else
            scene.processText(c.form == Case::ePlain ? path : url.toString(), c.angle);

        ASSERT_EQ(processed.count(), 1);
        const std::string written = scene.temporaryFolder() + "/" + c.name;
        const QString signalled = processed.at(0).at(0).toString();
        EXPECT_EQ(QUrl(signalled).toLocalFile().toStdString(), written);
        EXPECT_EQ(scene.made->property("lastUrl").toString(), signalled);
        EXPECT_FLOAT_EQ(scene.made->property("lastRatio").toFloat(), c.ratio);
        EXPECT_FLOAT_EQ(processed.at(0).at(1).toFloat(), c.ratio);
        EXPECT_FLOAT_EQ(scene.importer->ratio(), c.ratio);
        EXPECT_EQ(scene.made->property("imgSize").toSize(), c.size);
        const QImage copy(QUrl(signalled).toLocalFile(), "PNG");
        EXPECT_EQ(copy.size(), c.size);
        std::filesystem::remove(written);
    }
}

// A picture that does not load: the ERROR line, no file, no signal, and the
// last picture's size and ratio stay.
TEST(PictureImport, AnUnreadablePictureChangesNothing)
{
    using namespace pictureimporttest;
    ImportScene scene;
    ASSERT_NE(scene.importer, nullptr) << scene.creationErrors;
    scene.processText(QString::fromStdString(scene.picture("scans/house.jpeg", 3000, 1500)), 0.0);
    const std::string broken = scene.environment().home() + "/scans/broken.png";
    ASSERT_TRUE(platform::FileHelper::writeFile(broken, "not a picture"));

    QSignalSpy processed(scene.made.get(), SIGNAL(imageProcessed(QString, float)));
    testing_support::LogCapture log(testing_support::LogCapture::ePassOn);
    scene.processText(QString::fromStdString(broken), 90.0);
    EXPECT_EQ(processed.count(), 0);
    EXPECT_EQ(log.count(eLogLevelError, "Can't load image \"" + broken + "\""), 1);
    EXPECT_FALSE(std::filesystem::exists(scene.temporaryFolder() + "/broken.png"));
    EXPECT_EQ(scene.importer->imgSize(), QSize(1024, 512));
    EXPECT_FLOAT_EQ(scene.importer->ratio(), 2.0f);
}

// The plan picture goes into the open archive, where the tools read it and
// the new plan's entity finds it; one undo group adds the plan and undo
// removes it. A second call replaces the entry and adds a group. Only a
// copy in the temporary folder is deleted.
TEST(PictureImport, CreatePlanStoresThePictureAndAddsThePlanInOneStep)
{
    using namespace pictureimporttest;
    if (!toolsInstalled())
    {
        if (testsupport::testDataRequired())
            FAIL() << "zipinfo or dwebp is not installed (required in CI)";
        GTEST_SKIP() << "zipinfo or dwebp is not installed";
    }
    ImportScene scene;
    ASSERT_NE(scene.importer, nullptr) << scene.creationErrors;
    scene.processText(QString::fromStdString(scene.picture("scans/house.jpeg", 3000, 1500)), 0.0);
    const std::string copy = scene.temporaryFolder() + "/house.png";
    ASSERT_TRUE(std::filesystem::exists(copy));

    QSignalSpy created(scene.made.get(), SIGNAL(planCreated()));
    const int steps = scene.undoSteps();
    testing_support::LogCapture log(testing_support::LogCapture::ePassOn);
    scene.plan(QUrl::fromLocalFile(QString::fromStdString(copy)).toString(), 8.0, 4.0);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(log.count(eLogLevelError, ""), 0);
    EXPECT_EQ(log.count(eLogLevelDebug, kBeginGroup), 1);
    EXPECT_EQ(scene.undoSteps(), steps + 1);
    EXPECT_FALSE(std::filesystem::exists(copy));

    const arch::Plan* plan = scene.storey().plan();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->echelle().x, 8.0f);
    EXPECT_EQ(plan->echelle().y, 4.0f);
    EXPECT_EQ(plan->imageRatio(), 2.0f);
    EXPECT_NE(plan->getEntity(), nullptr);

    QString listing;
    ASSERT_EQ(runTool("zipinfo", {"-1", QString::fromStdString(scene.archive)}, listing), 0) << listing.toStdString();
    EXPECT_EQ(listing.split('\n', Qt::SkipEmptyParts), QStringList({"mimetype", "Plans/plan.webp"}));
    const std::string first = scene.entry();
    const std::string webp = scene.environment().home() + "/plan.webp";
    ASSERT_TRUE(platform::FileHelper::writeBytes(webp, first));
    const QString decoded = QString::fromStdString(scene.environment().home() + "/decoded.png");
    QString output;
    ASSERT_EQ(runTool("dwebp", {QString::fromStdString(webp), "-o", decoded}, output), 0) << output.toStdString();
    EXPECT_EQ(QImage(decoded).size(), QSize(1024, 512));

    scene.application().undo();
    EXPECT_EQ(scene.storey().plan(), nullptr);
    scene.application().redo();
    ASSERT_NE(scene.storey().plan(), nullptr);

    // The user's own picture: the entry is replaced, a group added, the
    // picture kept.
    const std::string own = scene.picture("Pictures/ground floor.png", 400, 800, "PNG");
    log.entries.clear();
    scene.plan(QString::fromStdString(own), 5.0, 10.0);
    EXPECT_EQ(created.count(), 2);
    EXPECT_EQ(log.count(eLogLevelError, ""), 0);
    EXPECT_EQ(log.count(eLogLevelDebug, kBeginGroup), 1);
    EXPECT_EQ(scene.undoSteps(), steps + 2);
    EXPECT_TRUE(std::filesystem::exists(own));
    EXPECT_NE(scene.entry(), first);
    ASSERT_EQ(runTool("zipinfo", {"-1", QString::fromStdString(scene.archive)}, listing), 0);
    EXPECT_EQ(listing.split('\n', Qt::SkipEmptyParts), QStringList({"mimetype", "Plans/plan.webp"}));
    ASSERT_NE(scene.storey().plan(), nullptr);
    EXPECT_EQ(scene.storey().plan()->echelle().y, 10.0f);
}

// No plan and the source kept when the archive cannot be written, when no
// project is open, or when the picture does not load.
TEST(PictureImport, CreatePlanFailuresChangeNothing)
{
    using namespace pictureimporttest;
    ImportScene scene;
    ASSERT_NE(scene.importer, nullptr) << scene.creationErrors;
    const std::string blocker = scene.environment().home() + "/not-a-folder";
    ASSERT_TRUE(platform::FileHelper::writeFile(blocker, "a file where the project folder should be"));
    const std::string broken = scene.environment().home() + "/broken.png";
    ASSERT_TRUE(platform::FileHelper::writeFile(broken, "not a picture"));
    struct Case
    {
        const char* what;
        std::string archive;
        bool readable;
        std::string error;
    };
    const Case cases[] = {
        {"archive not writable", blocker + "/house.cblk", true,
         "Cant write 'plan.webp' to '" + blocker + "/house.cblk'"},
        {"no open project", "", true, "no open project"},
        {"picture unreadable", scene.archive, false, "Cant load plan from '" + broken + "'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scene.processText(QString::fromStdString(scene.picture("scans/house.jpeg", 600, 300)), 0.0);
        const std::string copy = scene.temporaryFolder() + "/house.png";
        const std::string source = c.readable ? copy : broken;
        scene.paths.openProjectArchive = c.archive;
        QSignalSpy created(scene.made.get(), SIGNAL(planCreated()));
        const int steps = scene.undoSteps();
        testing_support::LogCapture log(testing_support::LogCapture::ePassOn);
        scene.plan(QString::fromStdString(source), 8.0, 4.0);
        EXPECT_EQ(log.count(eLogLevelError, c.error), 1);
        EXPECT_EQ(created.count(), 0);
        EXPECT_EQ(scene.undoSteps(), steps);
        EXPECT_EQ(scene.storey().plan(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(source));
        EXPECT_TRUE(scene.entry().empty());
    }
}
