// The project manager's QML face: which signals the manager's reports
// become, what QML reads and writes of the browser's state, and the four
// values of the open project that follow the model once per frame.
#include "EngineHarness.h"
#include "ProjectManagerWrapperFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Core/Entities/Entity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "PlanBuilder.h"

#include <QQmlComponent>
#include <QSignalSpy>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace projectwrapperstatetest
{
using projectlist::day;
using projectwrapper::WrapperFolder;
using Rows = std::vector<std::string>;

// Projects a (newest), b, the folders A (a1) and B (b1), the wrapper
// started, the list sorted by name with the folder A open, and the
// wrapper's signals counted from then on.
class Browser : public WrapperFolder
{
public:
    Browser()
    {
        writeProject("a", day(2));
        writeProject("b", day(1));
        writeProject("A/a1", day(3));
        writeProject("B/b1", day(4));
        start();
        run("projectManager.sorting = 2");
        run("projectManager.projectsCurrentPath = 'A'");
        signalCounts->clear();
    }
    // A project archive written and registered as the manager registers a
    // new one, which tells the wrapper. Writing the archive's metadata
    // refreshes the list first; only the registration is counted.
    void addProject(const std::string& relative)
    {
        const std::string path = writeProject(relative, day(5));
        signalCounts->clear();
        auto* record = new core::Project;
        record->setName(utilities::fileNameWithoutExtension(path));
        manager.addProject(path, record);
    }
    // The rows a rebuild from the manager shows now.
    Rows rebuiltLayout() const
    {
        qml::ProjectModel rebuilt;
        rebuilt.refresh();
        return projectlist::layoutOf(rebuilt);
    }
};

// Each report of the manager becomes the wrapper's signals (or none), and
// the list follows it to the rows a rebuild would show.
TEST(ProjectManagerWrapperState, ReportsBecomeSignalsAndRowChanges)
{
    const std::string changed = "hasCurrentProjectChanged currentProjectChanged projectsChanged";
    struct Case
    {
        const char* what;
        std::function<void(Browser&)> report;
        std::string signalsEmitted;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"a project added at the top", [](Browser& b) { b.addProject("c"); }, changed,
         {"H", "F:A", "B:a1", "b", "F:B", "P:a", "P:b", "P:c"}},
        {"a project added in the open folder", [](Browser& b) { b.addProject("A/a2"); }, changed,
         {"H", "F:A", "B:a1", "B:a2", "F:B", "P:a", "P:b"}},
        {"a project added in a closed folder", [](Browser& b) { b.addProject("B/b2"); }, "",
         {"H", "F:A", "B:a1", "b", "F:B", "P:a", "P:b"}},
        {"a project removed", [](Browser& b) { b.manager.deleteProject(b.project("b"), true); }, changed,
         {"H", "F:A", "B:a1", "b", "F:B", "P:a"}},
        {"a folder added", [](Browser& b) { b.manager.createNewDirectory("C", ""); }, "projectsChanged",
         {"H", "F:A", "B:a1", "b", "F:B", "F:C", "P:a", "P:b"}},
        // The rename writes the record's metadata, a refresh of its own
        // whose two reports are the only signals.
        {"a project renamed",
         [](Browser& b) {
             b.manager.renameProject(b.project("b"), "z", false);
             EXPECT_TRUE(b.wrapper->model()->indexOf(false, b.archivePath("z")).isValid());
         },
         "hasCurrentProjectChanged x2 forceUpdateChanged x2 currentProjectChanged x2 projectsChanged x2",
         {"H", "F:A", "B:a1", "b", "F:B", "P:a", "P:z"}},
        // Nothing opens without the application: the marks go, and the
        // screen hears that no project is open, so it shows the projects.
        {"a failed open",
         [](Browser& b) {
             b.makeCurrent("b");
             b.wrapper->model()->setCurrentEntry(b.archivePath("b"));
             b.signalCounts->clear();
             b.manager.setCurrentProject(b.project("a"));
         },
         "hasCurrentProjectChanged currentProjectChanged", {"H", "F:A", "B:a1", "b", "F:B", "P:a", "P:b"}},
    };
    for (const Case& c : cases)
    {
        Browser browser;
        c.report(browser);
        EXPECT_EQ(browser.emitted(), c.signalsEmitted) << c.what;
        EXPECT_EQ(browser.layout(), c.rows) << c.what;
        EXPECT_EQ(browser.layout(), browser.rebuiltLayout()) << c.what;
    }
}

