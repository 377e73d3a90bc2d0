#include "ModelSession.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/OpeningWallReach.h"
#include "Architecture/Storey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using arch_test::ModelSession;
using math::Vector2;
using math::Vector3;

namespace
{
// A free wall (0,0)-(4,0), 0.2 m thick and 2.5 m high, and one object set
// on it by a single record on its left face.
class OpeningWallReach : public testing::Test
{
public:
    OpeningWallReach()
    {
        session.create();
        session.inGroup([&]() { arch_test::drawWall(session.storey(), {0, 0}, {4, 0}); });
    }

    const arch::Object& set(const std::string& type, Vector3<float> at, float degrees)
    {
        arch::Object* object = nullptr;
        session.inGroup([&]() {
            arch::ObjectSnapshot snapshot;
            snapshot.typeName = type;
            snapshot.constraintType = ModelSession::constraintTypeOf(type);
            snapshot.localBox = ModelSession::boxOf(type);
            snapshot.transform = math::Transform3(
                at, math::Quaternion::fromAxisAngle(Vector3<float>(0, 0, 1), degrees * float(M_PI) / 180.0f),
                Vector3<float>(1, 1, 1));
            object = session.storey().createObject(snapshot);
            arch::Node* start = nullptr;
            for (arch::Node* node : session.storey().nodes())
                if (node->position() == Vector2<float>(0, 0))
                    start = node;
            arch::ObjectConstraint2 record(start, "eNodeAnchorSideLeft_center", math::Transform3());
            record.setWorldTransform(snapshot.localBox, snapshot.transform);
            object->setConstraints2({record});
        });
        return *object;
    }

    ModelSession session;
};

// Centred in the wall, along it: in it, whatever face its record names.
TEST_F(OpeningWallReach, AWindowCentredInTheWallStandsInIt)
{
    const arch::OpeningWallReach reach = arch::openingWallReach(set("window", {2, 0, 1}, 0));
    ASSERT_TRUE(reach.onSegment());
    EXPECT_NEAR(0.0f, reach.across, 1e-5f);
    EXPECT_NEAR(0.15f, reach.acrossLimit, 1e-5f);
    EXPECT_NEAR(2.0f, reach.along, 1e-5f);
    EXPECT_NEAR(4.0f, reach.length, 1e-5f);
    EXPECT_TRUE(reach.standsIn());
    EXPECT_TRUE(arch::heldByItsWall(set("window", {1, 0.14f, 1}, 0)));
}

// Turned 56 degrees to the wall, its centre 0.42 m from the axis: one corner
// of its footprint reaches into the wall, its centre does not.
TEST_F(OpeningWallReach, AWindowTouchingTheWallWithACornerDoesNotStandInIt)
{
    const arch::Object& window = set("window", {2, 0.42f, 1}, 56);
    const arch::OpeningWallReach reach = arch::openingWallReach(window);
    ASSERT_TRUE(reach.onSegment());
    EXPECT_TRUE(reach.reachesFaces()) << reach.distance;
    EXPECT_NEAR(0.42f, reach.across, 1e-4f);
    EXPECT_FALSE(reach.standsIn());
    EXPECT_FALSE(arch::heldByItsWall(window));
}

// Past the segment's end by 0.1 m: not in it; by 0.04 m, within the slack:
// in it. The same before its start.
TEST_F(OpeningWallReach, AWindowPastTheSegmentsEndDoesNotStandInIt)
{
    EXPECT_FALSE(arch::openingWallReach(set("window", {4.1f, 0, 1}, 0)).standsIn());
    EXPECT_TRUE(arch::openingWallReach(set("window", {4.04f, 0, 1}, 0)).standsIn());
    EXPECT_FALSE(arch::openingWallReach(set("window", {-0.1f, 0, 1}, 0)).standsIn());
    EXPECT_TRUE(arch::openingWallReach(set("window", {-0.04f, 0, 1}, 0)).standsIn());
}

// Beside the wall by more than half its thickness and 0.05 m: not in it;
// within that, on either side: in it. Its bottom lies in the wall's band,
// from the list's altitude to the wall's top (a record on a face keeps it
// there).
TEST_F(OpeningWallReach, AWindowBesideTheWallDoesNotStandInIt)
{
    EXPECT_FALSE(arch::openingWallReach(set("window", {2, 0.16f, 1}, 0)).standsIn());
    EXPECT_FALSE(arch::openingWallReach(set("window", {2, -0.16f, 1}, 0)).standsIn());
    EXPECT_TRUE(arch::openingWallReach(set("window", {2, -0.14f, 1}, 0)).standsIn());
    const arch::OpeningWallReach door = arch::openingWallReach(set("door", {2, 0, 0}, 0));
    EXPECT_NEAR(0.0f, door.bottom, 1e-5f);
    EXPECT_NEAR(0.0f, door.bandLow, 1e-5f);
    EXPECT_NEAR(2.5f, door.bandHigh, 1e-5f);
    EXPECT_TRUE(door.standsIn());
}

// Centred in the wall by plan, its bottom above the wall's top or below the
// list's floor: not in it; its bottom at the floor or just under the top: in
// it. The band follows the list's altitude.
TEST_F(OpeningWallReach, AWindowOutOfTheWallsAltitudeBandDoesNotStandInIt)
{
    struct Case
    {
        float listAltitude;
        float bottom;
        bool standsIn;
    };
    const Case cases[] = {{0.0f, 2.6f, false}, {0.0f, 2.49f, true}, {0.0f, -0.1f, false}, {0.0f, 0.0f, true},
                          {3.0f, 2.9f, false}, {3.0f, 3.0f, true},  {3.0f, 5.6f, false},  {3.0f, 5.4f, true}};
    arch::Node* start = nullptr;
    for (arch::Node* node : session.storey().nodes())
        if (node->position() == Vector2<float>(0, 0))
            start = node;
    ASSERT_NE(nullptr, start);
    for (const Case& c : cases)
    {
        session.inGroup([&]() { start->nodeList()->setAltitude(c.listAltitude); });
        const math::Transform3 at(Vector3<float>(2, 0, c.bottom), math::Quaternion::IDENTITY,
                                  Vector3<float>(1, 1, 1));
        const arch::OpeningWallReach reach = arch::openingWallReachAt(start, ModelSession::windowBox(), at);
        EXPECT_EQ(c.standsIn, reach.standsIn())
            << "list at " << c.listAltitude << ", bottom at " << c.bottom << ": band [" << reach.bandLow << ","
            << reach.bandHigh << "]";
    }
}

// A shelf against the wall's face is held by its footprint.
TEST_F(OpeningWallReach, AShelfIsHeldByItsFootprint)
{
    const arch::Object& shelf = set("shelf", {2, 0.25f, 1.2f}, 0);
    EXPECT_TRUE(arch::heldByItsWall(shelf));
    EXPECT_LT(arch::openingWallReach(shelf).distance, 1e-3f);
}
} // namespace
