// The application facade as the user interface uses it: QML expressions on
// the context property "application" of the program's wrapper in this
// process, in a private home, with a test platform object that records the
// popups and ends the run instead of the desktop's.
#include "Architecture/Architecture.h"
#include "Core/Application/Application.h"
#include "Core/core.pb.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/Settings.h"
#include "FixtureProject.h"
#include "GUI_QML/Services/SkinManagerWrapper.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "PlanBuilder.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "PlatformTestSupport.h"
#include "PopupRecordingPlatform.h"
#include "TestData.h"
#include "WrapperFixture.h"

#include <QAbstractEventDispatcher>
#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace application_facade_test
{
// Records the popups as "title|text"; ends the run as the desktop's
// platform object does, through the event loop.
class QuittingPlatform : public testsupport::PopupRecordingPlatform
{
public:
    void killApp() override
    {
        ++kills;
        QCoreApplication::quit();
    }
    int kills = 0;
};

// The program with its engine built, in a home of an earlier run (or the one
// `beforeStart` prepares), on the recording platform; QML warnings collected.
class FacadeProgram
{
public:
    explicit FacadeProgram(const std::function<void()>& beforeStart = {})
        : started([&] { prepared = beforeStart ? (beforeStart(), true) : testsupport::writeEarlierRunSettings(); },
                  [] { return testsupport::programPlatform<QuittingPlatform>(); })
    {
        platform = started.platformAs<QuittingPlatform>();
        ready = prepared && started.started && platform && testsupport::initCollectingWarnings(wrapper, warnings);
    }

    // The value of a QML expression in the view's root context, where the
    // user interface finds "application"; an error is added to `errors`.
    QVariant evaluate(const QString& expression)
    {
        QQmlExpression qml(wrapper.view()->rootContext(), nullptr, expression);
        const QVariant value = qml.evaluate();
        if (qml.hasError())
            errors += qml.error().toString().toStdString() + "\n";
        return value;
    }

    core::Application& application() { return *wrapper.application(); }
    core::Settings& settings() { return *wrapper.application()->settings(); }
    qml::CbxDeclarativeView& view() { return *wrapper.view(); }

    bool prepared = false;
    testsupport::StartedWrapper started;
    qml::ApplicationWrapper& wrapper = started.wrapper;
    QuittingPlatform* platform = nullptr;
    std::string warnings;
    std::string errors;
    bool ready = false;
};

// Starts the program or ends the test.
#define START_FACADE_PROGRAM(name, ...)                                                                               \
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);                                                        \
    application_facade_test::FacadeProgram name{__VA_ARGS__};                                                         \
    ASSERT_TRUE(name.ready) << testsupport::programLog()

// The walls' node lists of the scene saved in the archive, over every storey
// of its first site; -1 when the scene does not read.
int savedNodeLists(const std::string& archive)
{
    std::string bytes;
    proto::core::SceneManager scene;
    if (!platform::FileHelper::readFileFromArchive(archive, core::Project::kSceneEntry, bytes, false) ||
        !scene.ParseFromString(bytes))
        return -1;
    return testsupport::savedNodeLists(scene);
}

std::vector<QVariant> firstArguments(const QSignalSpy& spy)
{
    std::vector<QVariant> values;
    for (const QList<QVariant>& arguments : spy)
        values.push_back(arguments.value(0));
    return values;
}
} // namespace application_facade_test

