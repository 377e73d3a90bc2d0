// The application's scene exports: the augmented-reality MTL rewriting and
// texture conversion, the files of each export read back by Assimp's
// importer, what each export leaves out, the popups, and the upload entry
// points against the scripted hosting service.
#include "ExportProjectScene.h"
#include "ExportScene.h"
#include "OutsideTool.h"
#include "PlatformTestSupport.h"
#include "ScriptedService.h"
#include "TestData.h"
#include "TestHttpServer.h"

#include "Architecture/Room.h"
#include "Core/Application/Application.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/ModelUpload/SketchFabUploader.h"
#include "Core/Settings/ServiceSettings.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/StringUtils.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace sceneexportstest
{
using exporttest::ExportScene;
using exporttest::V3;

math::Transform3 at(float x, float y)
{
    return math::Transform3(V3(x, y, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
}

std::string temporaryPath()
{
    return platform::PlatformSpecifications::instance()->temporaryPath();
}

std::string resourcePath()
{
    return platform::PlatformSpecifications::instance()->resourcePath();
}

// The names of the meshes Assimp's importer reads from the file.
// Those of walls and rooms are left out.
std::vector<std::string> meshNames(const aiScene& scene)
{
    std::vector<std::string> names;
    for (unsigned int i = 0; i < scene.mNumMeshes; ++i)
    {
        const std::string name = scene.mMeshes[i]->mName.C_Str();
        if (name.rfind("wall_", 0) != 0 && name.rfind("room_", 0) != 0)
            names.push_back(name);
    }
    return names;
}

// Mesh names are "<model mesh>_<part> - <index>".
bool hasMeshOfPart(const aiScene& scene, const std::string& part)
{
    for (const std::string& name : meshNames(scene))
        if (name.find("_" + part + " - ") != std::string::npos)
            return true;
    return false;
}

// Records the export flag whenever the edition mode changes: the exporter
// switches to the 3D view when it starts writing and back when it is done.
class FlagRecorder : public core::ApplicationListener
{
public:
    void onEditionModeChanged(core::EEditionModeState state) override
    {
        flags.emplace_back(state, core::Application::instance()->isRoomsWithoutCeilingHidden());
    }
    std::vector<std::pair<core::EEditionModeState, bool>> flags;
};

// The export tests' scene with the current project's slot filled: a room
// with its ceiling shown holding an uncatalogued block, the catalogue's
// table and plant, and a room beside it (x from 10) whose ceiling is hidden.
class SceneExports : public ::testing::Test, protected apptest::ExportProjectScene
{
protected:
    SceneExports()
    {
        scene.models.add("table_01",
                         exporttest::quadMesh("table", "tableboard", exporttest::box(0, 0, 0, 1, 0.5f, 0.7f)));
    }

    void buildRooms()
    {
        scene.drawRoom(0.0f, 0.0f, 4.0f);
        arch::Room* hidden = scene.drawRoom(10.0f, 0.0f, 4.0f);
        hidden->setIsCeilingVisibleWithoutCommand(false);
        ASSERT_NE(scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision, at(1.0f, 1.0f)), nullptr);
        ASSERT_NE(scene.place("table_01", arch::ConstraintTypeWallCollision, at(2.0f, 2.5f)), nullptr);
        ASSERT_NE(scene.place("plant_01", arch::ConstraintTypeWallCollision, at(3.0f, 1.0f)), nullptr);
        scene.engine.frame();
        // Placing reports the test models' off-centre origins.
        platform().popups.clear();
    }
};

// A hand-written MTL: colour and ambient maps point into "textures/" as
// PNG files, converted once from the catalogue's WebP pictures (reused when
// present); a name without extension is not converted; a missing picture is
// logged; a name with folders stays inside "textures/"; dissolve values
// below 1 are listed in "transparency.txt".
TEST_F(SceneExports, ARRewritesTheMaterialsAndConvertsTheTextures)
{
    const std::string out = folder / "ar/";
    ASSERT_TRUE(platform::FileHelper::mkPath(out));
    const std::string mtl = "newmtl wood\n"
                            "Kd 1 1 1\n"
                            "d 0.5\n"
                            "map_Kd parquet_022.webp\n"
                            "\n"
                            "newmtl stone\n"
                            "d 1.000000\n"
                            "map_Ka stone.jpg\n"
                            "newmtl plain\n"
                            "map_Kd plainname\n"
                            "newmtl escape\n"
                            "map_Kd ../parquet_022.webp\n"
                            "newmtl again\n"
                            "map_Kd parquet_022.webp\n";
    testsupport::writeText(out + "export.mtl", mtl);

    application().convertExportForAR(out);

    EXPECT_EQ(testsupport::readText(out + "export.mtl"), "newmtl wood\n"
                                                         "Kd 1 1 1\n"
                                                         "d 0.5\n"
                                                         "map_Kd textures/parquet_022.png\n"
                                                         "\n"
                                                         "newmtl stone\n"
                                                         "d 1.000000\n"
                                                         "map_Ka textures/stone.png\n"
                                                         "newmtl plain\n"
                                                         "map_Kd textures/plainname.png\n"
                                                         "newmtl escape\n"
                                                         "map_Kd textures/parquet_022.png\n"
                                                         "newmtl again\n"
                                                         "map_Kd textures/parquet_022.png\n"
                                                         "\n");
    EXPECT_EQ(testsupport::readText(out + "transparency.txt"), "wood;0.5\n");
    EXPECT_FALSE(platform::FileHelper::fileExists(out + "parquet_022.png")) << "left the textures folder";
    EXPECT_FALSE(platform::FileHelper::fileExists(folder / "parquet_022.png")) << "left the export folder";
    EXPECT_FALSE(platform::FileHelper::fileExists(out + "textures/stone.png"));
    EXPECT_FALSE(platform::FileHelper::fileExists(out + "textures/plainname.png"));

    // The PNG holds the catalogue picture with its rows bottom first.
    std::string webp;
    ASSERT_TRUE(platform::FileHelper::readFile(resourcePath() + "/Database/Textures/parquet_022.webp", webp));
    const QImage source = QImage::fromData(QByteArray::fromStdString(webp), "WEBP").convertToFormat(QImage::Format_RGB888);
    const QImage png = QImage(QString::fromStdString(out + "textures/parquet_022.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(source.isNull());
    ASSERT_EQ(png.size(), source.size());
    EXPECT_EQ(png, source.mirrored(false, true));

    const std::vector<std::string> errors = scene.engine.environment().logged(eLogLevelError);
    const std::string missing = "Application::export3DSceneForAR: platform::FileHelper::loadImage error, can't load \"" +
                                resourcePath() + "/Database/Textures/stone.webp\"";
    EXPECT_EQ(std::count(errors.begin(), errors.end(), missing), 1) << ::testing::PrintToString(errors);
    for (const std::string& line : errors)
    {
        EXPECT_EQ(line.find("plainname"), std::string::npos) << line;
    }

    // A second export reuses the converted picture as it is.
    testsupport::writeText(out + "textures/parquet_022.png", "kept");
    testsupport::writeText(out + "export.mtl", mtl);
    application().convertExportForAR(out);
    EXPECT_EQ(testsupport::readText(out + "textures/parquet_022.png"), "kept");
}

// The AR and desktop VR exports: both files read back in Assimp's importer,
// the AR maps all in "textures/", the VR description beside the desktop
// export; a folder name with "%" is shown as it is.
TEST_F(SceneExports, ARAndDesktopVRFilesReadBack)
{
    buildRooms();
    application().export3DSceneForAR();
    const std::string ar = temporaryPath() + "/Cblk_Exported_For_AR/";
    exporttest::ReadBack arFile(ar + "export.obj");
    ASSERT_NE(arFile.assimp, nullptr) << arFile.assimpError;
    EXPECT_GT(arFile.assimp->mNumMaterials, 1u);
    EXPECT_TRUE(hasMeshOfPart(*arFile.assimp, "tableboard")) << ::testing::PrintToString(meshNames(*arFile.assimp));
    EXPECT_GT(arFile.tinyBox().maximum.x, 13.0f) << "the room with its ceiling hidden is in the AR export";
    for (const std::string& line : utilities::split(testsupport::readText(ar + "export.mtl"), "\n"))
        if (line.find("map_K") != std::string::npos)
        {
            EXPECT_EQ(line.find(" textures/"), line.find(' ')) << line;
        }
    EXPECT_TRUE(platform::FileHelper::fileExists(ar + "transparency.txt"));

    const std::string desktop = folder / "50%s%n/";
    application().export3DSceneForTamarind(desktop);
    ASSERT_EQ(platform().popups, (std::vector<std::string>{"COOL|Project exported to '" + desktop + "export.obj'"}));
    exporttest::ReadBack vrFile(desktop + "export.obj");
    ASSERT_NE(vrFile.assimp, nullptr) << vrFile.assimpError;
    EXPECT_FALSE(hasMeshOfPart(*vrFile.assimp, "tableboard"));
    EXPECT_TRUE(platform::FileHelper::fileExists(desktop + "export.obj.data"));
}

// An export whose folder cannot be made: the error popup, no success popup.
TEST_F(SceneExports, ExporterFailureShowsTheErrorPopup)
{
    buildRooms();
    testsupport::writeText(folder / "file", "not a folder");
    application().export3DSceneForTamarind(folder / "file/desktop/");
    EXPECT_EQ(platform().popups, (std::vector<std::string>{"ERROR|Project was not exported"}));
}

// The brick-model and printable OBJ files: no room whose ceiling is hidden
// (the export flag is up while the exporter writes and down afterwards), no
// catalogue object in the brick model, and in the printable file the
// objects only when asked, never the plant.
TEST_F(SceneExports, BrickAndPrintableModelsLeaveOutHiddenRoomsAndPlants)
{
    buildRooms();
    FlagRecorder recorder;
    application().addListener(&recorder);
    struct Case
    {
        const char* name;
        bool lego;
        bool objects;
        float scale;
    };
    for (const Case& c : {Case{"lego", true, false, 1.0f}, Case{"printable", false, false, 10.0f},
                          Case{"printable with objects", false, true, 10.0f}})
    {
        SCOPED_TRACE(c.name);
        application().setEditionModeState(core::eEditionModeState2D);
        recorder.flags.clear();
        const std::string path = c.lego ? application().exportLegoObj() : application().exportPrint3dObj(c.objects);
        EXPECT_EQ(path, temporaryPath() + "/Cblk_exportObj" +
                            (c.lego ? "/export_lego_studio.obj" : "/export_ultimaker_cura.obj"));
        exporttest::ReadBack file(path);
        ASSERT_NE(file.assimp, nullptr) << file.assimpError;
        ASSERT_TRUE(file.tinyRead);
        EXPECT_GT(file.assimp->mNumMaterials, 0u);
        const std::vector<std::string> names = meshNames(*file.assimp);
        EXPECT_LT(file.tinyBox().maximum.x, 5.0f * c.scale) << "the room with its ceiling hidden was written";
        EXPECT_GT(file.tinyBox().maximum.x, 3.9f * c.scale);
        EXPECT_EQ(hasMeshOfPart(*file.assimp, "tableboard"), c.objects) << ::testing::PrintToString(names);
        EXPECT_EQ(hasMeshOfPart(*file.assimp, "body"), c.objects) << ::testing::PrintToString(names);
        EXPECT_FALSE(hasMeshOfPart(*file.assimp, "leaves")) << ::testing::PrintToString(names);

        // The exporter's switch into the 3D view happens with the flag as the
        // export sets it; everything is back down when the export returns.
        ASSERT_FALSE(recorder.flags.empty());
        EXPECT_EQ(recorder.flags.front(), std::make_pair(core::eEditionModeState3D, c.lego || c.objects));
        EXPECT_FALSE(application().isRoomsWithoutCeilingHidden());
    }
    application().removeListener(&recorder);
    EXPECT_TRUE(platform().popups.empty()) << ::testing::PrintToString(platform().popups);
}

// The upload entry points: the callback given to the application hears of
// the hosting service's model once.
TEST_F(SceneExports, UploadReachesTheCallbackOnce)
{
    testsupport::ScriptedService service;
    testsupport::ScopedEnvironment settingsPath{core::ServiceSettings::kPathVariable, folder / "services.conf"};
    testsupport::writeText(folder / "services.conf",
                           std::string(core::ServiceSettings::kHostingBase) + " = " + service.base() + "\n" +
                               core::ServiceSettings::kHostingToken + " = token\n" +
                               core::ServiceSettings::kContentServerBase + " = " + service.base() + "content/\n");
    service.script("POST", "v3/models", {testsupport::ScriptedReply::answer("201 Created", R"({"uid":"abc","uri":"x"})")});
    scene.drawRoom(0.0f, 0.0f, 4.0f);

    std::vector<std::pair<std::string, std::string>> results;
    application().setSketchfabCallback(
        [&results](const std::string& uid, const std::string& uri) { results.emplace_back(uid, uri); });
    application().uploadToSketchfab();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return !results.empty(); }, 60000));
    ASSERT_FALSE(application().sketchfabUploader()->isUploadPending());
    EXPECT_EQ(results, (std::vector<std::pair<std::string, std::string>>{{"abc", "x"}}));
    EXPECT_EQ(service.requestsTo("POST", "v3/models").size(), 1u);
}
} // namespace sceneexportstest
