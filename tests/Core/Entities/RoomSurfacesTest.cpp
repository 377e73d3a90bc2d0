// The 3D surfaces of a room: the floor, the ceiling and the slab faces, read
// back from the vertex data of the parts' renderables.
#include "ClipperUnionArea.h"
#include "GroundSceneFixture.h"
#include "RoomEntityFixture.h"

#include "Core/CameraManager.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Light.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace roomsurfacestest
{
// The random rooms the floor area is checked on.
constexpr int kRoomSurfacesOracleRooms = 500;
using SurfacedRoom = core::RoomEntity;

// The triangles of a part's first renderable; none without one.
engine3D::DynamicStorage surfaceMesh(const SurfacedRoom& entity, SurfacedRoom::Part which)
{
    engine3D::DynamicStorage mesh;
    const engine3D::Renderable* renderable = entity.part(which)->renderable(0);
    if (renderable && renderable->getVertexData())
        mesh.copyFromIndexed(*renderable->getVertexData());
    return mesh;
}

// The plan area of the triangles, signed: counter-clockwise seen from above
// counts positive.
double signedPlanArea(const engine3D::DynamicStorage& mesh)
{
    double area = 0.0;
    for (uint32_t first = 0; first + 2 < mesh.getVertexCount(); first += 3)
    {
        const math::Vector3<float> a = mesh.getVertexPosition(first);
        const math::Vector3<float> b = mesh.getVertexPosition(first + 1);
        const math::Vector3<float> c = mesh.getVertexPosition(first + 2);
        area += 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
    }
    return area;
}

double multiPolygonArea(const math::MultiPolygon2& polygons)
{
    double area = 0.0;
    for (const math::Polygon2& polygon : polygons)
    {
        area += math::signedAreaInDouble(polygon.outer);
        for (const math::Ring2<float>& inner : polygon.inners)
            area += math::signedAreaInDouble(inner);
    }
    return area;
}

// One room on the ground storey, shown in the edition mode given, seen in
// first person (which shows every surface of the room).
class SurfacesScene
{
public:
    SurfacesScene()
    {
        cameras.setPerspectiveCameraState(core::FPSCamera);
        room = world.drawRoom(0.0f, 4.0f);
        entity = roomtest::RoomScene::entityOf(room);
    }
    void update(core::EEditionModeState mode)
    {
        world.application().setEditionModeState(mode);
        entity->updateApplicationEditionModeState(mode, 0.0f, 0);
    }

    roomtest::RoomScene world;
    core::CameraManager cameras;
    arch::Room* room = nullptr;
    SurfacedRoom* entity = nullptr;
};

TEST(RoomSurfaces, PlanModeBuildsNoSurface)
{
    SurfacesScene scene;
    ASSERT_NE(scene.entity, nullptr);
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor).getVertexCount(), 0u);
}

struct SurfaceRow
{
    const char* name;
    SurfacedRoom::Part part;
    // The altitude above the floor, a multiple of the height and the top
    // slab thickness.
    float heights;
    float topSlabs;
    float normalZ;
};

