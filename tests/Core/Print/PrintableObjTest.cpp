// The printable model: the vertex merge against the pairwise scan, the exact
// text of a group, the room sets laid out side by side and read back by
// Assimp, texture coordinates at every face corner, groups past the 16-bit
// indices, the winding of mirrored objects and an aborted price export.

#include "PairwiseWeld.h"
#include "PrintRoomSetsFixture.h"

#include "Entities/InMemoryModels.h"
#include "OutsideTool.h"

#include "Architecture/Object.h"
#include "Architecture/NodeList.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Transform3.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace printable_obj_test
{
using engine3D::PrintableObjExporter;

namespace
{
using Mesh = PrintableObjExporter::PrintableMesh;
using Triangle = PrintableObjExporter::Triangle;
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

constexpr uint32_t kTexturedMask =
    (1u << engine3D::eVertexAttributePosition3D) | (1u << engine3D::eVertexAttributeTexCoord0);

// One vertex of a hand-made part.
struct Corner
{
    V3 position;
    float u = 0.0f;
    float v = 0.0f;
};

// A CPU-only part of the corners and triangles.
std::unique_ptr<engine3D::VertexData> makeData(const std::vector<Corner>& corners, const std::vector<uint16_t>& indices,
                                               uint32_t mask = kTexturedMask)
{
    auto data = std::make_unique<engine3D::VertexData>(mask, engine3D::kPrimitiveModeTriangles,
                                                       engine3D::kBufferUsageStaticDraw, false, false);
    const engine3D::VertexFormat format(mask);
    std::vector<uint8_t> bytes(format.getBufferSize(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const float p[3] = {corners[i].position.x, corners[i].position.y, corners[i].position.z};
        format.writeAttribute(bytes.data(), uint32_t(i), engine3D::eVertexAttributePosition3D, p);
        if (format.hasAttribute(engine3D::eVertexAttributeTexCoord0))
        {
            const float uv[2] = {corners[i].u, corners[i].v};
            format.writeAttribute(bytes.data(), uint32_t(i), engine3D::eVertexAttributeTexCoord0, uv);
        }
    }
    data->setData(uint32_t(corners.size()), bytes.data(), uint32_t(indices.size()), indices.data());
    return data;
}

// Gathered parts over hand-made data, each with its material name.
PrintableObjExporter::GatheredParts gathered(const std::vector<const engine3D::VertexData*>& data,
                                             const std::vector<std::string>& materials)
{
    PrintableObjExporter::GatheredParts parts;
    for (size_t i = 0; i < data.size(); ++i)
    {
        parts.mVertexData.push_back(data[i]);
        parts.mMaterials.push_back(materials[i]);
        parts.mFirstTriangles.push_back(parts.mTriangleCount);
        parts.mVertexCount += data[i]->getVertexCount();
        parts.mTriangleCount += data[i]->getIndexCount() / 3;
    }
    return parts;
}

std::string readText(const std::string& path)
{
    std::string text;
    platform::FileHelper::readFile(path, text);
    return text;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The file's position of a model point: y up, the model's y turned into -z.
V3 fileSpace(const V3& p)
{
    return V3(p.x, p.z, -p.y);
}

struct Box
{
    V3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    V3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    void add(const V3& p)
    {
        min = V3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = V3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    bool empty() const { return min.x > max.x; }
};

::testing::AssertionResult near(const Box& a, const Box& b, float tolerance)
{
    const float d = std::max({std::fabs(a.min.x - b.min.x), std::fabs(a.min.y - b.min.y), std::fabs(a.min.z - b.min.z),
                              std::fabs(a.max.x - b.max.x), std::fabs(a.max.y - b.max.y),
                              std::fabs(a.max.z - b.max.z)});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "(" << a.min.x << " " << a.min.y << " " << a.min.z << ")-(" << a.max.x << " " << a.max.y << " " << a.max.z
        << ") against (" << b.min.x << " " << b.min.y << " " << b.min.z << ")-(" << b.max.x << " " << b.max.y << " "
        << b.max.z << ")";
    return ::testing::AssertionFailure() << out.str();
}

// A group's face corners as Assimp read them back.
struct ReadCorner
{
    V3 position;
    float u = 0.0f;
    float v = 0.0f;
};

// Assimp's reading of the OBJ file: the groups in file order.
struct ReadModel
{
    struct Group
    {
        std::string name;
        Box box;
        std::vector<ReadCorner> corners;
    };

    explicit ReadModel(const std::string& path)
    {
        scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
        error = importer.GetErrorString();
        if (!scene)
            return;
        for (unsigned int c = 0; c < scene->mRootNode->mNumChildren; ++c)
        {
            const aiNode* node = scene->mRootNode->mChildren[c];
            Group group;
            group.name = node->mName.C_Str();
            for (unsigned int m = 0; m < node->mNumMeshes; ++m)
            {
                const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
                for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
                    for (unsigned int k = 0; k < mesh->mFaces[f].mNumIndices; ++k)
                    {
                        const unsigned int i = mesh->mFaces[f].mIndices[k];
                        ReadCorner corner;
                        corner.position = V3(mesh->mVertices[i].x, mesh->mVertices[i].y, mesh->mVertices[i].z);
                        if (mesh->mTextureCoords[0])
                        {
                            corner.u = mesh->mTextureCoords[0][i].x;
                            corner.v = mesh->mTextureCoords[0][i].y;
                        }
                        group.corners.push_back(corner);
                        group.box.add(corner.position);
                    }
            }
            groups.push_back(group);
        }
    }

    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    std::string error;
    std::vector<Group> groups;
};

// The structure of the files read as text: the model starts with its
// header and library line, every face index lies within the lines before
// it; the library is its header and one block "newmtl k", "illum 1",
// "map_Kd textures/k", blank, per material in name order, and names the
// plaster texture and every material the model uses, nothing else.
void expectConsistentFiles(const std::string& objPath, const std::string& mtlPath)
{
    const std::string objText = readText(objPath);
    EXPECT_EQ(objText.rfind("#Generated by Casabloc\n\nmtllib export.obj.mtl\n\no ", 0), 0u);
    std::set<std::string> used{"enduit_004.jpg"};
    long vertices = 0;
    long texcoords = 0;
    long faces = 0;
    for (const std::string& line : linesOf(objText))
    {
        if (line.rfind("v ", 0) == 0)
            ++vertices;
        else if (line.rfind("vt ", 0) == 0)
            ++texcoords;
        else if (line.rfind("usemtl ", 0) == 0)
            used.insert(line.substr(7));
        else if (line.rfind("f ", 0) == 0)
        {
            ++faces;
            std::istringstream corners(line.substr(2));
            for (std::string corner; corners >> corner;)
            {
                const size_t slash = corner.find('/');
                ASSERT_NE(slash, std::string::npos) << line;
                const long v = std::stol(corner.substr(0, slash));
                const long vt = std::stol(corner.substr(slash + 1));
                EXPECT_TRUE(v >= 1 && v <= vertices) << line;
                EXPECT_TRUE(vt >= 1 && vt <= texcoords) << line;
            }
        }
    }
    EXPECT_GT(faces, 0);
    std::string library = "#Generated by Casabloc\n\n";
    for (const std::string& name : used)
        library += "newmtl " + name + "\nillum 1\nmap_Kd textures/" + name + "\n\n";
    EXPECT_EQ(readText(mtlPath), library);
}

// Corners whose position and texture coordinate lie within 1e-4 of each
// other.
bool sameCorner(const ReadCorner& a, const ReadCorner& b)
{
    return std::fabs(a.position.x - b.position.x) < 1e-4f && std::fabs(a.position.y - b.position.y) < 1e-4f &&
           std::fabs(a.position.z - b.position.z) < 1e-4f && std::fabs(a.u - b.u) < 1e-4f &&
           std::fabs(a.v - b.v) < 1e-4f;
}

// The face normal of three file positions.
V3 normalOf(const V3& a, const V3& b, const V3& c)
{
    const V3 e1 = b - a;
    const V3 e2 = c - a;
    return V3(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
}

// The catalogue models the engine's mesh manager serves from memory; a base
// of the fixture, so that it outlives the engine that holds it.
struct InMemoryCatalogue
{
    // A model of one part whose vertices carry texture coordinates: two
    // faces of a box corner, a floor and a side, sharing the positions of
    // one edge but not their texture coordinates.
    static std::unique_ptr<engine3D::Mesh> cornerMesh(const std::string& name)
    {
        constexpr uint32_t kPositionAndTexcoord = 0x12;
        const std::vector<float> vertices = {
            0, 0, 0, 0.0f, 0.0f,  0.4f, 0, 0, 1.0f, 0.0f,  0.4f, 0.3f, 0, 1.0f, 1.0f, 0, 0.3f, 0, 0.0f, 1.0f,
            0, 0, 0, 0.25f, 0.5f, 0, 0.3f, 0, 0.75f, 0.5f, 0, 0.3f, 0.5f, 0.75f, 0.0f, 0, 0, 0.5f, 0.25f, 0.0f};
        const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6};
        proto::engine3D::Mesh record;
        record.set_name(name);
        // The interleaved buffer of a positions-only part, then its layout.
        objecttest::addPositionSubMesh(record, "printable", vertices, indices,
                                       math::AABB3(V3(0, 0, 0), V3(0.4f, 0.3f, 0.5f)));
        record.mutable_sub_meshes(0)->mutable_vertexdata()->set_layout_attributes_mask(kPositionAndTexcoord);
        auto mesh = std::make_unique<engine3D::Mesh>();
        const engine3D::MaterialsLibrary library;
        EXPECT_TRUE(mesh->load(record, "test", library));
        return mesh;
    }

    objecttest::InMemoryModels models;
};

class PrintableObj : private InMemoryCatalogue, public printtest::PrintRoomSetsFixture
{
protected:
    // The meshes load into the engine's vertex data: made once it exists.
    PrintableObj()
    {
        engine3D::MeshManager::getInstance()->addFileHandler(&models);
        models.add("corner", cornerMesh("body"));
        models.add("corner_print", cornerMesh("shell"));
    }

    // A "corner" object in the room at the transform.
    core::ObjectEntity* placeCorner(arch::Room* room, const math::Transform3& transform)
    {
        application().beginCommandGroup("PrintableObj::place", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "corner";
        snapshot.constraintType = arch::ConstraintTypeWallCollision;
        snapshot.transform = transform;
        snapshot.localBox = math::AABB3(V3(0, 0, 0), V3(0.4f, 0.3f, 0.5f));
        arch::Object* object = engine.site().currentStoreyNode()->createObject(snapshot, true);
        if (object)
        {
            // The room's contour lists the object among its objects.
            arch::ObjectConstraint constraint;
            constraint.nodeList = room->contour();
            object->setConstraintWithoutCommand(constraint);
            object->setConstraints2WithoutCommand({arch::ObjectConstraint2(room, "", math::Transform3())});
            object->setTransformValue(transform);
        }
        application().endCommandGroup();
        engine.frame();
        auto* element = object ? static_cast<core::ElementEntity*>(object->getEntity()) : nullptr;
        core::ObjectEntity* entity = element ? element->asObjectEntity() : nullptr;
        EXPECT_NE(entity, nullptr);
        return entity;
    }

    // The engine's corners of every part of the entity, placed as the
    // writer places them (the transform, then the set's shift), in file
    // space.
    static std::vector<ReadCorner> engineCorners(const core::ElementEntity& entity, const math::Transform3& transform,
                                                 const V2& shift)
    {
        std::vector<ReadCorner> corners;
        for (const core::SubEntity* part : entity.subEntityList())
            for (size_t r = 0; r < part->renderableCount(); ++r)
            {
                const engine3D::VertexData* data = part->vertexData(r);
                if (!data || data->getVertexCount() == 0)
                    continue;
                const engine3D::VertexFormat& format = data->getFormat();
                const uint16_t* indices = data->getIndexArray();
                for (uint32_t i = 0; i < data->getIndexCount(); ++i)
                {
                    float p[3] = {0.0f, 0.0f, 0.0f};
                    float uv[3] = {0.0f, 0.0f, 0.0f};
                    format.readAttribute(data->getVertices(), indices[i], engine3D::eVertexAttributePosition3D, p);
                    if (format.hasAttribute(engine3D::eVertexAttributeTexCoord0))
                        format.readAttribute(data->getVertices(), indices[i], engine3D::eVertexAttributeTexCoord0, uv);
                    V3 placed = transform.transformPoint(V3(p[0], p[1], p[2]));
                    placed.x += shift.x;
                    placed.y += shift.y;
                    corners.push_back({fileSpace(placed), uv[0], uv[1]});
                }
                break;
            }
        return corners;
    }

    static Box boxOf(const std::vector<ReadCorner>& corners)
    {
        Box box;
        for (const ReadCorner& corner : corners)
            box.add(corner.position);
        return box;
    }

    std::string objPath(const PrintableObjExporter& exporter) const { return exporter.exportFolder() + "/export.obj"; }
    std::string mtlPath(const PrintableObjExporter& exporter) const
    {
        return exporter.exportFolder() + "/export.obj.mtl";
    }

    // Writes one hand-made group into a fresh file and reads it back.
    std::string writeSingleGroup(PrintableObjExporter::EObjGroupKind kind, const PrintableObjExporter::GatheredParts& parts,
                                 const math::Transform3& transform)
    {
        const std::string path = temporaryFolder() + "/printable-group.obj";
        platform::FileHelper::deleteFile(path);
        PrintableObjExporter::ObjWriteState state;
        state.mPath = path;
        EXPECT_TRUE(platform::FileHelper::writeFile(path, "mtllib group.mtl\n"));
        EXPECT_TRUE(platform::FileHelper::writeFile(temporaryFolder() + "/group.mtl",
                                                    "newmtl a.jpg\nnewmtl b.jpg\n"));
        PrintableObjExporter::writeGroup(kind, "group", parts, transform, V2(0.0f, 0.0f), false, state);
        EXPECT_TRUE(state.mWritten);
        return path;
    }
};

// The grid merge against the pairwise scan, on meshes with a share of
// exact and near copies (within half the tolerance) of earlier vertices,
// with and without texture coordinates compared, and with chains of near
// copies, each a tolerance's 0.6 from the last: the two keep the same
// vertices in the same order and give the same triangles.
TEST_F(PrintableObj, WeldEqualsThePairwiseScan)
{
    struct Case
    {
        int vertices;
        double duplicates;
        bool compareTexcoords;
        bool chains;
        bool uvDiffers;
    };
    const Case cases[] = {{300, 0.3, false, false, false}, {300, 0.3, true, false, false},
                          {300, 0.3, true, false, true},   {1000, 0.5, false, false, true},
                          {400, 0.3, false, true, false},  {400, 0.3, true, true, true}};
    std::mt19937 random(214);
    const float tolerance = PrintableObjExporter::kWeldTolerance;
    for (const Case& c : cases)
    {
        Mesh mesh;
        std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < c.vertices; ++i)
        {
            if (!mesh.mPositions.empty() && unit(random) < float(c.duplicates))
            {
                const size_t source = std::uniform_int_distribution<size_t>(0, mesh.mPositions.size() - 1)(random);
                std::array<float, 3> p = mesh.mPositions[source];
                std::array<float, 2> uv = mesh.mTexcoords[source];
                const float step = c.chains ? 0.6f * tolerance : (i % 2 ? 0.5f * tolerance : 0.0f);
                p[i % 3] += step;
                if (c.uvDiffers && i % 4 == 0)
                    uv[0] += 0.25f;
                mesh.mPositions.push_back(p);
                mesh.mTexcoords.push_back(uv);
            }
            else
            {
                mesh.mPositions.push_back({{coordinate(random), coordinate(random), coordinate(random)}});
                mesh.mTexcoords.push_back({{unit(random), unit(random)}});
            }
        }
        for (uint32_t i = 0; i + 2 < uint32_t(mesh.mPositions.size()); i += 3)
            mesh.mTriangles.push_back({{i, i + 2, i + 1}});
        Mesh reference = mesh;
        std::vector<Triangle> expected;
        std::vector<Triangle> actual;
        printtest::pairwiseWeld(reference, expected, c.compareTexcoords);
        PrintableObjExporter::weldVertices(mesh, actual, c.compareTexcoords);
        const std::string label = std::to_string(c.vertices) + (c.compareTexcoords ? " with" : " without") +
                                  " texture coordinates" + (c.chains ? ", chains" : "");
        EXPECT_LT(mesh.mPositions.size(), size_t(c.vertices)) << label;
        EXPECT_EQ(mesh.mPositions, reference.mPositions) << label;
        EXPECT_EQ(actual, expected) << label;
        if (c.compareTexcoords)
        {
            EXPECT_EQ(mesh.mTexcoords, reference.mTexcoords) << label;
        }
        EXPECT_EQ(mesh.mTexcoords.size(), mesh.mPositions.size()) << label;
    }
}

// The text of two groups appended one after the other: "o" with spaces
// turned into "_", "v X Z -Y", floats in six significant digits, one
// "vt" per distinct texture coordinate, a "usemtl" only where the
// material changes (not between two parts of one material, nor at the
// second group while it stays the same), and face indices counted over
// the whole file.
TEST_F(PrintableObj, GroupTextIsExact)
{
    const std::string path = temporaryFolder() + "/printable-text.obj";
    platform::FileHelper::deleteFile(path);
    Mesh mesh;
    mesh.mPositions = {{{0.5f, 1.23457f, 1.5e6f}}, {{-0.1f, 0.0f, 1e-6f}}, {{1.0f, 2.0f, 0.0f}}, {{0.0f, -0.5f, 3.0f}}};
    const std::vector<PrintableObjExporter::Texcoord> texcoords = {{{0.5f, 0.0f}}, {{1.0f, 0.25f}}};
    const std::vector<Triangle> positions = {{{0, 1, 2}}, {{0, 2, 3}}};
    const std::vector<Triangle> uvs = {{{0, 1, 0}}, {{1, 1, 0}}};
    PrintableObjExporter::GatheredParts parts;
    parts.mMaterials = {"a.jpg", "a.jpg"};
    parts.mFirstTriangles = {0, 1};
    PrintableObjExporter::ObjWriteState state;
    state.mPath = path;
    PrintableObjExporter::writeObjGroup("Living room", parts, mesh, positions, texcoords, uvs, state);
    parts.mMaterials = {"a.jpg", "b c.jpg"};
    PrintableObjExporter::writeObjGroup("Unnamed_Room", parts, mesh, positions, texcoords, uvs, state);
    EXPECT_EQ(readText(path), "o Living_room\n"
                              "v 0.5 1.5e+06 -1.23457\n"
                              "v -0.1 1e-06 0\n"
                              "v 1 0 -2\n"
                              "v 0 3 0.5\n"
                              "vt 0.5 0\n"
                              "vt 1 0.25\n"
                              "usemtl a.jpg\n"
                              "f 1/1 2/2 3/1\n"
                              "f 1/2 3/2 4/1\n"
                              "o Unnamed_Room\n"
                              "v 0.5 1.5e+06 -1.23457\n"
                              "v -0.1 1e-06 0\n"
                              "v 1 0 -2\n"
                              "v 0 3 0.5\n"
                              "vt 0.5 0\n"
                              "vt 1 0.25\n"
                              "f 5/3 6/4 7/3\n"
                              "usemtl b c.jpg\n"
                              "f 5/4 7/4 8/3\n");
    EXPECT_EQ(state.mVertexBase, 8u);
    EXPECT_EQ(state.mTextureBase, 4u);
    platform::FileHelper::deleteFile(path);
}

// An entry on an empty storey writes the header alone, and a library that
// holds the plaster texture every print may need.
TEST_F(PrintableObj, EmptyStoreyFiles)
{
    PrintableObjExporter& exporter = enterPrintable();
    ASSERT_TRUE(exporter.writeObj(exporter.exportFolder() + "/"));
    EXPECT_EQ(readText(objPath(exporter)), "#Generated by Casabloc\n\nmtllib export.obj.mtl\n\n");
    EXPECT_EQ(readText(mtlPath(exporter)),
              "#Generated by Casabloc\n\nnewmtl enduit_004.jpg\nillum 1\nmap_Kd textures/enduit_004.jpg\n\n");
}

// Two rooms far apart make two room sets, each written at both scales:
// Assimp's importer and its command-line reader take the files; every face
// index lies within the lines before it and every material is in the
// library. The groups are "Living_room", "Unnamed_Room" and the walls
// numbered from Wall_0 in each set (Assimp joins the groups of one name).
// Each group has the box of the engine's parts placed by their transforms,
// its set shifted so that the set's centroid lands at x = r1, then at
// x = 2 r1 + gap + r2, y = 0. The second room lies 0.3 below the ground: at
// the large scale its floor is raised to -0.1 and its walls are not. Every
// face corner carries the texture coordinate of its source corner.
TEST_F(PrintableObj, RoomSetsSideBySide)
{
    rectangle(0.0f, 0.0f, 3.0f, 3.0f)->setNameWithoutCommand("Living room");
    room({{10.0f, 0.0f}, {12.0f, 0.0f}, {12.0f, 4.0f}, {10.0f, 4.0f}}, -0.3f)->setNameWithoutCommand("");
    // The walls build their faces in the 3D view.
    application().switchTo3D(true);
    engine.frame();
    PrintableObjExporter& exporter = enterPrintable();
    engine.frame();
    ASSERT_EQ(exporter.roomSets().size(), 2u);
    struct Case
    {
        int scale;
        float gap;
    };
    for (const Case c : {Case{0, 1.0f}, Case{1, 0.5f}})
    {
        exporter.setPrintScale(c.scale);
        const bool large = c.scale != 0;
        // The expected corners of each group name, in the order of first use.
        std::vector<std::pair<std::string, std::vector<ReadCorner>>> expected;
        const auto add = [&expected](const std::string& name, const std::vector<ReadCorner>& corners) {
            auto found = std::find_if(expected.begin(), expected.end(),
                                      [&name](const auto& group) { return group.first == name; });
            if (found == expected.end())
                found = expected.insert(expected.end(), {name, {}});
            found->second.insert(found->second.end(), corners.begin(), corners.end());
        };
        float offset = 0.0f;
        int clamped = 0;
        float lowestWall = 0.0f;
        for (const RoomSet& set : exporter.roomSets())
        {
            ASSERT_TRUE(large ? set.mPrintableLarge : set.mPrintableSmall);
            offset += set.mRadius;
            const V2 shift(offset - set.mCentroid.x, -set.mCentroid.y);
            int wall = 0;
            for (const PrintRoom& room : set.mRooms)
            {
                ASSERT_NE(room.mTransform, nullptr);
                std::vector<ReadCorner> corners = engineCorners(*room.mEntity, *room.mTransform, shift);
                for (ReadCorner& corner : corners)
                    if (large && corner.position.y < -0.1f)
                    {
                        corner.position.y = -0.1f;
                        ++clamped;
                    }
                EXPECT_TRUE(room.mName == "Living room" || room.mName.empty()) << room.mName;
                add(room.mName.empty() ? "Unnamed_Room" : "Living_room", corners);
                for (const PrintableObjExporter::PrintWall& print : room.mWalls)
                {
                    corners = engineCorners(*print.mEntity, *print.mTransform, shift);
                    for (const ReadCorner& corner : corners)
                        lowestWall = std::min(lowestWall, corner.position.y);
                    add("Wall_" + std::to_string(wall++), corners);
                }
            }
            offset += set.mRadius + c.gap;
        }
        EXPECT_EQ(clamped > 0, large);
        EXPECT_LT(lowestWall, -0.29f);

        ASSERT_TRUE(exporter.writeObj(exporter.exportFolder() + "/"));
        const ReadModel model(objPath(exporter));
        ASSERT_NE(model.scene, nullptr) << model.error;
        expectConsistentFiles(objPath(exporter), mtlPath(exporter));
        const std::vector<std::string> lines = linesOf(readText(objPath(exporter)));
        for (const char* name : {"o Living_room", "o Unnamed_Room"})
            EXPECT_EQ(std::count(lines.begin(), lines.end(), name), 1) << name;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "o Wall_0"), 2);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "o Wall_3"), 2);

        ASSERT_EQ(model.groups.size(), expected.size());
        for (size_t g = 0; g < expected.size(); ++g)
        {
            const ReadModel::Group& read = model.groups[g];
            const std::vector<ReadCorner>& corners = expected[g].second;
            EXPECT_EQ(read.name, expected[g].first);
            EXPECT_TRUE(near(read.box, boxOf(corners), 1e-4f)) << read.name << " at scale " << c.scale;
            EXPECT_EQ(read.corners.size(), corners.size()) << read.name;
            for (const ReadCorner& corner : read.corners)
                EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                                        [&corner](const ReadCorner& e) { return sameCorner(corner, e); }))
                    << read.name << " corner (" << corner.position.x << " " << corner.position.y << " "
                    << corner.position.z << ") uv (" << corner.u << " " << corner.v << ")";
        }

        HD_REQUIRE_TOOL(HD_ASSIMP, "assimp");
        const exporttest::ToolRun info = exporttest::runTool("'" + std::string(HD_ASSIMP) + "' info '" +
                                                             objPath(exporter) + "' 2>&1");
        EXPECT_EQ(info.status, 0) << info.output;
    }
}

