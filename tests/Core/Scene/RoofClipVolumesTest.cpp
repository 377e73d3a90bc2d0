// The scene manager's roof query: the cut and side volumes of the roof
// objects over a box, and walls and a room cut under a roof from end to end.
#include "SceneManagerFixture.h"

#include "Entities/RoofTestMeshes.h"

#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/Boolean3D.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Math/PolygonBooleans.h"
#include "Math/Quaternion.h"
#include "Utilities/DirtySlotProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace roofclipvolumestest
{
using rooftest::quad;
using rooftest::Triangles;
using rooftest::V3;
using Volumes = std::vector<math::ConvexVolume>;

// A gable roof model: ridge along y at x = 0, `ridge` above the eaves at
// z = 0 on x = -3 and x = 3, from y = -2 to 2 (or y0 to y1).
struct GableRoof
{
    float halfWidth = 3.0f;
    float y0 = -2.0f;
    float y1 = 2.0f;
    float ridge = 1.5f;

    std::vector<Triangles> pans() const
    {
        return {quad(V3(-halfWidth, y0, 0), V3(0, y0, ridge), V3(0, y1, ridge), V3(-halfWidth, y1, 0)),
                quad(V3(0, y0, ridge), V3(halfWidth, y0, 0), V3(halfWidth, y1, 0), V3(0, y1, ridge))};
    }
    // The roof surface's height over x, from the eaves.
    float heightAt(float x) const { return ridge * (1.0f - std::fabs(x) / halfWidth); }
};

// The scene manager of a started application, whose mesh manager serves
// in-memory models, and a new site.
class RoofQueryScene
{
public:
    RoofQueryScene()
    {
        engine3D::MeshManager::getInstance()->addFileHandler(&models);
        site = &harness.createSite();
    }

    // The roof's pans as its "b_roof" volumes and, drawn, as its body.
    void addRoof(const std::string& id, const GableRoof& roof)
    {
        const std::vector<Triangles> pans = roof.pans();
        models.add(id, rooftest::triangleMesh("b_roof", pans, true));
        Triangles drawn;
        for (const Triangles& pan : pans)
            drawn.insert(drawn.end(), pan.begin(), pan.end());
        models.add(id, rooftest::triangleMesh("toiture", {drawn}, true));
    }
    arch::Object* place(const std::string& id, arch::EConstraintType type, const V3& position)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = id;
        snapshot.constraintType = type;
        arch::Object* object = site->currentStoreyNode()->createObject(snapshot, false);
        object->setTransformValue(math::Transform3(position, math::Quaternion::IDENTITY, V3(1, 1, 1)));
        return object;
    }
    arch::Storey& storey() { return *site->currentStoreyNode()->storey(); }
    core::SceneManager& manager() { return harness.sceneManager(); }
    // A closed square of walls 2.5 high and 0.2 thick, with its room.
    arch::Room* drawRoom(float x0, float y0, float size, float altitude = 0.0f)
    {
        core::Application& application = harness.application();
        application.beginCommandGroup("RoofClipVolumes::room", false);
        arch_test::PlanBuilder builder(storey());
        arch::NodeList* contour = builder.draw(
            {{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}, true, 2.5f, 0.2f, altitude});
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        arch::Room* room = storey().createRoom(snapshot);
        application.endCommandGroup();
        room->setIsCeilingVisibleWithoutCommand(true);
        return room;
    }

    // Outlives the harness, whose mesh manager holds it.
    objecttest::InMemoryModels models;
    scenetest::SceneManagerHarness harness;
    core::ArchitectureSite* site = nullptr;
};

math::AABB3 box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return math::AABB3(V3(x0, y0, z0), V3(x1, y1, z1));
}

// The query's two lists for the roof, with the three flags.
struct Query
{
    Volumes cuts;
    Volumes sides;
};

Query ask(RoofQueryScene& scene, const std::vector<arch::Object*>& objects, const math::AABB3& where, int flags)
{
    Query query;
    scene.manager().collectRoofClipVolumes(objects, where, flags & 1, flags & 2, flags & 4, query.cuts, query.sides);
    return query;
}

enum Flags
{
    kNone = 0,
    kHorizontalCut = 1,
    kIncludeLowObjects = 2,
    kWithSideVolumes = 4,
};