// The open project leads the list in sort mode 1 (newest first) by its
// mark: after a failed open no entry is marked, and sorting again goes by
// date alone. The folder A is closed first.
TEST(ProjectManagerWrapperState, AFailedOpenClearsTheCurrentMark)
{
    Browser browser;
    browser.run("projectManager.projectsCurrentPath = 'A'");
    browser.makeCurrent("b");
    browser.wrapper->model()->setCurrentEntry(browser.archivePath("b"));
    browser.run("projectManager.sorting = 1");
    ASSERT_EQ(browser.layout(), (Rows{"H", "F:B", "F:A", "P:b", "P:a"}));
    browser.manager.setCurrentProject(browser.project("a"));
    EXPECT_EQ(browser.run("projectManager.currentProject").toInt(), -1);
    browser.run("projectManager.sorting = 1");
    EXPECT_EQ(browser.layout(), (Rows{"H", "F:B", "F:A", "P:a", "P:b"}));
}

// Deleting every project is one refresh reported twice: QML reads
// forceUpdate 1 during the first report and 0 during the second, and the
// list is rebuilt once.
TEST(ProjectManagerWrapperState, DeleteAllProjectsReportsTheRefreshTwice)
{
    Browser browser;
    QSignalSpy resets(browser.wrapper->model(), &QAbstractItemModel::modelReset);
    std::vector<int> readDuringReports;
    std::vector<bool> carried;
    QObject::connect(browser.wrapper.get(), &qml::ProjectManagerWrapper::forceUpdateChanged, browser.wrapper.get(),
                     [&](bool flag) {
                         readDuringReports.push_back(browser.run("projectManager.forceUpdate").toInt());
                         carried.push_back(flag);
                     });
    browser.run("projectManager.deleteAllProjects()");
    EXPECT_EQ(readDuringReports, (std::vector<int>{1, 0}));
    EXPECT_EQ(carried, (std::vector<bool>{true, false}));
    EXPECT_EQ(browser.run("projectManager.forceUpdate").toInt(), 0);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(browser.layout(), (Rows{"H", "F:A", "F:B"}));
    EXPECT_EQ(browser.run("projectManager.hasCurrentProject").toBool(), false);
}

// The manager moves the open folder: it stays open under its new key,
// without a signal of the wrapper, and its block stays under it (the row
// keeps its place until the next sort).
TEST(ProjectManagerWrapperState, MovingTheOpenFolderKeepsItOpen)
{
    Browser browser;
    ASSERT_TRUE(browser.manager.moveDirectory("A", "Z"));
    EXPECT_EQ(browser.text("projectManager.projectsCurrentPath"), "Z");
    EXPECT_EQ(browser.emitted(), "");
    EXPECT_EQ(browser.layout(), (Rows{"H", "F:Z", "B:a1", "b", "F:B", "P:a", "P:b"}));
    browser.run("projectManager.sorting = 2");
    EXPECT_EQ(browser.layout(), (Rows{"H", "F:B", "F:Z", "P:a", "B:a1", "b", "P:b"}));
    // A folder that is not open moves without opening.
    ASSERT_TRUE(browser.manager.moveDirectory("B", "Y"));
    EXPECT_EQ(browser.text("projectManager.projectsCurrentPath"), "Z");
}