// Each surface covers its polygon once, at its altitude, facing its side:
// the ceiling and the slab bottom face down (their triangles turn clockwise
// seen from above), the floor and the slab top face up.
TEST(RoomSurfaces, SurfacesCoverTheirPolygonAtTheirAltitude)
{
    SurfacesScene scene;
    ASSERT_NE(scene.entity, nullptr);
    scene.update(core::eEditionModeState3D);
    const arch::Room& room = *scene.room;
    const float height = room.getHeight();
    const float topSlab = room.topSlabThickness();
    const SurfaceRow rows[] = {
        {"floor", SurfacedRoom::ePartFloor, 0.0f, 0.0f, 1.0f},
        {"ceiling", SurfacedRoom::ePartCeiling, 1.0f, 0.0f, -1.0f},
        {"slab top", SurfacedRoom::ePartTopSlabTop, 1.0f, 1.0f, 1.0f},
    };
    const math::MultiPolygon2 polygons[] = {room.getGeometry(), room.getCeilingGeometry(),
                                            math::MultiPolygon2{room.getTopSlabGeometry()}};
    for (size_t index = 0; index < std::size(rows); ++index)
    {
        const SurfaceRow& row = rows[index];
        SCOPED_TRACE(row.name);
        if (!scene.entity->part(row.part)->isVisible())
        {
            ADD_FAILURE() << "the part is hidden";
            continue;
        }
        const engine3D::DynamicStorage mesh = surfaceMesh(*scene.entity, row.part);
        ASSERT_GT(mesh.getVertexCount(), 0u);
        const double expected = multiPolygonArea(polygons[index]);
        ASSERT_GT(expected, 0.0);
        EXPECT_NEAR(signedPlanArea(mesh), row.normalZ * expected, 1e-4 * expected);
        const float z = row.heights * height + row.topSlabs * topSlab;
        for (uint32_t vertex = 0; vertex < mesh.getVertexCount(); ++vertex)
        {
            EXPECT_FLOAT_EQ(mesh.getVertexPosition(vertex).z, z);
            // Normals are stored packed.
            EXPECT_NEAR(mesh.getVertexNormal(vertex).z, row.normalZ, 0.01f);
        }
    }
}
} // namespace roomsurfacestest

namespace roomsurfacestest
{
// Marks the row whose room stands on this room's slab top.
constexpr float kStandingOnTheSlab = 1000.0f;

struct LevelRow
{
    const char* name;
    // The other room's floor against this room's, same outline and height.
    float raise;
    bool cuts;
};

// A room on the same outline whose slab top is level with this one's (within
// the altitude tolerance), or that stands on it, takes its floor area out of
// this room's slab top; one whose slab ends lower leaves it whole.
TEST(RoomSurfaces, LevelSlabOfAnotherRoomCutsTheSlabTop)
{
    const LevelRow rows[] = {
        {"level exactly", 0.0f, true},
        {"level within half a millimetre", 0.0005f, true},
        {"half a metre lower", -0.5f, false},
        // Standing on this room's slab top: 2.5 high with the default slab.
        {"standing on the slab top", kStandingOnTheSlab, true},
    };
    for (const LevelRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SurfacesScene scene;
        ASSERT_NE(scene.entity, nullptr);
        const float raise = row.raise == kStandingOnTheSlab
                                ? scene.room->getHeight() + scene.room->topSlabThickness()
                                : row.raise;
        const arch::Room* other = scene.world.drawRoom(0.0f, 4.0f, raise);
        ASSERT_NE(other, nullptr);
        scene.update(core::eEditionModeState3D);
        ASSERT_TRUE(scene.entity->part(SurfacedRoom::ePartTopSlabTop)->isVisible());
        const double whole = multiPolygonArea(math::MultiPolygon2{scene.room->getTopSlabGeometry()});
        const double expected = row.cuts ? whole - multiPolygonArea(other->getGeometry()) : whole;
        EXPECT_NEAR(signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartTopSlabTop)), expected,
                    1e-4 * whole);
    }
}
} // namespace roomsurfacestest