// Two faces of a box corner share an edge's positions but not its texture
// coordinates, the second part in another material. Through the merges of
// a room, a wall and an object group, every face corner still reads its
// source texture coordinate back, and the material changes once.
TEST_F(PrintableObj, SharedPositionsKeepTheirTexcoords)
{
    const std::vector<Corner> floor = {
        {V3(0, 0, 0), 0.0f, 0.0f}, {V3(1, 0, 0), 1.0f, 0.0f}, {V3(1, 1, 0), 1.0f, 1.0f}, {V3(0, 1, 0), 0.0f, 1.0f}};
    const std::vector<Corner> side = {
        {V3(0, 0, 0), 0.25f, 0.5f}, {V3(0, 1, 0), 0.75f, 0.5f}, {V3(0, 1, 1), 0.75f, 0.0f}, {V3(0, 0, 1), 0.25f, 0.0f}};
    const auto floorData = makeData(floor, {0, 1, 2, 0, 2, 3});
    const auto sideData = makeData(side, {0, 2, 1, 0, 3, 2});
    std::vector<ReadCorner> source;
    for (const std::vector<Corner>* part : {&floor, &side})
        for (const Corner& corner : *part)
            source.push_back({fileSpace(corner.position), corner.u, corner.v});
    for (const auto kind : {PrintableObjExporter::eObjGroupRoom, PrintableObjExporter::eObjGroupWall,
                            PrintableObjExporter::eObjGroupObject})
    {
        const std::string path = writeSingleGroup(kind, gathered({floorData.get(), sideData.get()}, {"a.jpg", "b.jpg"}),
                                                  math::Transform3());
        const ReadModel model(path);
        ASSERT_NE(model.scene, nullptr) << model.error;
        ASSERT_EQ(model.groups.size(), 1u);
        EXPECT_EQ(model.groups[0].corners.size(), 12u) << kind;
        for (const ReadCorner& corner : model.groups[0].corners)
            EXPECT_TRUE(std::any_of(source.begin(), source.end(),
                                    [&corner](const ReadCorner& e) { return sameCorner(corner, e); }))
                << "kind " << kind << " corner (" << corner.position.x << " " << corner.position.y << " "
                << corner.position.z << ") uv (" << corner.u << " " << corner.v << ")";
        const std::string text = readText(path);
        const std::vector<std::string> lines = linesOf(text);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("usemtl ", 0) == 0; }),
                  2)
            << text;
        // Eight distinct texture coordinates.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("vt ", 0) == 0; }),
                  8)
            << "kind " << kind;
        platform::FileHelper::deleteFile(path);
    }
}

