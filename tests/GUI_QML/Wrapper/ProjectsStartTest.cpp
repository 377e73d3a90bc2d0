// The program's start in this process: which project opens first (after a
// crash none, on a first launch the sample house, else the project the last
// run kept, found by its archive), and the imports of project archives,
// from the user or from the start-up path. A QML warning fails the test.
#include "Core/Application/Application.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/Settings.h"
#include "FixtureProject.h"
#include "Core/Localizer/Localizer.h"
#include "GUI_QML/CbxDeclarativeView.h"
#include "GUI_QML/ProjectManagerWrapper.h"
#include "GUI_QML/ProjectModel.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "WrapperFixture.h"

#include <QDateTime>
#include <QQuickItem>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace projects_start_test
{
namespace fs = std::filesystem;

const char* const kSampleName = "The Modern Farmhouse";

std::string home()
{
    const char* value = std::getenv("HOME");
    return value ? value : "";
}

std::string projectsFolder()
{
    return home() + "/Documents/Casabloc/projects";
}

// The lock a run leaves while it lasts: found at the next start, it tells
// that the run before crashed.
bool writeCrashLock()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (!state)
        return false;
    const fs::path folder = fs::path(state) / "Casabloc_Alder";
    std::error_code error;
    fs::create_directories(folder, error);
    testsupport::writeText((folder / ".crash_lock").string(), "2024-03-01");
    return fs::exists(folder / ".crash_lock");
}

// The program started, its engine built and its first frames run (the user
// interface's start has opened what it opens); QML warnings collected.
class StartedProgram
{
public:
    explicit StartedProgram(const std::function<bool()>& beforeStart = {})
        : started([this, beforeStart] { prepared = !beforeStart || beforeStart(); })
    {
        ready = prepared && started.started && testsupport::initCollectingWarnings(wrapper, warnings) &&
                testsupport::runEventsUntil([this] {
                    QQuickItem* root = wrapper.view()->rootObject();
                    return root && root->findChild<QQuickItem*>(QStringLiteral("projectsScreen")) != nullptr;
                });
    }

    core::ProjectManager& manager() { return *core::ProjectManager::instance(); }
    // Whether the projects screen shows, once the frames have settled.
    bool projectsScreenShown()
    {
        QQuickItem* screen = wrapper.view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("projectsScreen"));
        return screen && screen->isVisible();
    }
    std::string currentName()
    {
        const core::Project* current = manager().getCurrentProject();
        return current ? current->getName() : std::string();
    }

    bool prepared = false;
    testsupport::StartedWrapper started;
    qml::ApplicationWrapper& wrapper = started.wrapper;
    std::string warnings;
    bool ready = false;
};
} // namespace projects_start_test

using projects_start_test::StartedProgram;

TEST(ProjectsStart, CrashedRunReopensNothingAndShowsTheProjects)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    StartedProgram program([] {
        return !testsupport::writeFixtureProject(projects_start_test::home(), "Villa").empty() &&
               projects_start_test::writeCrashLock();
    });
    ASSERT_TRUE(program.ready) << testsupport::programLog();
    core::ProjectManager& manager = program.manager();
    ASSERT_NE(manager.getProjectByPath(core::Settings::instance()->getProjectPathToLoadAtStart()), nullptr);
    EXPECT_EQ(program.wrapper.getProjectIndexToLoadAtStart(), -1);
    EXPECT_FALSE(manager.hasCurrentProject());
    EXPECT_TRUE(program.projectsScreenShown());
    EXPECT_EQ(program.warnings, "");
}

TEST(ProjectsStart, FirstLaunchOpensTheSampleHouse)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    StartedProgram program;
    ASSERT_TRUE(program.ready) << testsupport::programLog();
    core::ProjectManager& manager = program.manager();
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return manager.hasCurrentProject(); }))
        << testsupport::programLog();
    const std::string samplePath =
        projects_start_test::projectsFolder() + "/" + projects_start_test::kSampleName + ".cblk";
    core::Project* sample = manager.getProjectByPath(samplePath);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(manager.getCurrentProject(), sample);
    EXPECT_EQ(program.wrapper.getProjectIndexToLoadAtStart(), manager.indexOfProject(sample));
    EXPECT_FALSE(program.projectsScreenShown());

    // Once the sample is gone, a first launch has nothing to open.
    manager.closeCurrentProject();
    ASSERT_TRUE(manager.deleteProject(sample, true));
    EXPECT_EQ(program.wrapper.getProjectIndexToLoadAtStart(), -1);
    EXPECT_EQ(program.warnings, "");
}

