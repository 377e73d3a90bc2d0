// The OBJ export of the current storey: what the written files hold, read
// back by two independent readers; which parts and entities become meshes,
// how meshes, materials and textures are named, the winding of mirrored
// objects, the root transform, and the state the export leaves behind.
#include "ExportScene.h"

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QImage>

#include <assimp/material.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sceneexporttest
{
using exporttest::ExportScene;
using exporttest::ReadBack;
using exporttest::V2;
using exporttest::V3;

math::Transform3 placed(const V3& position, const V3& scale = V3(1.0f, 1.0f, 1.0f))
{
    return math::Transform3(position, math::Quaternion::IDENTITY, scale);
}

// The application as an export finds it, in the state the view shows.
void showIn3D(ExportScene& scene)
{
    scene.application().setEditionModeState(core::eEditionModeState3D);
    scene.application().setIsInVisitorMode(true);
    core::CameraManager::instance()->setPerspectiveCameraState(core::FPSCamera);
    scene.engine.frame();
}

// Every entity of the current storey, walls included.
std::vector<arch::Node*> nodesOf(const arch::NodeList& list)
{
    std::vector<arch::Node*> nodes;
    list.nodes(nodes);
    return nodes;
}

std::vector<core::ElementEntity*> storeyEntities(ExportScene& scene)
{
    scene.storeyNode().wallEntities();
    return scene.storeyNode().entities();
}

// A scene entity made in the test: a plain entity on a scene node of its
// own, whose parts hold vertex data of the test's making.
struct MadeEntity
{
    explicit MadeEntity(const math::Transform3& transform = math::Transform3())
    {
        node.transform.set(transform);
        node.attachObject(&entity);
    }
    // A part drawing the positions with the indices in the mode; with
    // texture coordinates (u = x, v = y) when asked.
    core::SubEntity* part(const std::string& name, int32_t mode, const std::vector<V3>& positions,
                          const std::vector<uint16_t>& indices, bool texCoords = false)
    {
        core::SubEntity* made = entity.createSubEntity(name);
        uint32_t mask = 1u << engine3D::eVertexAttributePosition3D;
        if (texCoords)
            mask |= 1u << engine3D::eVertexAttributeTexCoord0;
        auto* data = new engine3D::VertexData(mask, mode, engine3D::kBufferUsageStaticDraw, false, false);
        std::vector<uint8_t> bytes(data->getFormat().getStride() * positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const float position[3] = {positions[i].x, positions[i].y, positions[i].z};
            data->getFormat().writeAttribute(bytes.data(), uint32_t(i), engine3D::eVertexAttributePosition3D,
                                             position);
            if (texCoords)
                data->getFormat().writeAttribute(bytes.data(), uint32_t(i), engine3D::eVertexAttributeTexCoord0,
                                                 position);
        }
        data->setData(uint32_t(positions.size()), bytes.data(), uint32_t(indices.size()), indices.data());
        auto* renderable = new engine3D::Renderable(name);
        renderable->setVertexData(data, true);
        made->addRenderable(renderable);
        return made;
    }
    core::SubEntity* triangle(const std::string& name, bool texCoords = false)
    {
        return part(name, engine3D::kPrimitiveModeTriangles, {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0)}, {0, 1, 2},
                    texCoords);
    }

    engine3D::SceneNode node;
    core::Entity entity{core::Entity::eKindElement};
};

std::string meshName(const aiScene& scene, unsigned int index)
{
    return scene.mMeshes[index]->mName.C_Str();
}

std::string materialName(const aiScene& scene, unsigned int index)
{
    aiString name;
    scene.mMaterials[index]->Get(AI_MATKEY_NAME, name);
    return name.C_Str();
}

std::string materialOfMesh(const aiScene& scene, unsigned int mesh)
{
    return materialName(scene, scene.mMeshes[mesh]->mMaterialIndex);
}