// A group of 70,000 vertices, in two parts of 35,000 (the most 16-bit
// indices reach is 65,536): every face corner reads back the position and
// texture coordinate of its source corner, in order.
TEST_F(PrintableObj, SeventyThousandVertexGroup)
{
    constexpr int kColumns = 250;
    constexpr int kPartVertices = 35000;
    std::vector<std::unique_ptr<engine3D::VertexData>> data;
    std::vector<ReadCorner> source;
    for (int p = 0; p < 2; ++p)
    {
        std::vector<Corner> corners;
        for (int i = 0; i < kPartVertices; ++i)
            corners.push_back({V3(float(i % kColumns) * 0.01f, float(i / kColumns) * 0.01f, float(p)),
                               float(i % kColumns) / kColumns, float(i / kColumns) / 140.0f + float(p)});
        std::vector<uint16_t> indices;
        for (int i = 0; i + kColumns + 1 < kPartVertices; i += 2)
            for (int corner : {i, i + 1, i + kColumns})
            {
                indices.push_back(uint16_t(corner));
                source.push_back({fileSpace(corners[size_t(corner)].position), corners[size_t(corner)].u,
                                  corners[size_t(corner)].v});
            }
        data.push_back(makeData(corners, indices));
    }
    const std::string path = writeSingleGroup(PrintableObjExporter::eObjGroupObject,
                                              gathered({data[0].get(), data[1].get()}, {"a.jpg", "a.jpg"}),
                                              math::Transform3());
    const ReadModel model(path);
    ASSERT_NE(model.scene, nullptr) << model.error;
    ASSERT_EQ(model.groups.size(), 1u);
    const std::vector<ReadCorner>& read = model.groups[0].corners;
    ASSERT_EQ(read.size(), source.size());
    size_t wrong = 0;
    for (size_t i = 0; i < read.size(); ++i)
        if (!sameCorner(read[i], source[i]) && wrong++ < 5)
            ADD_FAILURE() << "corner " << i;
    EXPECT_EQ(wrong, 0u);
    platform::FileHelper::deleteFile(path);
}