// Writing the open folder's key closes it: the property reads empty while
// the signal carried the key written. Another key opens that folder.
TEST(ProjectManagerWrapperState, WritingTheOpenFolderClosesIt)
{
    Browser browser;
    struct Step
    {
        const char* written;
        const char* reads;
        Rows rows;
    };
    const std::vector<Step> steps = {
        {"A", "", {"H", "F:A", "F:B", "P:a", "P:b"}},
        {"B", "B", {"H", "F:A", "F:B", "P:a", "B:b1", "b", "P:b"}},
        {"A", "A", {"H", "F:A", "B:a1", "b", "F:B", "P:a", "P:b"}},
        {"A", "", {"H", "F:A", "F:B", "P:a", "P:b"}},
    };
    for (const Step& step : steps)
    {
        browser.signalCounts->clear();
        browser.run(std::string("projectManager.projectsCurrentPath = '") + step.written + "'");
        EXPECT_EQ(browser.text("projectManager.projectsCurrentPath"), step.reads) << step.written;
        EXPECT_EQ(browser.emitted(), "projectsCurrentPathChanged") << step.written;
        EXPECT_EQ(browser.signalCounts->last("projectsCurrentPathChanged").value(0).toString().toStdString(),
                  step.written);
        EXPECT_EQ(browser.layout(), step.rows) << step.written;
    }
}

// A sort mode written again still sorts the list; a new one is announced.
TEST(ProjectManagerWrapperState, WritingTheSortModeSortsAndAnnouncesAChange)
{
    Browser browser;
    QSignalSpy resets(browser.wrapper->model(), &QAbstractItemModel::modelReset);
    browser.run("projectManager.sorting = 2");
    EXPECT_EQ(browser.emitted(), "projectsChanged");
    EXPECT_EQ(resets.count(), 1);
    browser.signalCounts->clear();
    browser.run("projectManager.sorting = 3");
    EXPECT_EQ(browser.emitted(), "projectsChanged sortingChanged");
    EXPECT_EQ(browser.signalCounts->last("sortingChanged").value(0).toInt(), 3);
    EXPECT_EQ(browser.run("projectManager.sorting").toInt(), 3);
    EXPECT_EQ(browser.layout(), (Rows{"H", "F:B", "F:A", "P:b", "B:a1", "b", "P:a"}));
}

// The browser's flags announce a change only.
TEST(ProjectManagerWrapperState, FlagsWrittenUnchangedEmitNothing)
{
    struct Case
    {
        const char* property;
        const char* other;
    };
    for (const Case& c : {Case{"isDragging", "true"}, Case{"renameNewDirectoryPopUp", "true"},
                          Case{"forceUpdateThumbnail", "'/x.cblk'"}})
    {
        Browser browser;
        const std::string property = std::string("projectManager.") + c.property;
        const std::string signal = std::string(c.property) + "Changed";
        browser.run(property + " = " + property);
        EXPECT_EQ(browser.emitted(), "") << c.property;
        browser.run(property + " = " + c.other);
        EXPECT_EQ(browser.emitted(), signal) << c.property;
        browser.run(property + " = " + c.other);
        EXPECT_EQ(browser.emitted(), signal) << c.property;
        EXPECT_EQ(browser.run(property + " === " + c.other).toBool(), true) << c.property;
    }
}

// The cloud lists cross to QML in their order and in UTF-8; a list QML
// writes reaches the manager, whose report comes back as the signal.
TEST(ProjectManagerWrapperState, CloudListsCrossInTheirOrder)
{
    Browser browser;
    browser.run("projectManager.cloudDeletedProjects = ['z', 'S\u00e9jour', 'a']");
    EXPECT_EQ(browser.emitted(), "cloudDeletedProjectsChanged");
    EXPECT_EQ(browser.manager.getCloudDeletedProjects(), (Rows{"z", "S\xc3\xa9jour", "a"}));
    EXPECT_EQ(browser.text("projectManager.cloudDeletedProjects.join('|')"), "z|S\xc3\xa9jour|a");
    browser.signalCounts->clear();
    browser.manager.addCloudConflict("p2", "laptop", "2026-12-01", "2026-12-02");
    browser.manager.addCloudConflict("p1", "phone", "2026-11-01", "2026-11-02");
    EXPECT_EQ(browser.emitted(), "cloudConflictProjectsChanged x2 cloudConflictDeviceNamesChanged x2 "
                                 "cloudConflictLocalDatesChanged x2 cloudConflictCloudDatesChanged x2");
    EXPECT_EQ(browser.text("[projectManager.cloudConflictProjects, projectManager.cloudConflictDeviceNames,"
                           " projectManager.cloudConflictLocalDates, projectManager.cloudConflictCloudDates]"
                           ".join(';')"),
              "p2,p1;laptop,phone;2026-12-02,2026-11-02;2026-12-01,2026-11-01");
}

