// The projects screen of the program's own user interface, in this process
// over three projects. A QML warning fails the test.
#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"
#include "FixtureProject.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "GUI_QML/Projects/ProjectModel.h"
#include "ProjectsStartFixture.h"
#include "TestData.h"
#include "Application/WrapperFixture.h"

#include <QDateTime>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using projects_start_test::StartedProgram;

namespace
{
// The project the program opened at its start, closed for the projects
// screen: false when either never happens.
bool leaveForTheProjects(StartedProgram& program)
{
    core::ProjectManager& manager = program.manager();
    if (!testsupport::runEventsUntil([&] { return manager.hasCurrentProject(); }))
        return false;
    qml::ProjectManagerWrapper::getInstance()->closeCurrentProject();
    return testsupport::runEventsUntil([&] { return program.projectsScreenShown(); });
}
} // namespace

// The projects screen over three projects: a name the manager refuses keeps
// the dialog open with its reason and makes nothing; a search without a
// match says so; each order chosen in the selector is the grid's order.
TEST(ProjectsScreenFace, RefusesNamesSearchesAndSorts)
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
    qml::ProjectManagerWrapper& projects = *qml::ProjectManagerWrapper::getInstance();
    ASSERT_TRUE(leaveForTheProjects(program));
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

// A project dragged onto a folder goes into it even when the program gets
// the drag's moves merged into one that comes with the release, as a busy
// program does: the tile's area never started its drag. A suite of its own,
// so a process of its own: started after the face row in one process, the
// second program's catalogue views were left uncollected at exit.
TEST(ProjectsScreenDrag, AProjectDraggedOntoAFolderInOneMoveGoesIn)
{
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    StartedProgram program(
        [] { return !testsupport::writeFixtureProject(projects_start_test::home(), "Aster").empty(); });
    ASSERT_TRUE(program.ready) << testsupport::programLog();
    qml::ProjectManagerWrapper& projects = *qml::ProjectManagerWrapper::getInstance();
    ASSERT_TRUE(leaveForTheProjects(program));
    projects.createNewDirectory(QStringLiteral("Old"));
    auto* window = program.wrapper.view();
    QQuickItem* root = window->rootObject();
    QQuickItem* grid = root->findChild<QQuickItem*>(QStringLiteral("projectsGrid"));
    ASSERT_NE(grid, nullptr);
    const auto tileNamed = [grid](const char* name) -> QQuickItem* {
        for (int index = 0; index < grid->property("count").toInt(); ++index)
        {
            QQuickItem* tile = nullptr;
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, index));
            if (tile && tile->objectName() == QLatin1String(name))
                return tile;
        }
        return nullptr;
    };
    QQuickItem* folder = nullptr;
    QQuickItem* project = nullptr;
    ASSERT_TRUE(testsupport::runEventsUntil([&] {
        folder = tileNamed("folderTile_Old");
        project = tileNamed("projectTile_Aster");
        return folder && project;
    }));
    const auto centre = [](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    const QPoint from = centre(project);
    const QPoint to = centre(folder);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    const std::string moved = projects_start_test::projectsFolder() + "/Old/Aster.cblk";
    EXPECT_TRUE(testsupport::runEventsUntil([&] { return std::filesystem::exists(moved); })) << moved;
    EXPECT_EQ(program.warnings, "");
}