std::vector<std::string> meshNames(const aiScene& scene)
{
    std::vector<std::string> names;
    for (unsigned int i = 0; i < scene.mNumMeshes; ++i)
        names.push_back(meshName(scene, i));
    return names;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixture storey: a square room of four walls, a door on one of them (a
// Wall object: it has a plan symbol, a bay symbol, a cut volume and the
// "bayView" quad), and the block model three times with mirroring scales.
// The export reads back whole in both readers; the faces are those of the
// parts the 3D view draws as triangles, and nothing of a plan symbol, a cut
// volume or a line part becomes a mesh.
TEST(SceneExport, FixtureStoreyReadsBackInTwoReaders)
{
    ExportScene scene;
    scene.drawRoom(0.0f, 0.0f, 4.0f);
    arch::Object* door =
        scene.place(exporttest::kDoorModel, arch::ConstraintTypeWall, placed(V3(2.0f, 0.0f, 0.0f)));
    ASSERT_NE(door, nullptr);
    for (const V3& scale : {V3(-1, 1, 1), V3(-1, -1, 1), V3(-1, -1, -1)})
        ASSERT_NE(scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision, placed(V3(1, 1, 1), scale)),
                  nullptr);
    showIn3D(scene);

    size_t expectedFaces = 0;
    bool hasLinePart = false;
    for (core::ElementEntity* entity : storeyEntities(scene))
    {
        for (const core::SubEntity* part : exporttest::drawnTriangleParts(*entity))
            expectedFaces += part->vertexData(0)->getIndexCount() / 3;
        for (const auto& entry : entity->subEntities())
        {
            const engine3D::VertexData* data = entry.second->vertexData(0);
            hasLinePart |= data && data->getIndexCount() > 0 && data->getMode() == engine3D::kPrimitiveModeLines;
        }
    }
    // What the export must leave out is there to be left out.
    const core::SubEntity* bayView = ExportScene::entityOf(door)->bayViewSubEntity();
    ASSERT_NE(bayView, nullptr);
    ASSERT_NE(bayView->vertexData(0), nullptr);
    ASSERT_GE(bayView->vertexData(0)->getIndexCount(), 3u);
    ASSERT_TRUE(hasLinePart);
    ASSERT_GT(expectedFaces, 0u);

    testsupport::TemporaryFolder folder;
    core::SceneExporter exporter;
    exporter.mExportObjects = true;
    ASSERT_TRUE(exporter.exportObj(folder / "x.obj"));
    EXPECT_TRUE(platform::FileHelper::fileExists(folder / "x.mtl"));
    EXPECT_NE(fileText(folder / "x.obj").find("mtllib x.mtl"), std::string::npos);

    ReadBack file(folder / "x.obj");
    ASSERT_NE(file.assimp, nullptr) << file.assimpError;
    ASSERT_TRUE(file.tinyRead) << file.tiny.Error();
    EXPECT_EQ(file.tiny.Warning(), "");
    EXPECT_EQ(file.tinyFaceCount(), expectedFaces);
    size_t assimpFaces = 0;
    for (unsigned int m = 0; m < file.assimp->mNumMeshes; ++m)
        for (unsigned int f = 0; f < file.assimp->mMeshes[m]->mNumFaces; ++f, ++assimpFaces)
            ASSERT_EQ(file.assimp->mMeshes[m]->mFaces[f].mNumIndices, 3u);
    EXPECT_EQ(assimpFaces, expectedFaces);

    for (const std::string& name : meshNames(*exporter.scene()))
        for (const char* leftOut : {"bayView", "topview_", "baytopview_", "b_o_", "wall_stroke", "wall_startPaint",
                                    "wall_endPaint", "wall_fill", "room_fill", "ControlPointEntity_grip2D"})
            EXPECT_FALSE(startsWith(name, leftOut)) << name;
}

// Parts that the 3D view does not draw as triangles make no mesh: line data
// (read as triangles it gives bogus faces) and parts without vertices or
// without a whole triangle. An entity with no drawn part still gets its node.
TEST(SceneExport, OnlyTrianglePartsBecomeMeshes)
{
    ExportScene scene;
    MadeEntity drawn;
    drawn.part("a_outline", engine3D::kPrimitiveModeLines, {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0)},
               {0, 1, 1, 2, 2, 3, 3, 0});
    drawn.part("b_empty", engine3D::kPrimitiveModeTriangles, {}, {});
    drawn.part("c_stub", engine3D::kPrimitiveModeTriangles, {V3(0, 0, 0), V3(1, 0, 0)}, {0, 1});
    drawn.triangle("d_face");
    MadeEntity empty;
    empty.part("only", engine3D::kPrimitiveModeTriangles, {}, {});

    core::SceneExporter exporter;
    exporter.buildScene(&drawn.entity, "");
    exporter.buildScene(&empty.entity, "");
    const aiScene& built = *exporter.scene();
    ASSERT_EQ(built.mRootNode->mNumChildren, 2u);
    EXPECT_EQ(meshNames(built), std::vector<std::string>{"d_face - 00000"});
    EXPECT_EQ(built.mRootNode->mChildren[0]->mNumMeshes, 1u);
    EXPECT_EQ(built.mRootNode->mChildren[1]->mNumMeshes, 0u);
}

