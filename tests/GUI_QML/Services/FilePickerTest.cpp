// The file picker's QML face ("CbxFileDialog"), told through the
// application's file-picked notification: which notifications are accepted,
// the local-file URL QML gets, and the dialog settings' signals.
#include "EntityTestSupport.h"
#include "GUI_QML/Services/FileDialogWrapper.h"
#include "LogCapture.h"
#include "Platform/FileHelper.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace filepickertest
{
void ensureQtApplicationForPicker()
{
    static int argc = 1;
    static char name[] = "FilePickerTest";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// An application and a picker made by QML, which notes what it is told in
// `journal` and arms the picker on request.
class PickerScene
{
public:
    PickerScene()
    {
        qml::FileDialogWrapper::registerQmlType();
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\n"
                          "import CbxFileDialog 1.0\n"
                          "CbxFileDialog {\n"
                          "    property string journal\n"
                          "    onAccepted: journal += 'accepted ' + filePath + ';'\n"
                          "    onRejected: journal += 'rejected;'\n"
                          "    function arm(kind) {\n"
                          "        if (kind === 'project') pickProject(); else if (kind === 'save') pickSaveFile(); else pickFile()\n"
                          "    }\n"
                          "    function setFolder(url) { folder = url }\n"
                          "    function setVisible(value) { visible = value }\n"
                          "    function setFilters(list) { nameFilters = list }\n"
                          "}\n",
                          QUrl());
        made.reset(component.create());
        picker = qobject_cast<qml::FileDialogWrapper*>(made.get());
        errors = component.errorString().toStdString();
    }
    // "file", "project" or "save": pickFile(), pickProject() or pickSaveFile().
    void arm(const char* kind)
    {
        QMetaObject::invokeMethod(made.get(), "arm", Q_ARG(QVariant, QString::fromLatin1(kind)));
    }
    // What QML noted since the last call.
    std::string journal()
    {
        const std::string text = made->property("journal").toString().toStdString();
        made->setProperty("journal", QString());
        return text;
    }
    static std::string urlOf(const std::string& path)
    {
        return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
    }

    // The QML engine below needs the Qt application first.
    bool qtApplication = (ensureQtApplicationForPicker(), true);
    entitytest::ApplicationWithSceneManager app;
    QQmlEngine engine;
    std::unique_ptr<QObject> made;
    qml::FileDialogWrapper* picker = nullptr;
    std::string errors;
};
} // namespace filepickertest

