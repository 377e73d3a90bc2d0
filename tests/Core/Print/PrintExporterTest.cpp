// The print exporter on the engine harness: its working folders, the print
// material as the scene reads it, the order archive read back by unzip,
// base64 and cmp, its failures, and the exporter's life in the application.

#include "PrintExporterFixture.h"
#include "PlanBuilder.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Material.h"
#include "Utilities/DirtySlotProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using printtest::EndSignals;
using printtest::PrintExporterFixture;

namespace
{
bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The permission bits of the folder; -1 when there is none.
int mode(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

std::string readText(const std::string& path)
{
    std::string text;
    platform::FileHelper::readFile(path, text);
    return text;
}

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// The sorted lines the command printed.
std::vector<std::string> lines(const std::string& command)
{
    const exporttest::ToolRun run = exporttest::runTool(command);
    EXPECT_EQ(run.status, 0) << command;
    std::vector<std::string> result;
    size_t start = 0;
    while (start < run.output.size())
    {
        size_t end = run.output.find('\n', start);
        if (end == std::string::npos)
            end = run.output.size();
        if (end > start)
            result.push_back(run.output.substr(start, end - start));
        start = end + 1;
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Reads the exporter's print material through a binding, as the scene's
// entities do, and counts how often the binding is told that it may have
// changed.
class MaterialReader
{
public:
    explicit MaterialReader(const core::IPrintExporter& exporter) : mExporter(exporter) { value.get(); }

    // The times told since the last call; the value is read again, so that
    // the next change is heard too.
    int takeTold()
    {
        const int count = mTold;
        mTold = 0;
        value.get();
        return count;
    }

    int binding() { return mExporter.getPrintMaterial(); }
    void onChanged() {}
    void onDirty() { ++mTold; }

private:
    const core::IPrintExporter& mExporter;
    int mTold = 0;

public:
    utilities::DirtySlotProperty<int, MaterialReader, &MaterialReader::binding, &MaterialReader::onChanged,
                                 &MaterialReader::onDirty>
        value{this};
};
class PrintExporter : public PrintExporterFixture
{
};
} // namespace

// The constructor makes no folder; an entry makes the export folder with its
// textures and the cache, both for this user alone. A second entry empties
// the export folder and keeps the cache, resets the print wrapper again and
// forgets the objects left out of the last print.
TEST_F(PrintExporter, EntryFolders)
{
    {
        engine3D::PrintableObjExporter unused;
        EXPECT_EQ(unused.exportFolder(), temporaryFolder() + "/Cblk_export3Dprint");
        EXPECT_EQ(unused.cacheFolder(), temporaryFolder() + "/Cblk_export3Dprint_cache");
        EXPECT_FALSE(exists(unused.exportFolder()));
        EXPECT_FALSE(exists(unused.cacheFolder()));
        delete unused.fabZatWrapper();
    }

    engine3D::PrintableObjExporter& exporter = enter();
    const std::string folder = exporter.exportFolder();
    const std::string cache = exporter.cacheFolder();
    EXPECT_TRUE(platform::FileHelper::isDirectory(folder + "/textures"));
    EXPECT_TRUE(platform::FileHelper::isDirectory(cache + "/textures"));
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(cache), 0700);
    EXPECT_EQ(wrapper.take(), "reset");

    ASSERT_TRUE(platform::FileHelper::writeFile(folder + "/textures/old.jpg", "old"));
    ASSERT_TRUE(platform::FileHelper::writeFile(folder + "/export.obj", "old"));
    ASSERT_TRUE(platform::FileHelper::writeFile(cache + "/textures/kept.jpg", "kept"));
    engine3D::PrintableObjExporterTestPeer::excludedObjects(exporter).push_back(
        {QStringLiteral("lamp_01"), QStringLiteral("PRINT3D_EXCLUDED_OBJECTS_ROOM_CEILING")});
    // A cache folder that others could enter is made private again.
    ASSERT_EQ(chmod(cache.c_str(), 0755), 0);

    exporter.enterPrintMode();
    EXPECT_FALSE(exists(folder + "/textures/old.jpg"));
    EXPECT_FALSE(exists(folder + "/export.obj"));
    EXPECT_TRUE(platform::FileHelper::isDirectory(folder + "/textures"));
    EXPECT_EQ(readText(cache + "/textures/kept.jpg"), "kept");
    EXPECT_EQ(mode(cache), 0700);
    EXPECT_EQ(wrapper.take(), "reset");
    EXPECT_TRUE(engine3D::PrintableObjExporterTestPeer::excludedObjects(exporter).empty());
    EXPECT_TRUE(exporterErrors().empty());
}

// Whatever stands at the export folder's name in place of a folder of this
// user is refused with one ERROR line and left as it is: a symbolic link to
// another folder (whose files an entry would otherwise delete), a file and,
// where the tests may hand a folder to another user, another user's folder.
TEST_F(PrintExporter, ForeignFoldersAreLeftAlone)
{
    struct Case
    {
        const char* name;
        // Puts something at the path; the path of the file that must stay.
        std::function<std::string(const std::string& path, const std::string& canaryFolder)> plant;
        bool needsRoot;
    };
    const Case cases[] = {
        {"a symbolic link to a folder",
         [](const std::string& path, const std::string& canaryFolder) {
             EXPECT_TRUE(platform::FileHelper::writeFile(canaryFolder + "/keep.txt", "canary"));
             EXPECT_EQ(symlink(canaryFolder.c_str(), path.c_str()), 0);
             return canaryFolder + "/keep.txt";
         },
         false},
        {"a file",
         [](const std::string& path, const std::string&) {
             EXPECT_TRUE(platform::FileHelper::writeFile(path, "canary"));
             return path;
         },
         false},
        {"another user's folder",
         [](const std::string& path, const std::string&) {
             EXPECT_TRUE(platform::FileHelper::writeFile(path + "/keep.txt", "canary"));
             EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
             return path + "/keep.txt";
         },
         true},
    };
    engine3D::PrintableObjExporter& exporter = enter();
    const std::string folder = exporter.exportFolder();
    const std::string canaryFolder = temporaryFolder() + "/canary";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0)
            continue;
        ASSERT_TRUE(platform::FileHelper::deleteDirectory(folder));
        const std::string canary = c.plant(folder, canaryFolder);
        environment().platform.console.clear();

        exporter.enterPrintMode();

        EXPECT_EQ(exporterErrors().size(), 1u);
        EXPECT_EQ(readText(canary), "canary");
        EXPECT_FALSE(exists(canaryFolder + "/textures"));
        EXPECT_FALSE(exists(folder + "/textures"));
        // A link or a file goes as a file, a folder as a folder.
        if (unlink(folder.c_str()) != 0)
        {
            ASSERT_TRUE(platform::FileHelper::deleteDirectory(folder));
        }
    }
}