// A door's plan symbols (top view, bay top view, the "bayView" quad that
// blanks its wall) and its cut volume never become meshes, even while the
// plan shows them.
TEST(SceneExport, ObjectPlanSymbolsAreNoMeshes)
{
    ExportScene scene;
    arch::Object* door =
        scene.place(exporttest::kDoorModel, arch::ConstraintTypeWall, placed(V3(2.0f, 0.0f, 0.0f)));
    scene.application().setEditionModeState(core::eEditionModeState2D);
    scene.engine.frame();
    core::ObjectEntity* entity = ExportScene::entityOf(door);
    ASSERT_NE(entity, nullptr);
    const core::SubEntity* bayView = entity->bayViewSubEntity();
    ASSERT_NE(bayView, nullptr);
    ASSERT_TRUE(bayView->isVisible());
    ASSERT_NE(bayView->vertexData(0), nullptr);
    ASSERT_GE(bayView->vertexData(0)->getIndexCount(), 3u);

    core::SceneExporter exporter;
    exporter.mExportObjects = true;
    exporter.buildScene(entity, "");
    for (const std::string& name : meshNames(*exporter.scene()))
        EXPECT_TRUE(startsWith(name, "body_frame")) << name;
}

// The winding of the exported triangles against the source: reversed when
// the entity's local scale mirrors it (an odd number of negative
// components), so that every face keeps facing out of the object.
TEST(SceneExport, WindingFollowsMirroring)
{
    ExportScene scene;
    struct Case
    {
        V3 scale;
        bool reversed;
    };
    const Case cases[] = {
        {V3(1, 1, 1), false},
        {V3(-1, 1, 1), true},
        {V3(-1, -1, 1), false},
        {V3(-1, -1, -1), true},
    };
    std::vector<arch::Object*> blocks;
    for (size_t i = 0; i < std::size(cases); ++i)
        blocks.push_back(scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision,
                                     placed(V3(10.0f * float(i + 1), 0, 1), cases[i].scale)));
    showIn3D(scene);

    testsupport::TemporaryFolder folder;
    core::SceneExporter exporter;
    exporter.mExportObjects = true;
    ASSERT_TRUE(exporter.exportObj(folder / "x.obj"));
    ReadBack file(folder / "x.obj");
    ASSERT_TRUE(file.tinyRead) << file.tiny.Error();

    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.scale.x << "," << c.scale.y << "," << c.scale.z);
        const core::ObjectEntity* entity = ExportScene::entityOf(blocks[i]);
        ASSERT_NE(entity, nullptr);
        const core::SubEntity* body = exporttest::drawnTriangleParts(*entity).at(0);
        const uint16_t* indices = body->vertexData(0)->getIndexArray();
        const math::Transform3 world = entity->sceneNode.get()->worldTransform.get();
        V3 source[3];
        V3 model[3];
        for (size_t k = 0; k < 3; ++k)
        {
            model[k] = exporttest::modelPosition(*body, indices[k]);
            source[k] = world.transformPoint(model[k]);
        }
        // The face of the file on the same three points.
        int found = -1;
        for (const tinyobj::shape_t& shape : file.tiny.GetShapes())
            for (size_t f = 0; f < shape.mesh.num_face_vertices.size() && found < 0; ++f)
            {
                const V3 a = file.corner(shape, f, 0);
                const V3 b = file.corner(shape, f, 1);
                const V3 d = file.corner(shape, f, 2);
                if (exporttest::near(b, source[1]) && exporttest::near(a, source[0]) &&
                    exporttest::near(d, source[2]))
                    found = 0;
                else if (exporttest::near(b, source[1]) && exporttest::near(a, source[2]) &&
                         exporttest::near(d, source[0]))
                    found = 1;
                if (found >= 0)
                {
                    // The face's normal against the source face's normal
                    // carried into the world as a normal is.
                    const V3 fileNormal = (b - a).cross(d - a);
                    const V3 modelNormal = (model[1] - model[0]).cross(model[2] - model[0]);
                    const V3 worldNormal = world.rotation.rotate(
                        V3(modelNormal.x / c.scale.x, modelNormal.y / c.scale.y, modelNormal.z / c.scale.z));
                    EXPECT_GT(fileNormal.dot(worldNormal), 0.0f);
                }
            }
        ASSERT_GE(found, 0) << "no face of the file lies on the source triangle";
        EXPECT_EQ(found == 1, c.reversed);
    }
}