// One pick accepts one notification: the next is rejected; a cancel (empty
// path) is rejected and leaves the picker idle; nothing asked, nothing
// accepted; a missing file to open is still accepted, with the ERROR line,
// and a missing file to write without one. QML gets the path's local-file
// URL, also for names that need escaping.
TEST(FilePicker, EachPickAcceptsOneNotification)
{
    using namespace filepickertest;
    PickerScene scene;
    ASSERT_NE(scene.picker, nullptr) << scene.errors;
    core::Application& app = scene.app.application;
    testsupport::TemporaryFolder folder;
    const std::string picture = folder.path() + "/Plans de la maison/rez #1 é.png";
    ASSERT_TRUE(platform::FileHelper::writeFile(picture, "picture"));
    const std::string missing = folder.path() + "/gone.png";

    struct Step
    {
        const char* what;
        int picks;        // arming calls before the notification
        const char* kind; // how they arm the picker (PickerScene::arm)
        std::string path;
        std::string journal;
        int missingErrors;
    };
    const Step steps[] = {
        {"picked after pickFile", 1, "file", picture, "accepted " + PickerScene::urlOf(picture) + ";", 0},
        {"a second notification", 0, "file", picture, "rejected;", 0},
        {"cancelled while waiting", 1, "project", "", "rejected;", 0},
        {"after the cancel", 0, "file", picture, "rejected;", 0},
        {"a missing file", 1, "file", missing, "accepted " + PickerScene::urlOf(missing) + ";", 1},
        {"asked twice, picked once", 2, "project", picture, "accepted " + PickerScene::urlOf(picture) + ";", 0},
        {"a new file to write", 1, "save", missing, "accepted " + PickerScene::urlOf(missing) + ";", 0},
        {"a file to write cancelled", 1, "save", "", "rejected;", 0},
        {"a file to open after one to write", 1, "file", missing, "accepted " + PickerScene::urlOf(missing) + ";", 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        for (int pick = 0; pick < step.picks; ++pick)
            scene.arm(step.kind);
        EXPECT_EQ(scene.picker->isWaitingForPick(), step.picks > 0);
        testing_support::LogCapture log;
        app.onFilePicked(step.path);
        EXPECT_EQ(scene.journal(), step.journal);
        EXPECT_FALSE(scene.picker->isWaitingForPick());
        EXPECT_EQ(log.count(eLogLevelError, "Picked file \"" + missing + "\" doesn't exists"), step.missingErrors);
        EXPECT_EQ(log.count(eLogLevelError, ""), step.missingErrors);
    }
    // The URL is the path's own: the file opens through it.
    EXPECT_EQ(QUrl(QString::fromStdString(PickerScene::urlOf(picture))).toLocalFile().toStdString(), picture);

    // A picker QML has let go of hears nothing more.
    const core::ApplicationListener* gone = scene.picker;
    scene.made.reset();
    EXPECT_FALSE(app.hasListener(gone));
    app.onFilePicked(picture);
}

// Each write emits its signal, also with the same value; the filter offered
// first is the pictures'.
TEST(FilePicker, SettingsSignalEveryWrite)
{
    using namespace filepickertest;
    PickerScene scene;
    ASSERT_NE(scene.picker, nullptr) << scene.errors;
    EXPECT_EQ(scene.made->property("nameFilters").toStringList(),
              QStringList({"Image files (*.jpg *.jpeg *.png *.webp)"}));
    EXPECT_EQ(scene.made->property("folder").toUrl(), QUrl());
    EXPECT_FALSE(scene.made->property("visible").toBool());

    QSignalSpy folders(scene.made.get(), SIGNAL(folderChanged(QUrl)));
    QSignalSpy visibles(scene.made.get(), SIGNAL(visibleChanged(bool)));
    QSignalSpy filters(scene.made.get(), SIGNAL(filtersChanged(QStringList)));
    const QUrl home = QUrl::fromLocalFile("/home/u/Pictures");
    for (int write = 0; write < 2; ++write)
    {
        QMetaObject::invokeMethod(scene.made.get(), "setFolder", Q_ARG(QVariant, home));
        QMetaObject::invokeMethod(scene.made.get(), "setVisible", Q_ARG(QVariant, true));
        QMetaObject::invokeMethod(scene.made.get(), "setFilters", Q_ARG(QVariant, QStringList({"Projects (*.cblk)"})));
    }
    ASSERT_EQ(folders.count(), 2);
    EXPECT_EQ(folders.at(1).at(0).toUrl(), home);
    ASSERT_EQ(visibles.count(), 2);
    EXPECT_TRUE(visibles.at(1).at(0).toBool());
    ASSERT_EQ(filters.count(), 2);
    EXPECT_EQ(filters.at(1).at(0).toStringList(), QStringList({"Projects (*.cblk)"}));
    EXPECT_EQ(scene.made->property("folder").toUrl(), home);
}

// Showing an armed dialog opens the platform's picker once the current event
// is done, as a save dialog only for a file to write; the last arming call
// decides. Shown while nothing is asked, it opens nothing.
TEST(FilePicker, ShowsTheDialogOfThePick)
{
    using namespace filepickertest;
    PickerScene scene;
    ASSERT_NE(scene.picker, nullptr) << scene.errors;
    std::vector<std::string> shown;
    qml::FileDialogWrapper::setPicker([&shown](const QUrl&, const QStringList&, bool forSaving) {
        shown.push_back(forSaving ? "save" : "open");
    });
    struct Case
    {
        std::vector<const char*> arming;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {{"file"}, {"open"}},
        {{"project"}, {"open"}},
        {{"save"}, {"save"}},
        {{"save", "file"}, {"open"}},
        {{"file", "save"}, {"save"}},
        {{}, {}},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.arming.empty() ? "nothing asked" : one.arming.back());
        shown.clear();
        for (const char* kind : one.arming)
            scene.arm(kind);
        scene.made->setProperty("visible", true);
        EXPECT_TRUE(shown.empty()) << "opened inside the write";
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, one.shown);
        scene.made->setProperty("visible", false);
        scene.app.application.onFilePicked(std::string());
        scene.journal();
    }
    qml::FileDialogWrapper::setPicker(nullptr);
}
