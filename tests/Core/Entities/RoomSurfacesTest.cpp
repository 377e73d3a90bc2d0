// The 3D surfaces of a room: the floor, the ceiling and the slab faces, read
// back from the vertex data of the parts' renderables.
#include "ClipperUnionArea.h"
#include "GroundSceneFixture.h"
#include "PlanMeshProbe.h"
#include "RoomEntityFixture.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RoomEntitySurfaces.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Light.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/GeometryQueries.h"
#include "Math/PolygonBooleans.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace roomsurfacestest
{
using planmeshprobe::polygonsArea;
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

// The scene manager's move grip and a selection tool that presses it or not,
// installed while it lives.
class SurfacesMoveGrip
{
public:
    explicit SurfacesMoveGrip(SurfacesScene& scene) : mScene(scene)
    {
        scene.world.scene.app.sceneManager.structureMoveGrip = &mGrip;
        scene.world.application().setSelectionTool(&mTool);
    }
    ~SurfacesMoveGrip()
    {
        mScene.world.application().setSelectionTool(nullptr);
        mScene.world.scene.app.sceneManager.structureMoveGrip = nullptr;
    }
    void press(bool pressed) { mTool.pressed.set(pressed ? &mGrip : nullptr); }

private:
    SurfacesScene& mScene;
    entitytest::RecordingEntity mGrip;
    groundtest::PressingTool mTool;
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
    // and bottom slab thicknesses.
    float heights;
    float topSlabs;
    float bottomSlabs;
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
        {"floor", SurfacedRoom::ePartFloor, 0.0f, 0.0f, 0.0f, 1.0f},
        {"ceiling", SurfacedRoom::ePartCeiling, 1.0f, 0.0f, 0.0f, -1.0f},
        {"slab top", SurfacedRoom::ePartTopSlabTop, 1.0f, 1.0f, 0.0f, 1.0f},
        {"slab bottom", SurfacedRoom::ePartBottomSlabBottom, 0.0f, 0.0f, -1.0f, -1.0f},
    };
    const math::MultiPolygon2 polygons[] = {room.getGeometry(), room.getCeilingGeometry(),
                                            math::MultiPolygon2{room.getTopSlabGeometry()},
                                            math::MultiPolygon2{room.getBottomSlabGeometry()}};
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
        const double expected = polygonsArea(polygons[index]);
        ASSERT_GT(expected, 0.0);
        EXPECT_NEAR(signedPlanArea(mesh), row.normalZ * expected, 1e-4 * expected);
        const float z = row.heights * height + row.topSlabs * topSlab + row.bottomSlabs * room.bottomSlabThickness();
        for (uint32_t vertex = 0; vertex < mesh.getVertexCount(); ++vertex)
        {
            EXPECT_FLOAT_EQ(mesh.getVertexPosition(vertex).z, z);
            // Normals are stored packed.
            EXPECT_NEAR(mesh.getVertexNormal(vertex).z, row.normalZ, 0.01f);
        }
    }
}

// The ceiling faces the side it is seen from: down in the first-person view,
// which walks under it, up in the print preview, which looks at the room's
// top from above and lights it by the sun rather than by the lamp under it.
// (The orbiting view draws no ceiling.)
TEST(RoomSurfaces, CeilingFacesTheSideItIsSeenFrom)
{
    const struct
    {
        const char* name;
        core::PerspectiveCameraState camera;
        core::EEditionModeState mode;
        float normalZ;
    } rows[] = {
        {"first person", core::FPSCamera, core::eEditionModeState3D, -1.0f},
        {"print preview", core::Print3DPreview, core::eEditionModeStatePrint3D, 1.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SurfacesScene scene;
        ASSERT_NE(scene.entity, nullptr);
        scene.cameras.setPerspectiveCameraState(row.camera);
        scene.update(row.mode);
        ASSERT_TRUE(scene.entity->part(SurfacedRoom::ePartCeiling)->isVisible());
        const engine3D::DynamicStorage mesh = surfaceMesh(*scene.entity, SurfacedRoom::ePartCeiling);
        ASSERT_GT(mesh.getVertexCount(), 0u);
        const double area = polygonsArea(scene.room->getCeilingGeometry());
        EXPECT_NEAR(signedPlanArea(mesh), row.normalZ * area, 1e-4 * area);
        for (uint32_t vertex = 0; vertex < mesh.getVertexCount(); ++vertex)
            EXPECT_NEAR(mesh.getVertexNormal(vertex).z, row.normalZ, 0.01f);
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
        const double whole = polygonsArea(math::MultiPolygon2{scene.room->getTopSlabGeometry()});
        const double expected = row.cuts ? whole - polygonsArea(other->getGeometry()) : whole;
        EXPECT_NEAR(signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartTopSlabTop)), expected,
                    1e-4 * whole);
    }
}
} // namespace roomsurfacestest

