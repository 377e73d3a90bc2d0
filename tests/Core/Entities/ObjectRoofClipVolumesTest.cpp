// The cutting data of roof objects: the pans split by the rooms under a roof,
// and the convex volumes of the roof's own rooms, of roof windows set in it,
// and of the roof under a chimney.
#include "ClipperUnionArea.h"
#include "LogCapture.h"
#include "RoofTestMeshes.h"
#include "RoomEntityFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Core/Entities/Boolean3D.h"
#include "Math/PolygonBooleans.h"
#include "Math/Quaternion.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace objectroofclipvolumestest
{
using core::ObjectEntity;
using rooftest::quad;
using rooftest::Triangles;
using rooftest::V3;

// A gable roof, ridge along y at x = 0 and `ridge` above the eaves, eaves at
// z = 0 on x = -halfWidth and x = halfWidth, from y0 to y1.
struct Gable
{
    float halfWidth = 4.0f;
    float y0 = -1.0f;
    float y1 = 5.0f;
    float ridge = 4.0f;

    Triangles left() const
    {
        return quad(V3(-halfWidth, y0, 0), V3(0, y0, ridge), V3(0, y1, ridge), V3(-halfWidth, y1, 0));
    }
    Triangles right() const
    {
        return quad(V3(0, y0, ridge), V3(halfWidth, y0, 0), V3(halfWidth, y1, 0), V3(0, y1, ridge));
    }
    // The height of the roof surface over the plan point, from the eaves.
    float heightAt(float x) const { return ridge * (1.0f - std::fabs(x) / halfWidth); }
};

// The flat rectangle |x| <= hx, |y| <= hy at z = 0, counter-clockwise from
// above: a roof window's pane in its model.
Triangles pane(float hx, float hy)
{
    return rooftest::flatRectangle(-hx, -hy, hx, hy, 0.0f);
}

math::Transform3 placed(const V3& position, float yawAboutY = 0.0f, const V3& scale = V3(1, 1, 1))
{
    return math::Transform3(position, math::Quaternion::fromAxisAngle(V3(0, 1, 0), yawAboutY), scale);
}

float degrees(float value)
{
    return value * static_cast<float>(M_PI) / 180.0f;
}

// A room scene serving roof, window and chimney models.
class RoofScene
{
public:
    // A roof model: its pans as the "b_roof" volumes, the same pans drawn,
    // and a drawn sliver at x in [8, 9] that widens the object's box past
    // the pans.
    void addRoof(const std::string& id, const std::vector<Triangles>& pans)
    {
        rooms.scene.models.add(id, rooftest::triangleMesh("b_roof", pans, true));
        Triangles drawn = {V3(8, 0, 0), V3(9, 0, 0), V3(9, 0.1f, 0.1f)};
        for (const Triangles& pan : pans)
            drawn.insert(drawn.end(), pan.begin(), pan.end());
        rooms.scene.models.add(id, rooftest::triangleMesh("toiture", {drawn}, true));
    }
    // A window: a pane of 0.6 x 0.8 as its cut volume, and a drawn frame from
    // z = bottom to 0.05 in its model.
    void addWindow(const std::string& id, float bottom)
    {
        rooms.scene.models.add(id, rooftest::triangleMesh("b_window", {pane(0.3f, 0.4f)}, true));
        const Triangles frame = {V3(-0.3f, -0.4f, bottom), V3(0.3f, -0.4f, 0), V3(0.3f, 0.4f, 0.05f)};
        rooms.scene.models.add(id, rooftest::triangleMesh("frame", {frame}, true));
    }
    void addBox(const std::string& id)
    {
        const Triangles body = {V3(-0.3f, -0.3f, 0), V3(0.3f, -0.3f, 0), V3(0.3f, 0.3f, 3.0f)};
        rooms.scene.models.add(id, rooftest::triangleMesh("body", {body}, true));
    }
    arch::Object* place(const std::string& id, arch::EConstraintType type, const math::Transform3& world)
    {
        arch::Object* object = rooms.scene.place(id, type);
        object->setTransformValue(world);
        return object;
    }
    ObjectEntity& entityOf(const arch::Object* object) { return *objecttest::ObjectScene::entityOf(object); }
    arch::Room* room(float x0, float size, float altitude = 0.0f, float height = 2.5f)
    {
        arch::Room* drawn = rooms.drawRoom(x0, size, altitude, height);
        drawn->setIsCeilingVisibleWithoutCommand(true);
        return drawn;
    }

    roomtest::RoomScene rooms;
};

std::vector<const ObjectEntity::RoofClipVolume*> volumesOf(const ObjectEntity::RoofClipVolumes& volumes,
                                                           const arch::Object* object)
{
    std::vector<const ObjectEntity::RoofClipVolume*> found;
    for (const ObjectEntity::RoofClipVolume& volume : volumes)
        if (volume.object == object)
            found.push_back(&volume);
    return found;
}

bool inSomeVolume(const ObjectEntity::RoofClipVolumes& volumes, const V3& point)
{
    for (const ObjectEntity::RoofClipVolume& volume : volumes)
        if (volume.contains(point))
            return true;
    return false;
}

double areaOf(const math::MultiPolygon2& polygons)
{
    double area = 0.0;
    for (const math::Polygon2& polygon : polygons)
        area += math::signedAreaInDouble(polygon.outer);
    return area;
}

// The area of the outlines' intersection, measured by the outside clipper.
double intersectionArea(const std::vector<math::Vector2<float>>& a, const std::vector<math::Vector2<float>>& b)
{
    ClipperLib::Paths subject;
    ClipperLib::Paths clip;
    clippertest::addClipperPath(a, subject);
    clippertest::addClipperPath(b, clip);
    return clippertest::clipperResultArea(subject, clip, ClipperLib::ctIntersection);
}

// Two rooms under the roof, one beside it whose box meets the roof's box but
// whose outline misses the pans, and one above the roof: the entries follow
// the node lists, the room above is neither listed nor taken from the rest,
// and every pan is shared out whole among the entries.
TEST(RoofBooleansByRoom, EntriesFollowTheRoomsAndShareOutEveryPan)
{
    RoofScene scene;
    const Gable gable;
    scene.addRoof("gable", {gable.left(), gable.right()});
    arch::Room* left = scene.room(-4.0f, 3.5f);
    arch::Room* right = scene.room(0.5f, 3.5f);
    arch::Room* beside = scene.room(6.5f, 1.5f);
    arch::Room* above = scene.room(-2.0f, 3.0f, 10.0f);
    arch::Object* roof = scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, 1)));
    ObjectEntity& entity = scene.entityOf(roof);

    const ObjectEntity::RoofBooleansByRooms& entries = entity.roofBooleansByRoom();
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(left, entries[0].room);
    EXPECT_EQ(right, entries[1].room);
    EXPECT_EQ(beside, entries[2].room);
    EXPECT_EQ(nullptr, entries[3].room);
    EXPECT_TRUE(entries[2].volumes.empty());

    const std::deque<core::Boolean3D>& pans = entity.getModelBooleans();
    ASSERT_EQ(2u, pans.size());
    ASSERT_EQ(1u, entries[0].volumes.size());
    EXPECT_EQ(&pans[0], entries[0].volumes[0].boolean);
    ASSERT_EQ(1u, entries[1].volumes.size());
    EXPECT_EQ(&pans[1], entries[1].volumes[0].boolean);
    ASSERT_EQ(2u, entries[3].volumes.size());

    const ObjectEntity::RoofBooleans& records = entity.roofBooleans();
    ASSERT_EQ(2u, records.size());
    // Each room's piece is its outline's overlap with its pan.
    EXPECT_NEAR(intersectionArea(records[0].ring2, left->contour()->externalPolygon()),
                areaOf(entries[0].volumes[0].multiPolygon), 1e-3);
    EXPECT_NEAR(intersectionArea(records[1].ring2, right->contour()->externalPolygon()),
                areaOf(entries[1].volumes[0].multiPolygon), 1e-3);
    // The room above overlaps both pans in plan: taken from the rest, it
    // would leave a part of every pan in no entry.
    ASSERT_GT(intersectionArea(records[0].ring2, above->contour()->externalPolygon()), 1.0);
    for (size_t pan = 0; pan < records.size(); ++pan)
    {
        double shared = 0.0;
        for (const ObjectEntity::RoofBooleansByRoom& entry : entries)
            for (const ObjectEntity::RoofBooleansByRoom::Volume& volume : entry.volumes)
                if (volume.boolean == &pans[pan])
                    shared += areaOf(volume.multiPolygon);
        EXPECT_NEAR(math::signedAreaInDouble(records[pan].ring2), shared, 2e-3) << pan;
    }
}