// QML reads the list as often as it likes: the selection stays.
TEST(ProjectManagerWrapperState, ReadingTheListKeepsTheSelection)
{
    Browser browser;
    qml::ProjectModel& model = *browser.wrapper->model();
    const QModelIndex folder = model.indexOf(true, "B");
    ASSERT_TRUE(model.setData(folder, true, 266));
    EXPECT_EQ(browser.emitted(), "folderSelectedChanged hasSelectionChanged");
    for (int read = 0; read < 2; ++read)
        EXPECT_EQ(browser.run("projectManager.projects.rowCount()").toInt(), model.rowCount());
    EXPECT_TRUE(browser.run("projectManager.hasSelection").toBool());
    EXPECT_TRUE(browser.run("projectManager.folderSelected").toBool());
    EXPECT_TRUE(model.data(model.indexOf(true, "B"), 266).toBool());
}

// A user interface bound to every property, with handlers of the list's and
// the sort mode's signals, loads and runs without a warning.
TEST(ProjectManagerWrapperState, QmlBindsToEveryPropertyWithoutAWarning)
{
    Browser browser;
    static std::vector<std::string> sWarnings;
    sWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                sWarnings.push_back(message.toStdString());
        });
    QQmlComponent component(&browser.qml.engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "    property var values: [projectManager.hasCurrentProject,\n"
                      "        projectManager.currentProjectGalleryId, projectManager.currentProject,\n"
                      "        projectManager.projects, projectManager.projectsCurrentPath, projectManager.sorting,\n"
                      "        projectManager.folderSelected, projectManager.hasSelection, projectManager.forceUpdate,\n"
                      "        projectManager.forceUpdateThumbnail, projectManager.currentProjectIndoorAreaSize,\n"
                      "        projectManager.currentProjectOutdoorAreaSize, projectManager.currentProjectName,\n"
                      "        projectManager.currentProjectKey, projectManager.isDragging,\n"
                      "        projectManager.renameNewDirectoryPopUp, projectManager.indexOfNewElement,\n"
                      "        projectManager.cloudDeletedProjects, projectManager.cloudConflictProjects,\n"
                      "        projectManager.cloudConflictDeviceNames, projectManager.cloudConflictLocalDates,\n"
                      "        projectManager.cloudConflictCloudDates]\n"
                      "    property int rows: projectManager.projects.rowCount()\n"
                      "    property int listChanges: 0\n"
                      "    property int sortedBy: -1\n"
                      "    property var connections: Connections {\n"
                      "        target: projectManager\n"
                      "        function onProjectsChanged() { listChanges++ }\n"
                      "        function onSortingChanged(sorting) { sortedBy = sorting }\n"
                      "    }\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> made(component.create());
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(made->property("values").toList().size(), 22);
    EXPECT_EQ(made->property("rows").toInt(), browser.wrapper->model()->rowCount());
    browser.run("projectManager.sorting = 2");
    browser.run("projectManager.deleteAllProjects()");
    made.reset();
    qInstallMessageHandler(previous);
    EXPECT_EQ(sWarnings, std::vector<std::string>());
}

