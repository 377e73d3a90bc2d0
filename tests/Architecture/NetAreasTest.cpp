/*
 * Checks how cut volumes reduce a room's net floor and ceiling areas while its gross indoor area
 * stays at FILL. Each test registers volumes under a type name, puts a room on a square contour,
 * attaches an object of that type and reads the areas back. The catalogue of volumes takes effect
 * through installFakes, so areas read before that call come out gross.
 */
#include "RoofFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/ObjectConstraint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arch::CutVolume;
using arch::Object;
using arch::Room;
using arch_test::FakeCutVolumeSource;
using V3 = math::Vector3<float>;

namespace
{
// Inside walls 0.2 thick around the 4 x 4 square.
const float FILL = 3.8f * 3.8f;

class NetAreas : public arch_test::RoofFixture
{
protected:
    // An object of the type name at the point, attached to the contour.
    Object* attached(arch::NodeList* contour, const std::string& typeName, const V3& at)
    {
        // The collision box does not decide the cut: the case with openings, rooftops and pans
        // places the same box and loses no area. What comes off depends on the volumes registered
        // under typeName.
        Object* object = place(arch::ConstraintTypeWallCollision, box(-0.5f, -1, 0, 0.5f, 1, 1), at, typeName);
        arch::ObjectConstraint record;
        record.nodeList = contour;
        object->setConstraintWithoutCommand(record);
        return object;
    }
};

TEST_F(NetAreas, CutVolumesComeOffTheirArea)
{
    struct Case
    {
        const char* what;
        std::vector<CutVolume> volumes;
        V3 at;
        float floorCut;
        float ceilingCut;
    };
    // Each volume is 1 wide and 2 deep, so one takes 2.0 off. The overlapping pair spans -0.5 to 1
    // in x, 1.5 by 2, which gives 3.0 where a plain sum would give 4.0. At x 3.5 the pool covers 3
    // to 4, but the inside ends at 3.9, leaving 0.9 by 2.
    const Case cases[] = {
        {"pool", {FakeCutVolumeSource::box("b_pool", arch::eCutVolumeFloor, -0.5f, -1, 0.5f, 1, -1, 0)},
         V3(2, 2, 0), 2.0f, 0.0f},
        {"ceiling opening",
         {FakeCutVolumeSource::box("b_ceiling", arch::eCutVolumeCeiling, -0.5f, -1, 0.5f, 1, 2, 3)},
         V3(2, 2, 0), 0.0f, 2.0f},
        {"overlapping pools, their union once",
         {FakeCutVolumeSource::box("b_pool", arch::eCutVolumeFloor, -0.5f, -1, 0.5f, 1, -1, 0),
          FakeCutVolumeSource::box("b_pool2", arch::eCutVolumeFloor, 0, -1, 1, 1, -1, 0)},
         V3(2, 2, 0), 3.0f, 0.0f},
        {"pool reaching under the wall, the floor's part only",
         {FakeCutVolumeSource::box("b_pool", arch::eCutVolumeFloor, -0.5f, -1, 0.5f, 1, -1, 0)},
         V3(3.5f, 2, 0), 0.9f * 2.0f, 0.0f},
        {"openings, rooftops and pans",
         {FakeCutVolumeSource::box("b_door", arch::eCutVolumeOpening, -0.5f, -1, 0.5f, 1, 0, 2),
          FakeCutVolumeSource::box("b_top", arch::eCutVolumeRooftop, -0.5f, -1, 0.5f, 1, 2, 3),
          FakeCutVolumeSource::box("b_roof", arch::eCutVolumeRoofPan, -0.5f, -1, 0.5f, 1, 2, 3)},
         V3(2, 2, 0), 0.0f, 0.0f},
    };
    installFakes();
    int model = 0;
    for (const Case& c : cases)
    {
        // Nothing empties the catalogue between cases, so each needs a type name of its own. The
        // increment also moves the square: the first case is model0 at x 10, the second model1 at
        // x 20, which keeps the rooms apart.
        const std::string typeName = "model" + std::to_string(model++);
        for (const CutVolume& volume : c.volumes)
            volumes.add(typeName, volume);
        arch::NodeList* contour = square(10.0f * model, 0, 4);
        Room* room = roomOn(contour);
        attached(contour, typeName, V3(10.0f * model, 0, 0) + c.at);
        EXPECT_NEAR(FILL, room->getIndoorAreaSize(), 1e-3f) << c.what;
        EXPECT_NEAR(FILL - c.floorCut, room->getIndoorAreaExcludingBooleansSize(), 1e-3f) << c.what;
        EXPECT_NEAR(FILL - c.ceilingCut, room->getIndoorCeilingAreaExcludingBooleansSize(), 1e-3f) << c.what;
    }
}

TEST_F(NetAreas, AreasFollowTheObjectsAndTheCatalogue)
{
    volumes.add("pool", FakeCutVolumeSource::box("b_pool", arch::eCutVolumeFloor, -0.5f, -1, 0.5f, 1, -1, 0));
    arch::NodeList* contour = square(0, 0, 4);
    Room* room = roomOn(contour);
    Object* pool = attached(contour, "pool", V3(2, 2, 0));
    // Read before the catalogue is known: the gross area, but not for good.
    EXPECT_NEAR(FILL, room->getIndoorAreaExcludingBooleansSize(), 1e-3f);
    installFakes();
    EXPECT_NEAR(FILL - 2.0f, room->getIndoorAreaExcludingBooleansSize(), 1e-3f);

    // Half of it moved under the wall.
    pool->setTransformValue(math::Transform3(V3(4, 2, 0), math::Quaternion::IDENTITY, V3(1, 1, 1)));
    // The pool now spans x 3.5 to 4.5 and the inside ends at 3.9, so 0.4 by 2 still counts.
    EXPECT_NEAR(FILL - 0.4f * 2.0f, room->getIndoorAreaExcludingBooleansSize(), 1e-3f);

    // Detached from the contour, it counts no more.
    pool->setConstraintWithoutCommand(arch::ObjectConstraint());
    EXPECT_NEAR(FILL, room->getIndoorAreaExcludingBooleansSize(), 1e-3f);
}
} // namespace