// The project the last run kept is found by its archive: the index the
// settings also keep goes stale when projects come, go or are renamed.
TEST(ProjectsStart, KeptProjectIsFoundByItsArchive)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    StartedProgram program([] {
        // The last one written is the one the settings keep.
        const std::string home = projects_start_test::home();
        return !testsupport::writeFixtureProject(home, "Aster").empty() &&
               !testsupport::writeFixtureProject(home, "Cedar").empty() &&
               !testsupport::writeFixtureProject(home, "Birch").empty();
    });
    ASSERT_TRUE(program.ready) << testsupport::programLog();
    core::ProjectManager& manager = program.manager();
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return manager.hasCurrentProject(); }))
        << testsupport::programLog();
    EXPECT_EQ(program.currentName(), "Birch");
    core::Project* birch = manager.getCurrentProject();
    core::Settings& settings = *core::Settings::instance();
    const std::string folder = projects_start_test::projectsFolder();

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<int()> expected;
    };
    const Case cases[] = {
        {"as started", [] {}, [&] { return manager.indexOfProject(birch); }},
        {"renamed since, first in path order",
         [&] { ASSERT_TRUE(manager.renameProject(birch, "Alder", false)); },
         [&] { return manager.indexOfProject(birch); }},
        {"a path no longer registered",
         [&] {
             settings.setProjectPathToLoadAtStart(folder + "/Gone.cblk");
             settings.setProjectIndexToLoadAtStart(1);
         },
         [] { return -1; }},
        {"no path: the kept index", [&] {
             settings.setProjectPathToLoadAtStart("");
             settings.setProjectIndexToLoadAtStart(2);
         },
         [] { return 2; }},
        {"no path: an index past the end", [&] { settings.setProjectIndexToLoadAtStart(3); }, [] { return -1; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(program.wrapper.getProjectIndexToLoadAtStart(), c.expected());
    }
    EXPECT_EQ(manager.indexOfProject(birch), 0);
    EXPECT_EQ(program.warnings, "");
}

// Only an existing archive is imported: the start-up path also carries the
// command line's options, which are no file, and an import tried on them
// counted a failed import at every start.
TEST(ProjectsStart, ImportsOnlyAnExistingArchive)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    std::string outside;
    StartedProgram program([&outside] {
        outside = testsupport::writeFixtureProject(projects_start_test::home() + "/elsewhere", "Villa");
        return !outside.empty() &&
               !testsupport::writeFixtureProject(projects_start_test::home(), "Cabin").empty();
    });
    ASSERT_TRUE(program.ready) << testsupport::programLog();
    core::ProjectManager& manager = program.manager();
    core::Application& application = *program.wrapper.application();
    const std::string kImportLine = "import project: ";
    const QString url = QUrl::fromLocalFile(QString::fromStdString(outside)).toString();

    struct Case
    {
        const char* what;
        std::function<bool()> import;
        bool result;
        int imported;
    };
    const auto fromStartup = [&](const std::string& path) {
        return [&application, &program, path] {
            application.setStartupProjectPath(path);
            program.wrapper.importAndOpenStartupProject();
            return true;
        };
    };
    const Case cases[] = {
        {"an empty path", [&] { return program.wrapper.importCblkProject(QString()); }, false, 0},
        {"start-up option", fromStartup("-console"), true, 0},
        {"start-up missing file", fromStartup(projects_start_test::home() + "/nowhere/Villa.cblk"), true, 0},
        {"start-up archive", fromStartup(outside), true, 1},
        {"start-up archive after the option", fromStartup("-console " + outside), true, 1},
        {"start-up file URL", fromStartup(url.toStdString()), true, 1},
        {"an archive path", [&] { return program.wrapper.importCblkProject(QString::fromStdString(outside)); }, true,
         1},
        {"a file URL", [&] { return program.wrapper.importCblkProject(url); }, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        manager.closeCurrentProject();
        const size_t before = manager.getProjects().size();
        const int attempts = testsupport::occurrences(testsupport::programLog(), kImportLine);
        EXPECT_EQ(c.import(), c.result);
        EXPECT_EQ(manager.getProjects().size(), before + static_cast<size_t>(c.imported));
        // Each import the application tries counts for the importer trophy,
        // whether it works or not: nothing is tried without a file.
        EXPECT_EQ(testsupport::occurrences(testsupport::programLog(), kImportLine), attempts + c.imported);
        // What was imported is open; nothing else was opened.
        const core::Project* current = manager.getCurrentProject();
        EXPECT_EQ(current != nullptr, c.imported == 1);
        if (current)
        {
            EXPECT_EQ(current->getName().rfind("Villa", 0), 0u) << current->getName();
        }
    }
    EXPECT_EQ(program.warnings, "");
}

// The projects screen over three projects: a name the manager refuses keeps
// the dialog open with its reason and makes nothing; a search without a
// match says so; each order chosen in the selector is the grid's order.
TEST(ProjectsStart, ScreenRefusesNamesSearchesAndSorts)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    StartedProgram program([] {
        const std::string home = projects_start_test::home();
        return !testsupport::writeFixtureProject(home, "Cedar").empty() &&
               !testsupport::writeFixtureProject(home, "Aster").empty() &&
               !testsupport::writeFixtureProject(home, "Birch").empty();
    });
    ASSERT_TRUE(program.ready) << testsupport::programLog();
    core::ProjectManager& manager = program.manager();
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return manager.hasCurrentProject(); }));
    qml::ProjectManagerWrapper& projects = *qml::ProjectManagerWrapper::getInstance();
    projects.closeCurrentProject();
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return program.projectsScreenShown(); }));
    QQuickItem* root = program.wrapper.view()->rootObject();
    const auto named = [root](const char* name) { return root->findChild<QQuickItem*>(QLatin1String(name)); };

    // A refused name.
    QQuickItem* dialog = named("nameDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "ask", Q_ARG(QVariant, QStringLiteral("project")),
                                          Q_ARG(QVariant, QStringLiteral("a/b"))));
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "accept"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(named("nameDialogError")->property("text").toString().toStdString(),
              program.wrapper.application()->localizer()->translate("PROJECTS_MENU_ERROR_WRONG_NAME"));
    EXPECT_EQ(manager.getProjects().size(), 3u);
    EXPECT_FALSE(manager.hasCurrentProject());
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "close"));

    // A search without a match.
    QQuickItem* search = named("searchField");
    QQuickItem* none = named("noProjectLabel");
    ASSERT_TRUE(search && none);
    EXPECT_FALSE(none->isVisible());
    search->setProperty("text", QStringLiteral("zzz"));
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return none->isVisible(); }));
    search->setProperty("text", QString());
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return !none->isVisible(); }));

    // Each order: the selector's choice, the model's rows, the grid's tiles.
    QQuickItem* selector = named("sortSelector");
    QQuickItem* grid = named("projectsGrid");
    ASSERT_TRUE(selector && grid);
    qml::ProjectModel& model = *projects.model();
    const int nameRole = model.roleNames().key("name");
    const int dateRole = model.roleNames().key("lastModificationDate");
    struct Entry
    {
        std::string name;
        qint64 date;
    };
    std::vector<Entry> entries;
    for (int row = 1; row < model.rowCount(); ++row)
        entries.push_back({model.data(model.index(row), nameRole).toString().toStdString(),
                           model.data(model.index(row), dateRole).toDateTime().toMSecsSinceEpoch()});
    ASSERT_EQ(entries.size(), 3u);
    for (int sorting = 0; sorting < 4; ++sorting)
    {
        SCOPED_TRACE(sorting);
        ASSERT_TRUE(QMetaObject::invokeMethod(selector, "activated", Q_ARG(int, sorting)));
        EXPECT_EQ(projects.sorting(), sorting);
        std::vector<Entry> expected = entries;
        std::stable_sort(expected.begin(), expected.end(), [sorting](const Entry& a, const Entry& b) {
            if (sorting >= 2 || a.date == b.date)
                return sorting == 3 ? b.name < a.name : a.name < b.name;
            return sorting == 0 ? a.date < b.date : b.date < a.date;
        });
        std::vector<std::string> wanted;
        for (const Entry& entry : expected)
            wanted.push_back("projectTile_" + entry.name);
        std::vector<std::string> shown;
        ASSERT_TRUE(testsupport::runEventsUntil([&] {
            shown.clear();
            for (int index = 1; index < 4; ++index)
            {
                QQuickItem* tile = nullptr;
                QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, index));
                shown.push_back(tile ? tile->objectName().toStdString() : std::string());
            }
            return shown == wanted;
        })) << testing::PrintToString(shown);
    }
    EXPECT_EQ(program.warnings, "");
}