// One planes entry of the pan: its plane and one outward vertical plane per
// edge of its plan outline, each of them facing away from the pan's middle.
void expectPanVolume(const math::ConvexVolume& planes, const math::Plane& first, const math::Vector2<float>& middle,
                     const char* what)
{
    ASSERT_GE(planes.size(), 4u) << what;
    EXPECT_EQ(first, planes[0]) << what;
    for (size_t i = 1; i < planes.size(); ++i)
    {
        EXPECT_EQ(0.0f, planes[i].normal.z) << what << " " << i;
        EXPECT_NEAR(1.0f, planes[i].normal.length(), 1e-5f) << what << " " << i;
        EXPECT_LT(planes[i].distance(V3(middle.x, middle.y, 0.0f)), -0.5f) << what << " " << i;
    }
}

class RoofClipVolumes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.addRoof("gable", roof);
        room = scene.drawRoom(-2.0f, -1.0f, 2.0f, kRoofBottom);
        object = scene.place("gable", arch::ConstraintTypeRoof, V3(0, 0, kRoofBottom));
        entity = objecttest::ObjectScene::entityOf(object);
        ASSERT_NE(entity, nullptr);
        for (const core::Boolean3D& volume : entity->getModelBooleans())
            planes.push_back(volume.getTransformedPlane(entity->getTransform()));
        ASSERT_EQ(2u, planes.size());
    }
    math::Plane negated(const math::Plane& plane) const { return math::Plane(-plane.normal, -plane.d); }

    static constexpr float kRoofBottom = 0.02f;
    const GableRoof roof;
    RoofQueryScene scene;
    arch::Room* room = nullptr;
    arch::Object* object = nullptr;
    core::ObjectEntity* entity = nullptr;
    std::vector<math::Plane> planes;
    // The middles of the two pans in plan.
    const math::Vector2<float> middles[2] = {{-1.5f, 0.0f}, {1.5f, 0.0f}};
};

// Which roofs a query takes, by the box and the flags.
TEST_F(RoofClipVolumes, RoofsMeetingTheBox)
{
    struct Case
    {
        const char* what;
        math::AABB3 where;
        int flags;
        size_t cuts;
    };
    const Case cases[] = {
        {"over the roof's bottom", box(-1, -1, 0, 1, 1, 3), kNone, 2},
        {"touching the roof's face x = 3", box(3, -1, 0, 4, 1, 3), kNone, 2},
        {"just apart from it", box(3.01f, -1, 0, 4, 1, 3), kNone, 0},
        {"bottom at the roof's bottom", box(-1, -1, kRoofBottom, 1, 1, 3), kNone, 0},
        {"bottom 0.0009 under it", box(-1, -1, kRoofBottom - 0.0009f, 1, 1, 3), kNone, 0},
        {"bottom at it, low objects taken", box(-1, -1, kRoofBottom, 1, 1, 3), kIncludeLowObjects, 2},
        {"bottom at it, cut horizontally", box(-1, -1, kRoofBottom, 1, 1, 3), kHorizontalCut, 2},
        {"an inverted box", box(1, 1, 3, -1, -1, 0), kIncludeLowObjects, 0},
    };
    for (const Case& c : cases)
    {
        const Query query = ask(scene, {object}, c.where, c.flags);
        EXPECT_EQ(c.cuts, query.cuts.size()) << c.what;
    }
}

// Without flags: per pan, its plane negated and its outline's edges; the side
// list takes the roof's clip volumes that the box meets.
TEST_F(RoofClipVolumes, CutVolumesAndClipVolumesWithoutFlags)
{
    const core::ObjectEntity::RoofClipVolumes& clipVolumes = entity->roofClipVolumes();
    ASSERT_FALSE(clipVolumes.empty());
    const Query query = ask(scene, {object}, box(-1, -1, 0, 1, 1, 3), kNone);
    ASSERT_EQ(2u, query.cuts.size());
    for (size_t pan = 0; pan < 2; ++pan)
        expectPanVolume(query.cuts[pan], negated(planes[pan]), middles[pan], "cut");
    // Above the pan is inside, below it outside.
    const float x = -1.5f;
    EXPECT_LT(query.cuts[0][0].distance(V3(x, 0, kRoofBottom + roof.heightAt(x) + 0.01f)), 0.0f);
    EXPECT_GT(query.cuts[0][0].distance(V3(x, 0, kRoofBottom + roof.heightAt(x) - 0.01f)), 0.0f);

    ASSERT_FALSE(query.sides.empty());
    EXPECT_LE(query.sides.size(), clipVolumes.size());
    for (const math::ConvexVolume& side : query.sides)
        EXPECT_TRUE(std::any_of(clipVolumes.begin(), clipVolumes.end(),
                                [&side](const core::ObjectEntity::RoofClipVolume& v) { return v.planes == side; }));
    // A corner of the roof away from its room meets none of them.
    const Query corner = ask(scene, {object}, box(2.5f, 1.5f, 0, 3, 2, 3), kNone);
    EXPECT_EQ(2u, corner.cuts.size());
    EXPECT_TRUE(corner.sides.empty());
}