TEST(RoofBooleansByRoom, OnlyRoofsAreSplit)
{
    RoofScene scene;
    scene.addRoof("gable", {Gable().left(), Gable().right()});
    scene.room(-4.0f, 3.5f);
    for (const arch::EConstraintType type : {arch::eConstraintTypeChimney, arch::eConstraintTypeDormer,
                                             arch::ConstraintTypeCarpet, arch::ConstraintTypeHole})
    {
        arch::Object* object = scene.place("gable", type, placed(V3(0, 0, 1)));
        EXPECT_TRUE(scene.entityOf(object).roofBooleansByRoom().empty()) << arch::constraintTypeName(type);
    }
}

// The roof's own room gives volumes under its ceiling only while the ceiling
// shows and the room does not stand below the roof's bottom.
TEST(ObjectRoofClipVolumes, OwnRoomsUnderTheirCeiling)
{
    struct Case
    {
        const char* what;
        bool ceilingVisible;
        float roofBottom;
        bool volumes;
    };
    const Case cases[] = {
        {"ceiling shown", true, 0.0f, true},
        {"ceiling hidden", false, 0.0f, false},
        {"roof a hair above the floor", true, 0.0009f, true},
        {"roof above the floor", true, 0.0011f, false},
    };
    const Gable gable;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RoofScene scene;
        scene.addRoof("gable", {gable.left(), gable.right()});
        arch::Room* room = scene.room(-2.0f, 3.0f);
        room->setIsCeilingVisibleWithoutCommand(c.ceilingVisible);
        arch::Object* roof = scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, c.roofBottom)));
        const ObjectEntity::RoofClipVolumes& volumes = scene.entityOf(roof).roofClipVolumes();
        if (!c.volumes)
        {
            EXPECT_TRUE(volumes.empty());
            continue;
        }
        ASSERT_FALSE(volumes.empty());
        for (const ObjectEntity::RoofClipVolume& volume : volumes)
        {
            EXPECT_EQ(roof, volume.object);
            ASSERT_EQ(4u, volume.planes.size());
            EXPECT_EQ(math::Plane(V3(0, 0, 1), -2.5f), volume.planes[0]);
        }
        // Inside the room's walls, where the pan comes down below the
        // ceiling; and beyond the walls, under the pan.
        const float x = -1.9f;
        EXPECT_TRUE(inSomeVolume(volumes, V3(x, 1.5f, c.roofBottom + gable.heightAt(x) - 0.05f)));
        EXPECT_FALSE(inSomeVolume(volumes, V3(-3.0f, 1.5f, c.roofBottom + gable.heightAt(-3.0f) - 0.05f)));
        EXPECT_FALSE(inSomeVolume(volumes, V3(0.0f, 1.5f, 2.51f)));
    }
}

