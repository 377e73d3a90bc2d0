// The file picker's QML face ("CbxFileDialog"), told through the
// application's file-picked notification: which notifications are accepted,
// the local-file URL QML gets, and the dialog settings' signals.
#include "EntityTestSupport.h"
#include "GUI_QML/FileDialogWrapper.h"
#include "LogCapture.h"
#include "Platform/FileHelper.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
                          "    function arm(project) { if (project) pickProject(); else pickFile() }\n"
                          "    function setFolder(url) { folder = url }\n"
                          "    function setVisible(value) { visible = value }\n"
                          "    function setFilters(list) { nameFilters = list }\n"
                          "}\n",
                          QUrl());
        made.reset(component.create());
        picker = qobject_cast<qml::FileDialogWrapper*>(made.get());
        errors = component.errorString().toStdString();
    }
    void arm(bool project) { QMetaObject::invokeMethod(made.get(), "arm", Q_ARG(QVariant, project)); }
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
// accepted; a missing file is still accepted, with the ERROR line. QML gets
// the path's local-file URL, also for names that need escaping.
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
        int picks;    // pickFile() or pickProject() calls before the notification
        bool project; // pickProject() instead of pickFile()
        std::string path;
        std::string journal;
        int missingErrors;
    };
    const Step steps[] = {
        {"picked after pickFile", 1, false, picture, "accepted " + PickerScene::urlOf(picture) + ";", 0},
        {"a second notification", 0, false, picture, "rejected;", 0},
        {"cancelled while waiting", 1, true, "", "rejected;", 0},
        {"after the cancel", 0, false, picture, "rejected;", 0},
        {"a missing file", 1, false, missing, "accepted " + PickerScene::urlOf(missing) + ";", 1},
        {"asked twice, picked once", 2, true, picture, "accepted " + PickerScene::urlOf(picture) + ";", 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        for (int pick = 0; pick < step.picks; ++pick)
            scene.arm(step.project);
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
