#include "LogCapture.h"
#include "RoofFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Math/Matrix4.h"
#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::CutVolume;
using arch::Object;
using V3 = math::Vector3<float>;

namespace
{
const float TAN30 = std::tan(static_cast<float>(M_PI) / 6.0f);

// Height of the fake gable's pans at x (both pans are planes over all x).
float panHeight(float x)
{
    return x < 0.0f ? (x + 2.0f) * TAN30 : (2.0f - x) * TAN30;
}

class RoofPans : public arch_test::RoofFixture
{
protected:
    RoofPans()
    {
        installFakes();
        for (const CutVolume& pan : arch_test::FakeCutVolumeSource::gableRoof())
            volumes.add("gable", pan);
        // A pool among the volumes is not a pan.
        volumes.add("gable", arch_test::FakeCutVolumeSource::box("b_pool", arch::eCutVolumeFloor, 0, 0, 1, 2, 0, 1));
    }
    Object* roof(const V3& at = V3(0, 0, 0), const V3& scale = V3(1, 1, 1), const std::string& typeName = "gable")
    {
        return place(arch::ConstraintTypeRoof, box(-2, -2, 0, 2, 2, 1.2f), at, typeName, scale);
    }
};

TEST_F(RoofPans, PlanesAndGrownOutlinesOfThePanVolumesOnly)
{
    Object* gable = roof();
    ASSERT_EQ(2u, gable->roofPanPlanes().size());
    ASSERT_EQ(2u, gable->roofPanOutlines().size());
    EXPECT_NEAR(-0.5f, gable->roofPanPlanes()[0].normal.x, 1e-6f);
    EXPECT_NEAR(0.5f, gable->roofPanPlanes()[1].normal.x, 1e-6f);
    for (const math::MultiPolygon2& outline : gable->roofPanOutlines())
    {
        // 2 x 4 grown by 0.1 on every side.
        ASSERT_EQ(1u, outline.size());
        EXPECT_NEAR(2.2f * 4.2f, math::signedArea(outline[0].outer), 1e-4f);
    }
    // A model the catalogue has no volumes for has no pans.
    Object* plain = roof(V3(0, 0, 0), V3(1, 1, 1), "shed");
    EXPECT_TRUE(plain->roofPanPlanes().empty());
    EXPECT_TRUE(plain->roofPanOutlines().empty());
}

TEST_F(RoofPans, PansFollowTheCatalogueInstalledLater)
{
    architecture.setCutVolumeSource(nullptr);
    testing_support::LogCapture log;
    Object* first = roof();
    Object* second = roof(V3(5, 0, 0));
    EXPECT_TRUE(first->roofPanPlanes().empty());
    EXPECT_TRUE(second->roofPanOutlines().empty());
    // One ERROR for the model, not one per read.
    EXPECT_EQ(1, log.count(eLogLevelError, "cut volume source"));
    architecture.setCutVolumeSource(&volumes);
    EXPECT_EQ(2u, first->roofPanPlanes().size());
    EXPECT_EQ(2u, second->roofPanOutlines().size());
}

TEST_F(RoofPans, IdentityTransformKeepsEveryPoint)
{
    Object* gable = roof();
    const V3 points[] = {V3(1, 0, panHeight(1) + 0.5f), V3(-1.5f, 1, panHeight(-1.5f) + 0.3f), V3(3, 0, 0.7f),
                         V3(1, 0, 0.0f), V3(0.05f, -1.9f, 2.0f)};
    for (const V3& p : points)
    {
        const V3 kept = gable->keepHeightAboveRoofPans(p);
        EXPECT_NEAR(p.x, kept.x, 1e-6f);
        EXPECT_NEAR(p.y, kept.y, 1e-6f);
        EXPECT_NEAR(p.z, kept.z, 1e-5f) << p.toString();
    }
}

TEST_F(RoofPans, ScaledRoofKeepsTheVerticalHeightAboveThePan)
{
    struct Case
    {
        V3 point;
        V3 at;
        V3 scale;
    };
    const Case cases[] = {
        {V3(1, 0, panHeight(1) + 0.5f), V3(0, 0, 0), V3(1, 1, 2)},
        {V3(-1.5f, 1, panHeight(-1.5f) + 0.3f), V3(0, 0, 0), V3(1, 1, 2)},
        {V3(1, 0, panHeight(1) + 0.5f), V3(3, -2, 1.5f), V3(1.5f, 0.5f, 0.75f)},
        {V3(-0.5f, -1, panHeight(-0.5f) + 1.0f), V3(1, 1, 0), V3(2, 1, 3)},
    };
    for (const Case& c : cases)
    {
        Object* gable = roof(c.at, c.scale);
        const math::Transform3& world = gable->transform();
        ASSERT_EQ(c.scale, world.scale);
        const V3 kept = gable->keepHeightAboveRoofPans(c.point);
        // The pan's point under the kept point, placed by the same transform.
        const V3 pan(c.point.x, c.point.y, panHeight(c.point.x));
        EXPECT_NEAR(c.point.z - pan.z, world.transformPoint(kept).z - world.transformPoint(pan).z, 1e-4f)
            << c.point.toString() << " scaled " << c.scale.toString();
    }
}

TEST_F(RoofPans, WherePointsFindNoPan)
{
    struct Case
    {
        const char* what;
        V3 point;
        // The kept point's height in the world (roof scaled by (1, 1, 2)).
        float worldZ;
    };
    const Case cases[] = {
        // Beside the pans: kept above the ground plane.
        {"beside", V3(3, 0, 0.7f), 0.7f},
        // Under the right pan: left where it is, so it doubles with the roof.
        {"below", V3(1, 0, 0.2f), 0.4f},
    };
    Object* gable = roof(V3(0, 0, 0), V3(1, 1, 2));
    for (const Case& c : cases)
        EXPECT_NEAR(c.worldZ, gable->transform().transformPoint(gable->keepHeightAboveRoofPans(c.point)).z, 1e-5f)
            << c.what;
}

TEST_F(RoofPans, PointOverAHoleOfAnOutlineIsNotInThatPan)
{
    // A flat pan at 1 over a 4 x 4 outline with a 1 x 1 hole in its middle.
    CutVolume flat = arch_test::FakeCutVolumeSource::box("b_roof_flat", arch::eCutVolumeRoofPan, -2, -2, 2, 2, 0, 1);
    math::Ring2<float> hole{{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    flat.footprint[0].inners.push_back(hole);
    volumes.add("flat", flat);
    Object* roofWithHole = roof(V3(0, 0, 0), V3(1, 1, 2), "flat");
    const math::Transform3& world = roofWithHole->transform();
    // Over the hole: 1.5 above the ground stays 1.5 above the ground.
    EXPECT_NEAR(1.5f, world.transformPoint(roofWithHole->keepHeightAboveRoofPans(V3(0, 0, 1.5f))).z, 1e-5f);
    // Beside the hole: 0.5 above the pan, which now lies at 2.
    EXPECT_NEAR(2.5f, world.transformPoint(roofWithHole->keepHeightAboveRoofPans(V3(1.5f, 0, 1.5f))).z, 1e-5f);
}

TEST_F(RoofPans, DegeneratePansAndScalesLeaveThePointFinite)
{
    // A vertical pan has no height to keep: the point is kept above the
    // ground instead of being sent to infinity.
    CutVolume wall = arch_test::FakeCutVolumeSource::box("b_roof_wall", arch::eCutVolumeRoofPan, -2, -2, 2, 2, 0, 1);
    wall.plane = math::Plane(V3(1, 0, 0), 1.0f);
    volumes.add("wall", wall);
    Object* upright = roof(V3(0, 0, 0), V3(1, 1, 2), "wall");
    const V3 kept = upright->keepHeightAboveRoofPans(V3(0.5f, 0, 1));
    ASSERT_TRUE(std::isfinite(kept.z));
    EXPECT_NEAR(1.0f, upright->transform().transformPoint(kept).z, 1e-5f);

    // A roof flattened to no height keeps the point as it is.
    Object* flattened = roof(V3(0, 0, 0), V3(1, 1, 0));
    if (flattened->transform().scale.z == 0.0f)
    {
        const V3 p(1, 0, panHeight(1) + 0.5f);
        EXPECT_EQ(p, flattened->keepHeightAboveRoofPans(p));
    }
}
// A roof offers its 18 box faces, then one surface per cut volume of its
// model that has points, in the model's order.
TEST_F(RoofPans, ARoofOffersItsBoxFacesThenOneSurfacePerVolume)
{
    // A volume without a polygon, and one whose only ring is empty.
    CutVolume noPolygon = arch_test::FakeCutVolumeSource::box("b_empty", arch::eCutVolumeRoofPan, 0, 0, 1, 1, 0, 1);
    noPolygon.polygons.clear();
    CutVolume emptyRing = arch_test::FakeCutVolumeSource::box("b_ring", arch::eCutVolumeOpening, 0, 0, 1, 1, 0, 1);
    emptyRing.polygons.resize(1);
    emptyRing.polygons[0].outer.clear();
    volumes.add("hollow", noPolygon);
    volumes.add("hollow", emptyRing);
    volumes.add("hollow", arch_test::FakeCutVolumeSource::box("b_rooftop", arch::eCutVolumeRooftop, 0, 0, 1, 1, 0, 1));

    struct Case
    {
        const char* typeName;
        std::vector<std::string> volumeIds;
    };
    const Case cases[] = {
        {"shed", {}},
        {"gable", {"Boolean_b_roof_left", "Boolean_b_roof_right", "Boolean_b_pool"}},
        {"hollow", {"Boolean_b_rooftop"}},
    };
    for (const Case& c : cases)
    {
        Object* r = roof(V3(0, 0, 0), V3(1, 1, 1), c.typeName);
        std::vector<ConstraintSurface> surfaces;
        r->getConstraintSurfaces(surfaces);
        ASSERT_EQ(18u + c.volumeIds.size(), surfaces.size()) << c.typeName;
        for (size_t i = 0; i < surfaces.size(); ++i)
        {
            EXPECT_EQ(r, surfaces[i].element) << c.typeName;
            EXPECT_EQ(i >= 18, surfaces[i].id.rfind("Boolean_", 0) == 0) << surfaces[i].id;
            if (i >= 18)
            {
                EXPECT_EQ(c.volumeIds[i - 18], surfaces[i].id) << c.typeName;
                EXPECT_FALSE(surfaces[i].aabb().isEmpty()) << surfaces[i].id;
                EXPECT_EQ(surfaces[i].aabb().center(), surfaces[i].center) << surfaces[i].id;
            }
        }
    }
    // Other objects offer no volume of their model.
    Object* table = place(arch::ConstraintTypeWallCollision, box(-2, -2, 0, 2, 2, 1.2f), V3(0, 0, 0), "gable");
    std::vector<ConstraintSurface> surfaces;
    table->getConstraintSurfaces(surfaces);
    EXPECT_EQ(18u, surfaces.size());
}

// Each pan's surface lies on the pan's plane placed by the roof's world
// transform, and its faces lie on that plane, wherever the roof stands.
TEST_F(RoofPans, PanSurfacesLieOnThePlacedPans)
{
    struct Case
    {
        const char* what;
        math::Transform3 world;
    };
    const math::Quaternion quarterTurn = math::Quaternion::fromAxisAngle(V3(0, 0, 1), static_cast<float>(M_PI) / 2);
    const Case cases[] = {
        {"identity", math::Transform3()},
        {"moved", math::Transform3(V3(3, -2, 1.5f), math::Quaternion::IDENTITY, V3(1, 1, 1))},
        {"turned", math::Transform3(V3(1, 1, 0), quarterTurn, V3(1, 1, 1))},
        {"stretched", math::Transform3(V3(2, 0, 0.5f), math::Quaternion::IDENTITY, V3(1, 1, 2))},
        {"scaled", math::Transform3(V3(-1, 2, 0), quarterTurn, V3(1.5f, 0.5f, 0.75f))},
    };
    const std::vector<CutVolume> pans = arch_test::FakeCutVolumeSource::gableRoof();
    for (const Case& c : cases)
    {
        Object* gable = roof();
        gable->setTransformValue(c.world);
        ASSERT_EQ(c.world.position, gable->transform().position) << c.what;
        std::vector<ConstraintSurface> surfaces;
        gable->getConstraintSurfaces(surfaces);
        ASSERT_EQ(21u, surfaces.size()) << c.what;
        for (size_t i = 0; i < pans.size(); ++i)
        {
            const ConstraintSurface& surface = surfaces[18 + i];
            ASSERT_EQ("Boolean_" + pans[i].name, surface.id) << c.what;
            math::Plane expected = pans[i].plane;
            expected.transform(c.world.toMatrix());
            EXPECT_NEAR(0.0f, (surface.plane.normal - expected.normal).length(), 1e-5f) << c.what << " " << surface.id;
            EXPECT_NEAR(expected.d, surface.plane.d, 1e-4f) << c.what << " " << surface.id;
            ASSERT_EQ(pans[i].polygons.size(), surface.polygons.size()) << c.what;
            for (size_t p = 0; p < surface.polygons.size(); ++p)
            {
                const math::Ring3<float>& ring = surface.polygons[p].outer;
                ASSERT_EQ(pans[i].polygons[p].outer.size(), ring.size()) << c.what;
                for (size_t k = 0; k < ring.size(); ++k)
                {
                    // The model's corner placed as it is: the faces lie on the pan.
                    const V3 placed = c.world.transformPoint(pans[i].polygons[p].outer[k]);
                    EXPECT_NEAR(0.0f, (ring[k] - placed).length(), 1e-4f) << c.what << " " << surface.id;
                    EXPECT_NEAR(0.0f, surface.plane.distance(ring[k]), 1e-4f) << c.what << " " << surface.id;
                }
            }
        }
    }
}
} // namespace