namespace roomsurfacestest
{
struct BelowRow
{
    const char* name;
    // The bottom of the upper room's slab against the lower room's ceiling.
    float aboveCeiling;
    bool lowerCeilingShown;
    bool cuts;
};

// Marks the row whose upper room stands at the lower room's level, the two
// slab bottoms level.
constexpr float kSlabBottomsLevel = -1000.0f;

// A room whose slab bottom rests on the ceiling of a room below (within the
// altitude tolerance), or lies level with that room's slab bottom, leaves the
// lower room's outline out of its slab bottom; a hidden ceiling, or a gap,
// leaves it whole.
TEST(RoomSurfaces, RoomBelowCutsTheSlabBottom)
{
    const BelowRow rows[] = {
        {"resting on the ceiling", 0.0f, true, true},
        {"within half a millimetre of the ceiling", 0.0005f, true, true},
        {"resting on a hidden ceiling", 0.0f, false, false},
        {"half a metre above the ceiling", 0.5f, true, false},
        {"slab bottoms level", kSlabBottomsLevel, true, true},
    };
    for (const BelowRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SurfacesScene scene;
        ASSERT_NE(scene.entity, nullptr);
        arch::Room& lower = *scene.room;
        lower.setIsCeilingVisibleWithoutCommand(row.lowerCeilingShown);
        // Rooms of one storey share the slab thickness.
        const float altitude = row.aboveCeiling == kSlabBottomsLevel
                                   ? 0.0f
                                   : lower.getHeight() + lower.bottomSlabThickness() + row.aboveCeiling;
        // A metre wider on every side than the room below.
        const arch::Room* upper = scene.world.drawRoom(-1.0f, 6.0f, altitude);
        ASSERT_NE(upper, nullptr);
        ASSERT_FLOAT_EQ(upper->bottomSlabThickness(), lower.bottomSlabThickness());
        SurfacedRoom* entity = roomtest::RoomScene::entityOf(upper);
        ASSERT_NE(entity, nullptr);
        scene.update(core::eEditionModeState3D);
        entity->updateApplicationEditionModeState(core::eEditionModeState3D, 0.0f, 0);
        ASSERT_TRUE(entity->part(SurfacedRoom::ePartBottomSlabBottom)->isVisible());

        math::Ring2<float> outline;
        lower.getContour(outline);
        const double whole = polygonsArea(math::MultiPolygon2{upper->getBottomSlabGeometry()});
        const double expected = row.cuts ? whole - std::fabs(math::signedArea(outline)) : whole;
        ASSERT_GT(whole, 30.0);
        // The slab bottom faces down: its triangles turn clockwise.
        EXPECT_NEAR(-signedPlanArea(surfaceMesh(*entity, SurfacedRoom::ePartBottomSlabBottom)), expected,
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
    SurfacesMoveGrip grip(scene);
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
        grip.press(row.pressed);
        scene.update(core::eEditionModeState3D);
        const engine3D::DynamicStorage floor = surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor);
        ASSERT_GT(floor.getVertexCount(), 0u);
        EXPECT_FLOAT_EQ(floor.getVertexPosition(0).z, row.floorZ);
        const double whole = polygonsArea(math::MultiPolygon2{scene.room->getTopSlabGeometry()});
        const double top = signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartTopSlabTop));
        EXPECT_EQ(top < whole - 1e-3, row.slabCut) << top << " of " << whole;
    }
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
        // The altitude tolerance, on either side of its millimetre.
        {"pool half a millimetre under the band's lower plane", arch::ConstraintTypeWallCollision, 0.0f, -1.0f, 0.0f,
         0.0005f, false, false},
        {"pool a millimetre and a half under the band's lower plane", arch::ConstraintTypeWallCollision, 0.0f, -1.0f,
         0.0f, 0.0015f, true, false},
        {"hole half a millimetre into the floor", arch::ConstraintTypeHole, 0.0f, 0.0f, 0.0f, 0.0005f, true, false},
        {"hole half a millimetre into the slab above", arch::ConstraintTypeHole, 1.0f, 0.0f, 1.0f, 0.0005f, false,
         true},
        {"hole a millimetre and a half into the slab above", arch::ConstraintTypeHole, 1.0f, 0.0f, 1.0f, 0.0015f,
         false, false},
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
        EXPECT_NEAR(polygonsArea(scene.entity->floorObjectsBooleans.get()), row.cutsFloor ? 4.0 : 0.0, 1e-3);
        EXPECT_NEAR(polygonsArea(scene.entity->ceilingObjectsBooleans.get()), row.cutsCeiling ? 4.0 : 0.0, 1e-3);
        const double floor = signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor));
        EXPECT_NEAR(floor, polygonsArea(room.getGeometry()) - (row.cutsFloor ? 4.0 : 0.0), 1e-3);
    }
}
} // namespace roomsurfacestest