// A room whose outline reaches under the pan by a sliver: the piece bounds a
// volume only when its area exceeds 0.01.
TEST(ObjectRoofClipVolumes, SliversGiveNoVolume)
{
    struct Case
    {
        float overlap;
        bool volumes;
    };
    // The pan's outline ends at x = 4.0001 and the room's outer wall face is
    // 0.1 outside its drawn line; the overlap is 3.2 long.
    for (const Case& c : {Case{0.002f, false}, Case{0.006f, true}})
    {
        SCOPED_TRACE(c.overlap);
        RoofScene scene;
        scene.addRoof("gable", {Gable().left(), Gable().right()});
        scene.room(4.1001f - c.overlap, 3.0f);
        arch::Object* roof = scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, 0)));
        EXPECT_EQ(c.volumes, !scene.entityOf(roof).roofClipVolumes().empty());
    }
}

// A roof window set in a 45-degree pan cuts the roof only while it lies
// within 10 degrees of some pan.
TEST(ObjectRoofClipVolumes, RoofWindowsLieInAPan)
{
    struct Case
    {
        float tilt;
        size_t volumes;
    };
    const Case cases[] = {{0.0f, 0}, {-45.0f, 1}, {-37.0f, 1}, {-33.0f, 0}};
    const Gable gable;
    const V3 normal = V3(-1, 0, 1) * (1.0f / std::sqrt(2.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tilt);
        RoofScene scene;
        scene.addRoof("gable", {gable.left(), gable.right()});
        scene.addWindow("window", -0.05f);
        arch::Object* roof = scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, 0)));
        arch::Object* window = scene.place("window", arch::ConstraintTypeHole, placed(V3(-2, 0, 2), degrees(c.tilt)));
        const auto volumes = volumesOf(scene.entityOf(roof).roofClipVolumes(), window);
        ASSERT_EQ(c.volumes, volumes.size());
        if (volumes.empty())
            continue;
        EXPECT_TRUE(volumes[0]->contains(V3(-2, 0, 2)));
        if (c.tilt != -45.0f)
            continue;
        const math::Plane& front = volumes[0]->planes[0];
        EXPECT_NEAR(0.0f, (front.normal + normal).length(), 1e-5f);
        // 0.01 behind the pan wherever the pan is.
        for (const V3& onPan : {V3(-2, 0, 2), V3(-1, 3, 3)})
            EXPECT_NEAR(-0.01f, front.distance(onPan), 1e-5f);
    }
}

