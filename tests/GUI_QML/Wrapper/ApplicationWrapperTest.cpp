// The application wrapper in this process: the program's start-up up to the
// event loop, the engine built once on the first frames, and the end of the
// run through the user interface only.
#include "Core/Application/Application.h"
#include "GUI_QML/ApplicationWrapper.h"
#include "GUI_QML/CbxDeclarativeView.h"
#include "GUI_QML/CountryModel.h"
#include "GUI_QML/ExcludedObjectModel.h"
#include "GUI_QML/PrintableObjExporterWrapper.h"
#include "GUI_QML/ProjectManagerWrapper.h"
#include "GUI_QML/RoomModel.h"
#include "GUI_QML/RoomSetModel.h"
#include "Platform/Logger.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "WrapperFixture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickImageProvider>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

TEST(ApplicationWrapper, EndsOnlyThroughTheUserInterfaceAndBuildsTheEngineOnce)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    testsupport::StartedWrapper started;
    qml::ApplicationWrapper& wrapper = started.wrapper;
    ASSERT_TRUE(started.started);
    ASSERT_TRUE(wrapper.init()) << testsupport::readText(Logger::instance()->logFilePath());
    qml::CbxDeclarativeView& view = *wrapper.view();
    const std::string logFile = Logger::instance()->logFilePath();

    // The settings and the skin exist for the user interface's first line;
    // the texture importer comes with the engine, on the first frames.
    QQmlContext& context = *view.rootContext();
    EXPECT_NE(context.contextProperty("settings").value<QObject*>(), nullptr);
    EXPECT_NE(context.contextProperty("skinManager").value<QObject*>(), nullptr);
    EXPECT_FALSE(context.contextProperty("textureImporter").isValid());
    // The projects' face exists from the start and is published with the
    // engine; its per-frame update announces each value of the open project
    // once, as the first frames evaluate them and nothing changes them after.
    qml::ProjectManagerWrapper* projects = qml::ProjectManagerWrapper::getInstance();
    ASSERT_NE(projects, nullptr);
    EXPECT_FALSE(context.contextProperty("projectManager").isValid());
    // The print order's face and its four models come with the engine too.
    const char* const printProperties[] = {"printableObjExporter", "roomSetsModel", "roomsListModel", "countriesModel",
                                           "excludedObjectsModel"};
    for (const char* name : printProperties)
        EXPECT_FALSE(context.contextProperty(name).isValid()) << name;
    std::vector<std::unique_ptr<QSignalSpy>> projectValues;
    for (const auto signal : {&qml::ProjectManagerWrapper::currentProjectIndoorAreaSizeChanged,
                              &qml::ProjectManagerWrapper::currentProjectOutdoorAreaSizeChanged,
                              &qml::ProjectManagerWrapper::currentProjectNameChanged,
                              &qml::ProjectManagerWrapper::currentProjectGalleryIdChanged})
        projectValues.push_back(std::make_unique<QSignalSpy>(projects, signal));

    // The registry calls its items in order; a removed one no more, and
    // removing an unknown one changes nothing.
    std::string journal;
    testsupport::RecordingItem first(journal, 'a');
    testsupport::RecordingItem second(journal, 'b');
    testsupport::RecordingItem unknown(journal, 'x');
    wrapper.addListener(&first);
    wrapper.addListener(&second);
    wrapper.removeListener(&unknown);
    wrapper.application()->requestRepaint();
    wrapper.application()->forceRepaint();
    wrapper.removeListener(&first);
    wrapper.application()->requestRepaint();
    wrapper.removeListener(&second);
    EXPECT_EQ(journal, "au bu af bf bu ");

    // A hundred frames, each asking for the next; then two close requests
    // in one go, before the user interface's end of the run takes effect.
    QSignalSpy aboutToQuit(&wrapper, &qml::ApplicationWrapper::isAboutToQuitChanged);
    QSignalSpy initialized(&wrapper, &qml::ApplicationWrapper::initializedChanged);
    // Published when the engine announces itself.
    int printPropertiesAtInitialization = 0;
    QObject::connect(&wrapper, &qml::ApplicationWrapper::initializedChanged, &view, [&] {
        for (const char* name : printProperties)
            printPropertiesAtInitialization += context.contextProperty(name).value<QObject*>() != nullptr;
    });
    int frames = 0;
    bool stillShown = true;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (++frames < 100)
        {
            view.update();
            return;
        }
        if (frames > 100)
            return;
        for (int request = 0; request < 2; ++request)
        {
            QCloseEvent close;
            QCoreApplication::sendEvent(&view, &close);
            stillShown = stillShown && view.isVisible() && !close.isAccepted();
        }
    });
    // Bounded: a run that never ends fails instead of hanging.
    QTimer::singleShot(300000, &view, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_GE(frames, 100);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(aboutToQuit.count(), 2);
    EXPECT_TRUE(wrapper.isAboutToQuit());
    ASSERT_EQ(initialized.count(), 1);
    EXPECT_TRUE(initialized.at(0).at(0).toBool());
    EXPECT_TRUE(wrapper.initialized());
    EXPECT_EQ(testsupport::occurrences(testsupport::readText(logFile), "ApplicationWrapper::engineInit"), 1);
    EXPECT_NE(context.contextProperty("textureImporter").value<QObject*>(), nullptr);
    EXPECT_EQ(context.contextProperty("projectManager").value<QObject*>(), projects);
    EXPECT_EQ(context.contextProperty("projectsModel").value<QObject*>(), projects->model());
    EXPECT_EQ(printPropertiesAtInitialization, 5);
    qml::PrintableObjExporterWrapper* print = qml::PrintableObjExporterWrapper::getInstance();
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(wrapper.application()->printableObjExporterWrapper(), print);
    const QObject* const printObjects[] = {print, print->roomSetModel(), print->roomModel(), print->countryModel(),
                                           print->excludedObjectModel()};
    for (size_t index = 0; index < std::size(printProperties); ++index)
        EXPECT_EQ(context.contextProperty(printProperties[index]).value<QObject*>(), printObjects[index])
            << printProperties[index];
    for (const std::unique_ptr<QSignalSpy>& spy : projectValues)
        EXPECT_EQ(spy->count(), 1) << spy->signal().constData();
    EXPECT_FALSE(projects->currentProjectName().isEmpty());
}