// Each write from QML reaches its owner: print3DLocal announces changes only,
// the overlay colour gives the core its components once, the feedback text
// shows its translation anew, and setting isAboutToQuit ends the run through
// the user interface.
TEST(ApplicationFacade, WritesReachTheirOwnersAndAnnounceOnce)
{
    START_FACADE_PROGRAM(program);
    qml::ApplicationWrapper& wrapper = program.wrapper;
    core::Application& application = program.application();

    QSignalSpy local(&wrapper, &qml::ApplicationWrapper::print3DLocalChanged);
    struct LocalWrite
    {
        bool written;
        int announcements;
    };
    for (const LocalWrite& write : {LocalWrite{false, 0}, LocalWrite{true, 1}, LocalWrite{true, 1},
                                    LocalWrite{false, 2}, LocalWrite{true, 3}})
    {
        program.evaluate(QStringLiteral("application.print3DLocal = %1").arg(write.written ? "true" : "false"));
        EXPECT_EQ(local.count(), write.announcements) << "after writing " << write.written;
        EXPECT_EQ(program.evaluate(QStringLiteral("application.print3DLocal")).toBool(), write.written);
    }

    // The colour picker's colour and its pictures become the overlay that a
    // dragged material is tinted with; the pipette's announcement stays quiet.
    QSignalSpy overlay(&wrapper, &qml::ApplicationWrapper::overlayColorChanged);
    QSignalSpy picked(&wrapper, &qml::ApplicationWrapper::lastPickedOverlayColorChanged);
    program.evaluate(QStringLiteral("application.overlayColor = \"#3366fe\""));
    program.evaluate(QStringLiteral("application.setOverlayColorIndexes(Qt.vector2d(2.7, 5))"));
    EXPECT_EQ(overlay.count(), 1);
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(application.overlayColorValue(), (std::array<float, 3>{{51.0f, 102.0f, 254.0f}}));
    EXPECT_EQ(application.overlayColorPictures(), (std::array<int, 2>{{2, 5}}));
    EXPECT_EQ(program.evaluate(QStringLiteral("application.overlayColor")).value<QColor>(), QColor(0x33, 0x66, 0xfe));

    // A key with a translation and one without: the message is the text
    // shown, turned off and on again so that it shows even when unchanged.
    // (The translation's "!" follows a no-break space.)
    const char* const translated = "The project can't be loaded\u00a0!";
    for (const auto& [key, shown] : {std::pair<const char*, const char*>{"LOADING_PROJECT_ERROR", translated},
                                     {"LOADING_PROJECT_ERROR", translated},
                                     {"NO_SUCH_FACADE_KEY", "NO_SUCH_FACADE_KEY"}})
    {
        QSignalSpy text(&wrapper, &qml::ApplicationWrapper::feedbackTextChanged);
        QSignalSpy display(&wrapper, &qml::ApplicationWrapper::feedbackDisplayChanged);
        program.evaluate(QStringLiteral("application.feedbackText = \"%1\"").arg(key));
        EXPECT_EQ(application.feedbackText(), shown) << key;
        EXPECT_EQ(application_facade_test::firstArguments(display), (std::vector<QVariant>{false, true})) << key;
        ASSERT_FALSE(text.isEmpty()) << key;
        for (const QVariant& announced : application_facade_test::firstArguments(text))
            EXPECT_EQ(announced.toString().toStdString(), shown) << key;
        EXPECT_TRUE(application.feedbackDisplay());
        EXPECT_EQ(program.evaluate(QStringLiteral("application.feedbackText")).toString().toStdString(), shown);
    }

    QSignalSpy aboutToQuit(&wrapper, &qml::ApplicationWrapper::isAboutToQuitChanged);
    QTimer::singleShot(0, &program.view(),
                       [&program] { program.evaluate(QStringLiteral("application.isAboutToQuit = true")); });
    // Bounded: a run that never ends fails instead of hanging.
    QTimer::singleShot(300000, &program.view(), [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    ASSERT_EQ(aboutToQuit.count(), 1);
    EXPECT_TRUE(aboutToQuit.at(0).at(0).toBool());
    EXPECT_TRUE(application.isAboutToQuit());
    EXPECT_EQ(program.platform->kills, 1);
    EXPECT_EQ(program.errors, "");
    EXPECT_EQ(program.warnings, "");
}

// The print preview takes the value when it is entered, and every later write
// while its exporter exists.
TEST(ApplicationFacade, Print3DLocalReachesThePrintExporter)
{
    START_FACADE_PROGRAM(program);
    core::Application& application = program.application();
    program.evaluate(QStringLiteral("application.print3DLocal = true"));
    ASSERT_EQ(application.printExporter(), nullptr);
    program.evaluate(QStringLiteral("application.activateEditionModePrint3D()"));
    auto* exporter = dynamic_cast<engine3D::PrintableObjExporter*>(application.printExporter());
    ASSERT_NE(exporter, nullptr);
    EXPECT_TRUE(exporter->print3DLocal());
    program.evaluate(QStringLiteral("application.print3DLocal = false"));
    EXPECT_FALSE(exporter->print3DLocal());
    // Set behind the facade's back, it is handed again at the next entry.
    exporter->setPrint3DLocal(true);
    program.evaluate(QStringLiteral("application.switchEditionMode()"));
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return program.wrapper.editionMode() == 0; }))
        << program.wrapper.editionMode();
    program.evaluate(QStringLiteral("application.activateEditionModePrint3D()"));
    EXPECT_FALSE(exporter->print3DLocal());
    EXPECT_EQ(program.errors, "");
}

