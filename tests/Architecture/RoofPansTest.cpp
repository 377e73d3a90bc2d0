#include "LogCapture.h"
#include "RoofFixture.h"

#include "Math/PolygonBooleans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
} // namespace