namespace roomsurfacestest
{
// The roofs are asked for the volumes that cut the room's surfaces with the
// side volumes only while the application holds an open command group.
TEST(RoomSurfaces, RoofQueryAddsSideVolumesInsideACommandGroup)
{
    for (const bool grouped : {false, true})
    {
        SCOPED_TRACE(grouped ? "inside a command group" : "no command group");
        SurfacesScene scene;
        ASSERT_NE(scene.entity, nullptr);
        core_test::FakeSceneManager& sceneManager = scene.world.scene.app.sceneManager;
        if (grouped)
            scene.world.application().beginCommandGroup("RoomSurfacesTest", false);
        sceneManager.objectRoofQueries.clear();
        scene.update(core::eEditionModeState3D);
        if (grouped)
            scene.world.application().endCommandGroup();
        ASSERT_FALSE(sceneManager.objectRoofQueries.empty());
        const auto& query = sceneManager.objectRoofQueries.back();
        EXPECT_FALSE(query.horizontalCut);
        EXPECT_FALSE(query.includeLowObjects);
        EXPECT_EQ(query.withSideVolumes, grouped);
    }
}

// While the selection is dragged with the move grip the floor lifts by a
// centimetre and a level room on the same outline stops cutting the slab top.
TEST(RoomSurfaces, MoveGripLiftsTheFloorAndIgnoresNeighbours)
{
    SurfacesScene scene;
    ASSERT_NE(scene.entity, nullptr);
    scene.world.drawRoom(0.0f, 4.0f);
    entitytest::RecordingEntity grip;
    groundtest::PressingTool tool;
    scene.world.scene.app.sceneManager.translateGrip = &grip;
    scene.world.application().setSelectionTool(&tool);
    struct Press
    {
        const char* name;
        bool pressed;
        float floorZ;
        bool slabCut;
    };
    const Press rows[] = {{"released", false, 0.0f, true}, {"pressed", true, 0.01f, false}};
    for (const Press& row : rows)
    {
        SCOPED_TRACE(row.name);
        tool.pressed.set(row.pressed ? &grip : nullptr);
        scene.update(core::eEditionModeState3D);
        const engine3D::DynamicStorage floor = surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor);
        ASSERT_GT(floor.getVertexCount(), 0u);
        EXPECT_FLOAT_EQ(floor.getVertexPosition(0).z, row.floorZ);
        const double whole = multiPolygonArea(math::MultiPolygon2{scene.room->getTopSlabGeometry()});
        const double top = signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartTopSlabTop));
        EXPECT_EQ(top < whole - 1e-3, row.slabCut) << top << " of " << whole;
    }
    scene.world.application().setSelectionTool(nullptr);
}

// The print preview's floor slab gets sun lighting and the scene's main light
// once however often it comes; an empty slab uploads nothing.
TEST(RoomSurfaces, FloorThicknessMeshTakesSunAndMainLightOnce)
{
    SurfacesScene scene;
    ASSERT_NE(scene.entity, nullptr);
    engine3D::Light sun;
    scene.world.scene.app.sceneManager.sceneMainLight = &sun;
    core::SubEntity* thickness = scene.entity->part(SurfacedRoom::ePartFloorThickness);

    engine3D::DynamicStorage empty;
    empty.begin(engine3D::kPrimitiveModeTriangles, 0, true, true, true);
    scene.entity->setFloorThicknessMesh(empty);
    EXPECT_FALSE(thickness->hasLight(&sun));
    EXPECT_EQ(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloorThickness).getVertexCount(), 0u);

    for (int call = 0; call < 2; ++call)
    {
        engine3D::DynamicStorage slab;
        slab.begin(engine3D::kPrimitiveModeTriangles, 0, true, true, true);
        slab.addTriangles({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}});
        scene.entity->setFloorThicknessMesh(slab);
    }
    EXPECT_EQ(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloorThickness).getVertexCount(), 3u);
    EXPECT_FLOAT_EQ(thickness->sunLightAmbientRatio(), 0.35f);
    EXPECT_TRUE(thickness->testFlags(core::SubEntity::ePropertySunLightEnabled));
    EXPECT_EQ(std::count(thickness->shadowLights().begin(), thickness->shadowLights().end(), &sun), 1);
}
} // namespace roomsurfacestest