// Before the first frame the open project's four values read empty and 0,
// while its key and index come from the manager; the first update announces
// each once, later ones only what changed.
TEST(ProjectManagerWrapperState, TheOpenProjectsValuesFollowTheFrames)
{
    WrapperFolder folder;
    folder.writeProject("house", day(1));
    folder.writeProject("other", day(2));
    folder.start();
    folder.makeCurrent("house");
    folder.project("house")->setGalleryId("g1");
    EXPECT_EQ(folder.text("projectManager.currentProjectName"), "");
    EXPECT_EQ(folder.text("projectManager.currentProjectGalleryId"), "");
    EXPECT_EQ(folder.run("projectManager.currentProjectIndoorAreaSize").toFloat(), 0.0f);
    EXPECT_EQ(folder.run("projectManager.currentProjectOutdoorAreaSize").toFloat(), 0.0f);
    EXPECT_EQ(folder.text("projectManager.currentProjectKey"), folder.archivePath("house"));
    EXPECT_EQ(folder.run("projectManager.currentProject").toInt(), 0);
    EXPECT_EQ(folder.emitted(), "");

    folder.wrapper->update();
    EXPECT_EQ(folder.emitted(), "currentProjectGalleryIdChanged currentProjectNameChanged currentProjectKeyChanged "
                                "currentProjectIndoorAreaSizeChanged currentProjectOutdoorAreaSizeChanged");
    EXPECT_EQ(folder.text("projectManager.currentProjectName"), "house");
    EXPECT_EQ(folder.text("projectManager.currentProjectGalleryId"), "g1");
    folder.signalCounts->clear();
    folder.wrapper->update();
    EXPECT_EQ(folder.emitted(), "");

    folder.project("house")->setGalleryId("g2");
    folder.wrapper->update();
    EXPECT_EQ(folder.emitted(), "currentProjectGalleryIdChanged");
    folder.signalCounts->clear();
    folder.makeCurrent("other");
    folder.wrapper->update();
    EXPECT_EQ(folder.emitted(), "currentProjectGalleryIdChanged currentProjectNameChanged currentProjectKeyChanged");
    EXPECT_EQ(folder.text("projectManager.currentProjectName"), "other");
    EXPECT_EQ(folder.text("projectManager.currentProjectKey"), folder.archivePath("other"));
}

// A room of the current storey on the ground, its walls and floor drawn in
// command groups of their own, and the frame that follows.
void drawRoom(enginetest::EngineHarness& scene, const std::vector<math::Vector2<float>>& contour)
{
    scene.application().beginCommandGroup("walls", false);
    arch_test::PlanBuilder builder(scene.storey());
    builder.shareControlPoints = true;
    arch::NodeList* list = builder.draw({contour, true});
    scene.application().endCommandGroup();
    scene.application().beginCommandGroup("room", false);
    arch::RoomSnapshot snapshot;
    snapshot.contourId = list->getId();
    scene.storey().createRoom(snapshot);
    scene.application().endCommandGroup();
    scene.frame();
}

// While a press on the scene is held (a grip dragged), the outdoor area
// keeps its value whatever the model does; it follows again after the
// release.
TEST(ProjectManagerWrapperState, TheOutdoorAreaHoldsDuringAPressOnTheScene)
{
    enginetest::EngineHarness scene;
    qml::ProjectManagerWrapper wrapper;
    projectwrapper::SignalCounts counts(wrapper);
    const arch::Architecture& architecture = *scene.site().architecture();
    drawRoom(scene, {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 3.0f}, {0.0f, 3.0f}});
    wrapper.update();
    const float before = wrapper.currentProjectOutdoorAreaSize();
    EXPECT_GT(before, 12.0f);
    EXPECT_EQ(before, architecture.outdoorAreaSize());
    counts.clear();

    // The selection tool holds a grip as a drag does: pressed at a pixel,
    // its press recorded by the tool.
    core::Entity grip(core::Entity::eKindMoveGrip);
    scene.press(500, 400);
    scene.selectionTool().pressedSubEntity.set(grip.createSubEntity("grip"));
    drawRoom(scene, {{6.0f, 0.0f}, {9.0f, 0.0f}, {9.0f, 2.0f}, {6.0f, 2.0f}});
    wrapper.update();
    EXPECT_GT(architecture.outdoorAreaSize(), before + 6.0f);
    EXPECT_EQ(wrapper.currentProjectOutdoorAreaSize(), before);
    EXPECT_EQ(counts.emitted(), "");

    scene.selectionTool().pressedSubEntity.set(nullptr);
    scene.release(500, 400);
    scene.frame();
    wrapper.update();
    EXPECT_EQ(wrapper.currentProjectOutdoorAreaSize(), architecture.outdoorAreaSize());
    EXPECT_NE(counts.emitted().find("currentProjectOutdoorAreaSizeChanged"), std::string::npos) << counts.emitted();
}
} // namespace projectwrapperstatetest