namespace roomsurfacestest
{
struct CutRow
{
    const char* name;
    // A hole on the slab above (a ceiling cut) rather than a pool through the
    // slab below (a floor cut).
    bool ceilingCut;
    float halfSize;
    // Expected.
    uint32_t openingVertices;
    bool floorLeft;
};

// A cut opens its slab with one wall per side of the cut inside the room,
// facing horizontally from the slab's top to its bottom, and takes its area
// out of the slab's face; a floor cut over the whole room leaves an empty
// floor rather than the floor built before it.
TEST(RoomSurfaces, FloorCutsOpenTheSlabBelowOrEmptyTheFloor)
{
    const CutRow rows[] = {
        {"a 2 m square in the middle", false, 1.0f, 4 * 6, true},
        {"a 20 m square over the room", false, 10.0f, 0, false},
        {"a 2 m square hole on the slab above", true, 1.0f, 4 * 6, true},
    };
    for (const CutRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SurfacesScene scene;
        ASSERT_NE(scene.entity, nullptr);
        scene.update(core::eEditionModeState3D);
        ASSERT_GT(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor).getVertexCount(), 0u);
        const arch::Room& room = *scene.room;
        const float ceiling = room.getHeight();
        const float slabTop = ceiling + room.topSlabThickness();
        const float slabBottom = -room.bottomSlabThickness();

        objecttest::ObjectScene& objects = scene.world.scene;
        const float h = row.halfSize;
        objects.models.add("cut", objecttest::modelMesh("basin", {{"shell", objecttest::box(-h, -h, -1.2f, h, h, 0.0f)}}));
        objects.models.add("cut", objecttest::modelMesh("cut_b_floor", {{"cut", objecttest::box(-h, -h, 0.0f, h, h,
                                                                                                 0.0f)}}));
        if (row.ceilingCut)
            objects.place("cut", arch::ConstraintTypeHole, math::Vector3<float>(2.0f, 2.0f, slabTop + 1.2f));
        else
            objects.place("cut", arch::ConstraintTypeWallCollision, math::Vector3<float>(2.0f, 2.0f, 0.5f));
        scene.update(core::eEditionModeState3D);

        const engine3D::DynamicStorage floor = surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor);
        EXPECT_EQ(floor.getVertexCount() > 0, row.floorLeft);
        const SurfacedRoom::Part openings =
            row.ceilingCut ? SurfacedRoom::ePartTopSlabOpenings : SurfacedRoom::ePartBottomSlabOpenings;
        ASSERT_TRUE(scene.entity->part(openings)->isVisible());
        const engine3D::DynamicStorage sides = surfaceMesh(*scene.entity, openings);
        EXPECT_EQ(sides.getVertexCount(), row.openingVertices);
        const float upper = row.ceilingCut ? slabTop : 0.0f;
        const float lower = row.ceilingCut ? ceiling : slabBottom;
        for (uint32_t vertex = 0; vertex < sides.getVertexCount(); ++vertex)
        {
            const float z = sides.getVertexPosition(vertex).z;
            EXPECT_TRUE(std::fabs(z - upper) < 1e-6f || std::fabs(z - lower) < 1e-6f) << z;
            EXPECT_NEAR(sides.getVertexNormal(vertex).z, 0.0f, 0.01f);
        }
        if (row.ceilingCut)
        {
            // The slab top and the ceiling lose the hole's 4 square metres.
            const double slab = polygonsArea(math::MultiPolygon2{room.getTopSlabGeometry()});
            EXPECT_NEAR(signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartTopSlabTop)), slab - 4.0, 1e-3);
            EXPECT_NEAR(signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartCeiling)),
                        -(polygonsArea(room.getCeilingGeometry()) - 4.0), 1e-3);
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
        const double whole = polygonsArea(scene.room->getGeometry());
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