// The side volumes are the cut volumes with the pan's plane as it is.
TEST_F(RoofClipVolumes, SideVolumesMirrorTheCutVolumes)
{
    const Query query = ask(scene, {object}, box(-1, -1, 0, 1, 1, 3), kWithSideVolumes);
    ASSERT_EQ(2u, query.cuts.size());
    ASSERT_EQ(2u, query.sides.size());
    for (size_t pan = 0; pan < 2; ++pan)
    {
        expectPanVolume(query.cuts[pan], negated(planes[pan]), middles[pan], "cut");
        expectPanVolume(query.sides[pan], planes[pan], middles[pan], "side");
        EXPECT_TRUE(std::equal(query.cuts[pan].begin() + 1, query.cuts[pan].end(), query.sides[pan].begin() + 1,
                               query.sides[pan].end()));
    }
}

// A horizontal cut: the single plane (0, 0, -1, -0) per pan, and the pan's
// volume on the side list only when the roof reaches below the box.
TEST_F(RoofClipVolumes, HorizontalCut)
{
    for (const float bottom : {0.0f, 0.5f})
    {
        SCOPED_TRACE(bottom);
        const Query query = ask(scene, {object}, box(-1, -1, bottom, 1, 1, 3), kHorizontalCut);
        ASSERT_EQ(2u, query.cuts.size());
        for (const math::ConvexVolume& cut : query.cuts)
        {
            ASSERT_EQ(1u, cut.size());
            EXPECT_EQ(V3(0, 0, -1), cut[0].normal);
            EXPECT_EQ(0.0f, cut[0].d);
            EXPECT_TRUE(std::signbit(cut[0].d));
        }
        if (bottom < kRoofBottom)
        {
            EXPECT_TRUE(query.sides.empty());
            continue;
        }
        ASSERT_EQ(2u, query.sides.size());
        for (size_t pan = 0; pan < 2; ++pan)
            expectPanVolume(query.sides[pan], planes[pan], middles[pan], "side");
    }
}

// Objects of other types, even with the same model, never give a volume;
// the outputs are only appended to; the box query finds the storey's roof.
TEST_F(RoofClipVolumes, OtherTypesAndAppending)
{
    std::vector<arch::Object*> others;
    for (const arch::EConstraintType type : {arch::ConstraintTypeWallCollision, arch::ConstraintTypeCarpet,
                                             arch::ConstraintTypeHole, arch::eConstraintTypeChimney,
                                             arch::eConstraintTypeDormer, arch::ConstraintTypeRoomCeiling})
        others.push_back(scene.place("gable", type, V3(0, 0, 0.5f)));
    const math::ConvexVolume caller = {math::Plane(V3(0, 0, 1), -1.0f)};
    for (int flags = 0; flags < 8; ++flags)
    {
        SCOPED_TRACE(flags);
        Query query = ask(scene, others, box(-1, -1, 0, 1, 1, 3), flags);
        EXPECT_TRUE(query.cuts.empty());
        EXPECT_TRUE(query.sides.empty());

        Volumes cuts = {caller};
        Volumes sides = {caller, caller};
        scene.manager().collectRoofClipVolumesInBox(box(-1, -1, 0, 1, 1, 3), flags & 1, flags & 2, flags & 4, cuts,
                                                    sides);
        query = ask(scene, {object}, box(-1, -1, 0, 1, 1, 3), flags);
        ASSERT_EQ(1 + query.cuts.size(), cuts.size());
        ASSERT_EQ(2 + query.sides.size(), sides.size());
        EXPECT_EQ(caller, cuts[0]);
        EXPECT_EQ(caller, sides[1]);
        EXPECT_TRUE(std::equal(query.cuts.begin(), query.cuts.end(), cuts.begin() + 1));
        EXPECT_TRUE(std::equal(query.sides.begin(), query.sides.end(), sides.begin() + 2));
    }
}
// The points of a part's first renderable, three per triangle.
std::vector<V3> trianglesOf(const core::SubEntity* part)
{
    std::vector<V3> points;
    const engine3D::Renderable* renderable = part ? part->renderable(0) : nullptr;
    if (renderable && renderable->getVertexData())
        renderable->getVertexData()->appendTriangles(points);
    return points;
}