// In the print preview the plain material whitens a room's floor at the next
// frame and gives the order client the plain material's shop; setting it
// again tells the readers nothing; the next entry brings the floor's own
// material back, telling the readers once.
TEST_F(PrintExporter, PrintMaterialThroughTheScene)
{
    application().beginCommandGroup("PrintExporterTest::room", false);
    arch_test::PlanBuilder builder(engine.storey());
    arch::NodeList* contour = builder.draw({{{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, true});
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    arch::Room* room = engine.storey().createRoom(snapshot);
    application().endCommandGroup();
    ASSERT_NE(room, nullptr);
    room->setFloorMaterialWithoutCommand("tomette_007");
    engine.frame();
    auto* element = static_cast<core::ElementEntity*>(room->getEntity());
    core::RoomEntity* entity = element ? element->asRoomEntity() : nullptr;
    ASSERT_NE(entity, nullptr);
    const auto floor = [entity] {
        return entity->floorMaterial.get() + "|" + entity->part(core::RoomEntity::ePartFloor)->material()->getName();
    };

    engine3D::PrintableObjExporter& exporter = enter();
    application().setEditionModeState(core::eEditionModeStatePrint3D);
    engine.cameraManager().setPerspectiveCameraState(core::Print3DPreview);
    engine.frame();
    EXPECT_EQ(floor(), "tomette_007|tomette_007");
    MaterialReader reader(exporter);

    exporter.setPrintMaterial(engine3D::PrintableObjExporter::e3DPrintMaterialPlain);
    EXPECT_EQ(reader.takeTold(), 1);
    EXPECT_EQ(FabZatWrapperTestPeer::shopId(*exporter.fabZatWrapper()), 18);
    engine.frame();
    EXPECT_EQ(floor(), "blanc_001|blanc_001");

    exporter.setPrintMaterial(engine3D::PrintableObjExporter::e3DPrintMaterialPlain);
    EXPECT_EQ(reader.takeTold(), 0);
    EXPECT_EQ(exporter.getPrintMaterial(), 1);

    exporter.enterPrintMode();
    EXPECT_EQ(reader.takeTold(), 1);
    EXPECT_EQ(exporter.getPrintMaterial(), 0);
    engine.frame();
    EXPECT_EQ(floor(), "tomette_007|tomette_007");
    exporter.enterPrintMode();
    EXPECT_EQ(reader.takeTold(), 0);
}

// The order archive of a complete export folder: "export.zip" in the backup
// folder holds the export folder's archive alone, which holds the five files
// under their paths; its Base64 text decodes to it byte for byte and
// replaces a longer text left by an earlier order, as the archive replaces
// an earlier one with other entries. The line folder lies beside the export
// folder, which stays as it was.
TEST_F(PrintExporter, OrderArchive)
{
    HD_REQUIRE_TOOL(HD_UNZIP, "unzip");
    HD_REQUIRE_TOOL(HD_BASE64, "base64");
    HD_REQUIRE_TOOL(HD_CMP, "cmp");
    engine3D::PrintableObjExporter& exporter = enter();
    seedExportFolder(exporter);
    const std::string archive = backupFolder() + "/export.zip";
    const std::string text = backupFolder() + "/export.zip_base64";
    ASSERT_TRUE(platform::FileHelper::writeFile(text, std::string(100000, 'A')));
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(archive, "stale.txt", "from an earlier order", true, true));
    EndSignals ends(exporter);

    exporter.startOrderArchive();
    finish(exporter);

    EXPECT_EQ(ends.finished, 1);
    EXPECT_EQ(ends.failed, 0);
    EXPECT_EQ(lines(quoted(HD_UNZIP) + " -Z1 " + quoted(archive)), std::vector<std::string>{"export_line.zip"});
    const std::string inner = temporaryFolder() + "/inner.zip";
    ASSERT_EQ(exporttest::runTool(quoted(HD_UNZIP) + " -p " + quoted(archive) + " export_line.zip > " + quoted(inner))
                  .status,
              0);
    std::vector<std::string> expected;
    for (const auto& file : seededFiles())
        expected.push_back(file.first);
    EXPECT_EQ(lines(quoted(HD_UNZIP) + " -Z1 " + quoted(inner)), expected);
    for (const auto& file : seededFiles())
        EXPECT_EQ(exporttest::runTool(quoted(HD_UNZIP) + " -p " + quoted(inner) + " " + quoted(file.first)).output,
                  file.second)
            << file.first;
    EXPECT_EQ(exporttest::runTool(quoted(HD_BASE64) + " -d " + quoted(text) + " | " + quoted(HD_CMP) + " - " +
                                  quoted(archive))
                  .status,
              0);
    EXPECT_LT(platform::FileHelper::fileSize(text), 100000);

    const std::string line = exporter.exportFolder() + "Line";
    EXPECT_EQ(line, temporaryFolder() + "/Cblk_export3DprintLine");
    EXPECT_TRUE(exists(line + "/export_line.zip"));
    EXPECT_EQ(mode(line), 0700);
    EXPECT_EQ(platform::FileHelper::listDirectory(exporter.exportFolder(), platform::FileHelper::eListAll),
              (std::vector<std::string>{"My house", "export.obj", "export.obj.mtl", "preview.jpg", "textures"}));
    EXPECT_TRUE(exporterErrors().empty());
    EXPECT_EQ(exporter.threadMode(), engine3D::PrintableObjExporter::eThreadModeOrderArchive);
}

// An order archive that cannot be made ends in one failure signal and one
// ERROR line of the exporter, never in onFinished, and leaves no Base64 text
// for the order to upload.
TEST_F(PrintExporter, OrderArchiveFailures)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& backup, const std::string& line)> spoil;
        std::function<void(const std::string& backup, const std::string& line)> repair;
        // Read-only folders do not stop root.
        bool notAsRoot;
    };
    const Case cases[] = {
        {"a read-only backup folder",
         [](const std::string& backup, const std::string&) { ASSERT_EQ(chmod(backup.c_str(), 0500), 0); },
         [](const std::string& backup, const std::string&) { chmod(backup.c_str(), 0700); }, true},
        {"a folder where the order archive goes",
         [](const std::string& backup, const std::string&) {
             ASSERT_TRUE(platform::FileHelper::writeFile(backup + "/export.zip/inside", "x"));
         },
         [](const std::string& backup, const std::string&) {
             platform::FileHelper::deleteDirectory(backup + "/export.zip");
         },
         false},
        {"a file where the line folder goes",
         [](const std::string&, const std::string& line) {
             ASSERT_TRUE(platform::FileHelper::writeFile(line, "not a folder"));
         },
         [](const std::string&, const std::string& line) { platform::FileHelper::deleteFile(line); }, false},
    };
    engine3D::PrintableObjExporter& exporter = enter();
    seedExportFolder(exporter);
    const std::string backup = backupFolder();
    const std::string line = exporter.exportFolder() + "Line";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.notAsRoot && geteuid() == 0)
            continue;
        platform::FileHelper::deleteFile(backup + "/export.zip_base64");
        platform::FileHelper::deleteDirectory(line);
        c.spoil(backup, line);
        environment().platform.console.clear();
        EndSignals ends(exporter);

        exporter.startOrderArchive();
        finish(exporter);

        EXPECT_EQ(ends.finished, 0);
        EXPECT_EQ(ends.failed, 1);
        EXPECT_EQ(exporterErrors().size(), 1u);
        EXPECT_FALSE(exists(backup + "/export.zip_base64"));
        c.repair(backup, line);
    }
}