namespace roomsurfacestest
{
// A pool of the half size with a 2h x 2h floor cut, 1.2 deep, its top at its
// origin.
void addCutModel(objecttest::ObjectScene& objects, const std::string& id, float h)
{
    objects.models.add(id, objecttest::modelMesh("basin", {{"shell", objecttest::box(-h, -h, -1.2f, h, h, 0.0f)}}));
    objects.models.add(id, objecttest::modelMesh(id + "_b_floor", {{"cut", objecttest::box(-h, -h, 0.0f, h, h, 0.0f)}}));
}

// A closed list of walls through the points, with a room on it.
arch::Room* drawOutlineRoom(roomtest::RoomScene& world, const std::vector<math::Vector2<float>>& points,
                            float altitude)
{
    world.application().beginCommandGroup("RoomSurfacesTest::drawOutlineRoom", false);
    arch_test::PlanBuilder builder(world.storey());
    arch::NodeList* contour = builder.draw({points, true, 2.5f, 0.2f, altitude});
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    arch::Room* room = world.storey().createRoom(snapshot);
    world.application().endCommandGroup();
    return room;
}

// In the plan mode the 3D surfaces stay as they were built last, whatever
// changes meanwhile; back in 3D they follow.
TEST(RoomSurfaces, PlanModeLeavesTheSurfacesAsTheyWere)
{
    SurfacesScene scene;
    ASSERT_NE(scene.entity, nullptr);
    scene.update(core::eEditionModeState3D);
    const double built = signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor));
    const uint32_t builtVertices = surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor).getVertexCount();
    ASSERT_GT(built, 0.0);

    scene.update(core::eEditionModeState2D);
    addCutModel(scene.world.scene, "cut", 1.0f);
    scene.world.scene.place("cut", arch::ConstraintTypeWallCollision, math::Vector3<float>(2.0f, 2.0f, 0.5f));
    scene.update(core::eEditionModeState2D);
    EXPECT_EQ(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor).getVertexCount(), builtVertices);
    EXPECT_DOUBLE_EQ(signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor)), built);

    scene.update(core::eEditionModeState3D);
    EXPECT_NEAR(signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor)), built - 4.0, 1e-3);
}

