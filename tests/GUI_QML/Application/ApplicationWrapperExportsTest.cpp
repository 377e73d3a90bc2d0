// The application wrapper's scene exports and project sharing, in this
// process on the fixture project, with the platform's popups and shares
// recorded: the OBJ export to the Desktop read back by Assimp, the VR
// description, the JSON dump on the clipboard, and the archive copies that
// go to the user or to sharing and import back.
#include "Architecture/Architecture.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "OutsideTool.h"
#include "SharingFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class SceneExportActions : public testsupport::SharedProgramSuite<sharing_test::SharingProgram>
{
};

// The OBJ export creates its folder on the Desktop Qt finds (the home's
// "Desktop", or the one the user's folder list names, "%" and all) and
// writes a file Assimp reads; the popup shows the path as it stands. Where
// the folder cannot be made the popup says that nothing was exported.
TEST_F(SceneExportActions, WritesTheObjFileToTheDesktop)
{
    HD_REQUIRE_TOOL(HD_ASSIMP, "assimp");
    sharing_test::SharingProgram& program = *sProgram;
    const std::string home = sharing_test::home();
    const std::string userDirs = std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
    struct Case
    {
        const char* name;
        std::string desktop;
        // The user's folder list, none when empty.
        std::string userDirsLine;
        // A plain file where the export's folder goes.
        bool blocked;
    };
    const Case cases[] = {
        {"home's Desktop", home + "/Desktop", "", false},
        {"listed Desktop with a percent sign", home + "/Bureau 100%s", "XDG_DESKTOP_DIR=\"$HOME/Bureau 100%s\"\n",
         false},
        {"folder blocked by a file", home + "/Desktop", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(userDirs);
        if (!c.userDirsLine.empty())
            testsupport::writeText(userDirs, c.userDirsLine);
        const std::string folder = c.desktop + "/Cblk_Exported_OBJ";
        fs::remove_all(folder);
        if (c.blocked)
            testsupport::writeText(folder, "not a folder");
        const size_t before = program.platform()->popups.size();

        program.wrapper.export3DScene();

        const std::string obj = folder + "/export.obj";
        if (c.blocked)
        {
            EXPECT_EQ(program.popupsFrom(before), std::vector<std::string>{"ERROR|Project was not exported"});
            EXPECT_EQ(testsupport::readText(folder), "not a folder");
            continue;
        }
        EXPECT_EQ(program.popupsFrom(before), std::vector<std::string>{"COOL|Project exported to '" + obj + "'"});
        ASSERT_TRUE(fs::is_regular_file(obj));
        const exporttest::ToolRun info = exporttest::runTool("'" + std::string(HD_ASSIMP) + "' info '" + obj + "'");
        EXPECT_EQ(info.status, 0) << info.output;
        EXPECT_NE(info.output.find("Meshes:"), std::string::npos) << info.output;
    }
    fs::remove(userDirs);
    fs::remove_all(home + "/Desktop/Cblk_Exported_OBJ");
}

// The drawn meshes' dump goes onto the clipboard as a JSON array.
TEST_F(SceneExportActions, PutsTheMeshDumpOnTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    clipboard->setText(QStringLiteral("before"));
    sProgram->wrapper.export3DSceneInJsonToClipboard();
    const QString text = clipboard->text();
    EXPECT_TRUE(QJsonDocument::fromJson(text.toUtf8()).isArray()) << text.toStdString();
}

// The VR description of the room is written to the temporary folder and
// the popup says where; a house the checks refuse gets the popup with the
// limit it failed; without a current project the popup says it failed.
// Runs last: it closes the project.
TEST_F(SceneExportActions, TellsWhereTheVRDescriptionWent)
{
    sharing_test::SharingProgram& program = *sProgram;
    const platform::PlatformSpecifications* platform = program.platform();
    const std::string description = platform->temporaryPath() + "/exportVR.xml";
    fs::remove(description);
    size_t before = program.platform()->popups.size();
    program.wrapper.exportForVR();
    EXPECT_EQ(program.popupsFrom(before), std::vector<std::string>{"OK|VR Exported to " + description});
    EXPECT_NE(testsupport::readText(description).find("<"), std::string::npos);

    // A house the viewer's checks refuse: the popup names the failed limit.
    std::vector<arch::Room*> rooms = core::Application::instance()->architecture()->currentStorey()->rooms();
    ASSERT_FALSE(rooms.empty());
    for (arch::Room* room : rooms)
        room->setIsCeilingVisibleWithoutCommand(false);
    before = program.platform()->popups.size();
    program.wrapper.exportForVR();
    EXPECT_EQ(program.popupsFrom(before),
              std::vector<std::string>{
                  "KO|Error exporting VR: no room of at least 2 m\xC2\xB2 and 1.5 m high with its ceiling shown"});
    for (arch::Room* room : rooms)
        room->setIsCeilingVisibleWithoutCommand(true);

    qml::ProjectManagerWrapper::getInstance()->closeCurrentProject();
    ASSERT_FALSE(program.manager().hasCurrentProject());
    before = program.platform()->popups.size();
    program.wrapper.exportForVR();
    EXPECT_EQ(program.popupsFrom(before), std::vector<std::string>{"KO|Error exporting VR"});
}

namespace sharing_test
{
// The current project's archive is named with characters other systems
// refuse in file names.
class OddlyNamedProgram : public SharingProgram
{
public:
    OddlyNamedProgram() : SharingProgram("a:b*c") {}
};
} // namespace sharing_test

class ProjectSharing : public testsupport::SharedProgramSuite<sharing_test::OddlyNamedProgram>
{
};

// The current project's copy drops the refused characters and keeps the
// extension; a second export replaces it; saving hands the one copy to the
// user's choice of place, exporting to the platform's sharing.
TEST_F(ProjectSharing, CopiesTheCurrentProjectUnderACleanedName)
{
    sharing_test::SharingProgram& program = *sProgram;
    testsupport::PopupRecordingPlatform& platform = *program.platform();
    const std::string archive = program.currentArchive();
    ASSERT_EQ(fs::path(archive).filename(), "a:b*c.cblk");
    const std::string copy = platform.temporaryPath() + "/abc.cblk";

    program.wrapper.exportCblkProject();
    ASSERT_EQ(platform.sharedFiles.size(), 1u);
    EXPECT_EQ(platform.sharedFiles.back().items, std::vector<std::string>{copy});
    EXPECT_EQ(platform.sharedFiles.back().kind, 1);
    EXPECT_EQ(testsupport::readText(copy), testsupport::readText(archive));

    testsupport::writeText(copy, "an earlier copy");
    program.wrapper.exportCblkProject();
    ASSERT_EQ(platform.sharedFiles.size(), 2u);
    EXPECT_EQ(platform.sharedFiles.back().items, std::vector<std::string>{copy});
    EXPECT_EQ(testsupport::readText(copy), testsupport::readText(archive));

    program.wrapper.saveAsCblkProject();
    ASSERT_EQ(platform.savedFiles.size(), 1u);
    EXPECT_EQ(platform.savedFiles.back().files, std::vector<std::string>{copy});
    EXPECT_TRUE(platform.savedFiles.back().removeSources);
    EXPECT_EQ(program.warnings, "");
}

// The current project's thumbnail is stored, and QML is told to reload it:
// the key is its uuid, then empty again.
TEST_F(ProjectSharing, RefreshesTheCurrentProjectsThumbnail)
{
    sharing_test::SharingProgram& program = *sProgram;
    qml::ProjectManagerWrapper& projects = *qml::ProjectManagerWrapper::getInstance();
    QSignalSpy keys(&projects, &qml::ProjectManagerWrapper::forceUpdateThumbnailChanged);
    program.wrapper.saveCurrentProjectThumbnail();
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys.at(0).at(0).toString().toStdString(), program.manager().getCurrentProject()->getUuid());
    EXPECT_EQ(keys.at(1).at(0).toString(), QString());
    EXPECT_EQ(projects.forceUpdateThumbnail(), QString());
}