// The winding of an object group, told from the file's face normal against
// the surface's outward normal under the scale (n / s): the triangles are
// reversed exactly when the scale has an odd number of negative
// components.
TEST_F(PrintableObj, MirroredObjectsReverseTheirWinding)
{
    const auto triangle = makeData({{V3(1, 0, 0)}, {V3(0, 1, 0)}, {V3(0, 0, 1)}}, {0, 1, 2});
    const V3 normal(1, 1, 1);
    struct Case
    {
        V3 scale;
        bool reversed;
    };
    const Case cases[] = {{V3(1, 1, 1), false},  {V3(-1, 1, 1), true},  {V3(-1, -1, 1), false},
                          {V3(1, 1, -1), true},  {V3(1, -1, 1), true},  {V3(-1, -1, -1), true},
                          {V3(2, -0.5f, -3), false}};
    for (const Case& c : cases)
    {
        const std::string path = writeSingleGroup(PrintableObjExporter::eObjGroupObject,
                                                  gathered({triangle.get()}, {"a.jpg"}),
                                                  math::Transform3(V3(0, 0, 0), math::Quaternion::IDENTITY, c.scale));
        std::vector<V3> vertices;
        std::vector<V3> face;
        std::string faceLine;
        for (const std::string& line : linesOf(readText(path)))
        {
            std::istringstream values(line.substr(line.find(' ') + 1));
            if (line.rfind("v ", 0) == 0)
            {
                V3 v;
                values >> v.x >> v.y >> v.z;
                vertices.push_back(v);
            }
            else if (line.rfind("f ", 0) == 0)
            {
                faceLine = line;
                for (std::string corner; values >> corner;)
                    face.push_back(vertices.at(size_t(std::stoi(corner.substr(0, corner.find('/'))) - 1)));
            }
        }
        ASSERT_EQ(face.size(), 3u) << faceLine;
        const V3 outward = fileSpace(V3(normal.x / c.scale.x, normal.y / c.scale.y, normal.z / c.scale.z));
        const V3 written = normalOf(face[0], face[1], face[2]);
        EXPECT_GT(written.x * outward.x + written.y * outward.y + written.z * outward.z, 0.0f)
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_EQ(faceLine == "f 1/1 3/1 2/1", c.reversed) << faceLine;
        platform::FileHelper::deleteFile(path);
    }
}