// Ended before any frame was drawn (a signal during start-up, say): the
// engine was never built, and the end tears the application down without
// touching GL (whose functions are not even loaded then).
TEST(ApplicationWrapper, EndsCleanlyBeforeItsFirstFrame)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    {
        testsupport::StartedWrapper started;
        ASSERT_TRUE(started.started);
        started.wrapper.init();
        EXPECT_FALSE(started.wrapper.initialized());
        EXPECT_NE(qml::ProjectManagerWrapper::getInstance(), nullptr);
    }
    EXPECT_EQ(core::Application::instance(), nullptr);
    EXPECT_EQ(qml::ApplicationWrapper::getInstance(), nullptr);
    EXPECT_EQ(qml::ProjectManagerWrapper::getInstance(), nullptr);
}

// The types of the dimension editor, the picture import, the platform and
// the file picker load on the view's engine, each element made, without a
// warning; the user interface found "onlineDatabase" when it loaded.
TEST(ApplicationWrapper, RegistersTheEditorImporterPlatformAndPickerTypes)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    testsupport::StartedWrapper started;
    ASSERT_TRUE(started.started);
    ASSERT_TRUE(started.wrapper.init()) << testsupport::readText(Logger::instance()->logFilePath());
    QQmlEngine& engine = *started.wrapper.view()->engine();
    QStringList warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [&warnings](const QList<QQmlError>& list) {
        for (const QQmlError& warning : list)
            warnings << warning.toString();
    });
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import ImageSelector 1.0\n"
                      "import CotationEditor 1.0\n"
                      "import PlatformWrapper 1.0\n"
                      "import CbxFileDialog 1.0\n"
                      "QtObject {\n"
                      "    property ImageSelector importer: ImageSelector {}\n"
                      "    property CotationEditor editor: CotationEditor {}\n"
                      "    property PlatformWrapper platform: PlatformWrapper {}\n"
                      "    property CbxFileDialog picker: CbxFileDialog {}\n"
                      "    property bool ready: !editor.visible && platform.contact === null\n"
                      "                         && picker.nameFilters.length === 1\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> made(component.create());
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    EXPECT_TRUE(made->property("ready").toBool());
    for (const char* name : {"importer", "editor", "platform", "picker"})
        ASSERT_NE(made->property(name).value<QObject*>(), nullptr) << name;
    EXPECT_EQ(made->property("importer").value<QObject*>()->property("imgSize").toSize(), QSize(0, 0));
    made.reset();
    EXPECT_EQ(warnings.join('\n').toStdString(), "");
    EXPECT_GE(testsupport::occurrences(testsupport::readText(Logger::instance()->logFilePath()),
                                        "Online database ready, available: false"),
              1);
}

// The program's view serves the project thumbnails of the project browser.
TEST(ApplicationWrapper, TheViewServesProjectThumbnails)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    testsupport::StartedWrapper started;
    ASSERT_TRUE(started.started);
    ASSERT_TRUE(started.wrapper.init()) << testsupport::readText(Logger::instance()->logFilePath());
    auto* provider = dynamic_cast<QQuickImageProvider*>(
        started.wrapper.view()->engine()->imageProvider(QStringLiteral("buffer-image")));
    ASSERT_NE(provider, nullptr);
    QSize size;
    const QPixmap unregistered = provider->requestPixmap(
        QString::fromLatin1(QByteArray("/nowhere/projects/a.cblk").toBase64()), &size, QSize());
    EXPECT_EQ(unregistered.size(), QSize(355, 355));
}

// The end of the user's session (SIGHUP) and a termination request (SIGTERM)
// end the run the orderly way, with status 0, instead of killing the process.
TEST(ApplicationWrapper, TerminationSignalsEndTheRunInOrder)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    for (const int signal : {SIGTERM, SIGHUP})
    {
        testsupport::StartedWrapper started;
        ASSERT_TRUE(started.started);
        started.wrapper.init();
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        QTimer::singleShot(300000, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(QCoreApplication::exec(), 0) << "signal " << signal;
    }
}