// Meshes are numbered by their index in the scene whatever entity they come
// from; entities whose parts use one engine material share one material by
// name, also without numbered names.
TEST(SceneExport, MeshesAreNumberedAndMaterialsShared)
{
    ExportScene scene;
    MadeEntity first;
    MadeEntity second;
    for (int i = 0; i < 5; ++i)
        first.triangle("first" + std::to_string(i));
    for (int i = 0; i < 7; ++i)
        second.triangle("second" + std::to_string(i));
    // One engine material's name on a part of each entity.
    first.entity.subEntities().at("first0")->material()->setName("oak");
    second.entity.subEntities().at("second6")->material()->setName("oak");

    for (const bool numbered : {true, false})
    {
        SCOPED_TRACE(numbered ? "numbered" : "plain");
        core::SceneExporter exporter;
        exporter.mNumberMeshNames = numbered;
        exporter.buildScene(&first.entity, "");
        exporter.buildScene(&second.entity, "");
        const aiScene& built = *exporter.scene();
        ASSERT_EQ(built.mNumMeshes, 12u);
        EXPECT_EQ(meshName(built, 0), numbered ? "first0 - 00000" : "first0");
        EXPECT_EQ(meshName(built, 11), numbered ? "second6 - 00011" : "second6");
        EXPECT_EQ(built.mMeshes[0]->mMaterialIndex, built.mMeshes[11]->mMaterialIndex);
        EXPECT_EQ(materialOfMesh(built, 11), "oak");
        // The other eleven parts have materials of their own names.
        EXPECT_EQ(built.mNumMaterials, 11u);
    }
}

// With the wall suffix, a wall's material gets a name of its own even when
// an object's part uses the same engine material; the object's keeps the
// plain name. A room's suffix works the same way.
TEST(SceneExport, WallAndRoomMaterialsTakeTheirSuffixes)
{
    ExportScene scene;
    arch::Room* room = scene.drawRoom(0.0f, 0.0f, 4.0f);
    arch::Object* block = scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision, placed(V3(1, 1, 0)));
    showIn3D(scene);
    core::WallEntity* wall = scene.engine.site().getWallEntity(scene.storey().walls().front());
    core::RoomEntity* roomEntity = scene.engine.site().getRoomEntity(room);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(roomEntity, nullptr);
    const std::vector<const core::SubEntity*> wallParts = exporttest::drawnTriangleParts(*wall);
    ASSERT_FALSE(wallParts.empty());
    const std::string shared = wallParts.front()->material()->getName();
    ASSERT_FALSE(shared.empty());
    core::ObjectEntity* object = ExportScene::entityOf(block);
    exporttest::drawnTriangleParts(*object).at(0)->material()->setName(shared);

    core::SceneExporter exporter;
    exporter.mExportObjects = true;
    exporter.mSuffixWallMaterials = true;
    exporter.mSuffixRoomMaterials = true;
    exporter.buildScene(object, "");
    exporter.buildScene(wall, "");
    exporter.buildScene(roomEntity, "");
    const aiScene& built = *exporter.scene();
    std::set<std::string> names;
    for (unsigned int i = 0; i < built.mNumMaterials; ++i)
        names.insert(materialName(built, i));
    EXPECT_EQ(materialOfMesh(built, 0), shared);
    EXPECT_TRUE(names.count(shared + "_Wall_Entity_Material")) << shared;
    const aiNode& roomNode = *built.mRootNode->mChildren[2];
    ASSERT_GT(roomNode.mNumMeshes, 0u);
    for (unsigned int i = 0; i < roomNode.mNumMeshes; ++i)
        EXPECT_NE(materialOfMesh(built, roomNode.mMeshes[i]).find("_Room_Entity_Material"), std::string::npos);
    for (unsigned int i = 0; i < built.mRootNode->mChildren[1]->mNumMeshes; ++i)
    {
        const std::string name = materialOfMesh(built, built.mRootNode->mChildren[1]->mMeshes[i]);
        EXPECT_EQ(name.size() - name.rfind("_Wall_Entity_Material"), std::string("_Wall_Entity_Material").size());
    }
}