// Parameter lists become pairs in the event's log line; the error popup is
// the platform's, recorded here and never a window; the platform's answers
// are this desktop's: the Qt the program runs with, no Microsoft compiler,
// the name the skins know, the user's folders from the XDG user folders.
TEST(ApplicationFacade, ThePlatformLogsRecordsAndAnswers)
{
    START_FACADE_PROGRAM(program);
    const std::string home = std::getenv("HOME");
    testsupport::writeText(std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs",
                           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
    const QStringList running = QString::fromLatin1(qVersion()).split('.');
    ASSERT_EQ(running.size(), 3);
    struct Answer
    {
        const char* call;
        QVariant expected;
    };
    const Answer answers[] = {
        {"application.qtVersion()", running[0].toInt() * 65536 + running[1].toInt() * 256 + running[2].toInt()},
        {"application.isMSVC()", false},
        {"application.platformName()", QStringLiteral("Windows")},
        {"application.picturesLocation()", QUrl::fromLocalFile(QString::fromStdString(home + "/Bilder")).toString()},
        {"application.userDocumentsLocation()",
         QUrl::fromLocalFile(QString::fromStdString(home + "/Mes documents")).toString()},
        {"application.applicationWasJustUpdated()", false},
    };
    for (const Answer& answer : answers)
        EXPECT_EQ(program.evaluate(QString::fromLatin1(answer.call)), answer.expected) << answer.call;

    struct Event
    {
        const char* call;
        const char* logged;
    };
    const Event events[] = {
        {"application.analyticsLogEvent(\"facade_odd\", [\"a\", 1, \"b\"], false)",
         "analyticsLogEvent eventId=\"facade_odd\" parameters=[\"a\":\"1\"]"},
        {"application.analyticsLogEvent(\"facade_again\", [\"k\", \"x\", \"m\", 2, \"k\", \"y\"], true)",
         "analyticsLogEvent eventId=\"facade_again\" parameters=[\"k\":\"y\", \"m\":\"2\"]"},
        {"application.analyticsLogEvent(\"facade_plain\", false)",
         "analyticsLogEvent eventId=\"facade_plain\" parameters=[]"},
        {"application.analyticsLogEvent(\"facade_empty\", [], false)",
         "analyticsLogEvent eventId=\"facade_empty\" parameters=[]"},
    };
    for (const Event& event : events)
    {
        program.evaluate(QString::fromLatin1(event.call));
        EXPECT_EQ(testsupport::occurrences(testsupport::programLog(), event.logged), 1) << event.call;
    }

    auto shownWindows = [] {
        int shown = 0;
        for (const QWindow* window : QGuiApplication::topLevelWindows())
            shown += window->isVisible() ? 1 : 0;
        return shown;
    };
    const int windows = shownWindows();
    program.evaluate(QStringLiteral("application.errorPopup(\"T\", \"M\")"));
    EXPECT_EQ(program.platform->popups, (std::vector<std::string>{"T|M"}));
    EXPECT_EQ(shownWindows(), windows);
    EXPECT_EQ(program.errors, "");
    EXPECT_EQ(program.warnings, "");
}

// The developer tools' device types and simulated devices size the window,
// force the device type of a simulated device, and tell the skin, the title
// and QML in that order.
TEST(ApplicationFacade, DevicesSizeTheWindowAndTellTheSkinFirst)
{
    START_FACADE_PROGRAM(program);
    qml::ApplicationWrapper& wrapper = program.wrapper;
    qml::CbxDeclarativeView& view = program.view();
    application_facade_test::QuittingPlatform& platform = *program.platform;
    auto* skin = qobject_cast<qml::SkinManagerWrapper*>(
        view.rootContext()->contextProperty(QStringLiteral("skinManager")).value<QObject*>());
    ASSERT_NE(skin, nullptr);

    std::string journal;
    QObject::connect(skin, &qml::SkinManagerWrapper::devicePixelRatioChanged, &view, [&] { journal += "ratio "; });
    QObject::connect(&view, &QWindow::windowTitleChanged, &view, [&] { journal += "title "; });
    QObject::connect(&wrapper, &qml::ApplicationWrapper::deviceTypeChanged, &view, [&] { journal += "device "; });
    QObject::connect(&wrapper, &qml::ApplicationWrapper::inputTypeChanged, &view, [&] { journal += "input "; });
    // The title never changes its text: one set apart shows that it is set.
    auto markTitle = [&] {
        view.setTitle(QStringLiteral("-"));
        journal.clear();
    };
    auto sizedTo = [&](QSize size) { return testsupport::runEventsUntil([&] { return view.size() == size; }); };

    // The device type switch goes phone, tablet, desktop, phone.
    struct TypeChange
    {
        int from;
        QSize size;
    };
    for (const TypeChange& change : {TypeChange{1, QSize(768, 1024)}, TypeChange{1, QSize(1024, 768)},
                                     TypeChange{3, QSize(568, 320)}})
    {
        platform.setDeviceType(change.from);
        markTitle();
        program.application().switchDeviceType();
        EXPECT_TRUE(sizedTo(change.size)) << "from type " << change.from << ": " << view.width() << " x "
                                          << view.height();
        EXPECT_EQ(journal, "title device input ");
        EXPECT_EQ(view.title().toStdString(), "Casabloc");
    }

    struct Simulated
    {
        int type;
        QSize size;
        int deviceType;
    };
    // Types outside the table resize nothing and force no type.
    const QSize unchanged(900, 700);
    const Simulated devices[] = {{1, QSize(568, 320), 1}, {5, QSize(1024, 768), 2}, {2, QSize(667, 375), 1},
                                 {3, QSize(736, 414), 1}, {6, QSize(768, 1024), 2}, {4, QSize(812, 375), 1},
                                 {0, unchanged, 3},      {7, unchanged, 3}};
    for (const Simulated& device : devices)
    {
        if (device.size == unchanged)
        {
            platform.setDeviceType(3);
            view.resize(unchanged);
            ASSERT_TRUE(sizedTo(unchanged));
        }
        markTitle();
        program.evaluate(QStringLiteral("application.simulateDevice(%1)").arg(device.type));
        EXPECT_TRUE(sizedTo(device.size)) << "device " << device.type << ": " << view.width() << " x "
                                          << view.height();
        EXPECT_EQ(program.evaluate(QStringLiteral("application.deviceType")).toInt(), device.deviceType)
            << "device " << device.type;
        EXPECT_EQ(program.evaluate(QStringLiteral("application.inputType")).toInt(), device.deviceType == 3 ? 2 : 1)
            << "device " << device.type;
        EXPECT_EQ(journal, "ratio title device input ") << "device " << device.type;
        EXPECT_EQ(view.title().toStdString(), "Casabloc");
    }
    EXPECT_EQ(program.errors, "");
    EXPECT_EQ(program.warnings, "");
}

// Full screen is a frameless window over the screen; leaving gives back the
// frame, place, size and state, and the setting follows. A start whose
// settings say full screen starts so, and leaving gives back the kept size.
TEST(ApplicationFacade, FullScreenGivesBackTheWindow)
{
    std::string keptSettings;
    {
        START_FACADE_PROGRAM(program);
        qml::CbxDeclarativeView& view = program.view();
        core::Settings& settings = program.settings();
        const QRect screen = view.screen()->geometry();
        view.showNormal();
        view.setGeometry(60, 40, 900, 700);
        // The settings follow once the window system has answered.
        ASSERT_TRUE(testsupport::runEventsUntil([&] {
            return settings.getWindowX() == 60 && settings.getWindowY() == 40 && settings.getWindowWidth() == 900 &&
                   settings.getWindowHeight() == 700;
        })) << settings.getWindowX() << "," << settings.getWindowY() << " " << settings.getWindowWidth();
        const Qt::WindowFlags flags = view.flags();
        ASSERT_FALSE(flags & Qt::FramelessWindowHint);

        // Leaving without an entry changes nothing of the window.
        program.application().setFullScreen(false);
        EXPECT_EQ(view.flags(), flags);
        EXPECT_EQ(view.geometry(), QRect(60, 40, 900, 700));
        EXPECT_FALSE(settings.getWindowFullscreen());

        struct Row
        {
            const char* before;
            std::function<void()> apply;
            Qt::WindowStates state;
        };
        const Row rows[] = {
            {"normal", [] {}, Qt::WindowNoState},
            {"maximised", [&] { view.showMaximized(); }, Qt::WindowMaximized},
        };
        for (const Row& row : rows)
        {
            row.apply();
            ASSERT_TRUE(testsupport::runEventsUntil([&] { return view.windowStates() == row.state; })) << row.before;
            const QRect before = view.geometry();
            program.application().setFullScreen(true);
            EXPECT_TRUE(testsupport::runEventsUntil([&] { return view.geometry() == screen; })) << row.before;
            EXPECT_EQ(view.flags(), Qt::WindowFlags(Qt::FramelessWindowHint)) << row.before;
            EXPECT_TRUE(settings.getWindowFullscreen()) << row.before;
            // Entering again keeps what leaving gives back.
            program.application().setFullScreen(true);
            // The full screen's size is not the one to come back to.
            EXPECT_EQ(settings.getWindowWidth(), 900) << row.before;
            EXPECT_EQ(settings.getWindowHeight(), 700) << row.before;

            program.application().setFullScreen(false);
            EXPECT_TRUE(testsupport::runEventsUntil([&] {
                return view.geometry() == before && view.windowStates() == row.state;
            })) << row.before << ": " << view.width() << " x " << view.height() << ", state "
              << int(view.windowStates());
            EXPECT_EQ(view.flags(), flags) << row.before;
            EXPECT_FALSE(settings.getWindowFullscreen()) << row.before;
            EXPECT_EQ(settings.getWindowMaximized(), row.state == Qt::WindowMaximized) << row.before;
        }

        view.showNormal();
        ASSERT_TRUE(testsupport::runEventsUntil([&] { return view.windowStates() == Qt::WindowNoState; }));
        program.application().setFullScreen(true);
        ASSERT_TRUE(settings.save());
        keptSettings = testsupport::readText(testsupport::settingsFilePath(std::getenv("HOME")));
        EXPECT_EQ(program.warnings, "");
    }
    ASSERT_FALSE(keptSettings.empty());

    START_FACADE_PROGRAM(second, [&] {
        testsupport::writeText(testsupport::settingsFilePath(std::getenv("HOME")), keptSettings);
    });
    qml::CbxDeclarativeView& view = second.view();
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return view.geometry() == view.screen()->geometry(); }))
        << view.width() << " x " << view.height();
    EXPECT_EQ(view.flags(), Qt::WindowFlags(Qt::FramelessWindowHint));
    EXPECT_TRUE(second.settings().getWindowFullscreen());
    second.application().setFullScreen(false);
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return view.size() == QSize(900, 700); }))
        << view.width() << " x " << view.height();
    EXPECT_FALSE(view.flags() & Qt::FramelessWindowHint);
    EXPECT_EQ(second.warnings, "");
}