// The gable roof over the 4 m room drawn from (-2, 0): its pans reach past
// the room's walls from y = -1 to 5.
GableRoof roofOverTheRoom()
{
    GableRoof roof;
    roof.y0 = -1.0f;
    roof.y1 = 5.0f;
    return roof;
}

// Four walls and their room under a gable roof whose eaves come down below
// the walls' tops: the walls and the room's top slab lose what lies above
// the pans, and nothing more.
TEST(RoofCutsEndToEnd, WallsAndRoomTopUnderAGableRoof)
{
    RoofQueryScene scene;
    const GableRoof roof = roofOverTheRoom();
    scene.addRoof("gable", roof);
    const float bottom = 2.0f;
    const auto surface = [&](float x) { return bottom + roof.heightAt(x); };
    // The highest a point may reach: the pans' outlines grow by 0.001, so
    // within 0.001 of the ridge either pan's plane, carried on, bounds it.
    const auto roofTop = [&](float x) {
        const float left = x <= 0.0011f ? bottom + roof.ridge * (1.0f + x / roof.halfWidth) : -1.0f;
        const float right = x >= -0.0011f ? bottom + roof.ridge * (1.0f - x / roof.halfWidth) : -1.0f;
        return std::max(left, right);
    };
    arch::Room* room = scene.drawRoom(-2.0f, 0.0f, 4.0f);
    scene.place("gable", arch::ConstraintTypeRoof, V3(0, 0, bottom));
    scene.manager().cameraManager()->setPerspectiveCameraState(core::FPSCamera);
    scene.harness.frameIn(core::eEditionModeState3D);
    scene.harness.frame();

    // Walls: every point stays under the roof, and the walls reach the pans
    // exactly: the eaves wall at x = 2 on its outer face, the gable walls
    // where they meet its inner face.
    const std::vector<arch::Wall*>& walls = scene.storey().walls();
    ASSERT_FALSE(walls.empty());
    size_t vertexCount = 0;
    float outerTop = -1.0f;
    float innerTop = -1.0f;
    for (const arch::Wall* wall : walls)
    {
        const core::WallEntity* entity = scene.site->getWallEntity(wall);
        ASSERT_NE(entity, nullptr);
        for (int face = 0; face < core::WallEntity::kFaceCount; ++face)
            for (const V3& p : trianglesOf(entity->face(face)))
            {
                ++vertexCount;
                EXPECT_LE(p.z, roofTop(p.x) + 1e-4f) << face << ": " << p.x << ", " << p.y << ", " << p.z;
                if (p.x > 2.1f - 1e-4f)
                    outerTop = std::max(outerTop, p.z);
                if (p.x > 1.9f - 1e-4f && p.x < 1.9f + 1e-4f)
                    innerTop = std::max(innerTop, p.z);
            }
    }
    EXPECT_GT(vertexCount, 0u);
    EXPECT_NEAR(surface(2.1f), outerTop, 1e-4f);
    EXPECT_NEAR(surface(1.9f), innerTop, 1e-4f);

    // The room's top slab: cut where the pans come down below it, along the
    // line |x| = xCut where the roof meets the slab's height.
    const float top = room->getHeight() + room->topSlabThickness();
    const float xCut = roof.halfWidth * (1.0f - (top - bottom) / roof.ridge);
    const core::RoomEntity* entity = scene.site->getRoomEntity(room);
    ASSERT_NE(entity, nullptr);
    ASSERT_TRUE(entity->part(core::RoomEntity::ePartTopSlabTop)->isVisible());
    const std::vector<V3> slab = trianglesOf(entity->part(core::RoomEntity::ePartTopSlabTop));
    ASSERT_FALSE(slab.empty());
    float reach = 0.0f;
    for (const V3& p : slab)
    {
        EXPECT_NEAR(top, p.z, 1e-5f);
        reach = std::max(reach, std::fabs(p.x));
    }
    EXPECT_NEAR(xCut, reach, 1e-4f);

    // The model's own clipped slab top, through the roof clipper.
    float modelReach = 0.0f;
    double modelArea = 0.0;
    for (const math::Polygon3& triangle : room->getClippedTopSlabTop())
    {
        ASSERT_EQ(3u, triangle.outer.size());
        const V3& a = triangle.outer[0];
        const V3& b = triangle.outer[1];
        const V3& c = triangle.outer[2];
        for (const V3& p : triangle.outer)
        {
            EXPECT_NEAR(top, p.z, 1e-5f);
            modelReach = std::max(modelReach, std::fabs(p.x));
        }
        modelArea += 0.5 * std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) -
                                     (double(b.y) - a.y) * (double(c.x) - a.x));
    }
    EXPECT_NEAR(xCut, modelReach, 1e-4f);
    // The floor shape, a rectangle, keeps the strip |x| <= xCut.
    const math::MultiPolygon2& floor = room->getGeometry();
    ASSERT_EQ(1u, floor.size());
    math::AABB3 floorBox;
    for (const math::Vector2<float>& p : floor.front().outer)
        floorBox.merge(V3(p.x, p.y, 0));
    const math::Vector3<float> size = floorBox.size();
    ASSERT_NEAR(size.x * size.y, math::signedArea(floor.front().outer), 1e-4f);
    const float kept = std::min(floorBox.maximum.x, xCut) - std::max(floorBox.minimum.x, -xCut);
    EXPECT_NEAR(double(kept) * size.y, modelArea, 1e-3);
}
// Told at once when a wall's roof cut may have changed, without reading it
// again: counts the times.
class RoofCutWatcher
{
public:
    explicit RoofCutWatcher(const core::StructureEntity& entity) : mEntity(&entity) { value.get(); }
    size_t binding() { return mEntity->roofClipVolumes().second.size(); }
    void changed() {}
    void dirtied() { ++notifications; }