// Every project is copied with its extension, two projects of one name in
// different folders to two files, and each copy imports back as a project.
TEST_F(ProjectSharing, CopiesEveryProjectSoThatItImportsBack)
{
    sharing_test::SharingProgram& program = *sProgram;
    testsupport::PopupRecordingPlatform& platform = *program.platform();
    core::ProjectManager& manager = program.manager();
    for (const char* folder : {"North", "South"})
    {
        ASSERT_TRUE(manager.createNewDirectory(folder, ""));
        ASSERT_GE(manager.createNewProject("Villa", folder, false), 0);
    }
    const size_t projects = manager.getProjects().size();
    ASSERT_EQ(projects, 3u);

    const size_t shares = platform.sharedFiles.size();
    program.wrapper.exportCblkAllProjects();
    ASSERT_EQ(platform.sharedFiles.size(), shares + 1);
    const std::vector<std::string> copies = platform.sharedFiles.back().items;
    EXPECT_EQ(platform.sharedFiles.back().kind, 1);
    ASSERT_EQ(copies.size(), projects);
    EXPECT_EQ(std::set<std::string>(copies.begin(), copies.end()).size(), projects);
    for (const std::string& copy : copies)
    {
        SCOPED_TRACE(copy);
        EXPECT_EQ(fs::path(copy).extension(), ".cblk");
        EXPECT_TRUE(fs::is_regular_file(copy));
        program.wrapper.application()->importCblkProject(copy, true);
    }
    EXPECT_EQ(manager.getProjects().size(), 2 * projects);
}

// Without a current project nothing is copied and nothing is shared.
TEST_F(ProjectSharing, SharesNothingWithoutACurrentProject)
{
    sharing_test::SharingProgram& program = *sProgram;
    testsupport::PopupRecordingPlatform& platform = *program.platform();
    qml::ProjectManagerWrapper::getInstance()->closeCurrentProject();
    ASSERT_FALSE(program.manager().hasCurrentProject());
    const size_t shares = platform.sharedFiles.size();
    const size_t saves = platform.savedFiles.size();
    EXPECT_EQ(program.wrapper.prepareCurrentProjectForExport(), "");
    program.wrapper.exportCblkProject();
    program.wrapper.saveAsCblkProject();
    EXPECT_EQ(platform.sharedFiles.size(), shares);
    EXPECT_EQ(platform.savedFiles.size(), saves);
}