// A diffuse texture is named by its file name up to the first dot, ".png"
// with an alpha channel and ".jpg" without; its texture coordinates follow,
// flipped when asked.
TEST(SceneExport, TexturesAreNamedByTheirFileBaseName)
{
    ExportScene scene;
    struct Case
    {
        bool alpha;
        bool flip;
        const char* file;
    };
    const Case cases[] = {{true, false, "a.png"}, {false, true, "a.jpg"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        MadeEntity made;
        core::SubEntity* part = made.triangle("textured", true);
        part->material()->setTexture(0, std::make_shared<engine3D::Texture>("dir/a.b.webp", 4, 4, c.alpha, 0, 1, 0));
        core::SceneExporter exporter;
        exporter.mFlipTextureV = c.flip;
        exporter.buildScene(&made.entity, "");
        const aiScene& built = *exporter.scene();
        ASSERT_EQ(built.mNumMeshes, 1u);
        aiString texture;
        ASSERT_EQ(built.mMaterials[0]->GetTexture(aiTextureType_DIFFUSE, 0, &texture), aiReturn_SUCCESS);
        EXPECT_EQ(std::string(texture.C_Str()), c.file);
        // The third corner is (0, 1): v is 1, or 0 when flipped.
        ASSERT_NE(built.mMeshes[0]->mTextureCoords[0], nullptr);
        EXPECT_EQ(built.mMeshes[0]->mTextureCoords[0][2].y, c.flip ? 0.0f : 1.0f);
    }
}

// The mean difference per channel between two rows of pixels of one width.
double rowDifference(const QImage& a, int rowA, const QImage& b, int rowB)
{
    double sum = 0.0;
    for (int x = 0; x < a.width(); ++x)
    {
        const QRgb p = a.pixel(x, rowA);
        const QRgb q = b.pixel(x, rowB);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
    return sum / (3.0 * a.width());
}

// A catalogue texture that the OBJ's folder does not hold is written beside
// the file from the catalogue's picture: the right way up for texture
// coordinates as they are, upside down for flipped ones. Its top row is the
// source picture's top row, or its bottom row when flipped (read back by
// Qt's decoders; the bricks' joint row at the top tells the two apart).
TEST(SceneExport, CatalogueTexturesAreWrittenTheWayTheCoordinatesRead)
{
    ExportScene scene;
    std::string webp;
    ASSERT_TRUE(platform::FileHelper::readFile(
        platform::PlatformSpecifications::instance()->resourcePath() + "/Database/Textures/brick_red.webp", webp));
    const QImage source = QImage::fromData(QByteArray::fromStdString(webp), "WEBP");
    ASSERT_FALSE(source.isNull());
    const int bottom = source.height() - 1;
    ASSERT_GT(rowDifference(source, 0, source, bottom), 20.0) << "the picture's top and bottom rows look alike";
    for (const bool flip : {false, true})
    {
        SCOPED_TRACE(flip ? "flipped" : "as they are");
        testsupport::TemporaryFolder folder;
        MadeEntity made;
        made.triangle("bricks", true)->material()->setTexture(
            0, std::make_shared<engine3D::Texture>("Database/Textures/brick_red.webp", 4, 4, false, 0, 1, 0));
        core::SceneExporter exporter;
        exporter.mCopyTextures = true;
        exporter.mFlipTextureV = flip;
        exporter.mOutputDirectory = folder.path();
        exporter.buildScene(&made.entity, "");
        const QImage written(QString::fromStdString(folder / "brick_red.jpg"));
        ASSERT_FALSE(written.isNull());
        ASSERT_EQ(written.size(), source.size());
        const int sameRow = flip ? bottom : 0;
        const int otherRow = flip ? 0 : bottom;
        EXPECT_LT(rowDifference(written, 0, source, sameRow), 4.0);
        EXPECT_GT(rowDifference(written, 0, source, otherRow), 20.0);
    }
}

// Source texture files made in the folder beside the resource package (the
// program's folder here) for one test, removed with the folders the test had
// to make.
struct SourceTextures
{
    explicit SourceTextures(const std::string& programFolder)
    {
        assets = programFolder + "/assets";
        folder = assets + "/ModelsAndTextures";
        madeAssets = !platform::FileHelper::isDirectory(assets);
        madeFolder = !platform::FileHelper::isDirectory(folder);
    }
    ~SourceTextures()
    {
        for (const std::string& file : files)
            std::remove(file.c_str());
        if (madeFolder)
            rmdir(folder.c_str());
        if (madeAssets)
            rmdir(assets.c_str());
    }
    bool add(const std::string& name, const std::string& bytes)
    {
        files.push_back(folder + "/" + name);
        return platform::FileHelper::writeFile(files.back(), bytes);
    }

    std::string assets;
    std::string folder;
    bool madeAssets = false;
    bool madeFolder = false;
    std::vector<std::string> files;
};

// Copied textures come from the folder beside the resource package; a file
// of the name already in the output folder is kept as it is, and a missing
// source is logged while the material still names the file.
TEST(SceneExport, CopiedTexturesNeverReplaceAFile)
{
    ExportScene scene;
    SourceTextures sources(scene.engine.environment().platform.appDirectory);
    const std::string stem = "export-test-" + std::to_string(getpid());
    const std::string fresh = stem + "-fresh";
    const std::string kept = stem + "-kept";
    const std::string missing = stem + "-missing";
    ASSERT_TRUE(sources.add(fresh + ".jpg", "source"));
    ASSERT_TRUE(sources.add(kept + ".jpg", "source"));
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(platform::FileHelper::writeFile(folder / (kept + ".jpg"), "mine"));

    MadeEntity made;
    for (const std::string& name : {fresh, kept, missing})
        made.triangle(name, true)->material()->setTexture(
            0, std::make_shared<engine3D::Texture>("textures/" + name + ".webp", 4, 4, false, 0, 1, 0));
    core::SceneExporter exporter;
    exporter.mCopyTextures = true;
    exporter.mOutputDirectory = folder.path();
    exporter.buildScene(&made.entity, "");
    EXPECT_EQ(fileText(folder / (fresh + ".jpg")), "source");
    EXPECT_EQ(fileText(folder / (kept + ".jpg")), "mine");
    EXPECT_FALSE(platform::FileHelper::fileExists(folder / (missing + ".jpg")));
    EXPECT_EQ(scene.engine.environment().countLogged(
                  eLogLevelError, "Texture '" + sources.folder + "/" + missing + ".jpg' does not exist"),
              1);
    const aiScene& built = *exporter.scene();
    ASSERT_EQ(built.mNumMaterials, 3u);
    aiString texture;
    ASSERT_EQ(built.mMaterials[2]->GetTexture(aiTextureType_DIFFUSE, 0, &texture), aiReturn_SUCCESS);
    EXPECT_EQ(std::string(texture.C_Str()), missing + ".jpg");
}

// What the options leave out: objects altogether, objects of an excluded
// furnishing id, and with hidden-ceiling rooms off a room whose ceiling is
// hidden, an object attached to it and a wall bounding no room.
TEST(SceneExport, OptionsLeaveEntitiesOut)
{
    ExportScene scene;
    arch::Room* hidden = scene.drawRoom(0.0f, 0.0f, 4.0f);
    arch::Room* shown = scene.drawRoom(10.0f, 0.0f, 4.0f);
    scene.drawWall({V2(20.0f, 0.0f), V2(24.0f, 0.0f)});
    arch::Object* plant = scene.place("plant_01", arch::ConstraintTypeWallCollision, placed(V3(11, 1, 0)), shown);
    arch::Object* onHidden =
        scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision, placed(V3(1, 1, 0)), hidden);
    arch::Object* onShown =
        scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision, placed(V3(12, 1, 0)), shown);
    hidden->setIsCeilingVisibleWithoutCommand(false);
    showIn3D(scene);
    core::ArchitectureSite& site = scene.engine.site();
    core::WallEntity* freeWall = nullptr;
    for (arch::Wall* wall : scene.storey().walls())
        if (wall->getRooms().empty())
            freeWall = site.getWallEntity(wall);
    ASSERT_NE(freeWall, nullptr);
    ASSERT_NE(ExportScene::entityOf(plant), nullptr);

    struct Case
    {
        const char* what;
        core::Entity* entity;
        bool objects;
        std::vector<std::string> furnishings;
        bool hiddenCeilingRooms;
        bool exported;
    };
    const Case cases[] = {
        {"object without objects", ExportScene::entityOf(onShown), false, {}, true, false},
        {"object", ExportScene::entityOf(onShown), true, {}, true, true},
        {"plant excluded", ExportScene::entityOf(plant), true, {"Vegetations"}, true, false},
        {"plant", ExportScene::entityOf(plant), true, {}, true, true},
        {"plant, other id excluded", ExportScene::entityOf(plant), true, {"Canapes"}, true, true},
        {"hidden-ceiling room", site.getRoomEntity(hidden), true, {}, false, false},
        {"hidden-ceiling room kept", site.getRoomEntity(hidden), true, {}, true, true},
        {"room", site.getRoomEntity(shown), true, {}, false, true},
        {"object in a hidden-ceiling room", ExportScene::entityOf(onHidden), true, {}, false, false},
        {"object in a room", ExportScene::entityOf(onShown), true, {}, false, true},
        {"free wall", freeWall, true, {}, false, false},
        {"free wall kept", freeWall, true, {}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.entity, nullptr);
        core::SceneExporter exporter;
        exporter.mExportObjects = c.objects;
        exporter.mExcludedFurnishingIds = c.furnishings;
        exporter.mExportHiddenCeilingRooms = c.hiddenCeilingRooms;
        exporter.buildScene(c.entity, "");
        EXPECT_EQ(exporter.scene()->mRootNode->mNumChildren, c.exported ? 1u : 0u);
        if (c.exported)
        {
            EXPECT_GT(exporter.scene()->mNumMeshes, 0u);
        }
    }
}