// Once the first 3D frame has shown the parts and built the surfaces, the
// next frame rebuilds nothing: making a part's renderable refits the room's
// box, which the surfaces' rebuild changes, and that refit is no input of the
// step that shows the parts.
TEST(RoomSurfaces, TheFrameAfterTheFirstRebuildsNothing)
{
    SurfacesScene scene;
    ASSERT_NE(scene.entity, nullptr);
    scene.update(core::eEditionModeState3D);
    const uint32_t shown = scene.entity->subEntititesVisibleDirty.cachedValue();
    const uint32_t built = scene.entity->threeDSubEntitiesDirty.cachedValue();
    ASSERT_NE(scene.entity->part(SurfacedRoom::ePartCeiling)->renderable(0), nullptr);

    scene.update(core::eEditionModeState3D);
    EXPECT_EQ(scene.entity->subEntititesVisibleDirty.cachedValue(), shown);
    EXPECT_EQ(scene.entity->threeDSubEntitiesDirty.cachedValue(), built);

    // An object cutting the floor still rebuilds it.
    addCutModel(scene.world.scene, "cut", 1.0f);
    scene.world.scene.place("cut", arch::ConstraintTypeWallCollision, math::Vector3<float>(2.0f, 2.0f, 0.5f));
    scene.update(core::eEditionModeState3D);
    EXPECT_NE(scene.entity->threeDSubEntitiesDirty.cachedValue(), built);
}

struct SliverRow
{
    const char* name;
    math::Triangle2 triangle;
    bool kept;
};

// A triangle one of whose corners lies on the opposite side, seen within
// 2^-23 of its direction, covers nothing and leaves the floor; the others
// stay, in order.
TEST(RoomSurfaces, SliversLeaveTheFloor)
{
    using P = math::Vector2<float>;
    const SliverRow rows[] = {
        {"proper triangle", {P(0.0f, 0.0f), P(1.0f, 0.0f), P(0.0f, 1.0f)}, true},
        {"third corner on the first side", {P(0.0f, 0.0f), P(1.0f, 0.0f), P(0.5f, 0.0f)}, false},
        {"first corner on the second side", {P(0.5f, 0.0f), P(0.0f, 0.0f), P(1.0f, 0.0f)}, false},
        {"second corner on the third side", {P(1.0f, 0.0f), P(0.5f, 0.0f), P(0.0f, 0.0f)}, false},
        {"a tenth of a millimetre off the side", {P(0.0f, 0.0f), P(1.0f, 0.0f), P(0.5f, 1e-4f)}, false},
        {"a centimetre off the side", {P(0.0f, 0.0f), P(1.0f, 0.0f), P(0.5f, 0.01f)}, true},
        {"clockwise proper triangle", {P(0.0f, 0.0f), P(0.0f, 1.0f), P(1.0f, 0.0f)}, true},
    };
    std::vector<math::Triangle2> triangles;
    std::vector<math::Triangle2> expected;
    for (const SliverRow& row : rows)
    {
        triangles.push_back(row.triangle);
        if (row.kept)
            expected.push_back(row.triangle);
        std::vector<math::Triangle2> alone{row.triangle};
        core::roomsurfaces::removeSlivers(alone);
        EXPECT_EQ(alone.size(), row.kept ? 1u : 0u) << row.name;
    }
    core::roomsurfaces::removeSlivers(triangles);
    EXPECT_TRUE(triangles == expected);
}

// The number of floor-polygon vertices lying inside a triangle side of the
// mesh (a T-junction: a crack in a printed surface).
int verticesInsideSides(const engine3D::DynamicStorage& mesh, const math::MultiPolygon2& floor)
{
    int count = 0;
    for (const math::Polygon2& polygon : floor)
    {
        std::vector<math::Vector2<float>> points(polygon.outer.begin(), polygon.outer.end());
        for (const math::Ring2<float>& inner : polygon.inners)
            points.insert(points.end(), inner.begin(), inner.end());
        for (const math::Vector2<float>& point : points)
            for (uint32_t first = 0; first + 2 < mesh.getVertexCount(); first += 3)
                for (uint32_t side = 0; side < 3; ++side)
                {
                    const math::Vector3<float> a = mesh.getVertexPosition(first + side);
                    const math::Vector3<float> b = mesh.getVertexPosition(first + (side + 1) % 3);
                    if (math::segmentContainsPoint(math::Segment2<float>(math::Vector2<float>(a.x, a.y),
                                                                         math::Vector2<float>(b.x, b.y)),
                                                   point, 1e-6f))
                        ++count;
                }
    }
    return count;
}