// Two parallel pans a metre apart along their normal: the window's front
// plane follows the pan farther from the window's reference point, its
// position lowered by its local bottom. The bottom moves the point down
// only; moved sideways as well, the point would be nearer the other pan.
TEST(ObjectRoofClipVolumes, WindowReferencePointStaysOverItsPosition)
{
    RoofScene scene;
    const float lift = std::sqrt(2.0f);
    const Triangles lower = quad(V3(-4, -3, 0), V3(-2, -3, 2), V3(-2, 3, 2), V3(-4, 3, 0));
    const Triangles upper = quad(V3(-2, -3, 2 + lift), V3(0, -3, 4 + lift), V3(0, 3, 4 + lift), V3(-2, 3, 2 + lift));
    scene.addRoof("stepped", {lower, upper});
    scene.addWindow("window", -0.3f);
    arch::Object* roof = scene.place("stepped", arch::ConstraintTypeRoof, placed(V3(0, 0, 0)));
    arch::Object* window =
        scene.place("window", arch::ConstraintTypeHole, placed(V3(-3, 0, 1.866f), degrees(-45.0f)));
    const auto volumes = volumesOf(scene.entityOf(roof).roofClipVolumes(), window);
    ASSERT_EQ(1u, volumes.size());
    // A point of the upper pan's plane.
    EXPECT_NEAR(-0.01f, volumes[0]->planes[0].distance(V3(-1, 0, 3 + lift)), 1e-4f);
}

// A mirrored window keeps its edge planes facing out of its pane.
TEST(ObjectRoofClipVolumes, MirroredWindowEdgesFaceOut)
{
    for (const float mirror : {1.0f, -1.0f})
    {
        SCOPED_TRACE(mirror);
        RoofScene scene;
        scene.addRoof("gable", {Gable().left(), Gable().right()});
        scene.addWindow("window", -0.05f);
        arch::Object* roof = scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, 0)));
        const math::Transform3 world = placed(V3(-2, 0, 2), degrees(-45.0f), V3(mirror, 1, 1));
        arch::Object* window = scene.place("window", arch::ConstraintTypeHole, world);
        const auto volumes = volumesOf(scene.entityOf(roof).roofClipVolumes(), window);
        ASSERT_EQ(1u, volumes.size());
        const ObjectEntity::RoofClipVolume& volume = *volumes[0];
        ASSERT_EQ(6u, volume.planes.size());
        const V3 centroid = world.transformPoint(V3(0, 0, 0));
        EXPECT_TRUE(volume.contains(centroid));
        // 0.1 beyond each edge of the 0.6 x 0.8 pane.
        for (const V3& outside : {V3(0.4f, 0, 0), V3(-0.4f, 0, 0), V3(0, 0.5f, 0), V3(0, -0.5f, 0)})
            EXPECT_FALSE(volume.contains(world.transformPoint(outside))) << outside.x << ", " << outside.y;
    }
}