// The "What's New" of this version, once seen, stays seen; the camera
// permission's answers are kept when they change, the other permissions'
// ignored.
TEST(ApplicationFacade, WhatsNewAndTheCameraPermission)
{
    START_FACADE_PROGRAM(program);
    qml::ApplicationWrapper& wrapper = program.wrapper;
    QSignalSpy whatsNew(&wrapper, &qml::ApplicationWrapper::showWhatsNewChanged);
    ASSERT_TRUE(program.evaluate(QStringLiteral("application.showWhatsNew")).toBool());
    struct Write
    {
        bool written;
        int announcements;
    };
    for (const Write& write : {Write{true, 0}, Write{false, 1}, Write{false, 1}, Write{true, 1}})
    {
        program.evaluate(QStringLiteral("application.showWhatsNew = %1").arg(write.written ? "true" : "false"));
        EXPECT_EQ(whatsNew.count(), write.announcements) << "after writing " << write.written;
    }
    EXPECT_FALSE(program.evaluate(QStringLiteral("application.showWhatsNew")).toBool());
    EXPECT_EQ(program.application().whatsNewSeenVersions(), (std::vector<std::string>{"1.0.0:1"}));

    const platform::PlatformSpecifications::PlatformCallback answer =
        platform::PlatformSpecifications::platformCallback();
    ASSERT_NE(answer, nullptr);
    QSignalSpy permission(&wrapper, &qml::ApplicationWrapper::cameraPermissionGrantedChanged);
    EXPECT_EQ(program.evaluate(QStringLiteral("application.cameraPermissionGranted")).toInt(), -1);
    struct Answer
    {
        int permission;
        int granted;
        int kept;
        int announcements;
    };
    const Answer answers[] = {{2, 1, 1, 1}, {2, 1, 1, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}, {2, 0, 0, 2}, {3, 1, 0, 2}};
    for (const Answer& a : answers)
    {
        answer(a.permission, a.granted);
        EXPECT_EQ(program.evaluate(QStringLiteral("application.cameraPermissionGranted")).toInt(), a.kept)
            << a.permission << " " << a.granted;
        EXPECT_EQ(permission.count(), a.announcements) << a.permission << " " << a.granted;
    }
    EXPECT_EQ(program.errors, "");
    EXPECT_EQ(program.warnings, "");
}

