// The application wrapper in this process: the program's start-up up to the
// event loop, the engine built once on the first frames, and the end of the
// run through the user interface only.
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "GUI_QML/Application/ApplicationWrapper.h"
#include "GUI_QML/Catalogue/TextureImportWrapper.h"
#include "GUI_QML/Plan/CameraManagerWrapper.h"
#include "GUI_QML/Print/CountryModel.h"
#include "GUI_QML/Print/ExcludedObjectModel.h"
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"
#include "GUI_QML/Print/RoomModel.h"
#include "GUI_QML/Print/RoomSetModel.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "WrapperFixture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaProperty>
#include <QPixmap>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlExpression>
#include <QQuickImageProvider>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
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

// Once the engine is built, every property of "application" reads a valid
// value through its meta-object and a defined one from QML, and announces its
// changes; the start logs no QML warning.
TEST(ApplicationWrapper, EveryPropertyReadsOnceTheEngineIsBuilt)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    testsupport::StartedWrapper started;
    ASSERT_TRUE(started.started);
    qml::ApplicationWrapper& wrapper = started.wrapper;
    std::string warnings;
    ASSERT_TRUE(testsupport::initCollectingWarnings(wrapper, warnings)) << testsupport::programLog();
    ASSERT_TRUE(wrapper.initialized());

    const QMetaObject& meta = *wrapper.metaObject();
    QStringList names;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
    {
        const QMetaProperty property = meta.property(i);
        EXPECT_TRUE(property.read(&wrapper).isValid()) << property.name();
        EXPECT_TRUE(property.hasNotifySignal()) << property.name();
        names << QString::fromLatin1(property.name());
    }
    EXPECT_GE(names.size(), 50);
    QQmlExpression undefinedOnes(wrapper.view()->rootContext(), nullptr,
                                 QStringLiteral("[\"%1\"].filter(function(name) { return application[name] === "
                                                "undefined }).join(\",\")")
                                     .arg(names.join(QStringLiteral("\", \""))));
    EXPECT_EQ(undefinedOnes.evaluate().toString().toStdString(), "");
    EXPECT_FALSE(undefinedOnes.hasError()) << undefinedOnes.error().toString().toStdString();

    // The user interface's first frames with the project it opens.
    QSignalSpy frames(wrapper.view(), &QQuickWindow::frameSwapped);
    for (int frame = 0; frame < 5; ++frame)
    {
        wrapper.view()->update();
        ASSERT_TRUE(frames.wait(60000));
    }
    EXPECT_EQ(warnings, "");
}