// A dormer set on a roof cuts it under its own cut volume, within the
// volume's outline.
TEST(ObjectRoofClipVolumes, DormerCutsTheRoofUnderIt)
{
    RoofScene scene;
    scene.addRoof("gable", {Gable().left(), Gable().right()});
    // The dormer's cut volume: a flat 1 x 1.2 rectangle 1.5 above its base.
    const Triangles cut = rooftest::flatRectangle(-0.5f, -0.6f, 0.5f, 0.6f, 1.5f);
    scene.rooms.scene.models.add("dormer", rooftest::triangleMesh("b_dormer", {cut}, true));
    scene.addBox("dormer");
    arch::Object* roof = scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, 0)));
    arch::Object* dormer = scene.place("dormer", arch::eConstraintTypeDormer, placed(V3(-2, 2, 1)));
    const auto volumes = volumesOf(scene.entityOf(roof).roofClipVolumes(), dormer);
    ASSERT_EQ(1u, volumes.size());
    ASSERT_EQ(5u, volumes[0]->planes.size());
    EXPECT_TRUE(volumes[0]->contains(V3(-2, 2, 2.4f)));
    EXPECT_FALSE(volumes[0]->contains(V3(-2, 2, 2.6f)));
    EXPECT_FALSE(volumes[0]->contains(V3(-2.6f, 2, 2.4f)));
    EXPECT_FALSE(volumes[0]->contains(V3(-2, 2.7f, 2.4f)));
}

// Under a roof, a chimney is cut by the roof's pans above the roof's bottom.
TEST(ObjectRoofClipVolumes, ChimneyUnderARoof)
{
    RoofScene scene;
    const Gable gable;
    scene.addRoof("gable", {gable.left(), gable.right()});
    scene.addBox("stack");
    arch::Object* roof = scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, 1)));
    arch::Object* chimney = scene.place("stack", arch::eConstraintTypeChimney, placed(V3(-2, 2, 0)));
    const ObjectEntity::RoofClipVolumes& volumes = scene.entityOf(chimney).roofClipVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.size(), volumesOf(volumes, roof).size());
    EXPECT_TRUE(inSomeVolume(volumes, V3(-2, 2, 1.1f)));
    EXPECT_TRUE(inSomeVolume(volumes, V3(-2, 2, 1 + gable.heightAt(-2) - 0.05f)));
    EXPECT_FALSE(inSomeVolume(volumes, V3(-2, 2, 0.9f)));
    EXPECT_FALSE(inSomeVolume(volumes, V3(-2, 2, 1 + gable.heightAt(-2) + 0.05f)));
}

// Of the objects near a roof, only chimneys and dormers are cut by it, and
// only roofs by what they hold.
TEST(ObjectRoofClipVolumes, OnlyRoofsChimneysAndDormersAreCut)
{
    struct Case
    {
        arch::EConstraintType type;
        bool volumes;
    };
    const Case cases[] = {{arch::eConstraintTypeChimney, true},   {arch::eConstraintTypeDormer, true},
                          {arch::ConstraintTypeWallCollision, false}, {arch::ConstraintTypeCarpet, false},
                          {arch::ConstraintTypeHole, false},          {arch::ConstraintTypeRoomCeiling, false},
                          {arch::ConstraintTypeFlyingAllowed, false}};
    RoofScene scene;
    scene.addRoof("gable", {Gable().left(), Gable().right()});
    scene.addBox("stack");
    scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, 1)));
    for (const Case& c : cases)
    {
        arch::Object* object = scene.place("stack", c.type, placed(V3(-2, 2, 0)));
        EXPECT_EQ(c.volumes, !scene.entityOf(object).roofClipVolumes().empty()) << arch::constraintTypeName(c.type);
    }
}