// Two "corner" objects in a room, the second mirrored by its x scale, get
// their parts from the printable model: each becomes a group named after
// its catalogue id whose face corners carry the source corner's position
// (placed by the object's transform and the set's shift) and texture
// coordinate, and whose faces turn outward, mirrored or not.
TEST_F(PrintableObj, ObjectGroupsFromPrintParts)
{
    arch::Room* room = rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    const math::Transform3 plain(V3(1, 1, 0), math::Quaternion::IDENTITY, V3(1, 1, 1));
    const math::Transform3 mirrored(V3(3, 1, 0), math::Quaternion::IDENTITY, V3(-1, 1, 1));
    core::ObjectEntity* first = placeCorner(room, plain);
    core::ObjectEntity* second = placeCorner(room, mirrored);
    ASSERT_TRUE(first && second);
    application().switchTo3D(true);
    engine.frame();
    PrintableObjExporter& exporter = enterPrintable();
    // The print parts come from the printable model once in the print mode.
    for (core::ObjectEntity* entity : {first, second})
        EXPECT_TRUE(entity->setSubEntityMaterial("default", "/cache/corner_print.mod"));
    engine.frame();
    ASSERT_EQ(exporter.roomSets().size(), 1u);
    const RoomSet& set = exporter.roomSets()[0];
    ASSERT_EQ(set.mRooms.size(), 1u);
    ASSERT_EQ(set.mRooms[0].mObjects.size(), 2u);
    const V2 shift(set.mRadius - set.mCentroid.x, -set.mCentroid.y);

    // The source triangles in file space, with their outward normals.
    struct SourceFace
    {
        std::vector<ReadCorner> corners;
        V3 outward;
    };
    std::vector<SourceFace> faces;
    std::vector<ReadCorner> corners;
    for (const PrintableObjExporter::PrintObject& object : set.mRooms[0].mObjects)
    {
        const math::Transform3& transform = *object.mObjectTransform;
        const std::vector<ReadCorner> placed = engineCorners(*object.mEntity, transform, shift);
        ASSERT_EQ(placed.size(), 12u);
        corners.insert(corners.end(), placed.begin(), placed.end());
        // The floor's normal is +z, the side's -x; a normal goes by n / s.
        for (size_t f = 0; f < 4; ++f)
        {
            const V3 n = f < 2 ? V3(0, 0, 1) : V3(-1, 0, 0);
            faces.push_back({{placed[3 * f], placed[3 * f + 1], placed[3 * f + 2]},
                             fileSpace(V3(n.x / transform.scale.x, n.y / transform.scale.y, n.z / transform.scale.z))});
        }
    }

    ASSERT_TRUE(exporter.writeObj(exporter.exportFolder() + "/"));
    expectConsistentFiles(objPath(exporter), mtlPath(exporter));
    const ReadModel model(objPath(exporter));
    ASSERT_NE(model.scene, nullptr) << model.error;
    const auto group = std::find_if(model.groups.begin(), model.groups.end(),
                                    [](const ReadModel::Group& g) { return g.name == "corner"; });
    ASSERT_NE(group, model.groups.end());
    ASSERT_EQ(group->corners.size(), 24u);
    EXPECT_TRUE(near(group->box, boxOf(corners), 1e-4f));
    for (size_t f = 0; f < group->corners.size() / 3; ++f)
    {
        const ReadCorner* read = &group->corners[3 * f];
        for (size_t k = 0; k < 3; ++k)
            EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                                    [&read, k](const ReadCorner& e) { return sameCorner(read[k], e); }))
                << "face " << f << " corner " << k;
        // The source face with the same three positions.
        const auto source = std::find_if(faces.begin(), faces.end(), [read](const SourceFace& face) {
            return std::all_of(read, read + 3, [&face](const ReadCorner& r) {
                return std::any_of(face.corners.begin(), face.corners.end(), [&r](const ReadCorner& c) {
                    return (r.position - c.position).length() < 1e-4f;
                });
            });
        });
        ASSERT_NE(source, faces.end()) << "face " << f;
        const V3 written = normalOf(read[0].position, read[1].position, read[2].position);
        EXPECT_GT(written.x * source->outward.x + written.y * source->outward.y + written.z * source->outward.z, 0.0f)
            << "face " << f;
    }
}