// The rectangle with points in the middle of its sides, as a floor outline:
// triangulated plainly, some of those points end inside a triangle side.
const std::vector<math::Vector2<float>> kPointedRectangle = {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f},
                                                             {4.0f, 0.0f}, {4.0f, 1.0f}, {4.0f, 2.0f}, {2.0f, 2.0f},
                                                             {0.0f, 2.0f}, {0.0f, 1.0f}};

struct PrintRow
{
    core::EEditionModeState mode;
    bool print;
};

// A room on that outline: in the print modes no vertex of the floor polygon
// lies inside a triangle side of the floor, which still covers its polygon
// once; in plain 3D some do.
TEST(RoomSurfaces, PrintModesLeaveNoVertexInsideATriangleSide)
{
    const PrintRow rows[] = {{core::eEditionModeState3D, false},
                             {core::eEditionModeStatePrint3D, true},
                             {core::eEditionModeStateTransition2DToPrint3D, true},
                             {core::eEditionModeStateTransition3DToPrint3D, true}};
    for (const PrintRow& row : rows)
    {
        SCOPED_TRACE(int(row.mode));
        roomtest::RoomScene world;
        core::CameraManager cameras;
        cameras.setPerspectiveCameraState(row.print ? core::Print3DPreview : core::FPSCamera);
        arch::Room* room = drawOutlineRoom(world, kPointedRectangle, 0.0f);
        SurfacedRoom* entity = roomtest::RoomScene::entityOf(room);
        ASSERT_NE(entity, nullptr);
        world.application().setEditionModeState(row.mode);
        entity->updateApplicationEditionModeState(row.mode, 0.0f, 0);

        const math::MultiPolygon2& floor = room->getGeometry();
        const engine3D::DynamicStorage mesh = surfaceMesh(*entity, SurfacedRoom::ePartFloor);
        ASSERT_GT(mesh.getVertexCount(), 0u);
        if (row.print)
        {
            EXPECT_EQ(verticesInsideSides(mesh, floor), 0);
        }
        else
        {
            EXPECT_GT(verticesInsideSides(mesh, floor), 0) << "the case shows nothing";
        }
        EXPECT_NEAR(signedPlanArea(mesh), polygonsArea(floor), 1e-4 * polygonsArea(floor));
    }
}

// The same on the floor's triangles alone.
TEST(RoomSurfaces, PrintFloorTrianglesSplitAtTheFloorVertices)
{
    math::Polygon2 rectangle;
    rectangle.outer.assign(kPointedRectangle.begin(), kPointedRectangle.end());
    const math::MultiPolygon2 floor{rectangle};
    for (const bool printing : {false, true})
    {
        SCOPED_TRACE(printing ? "print" : "plain");
        const std::vector<math::Triangle2> triangles = core::roomsurfaces::floorTriangles(floor, printing);
        engine3D::DynamicStorage mesh;
        mesh.begin(engine3D::kPrimitiveModeTriangles, 0, true, true, true);
        for (const math::Triangle2& t : triangles)
            mesh.addTriangles({{t[0].x, t[0].y, 0.0f}, {t[1].x, t[1].y, 0.0f}, {t[2].x, t[2].y, 0.0f}});
        EXPECT_NEAR(signedPlanArea(mesh), 8.0, 1e-5);
        if (printing)
        {
            EXPECT_EQ(verticesInsideSides(mesh, floor), 0);
        }
        else
        {
            EXPECT_GT(verticesInsideSides(mesh, floor), 0) << "the case shows nothing";
        }
    }
}
} // namespace roomsurfacestest