// A reader of an entity's roof clip volumes (the offset of the first
// volume's first plane), counting its evaluations.
struct ClipVolumesReader
{
    explicit ClipVolumesReader(ObjectEntity* reading) : entity(reading) {}
    float firstCap()
    {
        ++evaluations;
        const ObjectEntity::RoofClipVolumes& volumes = entity->roofClipVolumes();
        return volumes.empty() ? 0.0f : volumes.front().planes.front().d;
    }
    void changed() {}

    ObjectEntity* entity;
    int evaluations = 0;
    utilities::Property<float, ClipVolumesReader, &ClipVolumesReader::firstCap, &ClipVolumesReader::changed> cap{
        this};
};

// The evaluation gives the same list every time, and a change of a room's
// height reaches the volumes' readers.
TEST(ObjectRoofClipVolumes, StableAndFollowsTheRooms)
{
    RoofScene scene;
    scene.addRoof("gable", {Gable().left(), Gable().right()});
    scene.addWindow("window", -0.05f);
    scene.addBox("stack");
    arch::Room* room = scene.room(-2.0f, 3.0f);
    scene.room(1.5f, 2.0f);
    arch::Object* roof = scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, 0)));
    scene.place("window", arch::ConstraintTypeHole, placed(V3(-2, 0, 2), degrees(-45.0f)));
    scene.place("stack", arch::eConstraintTypeChimney, placed(V3(-1, 2, 0)));
    ObjectEntity& entity = scene.entityOf(roof);

    const ObjectEntity::RoofClipVolumes first = entity.roofClipVolumesBinding();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, entity.roofClipVolumesBinding());
    EXPECT_EQ(first, entity.roofClipVolumes());

    ClipVolumesReader reader{&entity};
    EXPECT_EQ(-2.5f, reader.cap.get());
    EXPECT_EQ(-2.5f, reader.cap.get());
    EXPECT_EQ(1, reader.evaluations);
    scene.rooms.application().beginCommandGroup("ObjectRoofClipVolumes::height", false);
    room->setWallHeight(2.0f);
    scene.rooms.application().endCommandGroup();
    EXPECT_EQ(-2.0f, reader.cap.get());
    EXPECT_EQ(2, reader.evaluations);
}

// A small gable roof over a room, under a wide flat roof: the flat roof gets
// the volumes under the gable's pans within the room, capped by those pans,
// unless the gable runs up through it.
TEST(ObjectRoofClipVolumes, AnotherRoofsRoomsUnderItsPans)
{
    struct Case
    {
        const char* what;
        float gableBottom;
        bool volumes;
    };
    const Case cases[] = {{"gable under the flat roof", 1.0f, true}, {"gable through it", 2.5f, false}};
    Gable small;
    small.halfWidth = 2.0f;
    small.y0 = 0.0f;
    small.y1 = 3.0f;
    small.ridge = 1.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RoofScene scene;
        scene.addRoof("flat", {rooftest::flatRectangle(-4, -1, 4, 5, 0)});
        scene.addRoof("gable", {small.left(), small.right()});
        arch::Room* room = scene.room(-1.0f, 2.0f);
        arch::Object* flat = scene.place("flat", arch::ConstraintTypeRoof, placed(V3(0, 0, 3)));
        arch::Object* gable = scene.place("gable", arch::ConstraintTypeRoof, placed(V3(0, 0, c.gableBottom)));
        ASSERT_EQ(room, scene.entityOf(gable).roofBooleansByRoom().front().room);
        const auto volumes = volumesOf(scene.entityOf(flat).roofClipVolumes(), gable);
        EXPECT_EQ(c.volumes, !volumes.empty());
        if (volumes.empty())
            continue;
        std::vector<math::Plane> pans;
        for (const core::Boolean3D& pan : scene.entityOf(gable).getModelBooleans())
            pans.push_back(pan.getTransformedPlane(gable->transform()));
        for (const ObjectEntity::RoofClipVolume* volume : volumes)
        {
            ASSERT_EQ(4u, volume->planes.size());
            EXPECT_TRUE(volume->planes[0] == pans[0] || volume->planes[0] == pans[1]);
        }
        // Under the gable's pan in the room, and over it.
        const float x = -0.5f;
        EXPECT_TRUE(inSomeVolume(scene.entityOf(flat).roofClipVolumes(),
                                 V3(x, 1.0f, c.gableBottom + small.heightAt(x) - 0.05f)));
        EXPECT_FALSE(inSomeVolume(scene.entityOf(flat).roofClipVolumes(),
                                  V3(x, 1.0f, c.gableBottom + small.heightAt(x) + 0.05f)));
    }
}

