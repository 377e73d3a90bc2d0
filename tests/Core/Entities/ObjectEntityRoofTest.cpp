/*
 * Checks the shapes an object entity derives from its model's "b_roof" volumes: outline records,
 * one unified ring seen from above, grown and shrunk world triangles, and the free edges in local
 * and world space. Each test adds a model, places it through roof() and then calls the getters.
 * The model must be added before it is placed. Log captures start after the placing, so the
 * messages they count come from the getters. The expected values are worked out by hand, from the
 * transform, or with Clipper as an independent reference.
 */
#include "ClipperUnionArea.h"
#include "LogCapture.h"
#include "ObjectEntityFixture.h"
#include "RoofTestMeshes.h"

#include "Math/PolygonBooleans.h"
#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace objectentityrooftest
{
using core::ObjectEntity;
using objecttest::ObjectScene;
using rooftest::quad;
using rooftest::Triangles;
using rooftest::V3;

// A scene serving roof models made of "b_roof" meshes.
class RoofBooleans : public ::testing::Test
{
protected:
    // One mesh named name whose sub-meshes are the given triangle lists.
    void addModel(const std::string& id, const std::vector<Triangles>& subMeshes, const std::string& name = "b_roof")
    {
        // Calling this again with the same id adds another mesh to that model instead of starting
        // a new one.
        scene.models.add(id, rooftest::triangleMesh(name, subMeshes));
    }
    // The transform is set after placing. The default one leaves local and world coordinates
    // equal. The returned entity belongs to the scene.
    ObjectEntity& roof(const std::string& id, const math::Transform3& world = math::Transform3())
    {
        arch::Object* object = scene.place(id, arch::ConstraintTypeRoof);
        object->setTransformValue(world);
        return *ObjectScene::entityOf(object);
    }
    // Compares both directions, because the winding of a pan decides which way its edges run.
    static bool hasEdge(const ObjectEntity::Segments3& edges, const V3& a, const V3& b)
    {
        for (const math::Segment3<float>& edge : edges)
        {
            if ((edge.start.equals(a, 1e-4f) && edge.end.equals(b, 1e-4f)) ||
                (edge.start.equals(b, 1e-4f) && edge.end.equals(a, 1e-4f)))
                return true;
        }
        return false;
    }

    // GoogleTest builds a new fixture for each test, so ids such as "gable" can be used again
    // without meeting the models of another test.
    ObjectScene scene;
};

// The height of a ridge 2 units inward from the eaves at a pitch of 30 degrees, about 1.155.
const float kRidge = 2.0f * std::tan(static_cast<float>(M_PI) / 6.0f);

TEST_F(RoofBooleans, ModelWithoutRoofVolumesGivesEmptyValuesSilently)
{
    // Neither mesh is named "b_roof", so the model has volumes and bodies but nothing that counts
    // as a roof.
    addModel("table", {rooftest::flatRectangle(0, 0, 1, 1, 0)}, "body");
    addModel("table", {rooftest::flatRectangle(0, 0, 1, 2, -1)}, "b_piscine");
    ObjectEntity& entity = roof("table");
    testing_support::LogCapture log;
    EXPECT_TRUE(entity.roofBooleans().empty());
    EXPECT_TRUE(entity.roofBooleans2DUnified().empty());
    EXPECT_TRUE(entity.roofBooleans3DTrianglesWorld().empty());
    EXPECT_TRUE(entity.roofBooleans3DTrianglesWorldSmaller().empty());
    EXPECT_TRUE(entity.roofOverhangsLocal().empty());
    EXPECT_TRUE(entity.roofOverhangsWorld().empty());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(RoofBooleans, RecordsPerOutlinePieceAndTrianglesPerVolume)
{
    // A closed box of triangles has no outline but still triangles; a volume
    // of two apart squares gives one record per square.
    Triangles closedBox;
    // Corners 0 to 3 are the bottom and 4 to 7 the top, both counterclockwise seen from above.
    const V3 c[8] = {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0),
                     V3(0, 0, 1), V3(1, 0, 1), V3(1, 1, 1), V3(0, 1, 1)};
    // Each face winds outward, so every edge of the box is shared by two faces that run it in
    // opposite directions. No free edge remains to form an outline.
    for (const Triangles& face : {quad(c[0], c[3], c[2], c[1]), quad(c[4], c[5], c[6], c[7]),
                                  quad(c[0], c[1], c[5], c[4]), quad(c[1], c[2], c[6], c[5]),
                                  quad(c[2], c[3], c[7], c[6]), quad(c[3], c[0], c[4], c[7])})
        closedBox.insert(closedBox.end(), face.begin(), face.end());
    Triangles twoSquares = rooftest::flatRectangle(0, 0, 1, 1, 3);
    const Triangles second = rooftest::flatRectangle(5, 0, 6, 1, 3);
    twoSquares.insert(twoSquares.end(), second.begin(), second.end());
    addModel("pieces", {closedBox, twoSquares});

    ObjectEntity& entity = roof("pieces");
    const std::deque<core::Boolean3D>& volumes = entity.getModelBooleans();
    ASSERT_EQ(2u, volumes.size());
    const ObjectEntity::RoofBooleans& records = entity.roofBooleans();
    ASSERT_EQ(2u, records.size());
    // Addresses are compared: a record points at the entity's own volume. Both point at the second
    // one, since the closed box gives no record.
    EXPECT_EQ(&volumes[1], records[0].boolean);
    EXPECT_EQ(&volumes[1], records[1].boolean);
    // The squares span x from 0 to 1 and from 5 to 6, so 2 separates them and shows that the
    // records keep the order of the pieces.
    EXPECT_LT(records[0].ring2.front().x, 2.0f);
    EXPECT_GT(records[1].ring2.front().x, 2.0f);
    for (const ObjectEntity::RoofBoolean& record : records)
    {
        // The 3D ring must be the 2D ring with heights, point for point.
        ASSERT_EQ(record.ring3.size(), record.ring2.size());
        for (size_t i = 0; i < record.ring3.size(); ++i)
            EXPECT_EQ(math::Vector2<float>(record.ring3[i].x, record.ring3[i].y), record.ring2[i]);
        // Grown by 0.0001 on every side.
        EXPECT_NEAR(1.0002f * 1.0002f, math::signedArea(record.ring2), 1e-5f);
    }
    ASSERT_EQ(2u, entity.roofBooleans3DTrianglesWorld().size());
    EXPECT_EQ(closedBox.size(), entity.roofBooleans3DTrianglesWorld()[0].size());
    // Two here as well, but counted differently: the grown lists go by volume and include the box,
    // while the smaller ones go by record and come from the two squares.
    EXPECT_EQ(2u, entity.roofBooleans3DTrianglesWorldSmaller().size());
}

TEST_F(RoofBooleans, PansSharingAnEdgeUnifyAndKeepOnlyTheirFreeEdges)
{
    struct Case
    {
        const char* what;
        Triangles right;
    };
    // The right pan runs the ridge the other way round (clockwise from above).
    const Triangles reversed{V3(0, -2, kRidge), V3(0, 2, kRidge), V3(2, 2, 0),
                             V3(0, -2, kRidge), V3(2, 2, 0),      V3(2, -2, 0)};
    const Case cases[] = {{"opposite direction", rooftest::gableRightPan()}, {"same direction", reversed}};
    int model = 0;
    for (const Case& c : cases)
    {
        // A new id per case keeps the second gable's volumes apart from the first one's.
        const std::string id = "gable" + std::to_string(model++);
        addModel(id, {rooftest::gableLeftPan(), c.right});
        ObjectEntity& entity = roof(id);
        for (const ObjectEntity::Segments3* edges : {&entity.roofOverhangsLocal(), &entity.roofOverhangsWorld()})
        {
            // Two pans with four edges each make 8; the ridge accounts for two of them and drops
            // out, leaving 6.
            EXPECT_EQ(6u, edges->size()) << c.what;
            EXPECT_FALSE(hasEdge(*edges, V3(0, -2, kRidge), V3(0, 2, kRidge))) << c.what;
            EXPECT_TRUE(hasEdge(*edges, V3(-2, -2, 0), V3(-2, 2, 0))) << c.what;
            EXPECT_TRUE(hasEdge(*edges, V3(2, -2, 0), V3(2, 2, 0))) << c.what;
        }
    }
    // The ordinary gable unifies into the 4 x 4 square, grown on its rim.
    ObjectEntity& gable = roof("gable0");
    testing_support::LogCapture log;
    const math::Ring2<float>& unified = gable.roofBooleans2DUnified();
    // More than four points are allowed, since the ends of the ridge may stay as points on the
    // straight sides.
    ASSERT_GE(unified.size(), 4u);
    // Grown by 0.0001 on each side, the square measures 4.0002 x 4.0002 = 16.0016, which is within
    // the tolerance.
    EXPECT_NEAR(16.0f, math::signedArea(unified), 2e-3f);
    EXPECT_EQ(0, log.count(eLogLevelError, "multiple rings"));
}

TEST_F(RoofBooleans, PansApartLeaveNoUnifiedRing)
{
    // The squares end at x = 1 and start again at x = 3, far too wide a gap for the growth to
    // close.
    addModel("apart", {rooftest::flatRectangle(0, 0, 1, 1, 2), rooftest::flatRectangle(3, 0, 4, 1, 2)});
    ObjectEntity& entity = roof("apart");
    testing_support::LogCapture log;
    EXPECT_TRUE(entity.roofBooleans2DUnified().empty());
    EXPECT_EQ(1, log.count(eLogLevelError, "Roof apart has a boolean in zero or multiple pieces (multiple rings)"));
    // Only the unified ring is given up. Both records remain, and so do all 4 + 4 edges, as
    // nothing is shared.
    EXPECT_EQ(2u, entity.roofBooleans().size());
    EXPECT_EQ(8u, entity.roofOverhangsLocal().size());
}

TEST_F(RoofBooleans, UnifiedAreaMatchesClipperOnRandomPanPairs)
{
    // The fixed seed makes each run draw the same pans, so a failing pair can be found again by
    // its id.
    std::mt19937 random(159);
    std::uniform_real_distribution<float> coordinate(-6.0f, 6.0f);
    std::uniform_real_distribution<float> height(0.5f, 3.0f);
    std::uniform_real_distribution<float> shift(-0.3f, 0.3f);
    std::uniform_real_distribution<float> slope(-0.8f, 0.8f);
    int checked = 0;
    for (int pair = 0; pair < 200; ++pair)
    {
        const math::Vector2<float> a(coordinate(random), coordinate(random));
        const math::Vector2<float> b(coordinate(random), coordinate(random));
        const math::Vector2<float> along = b - a;
        const float length = along.length();
        // Skips short shared edges, which also keeps the division by the length below away from
        // zero.
        if (length < 1.0f)
            continue;
        const math::Vector2<float> d = along * (1.0f / length);
        // The direction turned a quarter counterclockwise, so a positive side lies to the left of
        // a -> b.
        const math::Vector2<float> left(-d.y, d.x);
        const float za = height(random);
        const float zb = height(random);
        // A pan on each side of a -> b, each a plane through the shared edge.
        const auto pan = [&](float side) {
            const float tilt = slope(random);
            const float h1 = height(random);
            const float h2 = height(random);
            // The outer corners slide along the edge by at most 0.3 of its length. Even when they
            // slide towards each other, 0.4 of the length remains between them, so the outline
            // can't cross itself.
            const math::Vector2<float> c = b + left * (side * h1) + along * shift(random);
            const math::Vector2<float> e = a + left * (side * h2) + along * shift(random);
            const auto lift = [&](const math::Vector2<float>& p) {
                // Runs from 0 at a to 1 at b. The tilt term is zero on the line through a and b,
                // so both pans have the same heights along the shared edge.
                const float t = (p - a).dot(d) / length;
                return V3(p.x, p.y, za + (zb - za) * t + tilt * side * (p - a).dot(left));
            };
            // On the right side the corners are taken in the other order, which keeps both pans
            // counterclockwise from above.
            return side > 0.0f ? quad(lift(a), lift(b), lift(c), lift(e)) : quad(lift(b), lift(a), lift(e), lift(c));
        };
        const std::string id = "pair" + std::to_string(pair);
        // A braced list is evaluated from left to right, so the random numbers go to the left pan
        // first on any compiler.
        addModel(id, {pan(1.0f), pan(-1.0f)});
        ObjectEntity& entity = roof(id);
        const ObjectEntity::RoofBooleans& records = entity.roofBooleans();
        ASSERT_EQ(2u, records.size()) << id;
        // Clipper gets the entity's own, already grown rings, so the comparison tests the union
        // alone and not the growing.
        const double expected = clippertest::clipperUnionArea({records[0].ring2, records[1].ring2});
        const double area = math::signedAreaInDouble(entity.roofBooleans2DUnified());
        EXPECT_NEAR(expected, area, 1e-4 * expected) << id;
        ++checked;
    }
    // Keeps the test from passing with hardly any pairs, should the length check skip too many of
    // them.
    EXPECT_GT(checked, 150);
}

TEST_F(RoofBooleans, FaultyOutlinesAreReportedAndKept)
{
    struct Case
    {
        const char* id;
        Triangles pan;
        // The start of the info line that comes with the error and lists the polygon.
        const char* label;
        const char* message;
        // A mirroring transform turns a pan clockwise.
        V3 scale;
    };
    // A notch from the top edge whose tip stops 0.0005 above the bottom edge.
    const V3 a(0, 0, 1), b(4, 0, 1), c(4, 4, 1), d(2.5f, 4, 1), tip(2, 0.0005f, 1), e(1.5f, 4, 1), f(0, 4, 1);
    // Five triangles cover the square except for the wedge between d, tip and e. That leaves a
    // strip only 0.0005 wide under the tip, joining the two halves.
    const Triangles notched{a, b, tip, b, c, d, b, d, tip, a, tip, e, a, e, f};
    const Case cases[] = {
        {"touching", notched, "isDegenerated newRoofBoolean.ring2", "Roof touching has a degenerated boolean",
         V3(1, 1, 1)},
        {"small", rooftest::flatRectangle(0, 0, 0.3f, 0.3f, 1), "isAligned newRoofBoolean.ring2",
         "Roof small has an aligned boolean", V3(1, 1, 1)},
        {"mirrored", rooftest::flatRectangle(0, 0, 2, 2, 1), "isClockWise newRoofBoolean.ring2",
         "Roof mirrored has a clockwise boolean", V3(-1, 1, 1)},
    };
    for (const Case& c : cases)
    {
        addModel(c.id, {c.pan});
        // Only the mirrored case has a scale other than 1: negating x turns its counterclockwise
        // rectangle clockwise in the world.
        ObjectEntity& entity = roof(c.id, math::Transform3(V3(0, 0, 0), math::Quaternion::IDENTITY, c.scale));
        testing_support::LogCapture log;
        EXPECT_FALSE(entity.roofBooleans().empty()) << c.id;
        // Exactly one info line and one error per roof, so a shape with one fault must not set off
        // the other checks as well.
        ASSERT_EQ(2u, log.entries.size()) << c.id;
        EXPECT_EQ(eLogLevelInfo, log.entries[0].level) << c.id;
        EXPECT_EQ(0u, log.entries[0].text.find(std::string(c.label) + " Polygon[")) << log.entries[0].text;
        EXPECT_EQ(1, log.count(eLogLevelError, c.message)) << c.id;
    }
}

TEST_F(RoofBooleans, GrownTrianglesAndShrunkOutlinesInTheWorld)
{
    addModel("gable", {rooftest::gableLeftPan(), rooftest::gableRightPan()});
    // The scale differs per axis, so growing a triangle before placing it would give other corners
    // than growing it afterwards.
    const math::Transform3 world(V3(3, -1, 2),
                                 math::Quaternion::fromAxisAngle(V3(0, 0, 1), static_cast<float>(M_PI) / 3),
                                 V3(1.5f, 1, 1.2f));
    ObjectEntity& entity = roof("gable", world);
    const std::deque<core::Boolean3D>& volumes = entity.getModelBooleans();
    const ObjectEntity::TriangleLists& grown = entity.roofBooleans3DTrianglesWorld();
    ASSERT_EQ(volumes.size(), grown.size());
    for (size_t v = 0; v < volumes.size(); ++v)
    {
        const std::vector<V3>& model = volumes[v].points;
        ASSERT_EQ(model.size(), grown[v].size());
        for (size_t k = 0; k + 2 < model.size(); k += 3)
        {
            const V3 placed[3] = {world.transformPoint(model[k]), world.transformPoint(model[k + 1]),
                                  world.transformPoint(model[k + 2])};
            // Each triangle grows from its own centroid: its corners move outward by 0.1 in world
            // units, whatever the scale. Neighbouring triangles therefore overlap afterwards.
            const V3 centroid = (placed[0] + placed[1] + placed[2]) * (1.0f / 3.0f);
            for (size_t i = 0; i < 3; ++i)
            {
                const V3& corner = grown[v][k + i];
                EXPECT_NEAR(centroid.distance(placed[i]) + 0.1f, centroid.distance(corner), 1e-5f);
                // Along the same ray from the centroid.
                EXPECT_NEAR(0.0f, (corner - centroid).cross(placed[i] - centroid).length(), 1e-4f);
            }
        }
    }
    const ObjectEntity::RoofBooleans& records = entity.roofBooleans();
    const ObjectEntity::TriangleLists& smaller = entity.roofBooleans3DTrianglesWorldSmaller();
    // The shrunk lists are matched with the records, not with the volumes as above.
    ASSERT_EQ(records.size(), smaller.size());
    for (size_t r = 0; r < records.size(); ++r)
    {
        ASSERT_FALSE(smaller[r].empty());
        EXPECT_EQ(0u, smaller[r].size() % 3);
        // Seen from above, each shrunk corner must still lie inside the outline of its own record.
        for (const V3& corner : smaller[r])
            EXPECT_TRUE(records[r].ring2.containsPoint(math::Vector2<float>(corner.x, corner.y)))
                << corner.toString();
    }
}

TEST_F(RoofBooleans, WorldOverhangsFollowTheTransformAlone)
{
    addModel("gable", {rooftest::gableLeftPan(), rooftest::gableRightPan()});
    ObjectEntity& entity = roof("gable");
    arch::Object& object = *entity.getObject();
    // A copy, not a reference, so that it still holds the old edges after the transform changes.
    const ObjectEntity::Segments3 local = entity.roofOverhangsLocal();
    ASSERT_EQ(6u, local.size());
    EXPECT_EQ(local, entity.roofOverhangsWorld());

    // A volume filed under the model afterwards shows whether the local edges
    // are read again: a new transform must not do it.
    const std::unique_ptr<engine3D::Mesh> late =
        rooftest::triangleMesh("b_roof_late", {rooftest::flatRectangle(9, 9, 10, 10, 0)});
    scene.booleans.registerModelBooleans(nullptr, ObjectEntity::getModelPath("gable"), late.get());
    const math::Transform3 world(V3(1, 2, 3), math::Quaternion::fromAxisAngle(V3(0, 0, 1), 0.5f), V3(2, 1, 1));
    object.setTransformValue(world);
    // Reading the edges again would bring in the late square's four edges as well and give 10
    // instead of 6.
    EXPECT_EQ(local, entity.roofOverhangsLocal());
    const ObjectEntity::Segments3& moved = entity.roofOverhangsWorld();
    ASSERT_EQ(local.size(), moved.size());
    for (size_t i = 0; i < local.size(); ++i)
    {
        // Compared index by index: the world edges keep the order and the direction of the local
        // ones.
        EXPECT_TRUE(moved[i].start.equals(world.transformPoint(local[i].start), 1e-5f)) << i;
        EXPECT_TRUE(moved[i].end.equals(world.transformPoint(local[i].end), 1e-5f)) << i;
    }
}
} // namespace objectentityrooftest
