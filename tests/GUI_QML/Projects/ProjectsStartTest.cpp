// The program's start in this process: which project opens first (after a
// crash none, on a first launch the sample house, else the project the last
// run kept, found by its archive), and the imports of project archives,
// from the user or from the start-up path. A QML warning fails the test.
#include "Core/Application/Application.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/Settings.h"
#include "FixtureProject.h"
#include "PopupRecordingPlatform.h"
#include "ProjectsStartFixture.h"
#include "TestData.h"
#include "Application/WrapperFixture.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <functional>
#include <string>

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

// Only a file is imported: the start-up path also carries the command
// line's options, which are no file, and an import tried on them counted a
// failed import at every start. A file that is missing or a folder is tried
// and refused with its reason, as a later start's file is.
TEST(ProjectsStart, ImportsTheStartUpFileOrSaysWhyNot)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    std::string outside;
    StartedProgram program(
        [&outside] {
            outside = testsupport::writeFixtureProject(projects_start_test::home() + "/elsewhere", "Villa");
            return !outside.empty() &&
                   !testsupport::writeFixtureProject(projects_start_test::home(), "Cabin").empty();
        },
        [] { return testsupport::programPlatform<testsupport::PopupRecordingPlatform>(); });
    ASSERT_TRUE(program.ready) << testsupport::programLog();
    core::ProjectManager& manager = program.manager();
    core::Application& application = *program.wrapper.application();
    auto* platform = program.started.platformAs<testsupport::PopupRecordingPlatform>();
    ASSERT_NE(platform, nullptr);
    const std::string kImportLine = "import project: ";
    const QString url = QUrl::fromLocalFile(QString::fromStdString(outside)).toString();
    const std::string missing = projects_start_test::home() + "/nowhere/Villa.cblk";
    const std::string folder = projects_start_test::home() + "/elsewhere";

    struct Case
    {
        const char* what;
        std::function<bool()> import;
        bool result;
        int imported;
        // The refusal's reason, shown in the one popup; none without.
        std::string reason;
    };
    const auto fromStartup = [&](const std::string& path) {
        return [&application, &program, path] {
            application.setStartupProjectPath(path);
            program.wrapper.importAndOpenStartupProject();
            // The import runs once the event that asked for it is over.
            QCoreApplication::processEvents();
            return true;
        };
    };
    const Case cases[] = {
        {"an empty path", [&] { return program.wrapper.importCblkProject(QString()); }, false, 0, ""},
        {"start-up option", fromStartup("-console"), true, 0, ""},
        {"start-up missing file", fromStartup(missing), true, 0, "the file does not exist"},
        {"start-up folder", fromStartup(folder), true, 0, "it is a folder, not a file"},
        {"start-up archive", fromStartup(outside), true, 1, ""},
        {"start-up archive after the option", fromStartup("-console " + outside), true, 1, ""},
        {"start-up file URL", fromStartup(url.toStdString()), true, 1, ""},
        // "localhost" names this machine: the same file.
        {"start-up file URL of localhost", fromStartup("file://localhost" + outside), true, 1, ""},
        // An address of the program's own scheme is no file: its listener
        // hears it (and ignores it, with no checkout open), nothing is tried.
        {"start-up payment return",
         [&] {
             const std::string heard = "Payment return ignored: no checkout is open";
             const int before = testsupport::occurrences(testsupport::programLog(), heard);
             fromStartup("fabzat://paymentdone?authResult=AUTHORISED")();
             EXPECT_EQ(testsupport::occurrences(testsupport::programLog(), heard), before + 1);
             return true;
         },
         true, 0, ""},
        {"an archive path", [&] { return program.wrapper.importCblkProject(QString::fromStdString(outside)); }, true,
         1, ""},
        {"a file URL", [&] { return program.wrapper.importCblkProject(url); }, true, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        manager.closeCurrentProject();
        platform->popups.clear();
        const size_t before = manager.getProjects().size();
        const int attempts = testsupport::occurrences(testsupport::programLog(), kImportLine);
        EXPECT_EQ(c.import(), c.result);
        EXPECT_EQ(manager.getProjects().size(), before + static_cast<size_t>(c.imported));
        // Each import the application tries counts for the importer trophy,
        // whether it works or not: nothing is tried without a file.
        const bool tried = c.imported == 1 || !c.reason.empty();
        EXPECT_EQ(testsupport::occurrences(testsupport::programLog(), kImportLine), attempts + (tried ? 1 : 0));
        if (c.reason.empty())
        {
            EXPECT_TRUE(platform->popups.empty()) << platform->popups.front();
        }
        else
        {
            ASSERT_EQ(platform->popups.size(), 1u);
            EXPECT_NE(platform->popups[0].find(": " + c.reason), std::string::npos) << platform->popups[0];
        }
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