namespace roomsurfacestest
{
// While the selection is dragged with the move grip, the cuts come from the
// objects attached to the room, not from the objects around it.
TEST(RoomSurfaces, MoveGripTakesTheCutsFromTheAttachedObjects)
{
    SurfacesScene scene;
    ASSERT_NE(scene.entity, nullptr);
    objecttest::ObjectScene& objects = scene.world.scene;
    addCutModel(objects, "cut", 0.5f);
    arch::Object* attached =
        objects.place("cut", arch::ConstraintTypeWallCollision, math::Vector3<float>(1.0f, 1.0f, 0.5f));
    ASSERT_NE(attached, nullptr);
    ASSERT_NE(objects.place("cut", arch::ConstraintTypeWallCollision, math::Vector3<float>(3.0f, 3.0f, 0.5f)),
              nullptr);
    scene.room->addObject(attached);
    SurfacesMoveGrip grip(scene);
    struct Press
    {
        const char* name;
        bool pressed;
        double cutArea;
    };
    const Press rows[] = {{"released", false, 2.0}, {"pressed", true, 1.0}, {"released again", false, 2.0}};
    for (const Press& row : rows)
    {
        SCOPED_TRACE(row.name);
        grip.press(row.pressed);
        scene.update(core::eEditionModeState3D);
        const math::MultiPolygon2& cuts = scene.entity->floorObjectsBooleans.get();
        EXPECT_NEAR(polygonsArea(cuts), row.cutArea, 1e-4);
        EXPECT_NEAR(signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartFloor)),
                    polygonsArea(scene.room->getGeometry()) - row.cutArea, 1e-3);
        for (const math::Polygon2& polygon : cuts)
            for (const math::Vector2<float>& point : polygon.outer)
            {
                EXPECT_TRUE(!row.pressed || (point.x < 2.0f && point.y < 2.0f)) << "a cut of the other pool";
            }
    }
}

// Counts the evaluations of a reader of the room's floor cuts: it runs again
// only when the cuts notify it.
class FloorCutsReader
{
public:
    explicit FloorCutsReader(SurfacedRoom& entity) : mEntity(entity) {}
    math::MultiPolygon2 readBinding()
    {
        ++evaluations;
        return mEntity.floorObjectsBooleans.get();
    }
    void noSlot() {}

private:
    SurfacedRoom& mEntity;

public:
    int evaluations = 0;
    utilities::Property<math::MultiPolygon2, FloorCutsReader, &FloorCutsReader::readBinding, &FloorCutsReader::noSlot>
        read{this};
};

// The floor cuts notify their readers only when their footprint changes:
// lifting the pool within the slab keeps it, moving it across the floor does
// not.
TEST(RoomSurfaces, FloorCutsNotifyOnlyWhenTheyChange)
{
    SurfacesScene scene;
    ASSERT_NE(scene.entity, nullptr);
    objecttest::ObjectScene& objects = scene.world.scene;
    addCutModel(objects, "cut", 0.5f);
    arch::Object* pool = objects.place("cut", arch::ConstraintTypeWallCollision, math::Vector3<float>(2.0f, 2.0f, 0.5f));
    ASSERT_NE(pool, nullptr);
    scene.update(core::eEditionModeState3D);
    FloorCutsReader reader(*scene.entity);
    ASSERT_NEAR(polygonsArea(reader.read.get()), 1.0, 1e-4);
    ASSERT_EQ(reader.evaluations, 1);

    struct Move
    {
        const char* name;
        math::Vector3<float> by;
        int evaluations;
    };
    const Move rows[] = {{"lifted 10 cm, still through the slab", {0.0f, 0.0f, 0.1f}, 1},
                         {"moved 50 cm across the floor", {0.5f, 0.0f, 0.0f}, 2}};
    for (const Move& row : rows)
    {
        SCOPED_TRACE(row.name);
        math::Transform3 moved = pool->transform();
        moved.position = moved.position + row.by;
        objects.edit([&] { pool->setTransform(moved); });
        ASSERT_NEAR(pool->getWorldBottom(), moved.position.z - 1.2f, 1e-4f);
        scene.update(core::eEditionModeState3D);
        EXPECT_NEAR(polygonsArea(reader.read.get()), 1.0, 1e-4);
        EXPECT_EQ(reader.evaluations, row.evaluations);
    }
}
} // namespace roomsurfacestest