// An abort raised while the groups are written (after the first room's
// progress) leaves neither the model nor the library of an earlier export,
// and no price: nothing ends the export within 2 s.
TEST_F(PrintableObj, AbortWhileWriting)
{
    rectangle(0.0f, 0.0f, 3.0f, 3.0f);
    rectangle(10.0f, 0.0f, 3.0f, 3.0f);
    engine.frame();
    PrintableObjExporter& exporter = enterPrintable();
    seedExportFolder(exporter);
    ASSERT_TRUE(platform::FileHelper::fileExists(mtlPath(exporter)));
    printtest::EndSignals ends(exporter);
    QObject receiver;
    std::vector<float> progress;
    QObject::connect(
        &exporter, &PrintableObjExporter::onProgress, &receiver,
        [&progress](float value) {
            progress.push_back(value);
            if (value > 30.0f)
                engine3D::gPrintExportAborted.exchange(1);
        },
        Qt::DirectConnection);

    exporter.finishExport();
    finish(exporter);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000 && ends.priceArchives.empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    EXPECT_TRUE(ends.priceArchives.empty());
    EXPECT_EQ(ends.failed, 0);
    EXPECT_EQ(progress, (std::vector<float>{30.0f, 66.0f}));
    EXPECT_FALSE(platform::FileHelper::fileExists(mtlPath(exporter)));
    EXPECT_FALSE(platform::FileHelper::fileExists(objPath(exporter)));
    EXPECT_FALSE(platform::FileHelper::fileExists(objPath(exporter) + ".part"));
}
} // namespace
} // namespace printable_obj_test