namespace roomsurfacestest
{
struct BandRow
{
    const char* name;
    arch::EConstraintType type;
    // The pool's bottom (it is 1.2 deep) in room heights, bottom slab and top
    // slab thicknesses, then lowered by the given depth.
    float height;
    float bottomSlabs;
    float topSlabs;
    float lowered;
    bool cutsFloor;
    bool cutsCeiling;
};

// Which objects cut the floor band (the bottom slab) and the ceiling band
// (the top slab): an object passing through the band's lower plane; a hole
// only when its bottom meets the band's top; a dormer never.
TEST(RoomSurfaces, ObjectsCutTheBandsTheyPassThrough)
{
    const BandRow rows[] = {
        {"pool through the bottom slab", arch::ConstraintTypeWallCollision, 0.0f, -1.0f, 0.0f, 0.5f, true, false},
        {"dormer through the bottom slab", arch::eConstraintTypeDormer, 0.0f, -1.0f, 0.0f, 0.5f, false, false},
        {"pool resting on the band's lower plane", arch::ConstraintTypeWallCollision, 0.0f, -1.0f, 0.0f, 0.0f,
         false, false},
        {"hole on the floor", arch::ConstraintTypeHole, 0.0f, 0.0f, 0.0f, 0.0f, true, false},
        {"hole sunk into the floor", arch::ConstraintTypeHole, 0.0f, 0.0f, 0.0f, 0.5f, false, false},
        {"hole on the slab above", arch::ConstraintTypeHole, 1.0f, 0.0f, 1.0f, 0.0f, false, true},
    };
    for (const BandRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SurfacesScene scene;
        ASSERT_NE(scene.entity, nullptr);
        objecttest::ObjectScene& objects = scene.world.scene;
        objects.models.add("pool", objecttest::modelMesh("basin", {{"shell", objecttest::box(-1.0f, -1.0f, -1.2f,
                                                                                               1.0f, 1.0f, 0.0f)}}));
        objects.models.add("pool", objecttest::modelMesh("pool_b_floor", {{"cut", objecttest::box(-1.0f, -1.0f, 0.0f,
                                                                                                   1.0f, 1.0f, 0.0f)}}));
        const arch::Room& room = *scene.room;
        const float bottom = row.height * room.getHeight() + row.bottomSlabs * room.bottomSlabThickness() +
                             row.topSlabs * room.topSlabThickness() - row.lowered;
        const arch::Object* pool = objects.place("pool", row.type, math::Vector3<float>(2.0f, 2.0f, bottom + 1.2f));
        ASSERT_NE(pool, nullptr);
        ASSERT_NEAR(pool->getWorldBottom(), bottom, 1e-4f);
        scene.update(core::eEditionModeState3D);
        EXPECT_NEAR(multiPolygonArea(scene.entity->floorObjectsBooleans.get()), row.cutsFloor ? 4.0 : 0.0, 1e-3);
        EXPECT_NEAR(multiPolygonArea(scene.entity->ceilingObjectsBooleans.get()), row.cutsCeiling ? 4.0 : 0.0, 1e-3);
        const double floor = signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor));
        EXPECT_NEAR(floor, multiPolygonArea(room.getGeometry()) - (row.cutsFloor ? 4.0 : 0.0), 1e-3);
    }
}
} // namespace roomsurfacestest

namespace roomsurfacestest
{
struct CutRow
{
    const char* name;
    float halfSize;
    // Expected.
    uint32_t openingVertices;
    bool floorLeft;
};

// A floor cut opens the bottom slab with one wall per side of the cut inside
// the room, facing horizontally; a cut over the whole room leaves an empty
// floor rather than the floor built before it.
TEST(RoomSurfaces, FloorCutsOpenTheSlabBelowOrEmptyTheFloor)
{
    const CutRow rows[] = {
        {"a 2 m square in the middle", 1.0f, 4 * 6, true},
        {"a 20 m square over the room", 10.0f, 0, false},
    };
    for (const CutRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SurfacesScene scene;
        ASSERT_NE(scene.entity, nullptr);
        scene.update(core::eEditionModeState3D);
        ASSERT_GT(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor).getVertexCount(), 0u);

        objecttest::ObjectScene& objects = scene.world.scene;
        const float h = row.halfSize;
        objects.models.add("cut", objecttest::modelMesh("basin", {{"shell", objecttest::box(-h, -h, -1.2f, h, h, 0.0f)}}));
        objects.models.add("cut", objecttest::modelMesh("cut_b_floor", {{"cut", objecttest::box(-h, -h, 0.0f, h, h,
                                                                                                 0.0f)}}));
        objects.place("cut", arch::ConstraintTypeWallCollision, math::Vector3<float>(2.0f, 2.0f, 0.5f));
        scene.update(core::eEditionModeState3D);

        const engine3D::DynamicStorage floor = surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor);
        EXPECT_EQ(floor.getVertexCount() > 0, row.floorLeft);
        ASSERT_TRUE(scene.entity->part(SurfacedRoom::ePartBottomSlabOpenings)->isVisible());
        const engine3D::DynamicStorage sides = surfaceMesh(*scene.entity, SurfacedRoom::ePartBottomSlabOpenings);
        EXPECT_EQ(sides.getVertexCount(), row.openingVertices);
        const float bottom = -scene.room->bottomSlabThickness();
        for (uint32_t vertex = 0; vertex < sides.getVertexCount(); ++vertex)
        {
            const float z = sides.getVertexPosition(vertex).z;
            EXPECT_TRUE(z == 0.0f || std::fabs(z - bottom) < 1e-6f) << z;
            EXPECT_NEAR(sides.getVertexNormal(vertex).z, 0.0f, 0.01f);
        }
    }
}
} // namespace roomsurfacestest

