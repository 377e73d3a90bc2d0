// The meshes of roof, chimney and dormer objects rebuilt from their model:
// fitted onto the roof's pans, cut by the object's roof clip volumes, the
// cuts of roof windows closed by parts of their own.
#include "LogCapture.h"
#include "MaterialFiles.h"
#include "RoofTestMeshes.h"

#include "Engine3D/CutCaps.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SubMesh.h"
#include "Engine3D/VertexData.h"
#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace roofmeshrebuildtest
{
using core::ObjectEntity;
using core::SubEntity;
using rooftest::quad;
using rooftest::Triangles;
using rooftest::V3;

// The closed box between the corners, its faces wound outwards.
Triangles closedBox(const V3& lo, const V3& hi)
{
    const V3 c[8] = {V3(lo.x, lo.y, lo.z), V3(hi.x, lo.y, lo.z), V3(hi.x, hi.y, lo.z), V3(lo.x, hi.y, lo.z),
                     V3(lo.x, lo.y, hi.z), V3(hi.x, lo.y, hi.z), V3(hi.x, hi.y, hi.z), V3(lo.x, hi.y, hi.z)};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    Triangles all;
    for (const auto& f : faces)
    {
        const Triangles face = quad(c[f[0]], c[f[1]], c[f[2]], c[f[3]]);
        all.insert(all.end(), face.begin(), face.end());
    }
    return all;
}

// A grid of columns x rows squares over [x0, x1] x [y0, y1] at height z,
// its corners shared through indices.
std::unique_ptr<engine3D::Mesh> gridMesh(const std::string& name, int columns, int rows, float x0, float y0,
                                         float x1, float y1, float z)
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            vertices.insert(vertices.end(), {x0 + (x1 - x0) * float(c) / float(columns),
                                             y0 + (y1 - y0) * float(r) / float(rows), z});
    const auto at = [columns](int c, int r) { return uint16_t(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            indices.insert(indices.end(), {at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r), at(c + 1, r + 1),
                                           at(c, r + 1)});
    proto::engine3D::Mesh record;
    record.set_name(name);
    objecttest::addPositionSubMesh(record, "pan", vertices, indices, objecttest::box(x0, y0, z, x1, y1, z));
    return objecttest::loadedMesh(record);
}

// A sub-mesh of triangles with positions and texture coordinates (u, v) =
// (-9, -9) at every corner.
void addTexturedSubMesh(proto::engine3D::Mesh& record, const std::string& name, const Triangles& corners)
{
    constexpr uint32_t kPositionAndTexCoords = 0x2 | 0x10;
    proto::engine3D::SubMesh& subMesh = *record.add_sub_meshes();
    subMesh.set_name(name);
    subMesh.set_default_material("none");
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    math::AABB3 box;
    for (const V3& corner : corners)
    {
        indices.push_back(uint16_t(indices.size()));
        vertices.insert(vertices.end(), {corner.x, corner.y, corner.z, -9.0f, -9.0f});
        box.merge(corner);
    }
    proto::engine3D::VertexData& data = *subMesh.mutable_vertexdata();
    data.set_layout_attributes_mask(kPositionAndTexCoords);
    data.set_vertex_buffer(std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * 4));
    data.set_indice_buffer(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
    data.set_gl_vertex_mode(engine3D::kPrimitiveModeTriangles);
    data.set_auto_uniform_flags(0);
    data.set_vertex_buffer_shared(false);
    box.toMessage(*data.mutable_aabb());
}

Triangles trianglesOf(const engine3D::VertexData& data)
{
    Triangles points;
    data.appendTriangles(points);
    return points;
}

// The triangles every renderable of the part draws.
Triangles trianglesOf(const SubEntity& part)
{
    Triangles points;
    for (size_t k = 0; k < part.renderableCount(); ++k)
        if (const engine3D::VertexData* data = part.vertexData(k))
            data->appendTriangles(points);
    return points;
}

double areaOf(const Triangles& points)
{
    double area = 0.0;
    for (size_t k = 0; k + 2 < points.size(); k += 3)
        area += 0.5 * double((points[k + 1] - points[k]).cross(points[k + 2] - points[k]).length());
    return area;
}

// Whether some horizontal triangle at height z covers the plan point.
bool covers(const Triangles& points, float x, float y, float z)
{
    for (size_t k = 0; k + 2 < points.size(); k += 3)
    {
        const V3& a = points[k];
        const V3& b = points[k + 1];
        const V3& c = points[k + 2];
        if (std::fabs(a.z - z) > 1e-4f || std::fabs(b.z - z) > 1e-4f || std::fabs(c.z - z) > 1e-4f)
            continue;
        const auto side = [x, y](const V3& p, const V3& q) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const float s0 = side(a, b);
        const float s1 = side(b, c);
        const float s2 = side(c, a);
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
            return true;
    }
    return false;
}

// The edges of the triangles, with T-junctions closed, not used by exactly
// two triangles.
int openEdges(Triangles points)
{
    engine3D::splitTJunctions(points, 1e-5f);
    using Key = std::array<float, 3>;
    std::map<std::pair<Key, Key>, int> uses;
    for (size_t k = 0; k + 2 < points.size(); k += 3)
        for (size_t e = 0; e < 3; ++e)
        {
            const V3& p = points[k + e];
            const V3& q = points[k + (e + 1) % 3];
            Key a{p.x, p.y, p.z};
            Key b{q.x, q.y, q.z};
            if (b < a)
                std::swap(a, b);
            ++uses[{a, b}];
        }
    int open = 0;
    for (const auto& entry : uses)
        open += entry.second == 2 ? 0 : 1;
    return open;
}

std::vector<uint8_t> bytesOf(const engine3D::VertexData& data)
{
    return std::vector<uint8_t>(data.getVertices(),
                                data.getVertices() + data.getFormat().getBufferSize(data.getVertexCount()));
}

// A roof slab 0.2 thick ("toiture_pan": x and y in [-2, 2], z in [-0.2, 0])
// over its flat pan at z = -0.3, and a roof window whose 0.6 x 0.8 cut volume
// reaches from under the pan to 0.1 over its position.
class RebuildScene : public objecttest::ObjectScene
{
public:
    RebuildScene()
    {
        models.add("slab", rooftest::triangleMesh("b_roof", {rooftest::flatRectangle(-3, -3, 3, 3, -0.3f)}, true));
        models.add("slab", rooftest::triangleMesh("toiture", {closedBox(V3(-2, -2, -0.2f), V3(2, 2, 0))}));
        models.add("skylight",
                   rooftest::triangleMesh("b_window", {rooftest::flatRectangle(-0.3f, -0.4f, 0.3f, 0.4f, 0)}));
        const Triangles frame = {V3(-0.3f, -0.4f, -0.25f), V3(0.3f, -0.4f, 0), V3(0.3f, 0.4f, 0.05f)};
        models.add("skylight", rooftest::triangleMesh("frame", {frame}, true));
    }
    // A window standing at the slab's top, under a roof placed at z = 3.
    arch::Object* window(float x, float y)
    {
        arch::Object* object = place("skylight", arch::ConstraintTypeHole);
        moveWindow(*object, x, y);
        return object;
    }
    // The slab placed as a roof at z = 3, with a window at each plan point
    // (x, y); the roof's entity.
    ObjectEntity& roofWithWindows(const std::vector<std::pair<float, float>>& at, std::vector<arch::Object*>& windows)
    {
        arch::Object* roof = place("slab", arch::ConstraintTypeRoof, V3(0, 0, 3));
        for (const auto& point : at)
            windows.push_back(window(point.first, point.second));
        return *entityOf(roof);
    }
    static void moveWindow(arch::Object& window, float x, float y)
    {
        window.setTransformValue(math::Transform3(V3(x, y, 3), math::Quaternion::IDENTITY, V3(1, 1, 1)));
    }
    static const SubEntity& part(const ObjectEntity& entity, const std::string& name)
    {
        const SubEntity* found = objecttest::partNamed(entity, name);
        if (!found)
            throw std::runtime_error("no part " + name);
        return *found;
    }
    static std::string openingName(const arch::Object* hole)
    {
        return "opening_skylight_" + std::to_string(int(hole->getId().value()));
    }
    // The cut roof and its openings.
    static Triangles shell(const ObjectEntity& entity)
    {
        Triangles all = trianglesOf(part(entity, "toiture_pan"));
        for (const SubEntity* opening : entity.openingSubEntities())
        {
            const Triangles caps = trianglesOf(*opening);
            all.insert(all.end(), caps.begin(), caps.end());
        }
        return all;
    }
};

// The slab's top (16 square metres) less what a window's cut volume, grown by
// 0.001 on each side, takes from it.
const double kTopArea = 16.0;
const double kWindowArea = 0.602 * 0.802;

// Without a clip volume a roof is still fitted onto its pans and shows no
// opening; chimneys and dormers are not fitted; other types show the shared
// meshes, untouched.
TEST(RoofMeshRebuild, OnlyRoofsAreFittedAndOnlyTheirOwnTypesRebuilt)
{
    struct Case
    {
        arch::EConstraintType type;
        bool copies;
        float z;
    };
    // Scaled twice along z, a point 0.2 over the pan stays 0.2 over it in the
    // world: at 0.1 in the model.
    const Case cases[] = {{arch::ConstraintTypeRoof, true, 0.1f},
                          {arch::eConstraintTypeChimney, true, 0.2f},
                          {arch::eConstraintTypeDormer, true, 0.2f},
                          {arch::ConstraintTypeWallCollision, false, 0.2f},
                          {arch::ConstraintTypeHole, false, 0.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(arch::constraintTypeName(c.type));
        objecttest::ObjectScene scene;
        scene.models.add("pans", rooftest::triangleMesh("b_roof", {rooftest::flatRectangle(-2, -2, 2, 2, 0)}, true));
        scene.models.add("pans", rooftest::triangleMesh("body", {rooftest::flatRectangle(-1, -1, 1, 1, 0.2f)}));
        const engine3D::VertexData& shared = *scene.models.models["pans"][1]->getSubMeshes()[0]->getVertexData();
        const std::vector<uint8_t> sharedBytes = bytesOf(shared);
        arch::Object* object = scene.place("pans", c.type);
        object->setTransformValue(math::Transform3(V3(1, 2, 3), math::Quaternion::IDENTITY, V3(1, 1, 2)));
        ObjectEntity& entity = *objecttest::ObjectScene::entityOf(object);
        entity.meshesDirty();

        EXPECT_TRUE(entity.openingSubEntities().empty());
        const engine3D::VertexData& shown = *RebuildScene::part(entity, "body_pan").vertexData(0);
        EXPECT_EQ(c.copies, &shown != &shared);
        const Triangles points = trianglesOf(shown);
        ASSERT_EQ(6u, points.size());
        for (const V3& p : points)
            EXPECT_NEAR(c.z, p.z, 1e-5f);
        EXPECT_EQ(sharedBytes, bytesOf(shared));
    }
}

// A chimney standing through a roof loses its triangles inside the roof's
// volumes; no opening part is made for it.
TEST(RoofMeshRebuild, ChimneyLosesWhatLiesInsideTheRoof)
{
    objecttest::ObjectScene scene;
    scene.models.add("gable",
                     rooftest::triangleMesh("b_roof", {rooftest::gableLeftPan(), rooftest::gableRightPan()}, true));
    scene.models.add("gable",
                     rooftest::triangleMesh("toiture", {rooftest::gableLeftPan(), rooftest::gableRightPan()}, true));
    scene.models.add("stack",
                     rooftest::triangleMesh("body", {closedBox(V3(-0.2f, -0.2f, 0), V3(0.2f, 0.2f, 3))}, true));
    scene.place("gable", arch::ConstraintTypeRoof, V3(0, 0, 1));
    arch::Object* chimney = scene.place("stack", arch::eConstraintTypeChimney, V3(-1, 0, 0));
    ObjectEntity& entity = *objecttest::ObjectScene::entityOf(chimney);
    const ObjectEntity::RoofClipVolumes& volumes = entity.roofClipVolumes();
    ASSERT_FALSE(volumes.empty());
    entity.meshesDirty();

    const Triangles points = trianglesOf(RebuildScene::part(entity, "body_part0"));
    ASSERT_FALSE(points.empty());
    const math::Transform3& world = chimney->transform();
    bool below = false;
    bool above = false;
    for (size_t k = 0; k + 2 < points.size(); k += 3)
    {
        const V3 centroid = world.transformPoint((points[k] + points[k + 1] + points[k + 2]) * (1.0f / 3.0f));
        for (const ObjectEntity::RoofClipVolume& volume : volumes)
            EXPECT_FALSE(volume.contains(centroid)) << centroid.x << ", " << centroid.y << ", " << centroid.z;
        below = below || centroid.z < 1.0f;
        above = above || centroid.z > 2.5f;
    }
    EXPECT_TRUE(below);
    EXPECT_TRUE(above);
    EXPECT_TRUE(entity.openingSubEntities().empty());
    for (const auto& entry : entity.subEntities())
        EXPECT_NE(0u, entry.first.rfind("opening_", 0)) << entry.first;
}

// Two roof windows through the slab: one opening part each, named after the
// window, in the order of the windows' addresses; the openings close the cut.
TEST(RoofMeshRebuild, RoofWindowsGetOpeningsThatCloseTheCut)
{
    RebuildScene scene;
    std::vector<arch::Object*> windows;
    ObjectEntity& entity = scene.roofWithWindows({{-1.0f, 0.0f}, {1.0f, 0.5f}}, windows);
    const arch::Object* first = windows[0];
    const arch::Object* second = windows[1];
    entity.meshesDirty();

    std::vector<std::string> expected{RebuildScene::openingName(first), RebuildScene::openingName(second)};
    if (std::less<const arch::Object*>()(second, first))
        std::swap(expected[0], expected[1]);
    EXPECT_EQ(expected, objecttest::namesOf(entity.openingSubEntities()));
    for (const SubEntity* opening : entity.openingSubEntities())
    {
        EXPECT_TRUE(entity.hasSubEntity(opening));
        EXPECT_EQ(1u, std::count(entity.drawnSubEntities().begin(), entity.drawnSubEntities().end(), opening));
        EXPECT_EQ(1u, std::count(entity.subEntities3D().begin(), entity.subEntities3D().end(), opening));
        EXPECT_EQ(0x20, opening->renderable(0)->getRenderFlags() & 0x7F);
        EXPECT_FALSE(trianglesOf(*opening).empty());
    }
    const Triangles roofTriangles = trianglesOf(RebuildScene::part(entity, "toiture_pan"));
    EXPECT_FALSE(covers(roofTriangles, -1, 0, 0));
    EXPECT_FALSE(covers(roofTriangles, 1, 0.5f, 0));
    EXPECT_TRUE(covers(roofTriangles, 0, 0, 0));
    EXPECT_EQ(0, openEdges(RebuildScene::shell(entity)));
}

// Moving a window cuts the roof again from the model: the old hole closes,
// the new one opens, and its opening part is made anew under the same name;
// without windows the roof has the model's triangles again.
TEST(RoofMeshRebuild, MovedAndRemovedWindowsLeaveNoOldCut)
{
    RebuildScene scene;
    std::vector<arch::Object*> windows;
    ObjectEntity& entity = scene.roofWithWindows({{-1.0f, 0.0f}, {1.0f, 0.0f}}, windows);
    arch::Object* moving = windows[0];
    arch::Object* staying = windows[1];
    const std::string name = RebuildScene::openingName(moving);
    const uint32_t firstCount = entity.meshesDirty();
    const size_t firstVertices = RebuildScene::part(entity, "toiture_pan").vertexData(0)->getVertexCount();
    // Top and bottom, each less two holes, and the four sides.
    EXPECT_NEAR(2 * (kTopArea - 2 * kWindowArea) + 4 * 0.8,
                areaOf(trianglesOf(RebuildScene::part(entity, "toiture_pan"))), 1e-3);

    RebuildScene::moveWindow(*moving, -1, 1);
    EXPECT_EQ(firstCount + 1, entity.meshesDirty());
    const Triangles roofTriangles = trianglesOf(RebuildScene::part(entity, "toiture_pan"));
    EXPECT_TRUE(covers(roofTriangles, -1, 0, 0));
    EXPECT_FALSE(covers(roofTriangles, -1, 1, 0));
    EXPECT_FALSE(covers(roofTriangles, 1, 0, 0));
    const SubEntity& opening = RebuildScene::part(entity, name);
    for (const V3& p : trianglesOf(opening))
        EXPECT_TRUE(p.y > 0.59f && p.y < 1.41f && p.x > -1.31f && p.x < -0.69f) << p.x << ", " << p.y;
    EXPECT_EQ(0, openEdges(RebuildScene::shell(entity)));

    // Back where it was, the roof is cut as at first.
    RebuildScene::moveWindow(*moving, -1, 0);
    entity.meshesDirty();
    EXPECT_EQ(firstVertices, RebuildScene::part(entity, "toiture_pan").vertexData(0)->getVertexCount());

    scene.storey().destroyObjectWithoutCommand(moving);
    scene.storey().destroyObjectWithoutCommand(staying);
    entity.meshesDirty();
    EXPECT_TRUE(entity.openingSubEntities().empty());
    EXPECT_EQ(nullptr, objecttest::partNamed(entity, name));
    EXPECT_EQ(closedBox(V3(), V3()).size(), trianglesOf(RebuildScene::part(entity, "toiture_pan")).size());
}

// The shared model's bytes never change; boolean meshes and sub-meshes that
// are not triangle lists are left as they are.
TEST(RoofMeshRebuild, SharedModelBooleansAndLinesStayUntouched)
{
    RebuildScene scene;
    proto::engine3D::Mesh lines =
        objecttest::triangleMeshRecord("edges", {rooftest::flatRectangle(-1, -1, 1, 1, 0)}, true);
    lines.mutable_sub_meshes(0)->mutable_vertexdata()->set_gl_vertex_mode(engine3D::kPrimitiveModeLines);
    scene.models.add("slab", objecttest::loadedMesh(lines));
    std::vector<arch::Object*> windows;
    ObjectEntity& entity = scene.roofWithWindows({{0.0f, 0.0f}}, windows);
    std::vector<std::vector<uint8_t>> before;
    std::vector<std::vector<uint8_t>> copiesBefore;
    for (size_t i = 0; i < entity.modelMeshes().size(); ++i)
    {
        before.push_back(bytesOf(*entity.modelMeshes()[i]->getSubMeshes()[0]->getVertexData()));
        copiesBefore.push_back(bytesOf(*entity.meshes()[i]->getSubMeshes()[0]->getVertexData()));
    }
    entity.meshesDirty();

    ASSERT_EQ(3u, entity.meshes().size());
    for (size_t i = 0; i < entity.modelMeshes().size(); ++i)
    {
        SCOPED_TRACE(entity.meshes()[i]->getName());
        EXPECT_EQ(before[i], bytesOf(*entity.modelMeshes()[i]->getSubMeshes()[0]->getVertexData()));
        const bool rebuilt = entity.meshes()[i]->getName() == "toiture";
        EXPECT_EQ(!rebuilt, copiesBefore[i] == bytesOf(*entity.meshes()[i]->getSubMeshes()[0]->getVertexData()));
    }
}

// Roof and dormer parts named with "pan", "toiture" or "fascia" take planar
// texture coordinates from where the object stands; their positions stay in
// the model. Other parts and chimneys keep the model's coordinates.
TEST(RoofMeshRebuild, PanPartsTakeWorldTextureCoordinates)
{
    struct Case
    {
        arch::EConstraintType type;
        const char* subMesh;
        bool world;
    };
    const Case cases[] = {{arch::ConstraintTypeRoof, "pan_north", true},
                          {arch::ConstraintTypeRoof, "old_toiture", true},
                          {arch::ConstraintTypeRoof, "fascia", true},
                          {arch::ConstraintTypeRoof, "gutter", false},
                          {arch::ConstraintTypeRoof, "Pan", false},
                          {arch::eConstraintTypeDormer, "fascia", true},
                          {arch::eConstraintTypeChimney, "pan", false}};
    const V3 position(10, 5, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(arch::constraintTypeName(c.type)) + " " + c.subMesh);
        objecttest::ObjectScene scene;
        proto::engine3D::Mesh record;
        record.set_name("cover");
        addTexturedSubMesh(record, c.subMesh, rooftest::flatRectangle(-1, -1, 1, 1, 0.5f));
        scene.models.add("cover", objecttest::loadedMesh(record));
        arch::Object* object = scene.place("cover", c.type, position);
        ObjectEntity& entity = *objecttest::ObjectScene::entityOf(object);
        entity.meshesDirty();

        const engine3D::VertexData& data = *RebuildScene::part(entity, std::string("cover_") + c.subMesh).vertexData(0);
        ASSERT_EQ(6u, data.getVertexCount());
        for (uint32_t v = 0; v < data.getVertexCount(); ++v)
        {
            float p[3];
            float uv[2];
            data.getFormat().readAttribute(data.getVertices(), v, engine3D::eVertexAttributePosition3D, p);
            data.getFormat().readAttribute(data.getVertices(), v, engine3D::eVertexAttributeTexCoord0, uv);
            EXPECT_NEAR(0.5f, p[2], 1e-6f);
            EXPECT_LE(std::fabs(p[0]), 1.0f);
            if (c.world)
            {
                EXPECT_NEAR(p[0] + position.x, uv[0], 1e-4f);
                EXPECT_NEAR(p[1] + position.y, uv[1], 1e-4f);
            }
            else
            {
                EXPECT_EQ(-9.0f, uv[0]);
                EXPECT_EQ(-9.0f, uv[1]);
            }
        }
    }
}

// After a rebuild every part shows its material again, the new openings
// too: one without an entry and without a default shows the last resort.
TEST(RoofMeshRebuild, PartsAndOpeningsTakeTheirMaterialsAgain)
{
    materialfilestest::MaterialFiles files{{"oak", "beige_006"}};
    RebuildScene scene;
    std::vector<arch::Object*> windows;
    ObjectEntity& entity = scene.roofWithWindows({{0.0f, 0.0f}}, windows);
    arch::Object* window = windows[0];
    entity.getObject()->setMetaDataWithoutCommand({{"toiture_pan", "oak"}});
    entity.getMaterialNames();
    entity.meshesDirty();
    const SubEntity& pan = RebuildScene::part(entity, "toiture_pan");
    EXPECT_EQ("oak", pan.material()->getName());
    EXPECT_EQ("beige_006", RebuildScene::part(entity, RebuildScene::openingName(window)).material()->getName());

    pan.material()->reset();
    RebuildScene::moveWindow(*window, 0, 1);
    entity.meshesDirty();
    EXPECT_EQ("oak", pan.material()->getName());
    EXPECT_EQ("beige_006", RebuildScene::part(entity, RebuildScene::openingName(window)).material()->getName());
}

// A roof part of 30,000 triangles cut by a window: more vertices than one
// upload holds, drawn whole by several renderables of the part, each within
// the limit, without an error; fewer pieces again once the window goes.
TEST(RoofMeshRebuild, LargePartIsDrawnWholeInPieces)
{
    // The parts' last-resort material is there: any ERROR line is the rebuild's.
    materialfilestest::MaterialFiles files{{"beige_006"}};
    RebuildScene scene;
    scene.models.add("wide", rooftest::triangleMesh("b_roof", {rooftest::flatRectangle(-3, -3, 3, 3, -0.3f)}, true));
    scene.models.add("wide", gridMesh("toiture", 100, 150, -2, -2, 2, 2, 0));
    arch::Object* roof = scene.place("wide", arch::ConstraintTypeRoof, V3(0, 0, 3));
    arch::Object* window = scene.window(0.013f, 0.007f);
    ObjectEntity& entity = *objecttest::ObjectScene::entityOf(roof);
    testing_support::LogCapture log;
    entity.meshesDirty();

    const SubEntity& pan = RebuildScene::part(entity, "toiture_pan");
    ASSERT_GE(pan.renderableCount(), 2u);
    uint32_t total = 0;
    for (size_t k = 0; k < pan.renderableCount(); ++k)
    {
        const engine3D::VertexData& data = *pan.vertexData(k);
        EXPECT_LE(data.getVertexCount(), engine3D::DynamicStorage::kIdentityIndexCount);
        EXPECT_EQ(0u, data.getVertexCount() % 3);
        EXPECT_EQ(data.getVertexCount(), data.getIndexCount());
        EXPECT_EQ(0x20, pan.renderable(k)->getRenderFlags() & 0x7F);
        total += data.getVertexCount();
    }
    const Triangles drawn = trianglesOf(pan);
    EXPECT_EQ(total, drawn.size());
    EXPECT_NEAR(kTopArea - kWindowArea, areaOf(drawn), 2e-3);
    EXPECT_FALSE(covers(drawn, 0, 0, 0));
    EXPECT_EQ(0, log.count(eLogLevelError, ""));

    scene.storey().destroyObjectWithoutCommand(window);
    entity.meshesDirty();
    EXPECT_EQ(90000u, trianglesOf(pan).size());
    EXPECT_NEAR(kTopArea, areaOf(trianglesOf(pan)), 2e-3);
    EXPECT_EQ(2u, pan.renderableCount());
}
} // namespace roofmeshrebuildtest