// The root transform reaches the file: a quarter turn about X makes the
// model's Z span the file's Y span, and a scale of 10 multiplies the box.
TEST(SceneExport, RootTransformReachesTheFile)
{
    ExportScene scene;
    // The block spans (0.5, 0.3, 0.8) from its position.
    scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision, placed(V3(1.0f, 2.0f, 0.5f)));
    struct Case
    {
        const char* what;
        bool rotate;
        V3 minimum;
        V3 maximum;
    };
    const Case cases[] = {
        {"rotation", true, V3(1.0f, 0.5f, -2.3f), V3(1.5f, 1.3f, -2.0f)},
        {"scale", false, V3(10.0f, 20.0f, 5.0f), V3(15.0f, 23.0f, 13.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testsupport::TemporaryFolder folder;
        core::SceneExporter exporter;
        exporter.mExportObjects = true;
        if (c.rotate)
            exporter.setRotation(-1.5707964f);
        else
            exporter.setScale(10.0f);
        ASSERT_TRUE(exporter.exportObj(folder / "x.obj"));
        ReadBack file(folder / "x.obj");
        ASSERT_NE(file.assimp, nullptr) << file.assimpError;
        math::AABB3 box;
        for (unsigned int m = 0; m < file.assimp->mNumMeshes; ++m)
            for (unsigned int v = 0; v < file.assimp->mMeshes[m]->mNumVertices; ++v)
            {
                const aiVector3D& p = file.assimp->mMeshes[m]->mVertices[v];
                box.merge(V3(p.x, p.y, p.z));
            }
        EXPECT_TRUE(exporttest::near(box.minimum, c.minimum)) << box.minimum.x << " " << box.minimum.y << " "
                                                               << box.minimum.z;
        EXPECT_TRUE(exporttest::near(box.maximum, c.maximum)) << box.maximum.x << " " << box.maximum.y << " "
                                                               << box.maximum.z;
    }
}

// What an export may change and must put back.
struct Snapshot
{
    core::EEditionModeState editionMode;
    core::PerspectiveCameraState perspective;
    bool visitor;
    int storey;
    std::vector<bool> ceilings;
    std::vector<float> thicknesses;

    explicit Snapshot(ExportScene& scene)
    {
        editionMode = scene.application().getEditionModeState();
        perspective = core::CameraManager::instance()->getPerspectiveCameraState();
        visitor = scene.application().isInVisitorMode();
        storey = scene.engine.site().currentStoreyIndex();
        for (arch::NodeList* list : scene.storey().nodeLists())
        {
            if (list->room())
                ceilings.push_back(list->room()->isCeilingVisible());
            for (arch::Node* node : nodesOf(*list))
                for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                    for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
                        thicknesses.push_back(node->anchor(anchor)->side(side)->thickness());
        }
    }
    bool operator==(const Snapshot& o) const
    {
        return editionMode == o.editionMode && perspective == o.perspective && visitor == o.visitor &&
               storey == o.storey && ceilings == o.ceilings && thicknesses == o.thicknesses;
    }
};

// An export in storey mode 1 with thin walls (another level current, ceilings
// hidden, every side 0.1 thick while it runs) leaves the display and the
// model as it found them, also when the file cannot be written.
TEST(SceneExport, ExportPutsDisplayAndModelBack)
{
    ExportScene scene;
    scene.drawRoom(0.0f, 0.0f, 4.0f);
    arch::Room* upper = scene.drawRoom(0.0f, 0.0f, 4.0f, 2.5f);
    upper->setIsCeilingVisibleWithoutCommand(false);
    scene.drawWall({V2(10.0f, 0.0f), V2(14.0f, 0.0f)});
    // A wall of two different sides.
    for (arch::NodeList* list : scene.storey().nodeLists())
        if (!list->room())
            for (arch::Node* node : nodesOf(*list))
                for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                {
                    node->anchor(anchor)->side(arch::eNodeAnchorSideLeft)->setThicknessWithoutCommand(0.2f);
                    node->anchor(anchor)->side(arch::eNodeAnchorSideRight)->setThicknessWithoutCommand(0.1f);
                }
    scene.engine.site().setCurrentStoreyIndex(0);
    core::CameraManager::instance()->setPerspectiveCameraState(core::FreeCamera);
    scene.engine.frame();
    ASSERT_GT(scene.engine.site().architecture()->storeyDescs().size(), 1u);

    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(platform::FileHelper::writeFile(folder / "plain", "not a folder"));
    struct Case
    {
        const char* what;
        std::string path;
        bool written;
    };
    const Case cases[] = {
        {"written", folder / "x.obj", true},
        {"folder is a file", folder / "plain/x.obj", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Snapshot before(scene);
        core::SceneExporter exporter;
        exporter.mStoreyMode = 1;
        exporter.mThinWalls = true;
        EXPECT_EQ(exporter.exportObj(c.path), c.written);
        EXPECT_TRUE(Snapshot(scene) == before);
        int errors = 0;
        for (const std::string& line : scene.engine.environment().logged(eLogLevelInfo))
            errors += startsWith(line, "Assimp error : '") ? 1 : 0;
        EXPECT_EQ(errors, c.written ? 0 : 1);
    }
    EXPECT_FALSE(platform::FileHelper::fileExists(folder / "plain/x.mtl"));
}

// In storey mode 1 with rooms only on the ground level, that level is the
// one exported, its ceilings hidden while the export runs and shown after.
TEST(SceneExport, StoreyModeOneHidesTheGroundCeilingsWhileItRuns)
{
    ExportScene scene;
    arch::Room* room = scene.drawRoom(0.0f, 0.0f, 4.0f);
    std::vector<std::string> journal;
    apptest::RecordingListener listener("export", journal);
    std::vector<std::pair<bool, int>> seen;
    listener.onFrame = [&] { seen.emplace_back(room->isCeilingVisible(), scene.engine.site().currentStoreyIndex()); };
    scene.application().addListener(&listener);
    testsupport::TemporaryFolder folder;
    core::SceneExporter exporter;
    exporter.mStoreyMode = 1;
    const bool written = exporter.exportObj(folder / "x.obj");
    scene.application().removeListener(&listener);
    EXPECT_TRUE(written);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(false, 0));
    EXPECT_EQ(seen[1], std::make_pair(true, 0));
    EXPECT_TRUE(room->isCeilingVisible());
}

// Without a current site there is nothing to export and nothing changes.
TEST(SceneExport, NoSiteNoExport)
{
    apptest::StartedApplication started;
    testsupport::TemporaryFolder folder;
    core::SceneExporter exporter;
    EXPECT_FALSE(exporter.exportObj(folder / "x.obj"));
    EXPECT_FALSE(platform::FileHelper::fileExists(folder / "x.obj"));
    EXPECT_EQ(exporter.mOutputDirectory, folder.path());
}
} // namespace sceneexporttest
