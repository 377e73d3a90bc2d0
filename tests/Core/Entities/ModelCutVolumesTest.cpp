/*
 * Follows cut volumes from catalogue meshes through the site's architecture to the roofs and rooms
 * that use them. The fixture registers two in-memory models, "gable" and "pool", and places
 * objects of those types without entities. The tests then read the volumes themselves, a roof's
 * pan planes, outlines and constraint surfaces, and a room's area. The load counters of the
 * in-memory models show when a model is read and how often.
 */
#include "ObjectEntityFixture.h"
#include "PlanBuilder.h"
#include "RoofTestMeshes.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/NodeList.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Math/Matrix4.h"
#include "Math/PolygonBooleans.h"
#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace modelcutvolumestest
{
using objecttest::ObjectScene;
using rooftest::V3;

// The site's model reads the catalogue models' cut volumes from the boolean
// manager, which the site installed; the models are served in memory, and
// no object gets an entity, so only the volume source loads them.
class ModelCutVolumes : public ::testing::Test
{
protected:
    ModelCutVolumes()
    {
        const auto noEntity = [](arch::Element*, core::StoreyNode*) -> core::ElementEntity* { return nullptr; };
        // Has to be in place before the first place() call, or the load counts could include loads
        // made for an entity.
        scene.node().setEntityCreator(arch::eElementTypeObject, noEntity);
        // The three meshes added under "gable" form one model, and their order is the order of its
        // volumes: tests take 0 and 1 as the pans and 2 as the floor.
        scene.models.add("gable", rooftest::triangleMesh("b_roof_left", {rooftest::gableLeftPan()}));
        scene.models.add("gable", rooftest::triangleMesh("b_roof_right", {rooftest::gableRightPan()}));
        scene.models.add("gable", rooftest::triangleMesh("b_piscine", {rooftest::flatRectangle(0, 0, 1, 2, 0)}));
        scene.models.add("pool", rooftest::triangleMesh("b_piscine", {rooftest::flatRectangle(-0.5f, -1, 0.5f, 1, 0)}));
    }
    ~ModelCutVolumes() override
    {
        // Re-reads the last object each turn and relies on the destruction shrinking the list. The
        // body of this destructor runs while the scene member is still whole.
        while (!scene.storey().objects().empty())
            scene.storey().destroyObjectWithoutCommand(scene.storey().objects().back());
    }

    // The local box is a fixed 4 by 4 by 1.2 whatever the model, so expected sizes in the tests
    // come from the meshes and not from this box.
    arch::Object* place(const std::string& typeName, const math::Transform3& world = math::Transform3(),
                        arch::EConstraintType type = arch::ConstraintTypeRoof)
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = typeName;
        snapshot.constraintType = type;
        snapshot.localBox = objecttest::box(-2, -2, 0, 2, 2, 1.2f);
        snapshot.transform = world;
        return scene.storey().createObjectWithoutCommand(snapshot);
    }

    ObjectScene scene;
};

TEST_F(ModelCutVolumes, TheSiteAnswersThroughTheBooleanManager)
{
    const std::vector<arch::CutVolume> volumes = scene.architecture().cutVolumes("gable");
    ASSERT_EQ(3u, volumes.size());
    const char* names[] = {"b_roof_left", "b_roof_right", "b_piscine"};
    // The type follows from the mesh name: the "b_roof_" meshes become roof pans and "b_piscine" a
    // floor.
    const int types[] = {arch::eCutVolumeRoofPan, arch::eCutVolumeRoofPan, arch::eCutVolumeFloor};
    for (size_t i = 0; i < volumes.size(); ++i)
    {
        EXPECT_EQ(names[i], volumes[i].name);
        EXPECT_EQ(types[i], volumes[i].type) << names[i];
        ASSERT_EQ(1u, volumes[i].polygons.size()) << names[i];
        ASSERT_EQ(1u, volumes[i].footprint.size()) << names[i];
        // Each pan covers 8 seen from above and the pool rectangle 1 by 2. The area is signed, so
        // this also demands that outer rings run counter-clockwise.
        EXPECT_NEAR(i < 2 ? 8.0f : 2.0f, math::signedArea(volumes[i].footprint[0].outer), 1e-4f) << names[i];
    }
    EXPECT_TRUE(scene.architecture().cutVolumes("unknown").empty());
    // One load served all three volumes; the query for "unknown" counts under its own id.
    EXPECT_EQ(1, scene.models.loads["gable"]);
}