// Without an installed exporter the first entry makes the application's own
// and the second uses it again; shutting down while it builds an order
// archive waits for its thread and deletes it.
TEST_F(PrintExporter, ApplicationOwnsTheExporter)
{
    const auto made = [this] {
        return std::count(environment().trace.begin(), environment().trace.end(), "+PrintableObjExporter");
    };
    ASSERT_EQ(application().printExporter(), nullptr);
    engine3D::PrintableObjExporter* first = &enter();
    EXPECT_EQ(made(), 1);
    EXPECT_EQ(application().getEditionModeState(), core::eEditionModeStateTransition2DToPrint3D);
    EXPECT_EQ(&enter(), first);
    EXPECT_EQ(made(), 1);

    seedExportFolder(*first);
    first->startOrderArchive();
    application().removeListener(&journal);
    application().setPrintableObjExporterWrapper(nullptr);
    engine.scene.started.shutdown();
    EXPECT_EQ(std::count(environment().trace.begin(), environment().trace.end(), "-PrintableObjExporter"), 1);
    EXPECT_EQ(application().printExporter(), nullptr);
    QCoreApplication::sendPostedEvents();
}

// With no print wrapper installed an entry, a price export and an order
// archive skip the wrapper's calls and end as usual.
TEST_F(PrintExporter, NoPrintWrapper)
{
    application().setPrintableObjExporterWrapper(nullptr);
    engine3D::PrintableObjExporter& exporter = enter();
    seedExportFolder(exporter);
    EndSignals ends(exporter);
    exporter.finishExport();
    finish(exporter);
    exporter.startOrderArchive();
    finish(exporter);
    EXPECT_EQ(ends.priceArchives.size(), 1u);
    EXPECT_EQ(ends.finished, 1);
    EXPECT_EQ(wrapper.take(), "");
}