// The window destroyed from outside right after a change, before the frame
// that would save it: the end of the run saves the change itself, then
// ends through the platform.
TEST(WindowDestroyedEnd, AChangeNotYetSavedIsInTheArchive)
{
    START_FACADE_PROGRAM(program);
    ASSERT_TRUE(testsupport::openNewProject(program.wrapper, QStringLiteral("Destroyed"))) << testsupport::programLog();
    core::Application& application = program.application();
    const core::Project* project = core::ProjectManager::instance()->getCurrentProject();
    ASSERT_NE(project, nullptr);
    const std::string archive = project->getFilePath();
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return !application.isProjectModified(); }));
    ASSERT_EQ(application_facade_test::savedNodeLists(archive), 0);

    application.beginCommandGroup("WindowDestroyedEnd::wall", false);
    ASSERT_NE(arch_test::PlanBuilder(*application.architecture()->currentStorey())
                  .draw({{{0.0f, 0.0f}, {4.0f, 0.0f}}, false, 2.5f, 0.2f, 0.0f}),
              nullptr);
    application.endCommandGroup();
    ASSERT_TRUE(application.isProjectModified());

    // The X server's notice of the window's destruction, as the event
    // dispatcher hands it to the program's filters; then only the call it
    // queued runs, no frame.
    xcb_destroy_notify_event_t destroyed = {};
    destroyed.response_type = XCB_DESTROY_NOTIFY;
    destroyed.window = static_cast<xcb_window_t>(program.view().winId());
    destroyed.event = destroyed.window;
    long result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &destroyed,
                                                            &result);
    EXPECT_EQ(program.platform->kills, 0) << "the run ends from the event loop";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(program.platform->kills, 1);
    EXPECT_FALSE(application.isProjectModified());
    EXPECT_EQ(application_facade_test::savedNodeLists(archive), 1);
}