TEST_F(ModelCutVolumes, PlanesAndGrownOutlinesOfThePanVolumesOnly)
{
    arch::Object* gable = place("gable");
    ASSERT_EQ(2u, gable->roofPanPlanes().size());
    ASSERT_EQ(2u, gable->roofPanOutlines().size());
    // The opposite signs of x tell the left pan from the right, which fixes the order of the
    // planes.
    EXPECT_NEAR(-0.5f, gable->roofPanPlanes()[0].normal.x, 1e-6f);
    EXPECT_NEAR(0.5f, gable->roofPanPlanes()[1].normal.x, 1e-6f);
    for (const math::MultiPolygon2& outline : gable->roofPanOutlines())
    {
        ASSERT_EQ(1u, outline.size());
        // A pan's 2 by 4 footprint grown by 0.1 on every side is 2.2 by 4.2, an area of 9.24.
        EXPECT_NEAR(2.2f * 4.2f, math::signedArea(outline[0].outer), 1e-4f);
    }
    // This object is placed as a roof too, but its only volume is a floor, so it has no pan
    // planes.
    arch::Object* plain = place("pool");
    EXPECT_TRUE(plain->roofPanPlanes().empty());
}

// The pan surfaces are named after the volumes and lie on the pans placed by
// the roof's world transform.
TEST_F(ModelCutVolumes, PanSurfacesLieOnThePlacedPans)
{
    const math::Quaternion quarterTurn = math::Quaternion::fromAxisAngle(V3(0, 0, 1), static_cast<float>(M_PI) / 2);
    // The identity, a plain shift, and a quarter turn with uneven scale. Under uneven scale a
    // normal cannot be turned like an ordinary direction, so the last one catches a plane
    // transformed that way.
    const math::Transform3 worlds[] = {
        math::Transform3(),
        math::Transform3(V3(3, -2, 1.5f), math::Quaternion::IDENTITY, V3(1, 1, 1)),
        math::Transform3(V3(-1, 2, 0), quarterTurn, V3(1.5f, 0.5f, 0.75f)),
    };
    const std::vector<arch::CutVolume> volumes = scene.architecture().cutVolumes("gable");
    for (const math::Transform3& world : worlds)
    {
        arch::Object* gable = place("gable", world);
        std::vector<arch::ConstraintSurface> surfaces;
        gable->getConstraintSurfaces(surfaces);
        ASSERT_EQ(21u, surfaces.size());
        for (size_t i = 0; i < 2; ++i)
        {
            // The three volume surfaces come last, after 18 others, in the order of the volumes:
            // pans at 18 and 19, floor at 20.
            const arch::ConstraintSurface& surface = surfaces[18 + i];
            EXPECT_EQ("Boolean_" + volumes[i].name, surface.id);
            // Works on a copy, as the volume's plane in model space is needed again for the next
            // world.
            math::Plane expected = volumes[i].plane;
            expected.transform(world.toMatrix());
            EXPECT_NEAR(0.0f, (surface.plane.normal - expected.normal).length(), 1e-5f) << surface.id;
            EXPECT_NEAR(expected.d, surface.plane.d, 1e-4f) << surface.id;
            ASSERT_EQ(1u, surface.polygons.size());
            for (const V3& corner : surface.polygons[0].outer)
                EXPECT_NEAR(0.0f, surface.plane.distance(corner), 1e-4f) << surface.id;
        }
        EXPECT_EQ("Boolean_b_piscine", surfaces[20].id);
    }
}

TEST_F(ModelCutVolumes, APoolComesOffTheRoomAtTheFirstRead)
{
    arch::NodeList* contour = nullptr;
    arch::Room* room = nullptr;
    scene.edit([&] {
        arch_test::PlanBuilder builder(scene.storey());
        arch_test::PlanBuilder::Line line;
        line.points = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
        line.closed = true;
        contour = builder.draw(line);
        arch::RoomSnapshot snapshot;
        // The room refers to its contour by id, so the contour has to be drawn first.
        snapshot.contourId = contour->getId();
        room = scene.storey().createRoom(snapshot);
    });
    ASSERT_NE(nullptr, room);
    // Read before the pool is placed, as the baseline for the area below.
    const float gross = room->getIndoorAreaSize();
    arch::Object* pool = place("pool", math::Transform3(V3(2, 2, 0), math::Quaternion::IDENTITY, V3(1, 1, 1)),
                               arch::ConstraintTypeWallCollision);
    arch::ObjectConstraint record;
    record.nodeList = contour;
    // Ties the pool to the room's contour. Placed at (2, 2) it spans 1.5 to 2.5 by 1 to 3, wholly
    // inside the 4 by 4 room.
    pool->setConstraintWithoutCommand(record);
    EXPECT_EQ(nullptr, ObjectScene::entityOf(pool));
    // Placing and constraining the pool loaded nothing. Indexing the map adds a zero for an id
    // that has no count yet.
    EXPECT_EQ(0, scene.models.loads["pool"]);
    // This read is what loads the model, and the whole 1 by 2 rectangle comes off the area.
    EXPECT_NEAR(gross - 2.0f, room->getIndoorAreaExcludingBooleansSize(), 1e-3f);
    EXPECT_EQ(1, scene.models.loads["pool"]);
}
} // namespace modelcutvolumestest