// The objects QML finds by name: four from the loading of the user interface
// on, the rest from the engine's set-up on, made once. The wrappers go with
// the application wrapper, in their order and each while the core
// application still exists; the end of the run writes no project.
TEST(ApplicationWrapper, PublishesItsObjectsInTwoStagesAndDeletesItsWrappers)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    // Not a first launch: no sample project, and a new one opens on the plan.
    bool earlierRun = false;
    auto started = std::make_unique<testsupport::StartedWrapper>(
        [&earlierRun] { earlierRun = testsupport::writeEarlierRunSettings(); });
    ASSERT_TRUE(started->started && earlierRun);
    qml::ApplicationWrapper& wrapper = started->wrapper;
    ASSERT_TRUE(wrapper.init()) << testsupport::programLog();
    qml::CbxDeclarativeView& view = *wrapper.view();
    QQmlContext& context = *view.rootContext();
    const std::vector<const char*> loadNames = {"application", "onlineDatabase", "skinManager", "settings"};
    const std::vector<const char*> engineNames = {"mViewerWidget", "dpi", "localizer", "projectManager",
                                                  "projectsModel", "contextualMenuInterface", "cameraManager",
                                                  "textureImporter", "printableObjExporter", "roomSetsModel",
                                                  "roomsListModel", "countriesModel", "excludedObjectsModel"};
    const auto published = [&context](const std::vector<const char*>& names) {
        std::string text;
        for (const char* name : names)
            if (context.contextProperty(QString::fromLatin1(name)).isValid())
                text += std::string(name) + " ";
        return text;
    };
    EXPECT_EQ(published(loadNames), "application onlineDatabase skinManager settings ");
    EXPECT_EQ(published(engineNames), "");
    EXPECT_EQ(context.contextProperty("application").value<QObject*>(), &wrapper);

    // What QML sees at the first swapped frame, and how long the engine's
    // set-up takes from there.
    QElapsedTimer sinceFirstFrame;
    std::string atFirstFrame = "no frame";
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (sinceFirstFrame.isValid())
            return;
        sinceFirstFrame.start();
        atFirstFrame = published(engineNames);
    });
    qint64 firstFrameToInitialized = -1;
    QObject::connect(&wrapper, &qml::ApplicationWrapper::initializedChanged, &view,
                     [&] { firstFrameToInitialized = sinceFirstFrame.isValid() ? sinceFirstFrame.elapsed() : -1; });
    QSignalSpy initialized(&wrapper, &qml::ApplicationWrapper::initializedChanged);
    ASSERT_TRUE(initialized.wait(120000)) << testsupport::programLog();
    EXPECT_EQ(atFirstFrame, "");
    ASSERT_GE(firstFrameToInitialized, 0);
    RecordProperty("firstFrameToInitializedMs", int(firstFrameToInitialized));
    std::printf("first swapped frame to initializedChanged(true): %lld ms\n",
                static_cast<long long>(firstFrameToInitialized));

    EXPECT_EQ(published(loadNames), "application onlineDatabase skinManager settings ");
    EXPECT_EQ(published(engineNames), "mViewerWidget dpi localizer projectManager projectsModel "
                                      "contextualMenuInterface cameraManager textureImporter printableObjExporter "
                                      "roomSetsModel roomsListModel countriesModel excludedObjectsModel ");
    EXPECT_EQ(context.contextProperty("application").value<QObject*>(), &wrapper);
    EXPECT_EQ(context.contextProperty("mViewerWidget").value<QObject*>(), &view);
    EXPECT_EQ(context.contextProperty("dpi").toDouble(), platform::PlatformSpecifications::instance()->dpi());
    EXPECT_EQ(context.contextProperty("cameraManager").value<QObject*>(), qml::CameraManagerWrapper::instance());
    EXPECT_EQ(context.contextProperty("textureImporter").value<QObject*>(), qml::TextureImportWrapper::instance());

    // The set-up does not run again: not for the safe-zone notification,
    // which ticks the items in their order, nor for later frames.
    std::string journal;
    testsupport::RecordingItem first(journal, 'a');
    testsupport::RecordingItem second(journal, 'b');
    wrapper.addListener(&first);
    wrapper.addListener(&second);
    wrapper.application()->notifySafeZoneMarginsChanged();
    wrapper.removeListener(&first);
    wrapper.removeListener(&second);
    EXPECT_EQ(journal, "at bt ");
    QSignalSpy frames(&view, &QQuickWindow::frameSwapped);
    for (int frame = 0; frame < 2; ++frame)
    {
        view.update();
        ASSERT_TRUE(frames.wait(60000));
    }
    EXPECT_EQ(testsupport::occurrences(testsupport::programLog(), "ApplicationWrapper::engineInit"), 1);

    // A project open at the end of the run.
    ASSERT_TRUE(testsupport::openNewProject(wrapper, QStringLiteral("Kept as drawn")));
    // On a busy machine the frame that saves what the opening left may come
    // after the open: the archive's time is read once nothing is pending, as
    // a user who opened the project and did nothing leaves it.
    ASSERT_TRUE(testsupport::runEventsUntil([] {
        const core::CameraManager* cameras = core::CameraManager::instance();
        return !core::Application::instance()->isProjectModified() && cameras && !cameras->hasUnsavedView();
    }));
    const std::string archive = core::ProjectManager::instance()->getCurrentProject()->getFilePath();
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(archive);

    // The wrappers QML holds, watched to their deletion, and the print
    // wrapper's models.
    std::string deleted;
    std::vector<QPointer<QObject>> wrappers;
    for (const char* name : {"roomSetsModel", "roomsListModel", "countriesModel", "excludedObjectsModel"})
        wrappers.emplace_back(context.contextProperty(QString::fromLatin1(name)).value<QObject*>());
    for (const char* name : {"projectManager", "settings", "localizer", "skinManager", "contextualMenuInterface",
                             "cameraManager", "textureImporter", "onlineDatabase", "printableObjExporter"})
    {
        QObject* object = context.contextProperty(QString::fromLatin1(name)).value<QObject*>();
        ASSERT_NE(object, nullptr) << name;
        wrappers.emplace_back(object);
        QObject::connect(object, &QObject::destroyed, [&deleted, name] {
            deleted += std::string(name) + (core::Application::instance() ? " " : "(after the application) ");
        });
    }

    // Read as the wrapper is gone, before the test's home goes.
    std::filesystem::file_time_type atTheEnd;
    QObject::connect(&wrapper, &QObject::destroyed, [&archive, &atTheEnd] {
        std::error_code error;
        atTheEnd = std::filesystem::last_write_time(archive, error);
    });

    QTimer::singleShot(0, &wrapper, [&wrapper] { wrapper.killApp(); });
    QTimer::singleShot(300000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    started.reset();
    EXPECT_EQ(deleted, "projectManager settings localizer skinManager contextualMenuInterface cameraManager "
                       "textureImporter onlineDatabase printableObjExporter ");
    for (const QPointer<QObject>& object : wrappers)
        EXPECT_TRUE(object.isNull()) << object->metaObject()->className();
    EXPECT_EQ(qml::CameraManagerWrapper::instance(), nullptr);
    EXPECT_EQ(qml::TextureImportWrapper::instance(), nullptr);
    EXPECT_EQ(core::Application::instance(), nullptr);
    EXPECT_EQ(atTheEnd.time_since_epoch().count(), written.time_since_epoch().count());
}