namespace roomsurfacestest
{
// The area of the subject outline minus the union of the cut outlines, as the
// independent clipper measures it.
double clipperDifferenceArea(const std::vector<std::vector<math::Vector2<float>>>& subject,
                             const std::vector<std::vector<math::Vector2<float>>>& cuts)
{
    ClipperLib::Paths subjectPaths;
    ClipperLib::Paths cutPaths;
    for (const auto& outline : subject)
        clippertest::addClipperPath(outline, subjectPaths);
    for (const auto& outline : cuts)
        clippertest::addClipperPath(outline, cutPaths);
    return clippertest::clipperResultArea(subjectPaths, cutPaths, ClipperLib::ctDifference);
}

// Random square rooms under up to 30 random square floor cuts: the floor's
// triangles cover the room's floor outline minus the cuts as the clipper
// computes it; a floor cut away whole has no vertex.
TEST(RoomSurfaces, FloorAreaMatchesAnIndependentDifference)
{
    constexpr int kRooms = kRoomSurfacesOracleRooms;
    const float halfSizes[] = {0.3f, 0.5f, 0.8f, 1.2f, 3.0f};
    std::mt19937 random(1357);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < kRooms; ++trial)
    {
        SCOPED_TRACE(trial);
        SurfacesScene scene;
        ASSERT_NE(scene.entity, nullptr);
        objecttest::ObjectScene& objects = scene.world.scene;
        for (size_t model = 0; model < std::size(halfSizes); ++model)
        {
            const float h = halfSizes[model];
            const std::string id = "cut" + std::to_string(model);
            objects.models.add(id, objecttest::modelMesh("basin", {{"shell", objecttest::box(-h, -h, -1.2f, h, h,
                                                                                               0.0f)}}));
            objects.models.add(id, objecttest::modelMesh(id + "_b_floor", {{"cut", objecttest::box(-h, -h, 0.0f, h,
                                                                                                    h, 0.0f)}}));
        }
        std::vector<std::vector<math::Vector2<float>>> cuts;
        const int count = int(unit(random) * 31.0f) % 31;
        for (int cut = 0; cut < count; ++cut)
        {
            const size_t model = size_t(unit(random) * float(std::size(halfSizes))) % std::size(halfSizes);
            const float h = halfSizes[model];
            const float x = -1.0f + unit(random) * 6.0f;
            const float y = -1.0f + unit(random) * 6.0f;
            objects.place("cut" + std::to_string(model), arch::ConstraintTypeWallCollision,
                          math::Vector3<float>(x, y, 0.5f));
            cuts.push_back({{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}});
        }
        scene.update(core::eEditionModeState3D);

        std::vector<std::vector<math::Vector2<float>>> floorOutline;
        for (const math::Polygon2& polygon : scene.room->getGeometry())
            floorOutline.emplace_back(polygon.outer.begin(), polygon.outer.end());
        const double whole = multiPolygonArea(scene.room->getGeometry());
        const double expected = clipperDifferenceArea(floorOutline, cuts);
        const engine3D::DynamicStorage floor = surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor);
        EXPECT_NEAR(signedPlanArea(floor), expected, 1e-4 * whole);
        if (expected == 0.0)
        {
            EXPECT_EQ(floor.getVertexCount(), 0u);
        }
    }
}
} // namespace roomsurfacestest