// A new exporter clears the abort flag that a stopped export left set.
TEST_F(PrintExporter, ConstructorClearsTheAbortFlag)
{
    engine3D::gPrintExportAborted.exchange(1);
    engine3D::PrintableObjExporter exporter;
    EXPECT_EQ(engine3D::gPrintExportAborted.load(), 0);
    delete exporter.fabZatWrapper();
}

// The content server's failures: the digest and the file list leave the
// print mode for the plan with the wrapper told and the orbital camera, each
// logged at its level; a file that failed on its fallback too is logged and
// changes nothing; a queue's progress goes straight to the progress bar.
TEST_F(PrintExporter, DownloadEndings)
{
    struct Case
    {
        const char* name;
        std::function<void(engine3D::PrintableObjExporter&)> call;
        int level;
        const char* logged;
        bool leaves;
        // What the wrapper is told.
        const char* told;
    };
    const Case cases[] = {
        {"digest", [](engine3D::PrintableObjExporter& e) { e.downloadFileListHashError("u1", "timeout"); },
         eLogLevelError, "PrintableObjExporter::downloadFileListHashError() timeout", true,
         "setNoInternetConnection:1"},
        {"file list", [](engine3D::PrintableObjExporter& e) { e.downloadFileListError("u2", "refused"); },
         eLogLevelInfo, "PrintableObjExporter::downloadFileListError() refused", true, "setNoInternetConnection:1"},
        // No address: no content server is configured, which the wrapper is told.
        {"digest without a server", [](engine3D::PrintableObjExporter& e) { e.downloadFileListHashError("", "none"); },
         eLogLevelError, "PrintableObjExporter::downloadFileListHashError() none", true,
         "setServiceNotConfigured:1 setNoInternetConnection:1"},
        {"file list without a server", [](engine3D::PrintableObjExporter& e) { e.downloadFileListError("", "none"); },
         eLogLevelInfo, "PrintableObjExporter::downloadFileListError() none", true,
         "setServiceNotConfigured:1 setNoInternetConnection:1"},
        {"fallback", [](engine3D::PrintableObjExporter& e) { e.downloadFallbackFailed("http://h/m.mod", "404"); },
         eLogLevelError, "PrintableObjExporter::downloadFallback error http://h/m.mod:404", false, ""},
        // The services file may give the content address a name and password.
        {"fallback of an address with user information",
         [](engine3D::PrintableObjExporter& e) {
             e.downloadFallbackFailed("http://marker-user:marker-pass-Vb63@h/m.mod", "404");
         },
         eLogLevelError, "PrintableObjExporter::downloadFallback error http://h/m.mod:404", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine3D::PrintableObjExporter& exporter = enter();
        application().setEditionModeState(core::eEditionModeStatePrint3D);
        engine.cameraManager().setPerspectiveCameraState(core::Print3DPreview);
        wrapper.take();
        environment().platform.console.clear();

        c.call(exporter);

        EXPECT_EQ(environment().countLogged(c.level, c.logged), 1);
        EXPECT_EQ(wrapper.take(), c.told);
        EXPECT_EQ(application().getEditionModeState(),
                  c.leaves ? core::eEditionModeStateTransitionPrint3DTo2D : core::eEditionModeStatePrint3D);
        EXPECT_EQ(engine.cameraManager().getPerspectiveCameraState(),
                  c.leaves ? core::OrbitalCamera : core::Print3DPreview);
        application().setEditionModeState(core::eEditionModeState2D);
    }
    journal.take();
    dynamic_cast<engine3D::PrintableObjExporter*>(application().printExporter())->downloadProgress(42.0f);
    EXPECT_EQ(journal.take(), "progress:42");
}
