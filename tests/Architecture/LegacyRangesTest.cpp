// The altitude bands an object's legacy record allows, the altitude it
// stands on, and wall objects kept within their wall's band.
#include "ObjectFactory.h"
#include "WallFixture.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <utility>
#include <vector>

using arch::Object;
using arch::ObjectConstraint;
using Ranges = std::vector<std::pair<float, float>>;
using V3 = math::Vector3<float>;

namespace
{
math::Transform3 at(float x, float y, float z)
{
    return math::Transform3(V3(x, y, z), math::Quaternion::IDENTITY, V3(1, 1, 1));
}

class LegacyRanges : public arch_test::WallFixture
{
protected:
    ~LegacyRanges() override { arch_test::destroyObjects(storey); }

    // A 4 x 4 room whose floor is at 0.5, drawn counter-clockwise: the room
    // is on the left of its list.
    void SetUp() override
    {
        contour = square(0, 0, 4, FLOOR);
        room = roomOn(contour);
        south = contour->firstNode();
    }

    static constexpr float FLOOR = 0.5f;
    arch::NodeList* contour = nullptr;
    arch::Room* room = nullptr;
    arch::Node* south = nullptr;
};

TEST_F(LegacyRanges, ByRecord)
{
    const float ceiling = FLOOR + room->getHeight();
    const float slabTop = ceiling + room->topSlabThickness();
    ASSERT_NEAR(room->getHeight(), 2.5f, 1e-6f);

    Object* table = arch_test::createObject(storey, arch::ConstraintTypeWallCollision, at(1, 1, FLOOR));
    Object* lamp = arch_test::createObject(storey, arch::ConstraintTypeWallCollision, at(1, 1, FLOOR + 1.0f));
    Object* window = arch_test::createObject(storey, arch::ConstraintTypeWall, at(2, 0, FLOOR + 1.0f));

    ObjectConstraint onFloor;
    onFloor.nodeList = contour;
    ObjectConstraint overSlab = onFloor;
    overSlab.isOverTopSlab = true;
    ObjectConstraint onWall = onFloor;
    onWall.prevNode = south;
    onWall.nodeAnchorSide = arch::eNodeAnchorSideLeft;
    ObjectConstraint onTable;
    onTable.object = table;
    // An open list's last node starts no segment.
    arch::NodeList* open = draw({{8, 0}, {12, 0}});
    ObjectConstraint onEnd;
    onEnd.nodeList = open;
    onEnd.prevNode = open->firstNode()->nextNode();

    struct Case
    {
        const char* name;
        Object* object;
        ObjectConstraint record;
        Ranges ranges;
        float base;
    };
    const Case cases[] = {
        {"on the floor", lamp, onFloor, {{FLOOR, ceiling}}, FLOOR},
        {"over the top slab", lamp, overSlab, {{slabTop, slabTop}}, slabTop},
        // The slab above the walls lines up with the room on its inner side.
        {"on the wall's inner side", lamp, onWall, {{FLOOR, ceiling}}, FLOOR},
        {"a window never counts the slab", window, onWall, {{FLOOR, ceiling}}, FLOOR},
        {"on the table", lamp, onTable, {{FLOOR, FLOOR + 1.0f}}, 0.0f},
        {"free", lamp, ObjectConstraint(), {{0.0f, 10.0f}}, 0.0f},
        {"at the end of an open list", lamp, onEnd, {}, -FLT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.object->setConstraintWithoutCommand(c.record);
        const Ranges ranges = c.object->allowedAltitudeRanges2();
        ASSERT_EQ(ranges.size(), c.ranges.size());
        for (size_t i = 0; i < ranges.size(); ++i)
        {
            EXPECT_NEAR(ranges[i].first, c.ranges[i].first, 1e-5f) << i;
            EXPECT_NEAR(ranges[i].second, c.ranges[i].second, 1e-5f) << i;
        }
        EXPECT_FLOAT_EQ(c.object->getConstraintBaseAltitude(), c.base);
    }
}

TEST_F(LegacyRanges, OutsideSideOfTheWallReachesOverTheSlab)
{
    // Seen from outside, the slab over the walls carries on the wall's face:
    // one band from the floor to the top of the slab.
    Object* lamp = arch_test::createObject(storey, arch::ConstraintTypeWallCollision, at(2, -1, FLOOR));
    ObjectConstraint record;
    record.nodeList = contour;
    record.prevNode = south;
    record.nodeAnchorSide = arch::eNodeAnchorSideRight;
    lamp->setConstraintWithoutCommand(record);
    const Ranges ranges = lamp->allowedAltitudeRanges2();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_NEAR(ranges[0].first, FLOOR, 1e-5f);
    EXPECT_NEAR(ranges[0].second, FLOOR + room->getHeight() + room->topSlabThickness(), 1e-5f);
}

TEST_F(LegacyRanges, FollowTheRecordAndTheCeiling)
{
    Object* lamp = arch_test::createObject(storey, arch::ConstraintTypeWallCollision, at(1, 1, FLOOR));
    EXPECT_EQ(lamp->allowedAltitudeRanges2(), (Ranges{{0.0f, 10.0f}}));
    ObjectConstraint onFloor;
    onFloor.nodeList = contour;
    lamp->setConstraintWithoutCommand(onFloor);
    const float ceiling = FLOOR + room->getHeight();
    EXPECT_EQ(lamp->allowedAltitudeRanges2(), (Ranges{{FLOOR, ceiling}}));
    // A hidden ceiling leaves nothing above the floor.
    begin();
    room->setIsCeilingVisible(false, true);
    end();
    EXPECT_EQ(lamp->allowedAltitudeRanges2(), (Ranges{{FLOOR, FLOOR}}));
    undo();
    EXPECT_EQ(lamp->allowedAltitudeRanges2(), (Ranges{{FLOOR, ceiling}}));
}

TEST_F(LegacyRanges, WallObjectsMovedOntoTheirWallStayWithinItsBand)
{
    // A window 1.2 high on the south wall (0.5 to 3 m): its record's
    // altitude places it, then its top comes down to the wall's top and its
    // bottom up to the wall's foot. A wardrobe stands on the list whatever
    // the altitude.
    const math::AABB3 windowBox(V3(-0.5f, -0.1f, 0.0f), V3(0.5f, 0.1f, 1.2f));
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        float altitude;
        float z;
    };
    const Case cases[] = {
        {"within the wall", arch::ConstraintTypeWall, 1.0f, FLOOR + 1.0f},
        {"above the top", arch::ConstraintTypeWall, 2.0f, FLOOR + 2.5f - 1.2f},
        {"below the foot", arch::ConstraintTypeWallAttached, -0.3f, FLOOR},
        {"flying above the top", arch::ConstraintTypeFlyingAllowed, 4.0f, FLOOR + 2.5f - 1.2f},
        {"a wardrobe on the list", arch::ConstraintTypeWallCollision, 4.0f, FLOOR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = arch_test::createObject(storey, c.type, at(2, 1, 0), windowBox);
        ObjectConstraint record;
        record.nodeList = contour;
        record.prevNode = south;
        record.nodeAnchorSide = arch::eNodeAnchorSideLeft;
        record.altitude = c.altitude;
        math::Transform3 t = at(2, 1, 0);
        object->applyConstraintToTransform(record, t);
        EXPECT_NEAR(t.position.z, c.z, 1e-5f);
        storey.destroyObjectWithoutCommand(object);
    }
}
} // namespace