// A lean-to roof without rooms whose pan rises from beside a flat roof to
// over its edge: where the two meet, the flat roof gets the volumes under
// the lean-to's pan; a lean-to lower down, under the flat roof, gives none.
TEST(ObjectRoofClipVolumes, AnotherRoofMeetingThisOne)
{
    struct Case
    {
        const char* what;
        float leanToBottom;
        bool volumes;
    };
    const Case cases[] = {{"meeting at the flat roof's edge", 2.0f, true}, {"under the flat roof", 0.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RoofScene scene;
        scene.addRoof("flat", {rooftest::flatRectangle(0, -1, 4, 5, 0)});
        // Rising by 0.5 a metre, from x = -2 to over the flat roof at x = 0.5.
        scene.addRoof("leanto", {quad(V3(-2, 0, 0), V3(0.5f, 0, 1.25f), V3(0.5f, 4, 1.25f), V3(-2, 4, 0))});
        arch::Object* flat = scene.place("flat", arch::ConstraintTypeRoof, placed(V3(0, 0, 3)));
        arch::Object* leanTo = scene.place("leanto", arch::ConstraintTypeRoof, placed(V3(0, 0, c.leanToBottom)));
        const ObjectEntity::RoofClipVolumes& all = scene.entityOf(flat).roofClipVolumes();
        const auto volumes = volumesOf(all, leanTo);
        EXPECT_EQ(c.volumes, !volumes.empty());
        if (volumes.empty())
            continue;
        const math::Plane pan =
            scene.entityOf(leanTo).getModelBooleans().front().getTransformedPlane(leanTo->transform());
        for (const ObjectEntity::RoofClipVolume* volume : volumes)
            EXPECT_EQ(pan, volume->planes[0]);
        // The flat roof under the lean-to's pan, and beyond the pan's end.
        EXPECT_TRUE(inSomeVolume(all, V3(0.25f, 2, 3)));
        EXPECT_FALSE(inSomeVolume(all, V3(1.0f, 2, 3)));
    }
}

// A clockwise pan (a mirrored roof) keeps its error line, and gives no
// volume: its side planes would face into the pan.
TEST(ObjectRoofClipVolumes, ClockwisePanGivesNoVolume)
{
    for (const float mirror : {1.0f, -1.0f})
    {
        SCOPED_TRACE(mirror);
        RoofScene scene;
        // A flat pan above the ceiling; the drawn sliver puts the roof's
        // bottom on the floor.
        scene.addRoof("flat", {rooftest::flatRectangle(-3, -1, 3, 5, 3)});
        scene.room(-2.0f, 3.0f);
        testing_support::LogCapture log;
        arch::Object* roof = scene.place("flat", arch::ConstraintTypeRoof, placed(V3(0, 0, 0), 0.0f, V3(mirror, 1, 1)));
        ObjectEntity& entity = scene.entityOf(roof);
        EXPECT_EQ(1u, entity.roofBooleans().size());
        EXPECT_EQ(mirror > 0.0f, !entity.roofClipVolumes().empty());
        EXPECT_EQ(mirror < 0.0f, log.count(eLogLevelError, "Roof flat has a clockwise boolean") > 0);
        if (mirror > 0.0f)
            continue;
        for (const ObjectEntity::RoofBooleansByRoom& entry : entity.roofBooleansByRoom())
            EXPECT_TRUE(entry.volumes.empty());
    }
}
} // namespace objectroofclipvolumestest