namespace roomsurfacestest
{
// A counter-clockwise outline of the given number of points on a circle of
// 5 m, waving by half a metre: sound, its edges short and nearly aligned.
math::Ring2<float> wavyCircle(int points)
{
    math::Ring2<float> ring;
    for (int index = 0; index < points; ++index)
    {
        const float angle = 2.0f * float(M_PI) * float(index) / float(points);
        const float radius = 5.0f + 0.5f * std::sin(12.0f * angle);
        ring.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return ring;
}

struct AboveRow
{
    const char* name;
    std::vector<math::Vector2<float>> outline;
    bool cuts;
};

// A room standing on the slab top takes its floor out of it only when its
// outline is sound: a self-crossing one would make the overlay meaningless and
// cuts nothing.
TEST(RoomSurfaces, OnlyASoundRoomAboveCutsTheSlabTop)
{
    // A curved wall: many short, nearly aligned edges.
    std::vector<math::Vector2<float>> roundAbove;
    for (const math::Vector2<float>& point : wavyCircle(360))
        roundAbove.emplace_back(2.0f + 0.3f * point.x, 2.0f + 0.3f * point.y);
    const AboveRow rows[] = {
        {"square", {{1.0f, 1.0f}, {3.0f, 1.0f}, {3.0f, 3.0f}, {1.0f, 3.0f}}, true},
        {"L shape", {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 2.0f}, {2.0f, 2.0f}, {2.0f, 4.0f}, {0.0f, 4.0f}}, true},
        {"bow tie", {{0.0f, 0.0f}, {4.0f, 4.0f}, {4.0f, 0.0f}, {0.0f, 3.0f}}, false},
        {"round, 360 points", roundAbove, true},
    };
    for (const AboveRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SurfacesScene scene;
        ASSERT_NE(scene.entity, nullptr);
        const float slabTop = scene.room->getHeight() + scene.room->topSlabThickness();
        const arch::Room* above = drawOutlineRoom(scene.world, row.outline, slabTop);
        ASSERT_NE(above, nullptr);
        ASSERT_FALSE(above->getGeometry().empty());
        scene.update(core::eEditionModeState3D);
        ASSERT_TRUE(scene.entity->part(SurfacedRoom::ePartTopSlabTop)->isVisible());
        const double whole = polygonsArea(math::MultiPolygon2{scene.room->getTopSlabGeometry()});
        const double cut = row.cuts ? polygonsArea(above->getGeometry()) : 0.0;
        ASSERT_TRUE(!row.cuts || cut > 1.0);
        EXPECT_NEAR(signedPlanArea(surfaceMesh(*scene.entity, SurfacedRoom::ePartTopSlabTop)), whole - cut,
                    1e-4 * whole);
    }
}

struct OutlineRow
{
    const char* name;
    math::Ring2<float> ring;
    bool valid;
};

// The outline check on its own, with the shapes a room's outline cannot take
// through the plan (clockwise, empty, flat).
TEST(RoomSurfaces, OutlineCheckRefusesCrossingClockwiseAndFlatRings)
{
    const math::Ring2<float> round = wavyCircle(1000);
    const OutlineRow rows[] = {
        {"counter-clockwise square", {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}, true},
        {"points in the middle of sides", {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}},
         true},
        {"clockwise square", {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}}, false},
        {"bow tie, larger lobe counter-clockwise", {{0.0f, 0.0f}, {0.0f, 3.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}}, false},
        {"side touching another inside", {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {2.0f, 0.0f}, {0.0f, 4.0f}},
         false},
        {"empty", {}, false},
        {"flat", {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}}, false},
        {"wavy circle of 1,000 points", round, true},
        {"wavy circle of 1,000 points, clockwise", math::Ring2<float>(round.rbegin(), round.rend()), false},
        {"half a millimetre square", {{0.0f, 0.0f}, {0.0005f, 0.0f}, {0.0005f, 0.0005f}, {0.0f, 0.0005f}}, false},
    };
    for (const OutlineRow& row : rows)
        EXPECT_EQ(core::roomsurfaces::isValidOuterRing(row.ring), row.valid) << row.name;
}
} // namespace roomsurfacestest