    int notifications = 0;

private:
    const core::StructureEntity* mEntity;

public:
    utilities::DirtySlotProperty<size_t, RoofCutWatcher, &RoofCutWatcher::binding, &RoofCutWatcher::changed,
                                 &RoofCutWatcher::dirtied>
        value{this};
};

// Opening a command group adds the side volumes of the roofs: the walls and
// the room under the roof follow it, while those far from every roof do not
// even ask again (with many rooms, every wall asking made the first frame of
// each edit slow).
TEST(RoofCutsEndToEnd, ACommandGroupReachesOnlyTheStructuresUnderARoof)
{
    RoofQueryScene scene;
    const GableRoof roof = roofOverTheRoom();
    scene.addRoof("gable", roof);
    arch::Room* under = scene.drawRoom(-2.0f, 0.0f, 4.0f);
    arch::Room* far = scene.drawRoom(30.0f, 0.0f, 4.0f);
    scene.place("gable", arch::ConstraintTypeRoof, V3(0, 0, 2.0f));
    scene.manager().cameraManager()->setPerspectiveCameraState(core::FPSCamera);
    scene.harness.frameIn(core::eEditionModeState3D);
    scene.harness.frame();

    const std::vector<arch::Wall*> walls = scene.storey().walls();
    // The far room's walls stand beyond x = 20.
    const auto isUnder = [](const arch::Wall* wall) { return wall->aabb().maximum.x < 20.0f; };
    ASSERT_TRUE(std::any_of(walls.begin(), walls.end(), isUnder));
    ASSERT_FALSE(std::all_of(walls.begin(), walls.end(), isUnder));
    std::vector<std::unique_ptr<RoofCutWatcher>> watchers;
    for (const arch::Wall* wall : walls)
    {
        const core::WallEntity* entity = scene.site->getWallEntity(wall);
        ASSERT_NE(entity, nullptr);
        watchers.push_back(std::make_unique<RoofCutWatcher>(*entity));
    }
    const core::RoomEntity* underEntity = scene.site->getRoomEntity(under);
    const core::RoomEntity* farEntity = scene.site->getRoomEntity(far);
    ASSERT_TRUE(underEntity && farEntity);
    const unsigned underBuilds = underEntity->threeDSubEntitiesDirty.get();
    const unsigned farBuilds = farEntity->threeDSubEntitiesDirty.get();

    scene.harness.application().beginCommandGroup("RoofCutsEndToEnd::edit", false);
    scene.harness.frame();
    int underNotified = 0;
    for (size_t i = 0; i < walls.size(); ++i)
    {
        SCOPED_TRACE(i);
        if (isUnder(walls[i]))
            underNotified += watchers[i]->notifications;
        else
            EXPECT_EQ(watchers[i]->notifications, 0);
    }
    EXPECT_GT(underNotified, 0);
    EXPECT_NE(underEntity->threeDSubEntitiesDirty.get(), underBuilds);
    EXPECT_EQ(farEntity->threeDSubEntitiesDirty.get(), farBuilds);
    scene.harness.application().endCommandGroup();
}
} // namespace roofclipvolumestest
