#include "ObjectFactory.h"
#include "TransformNear.h"
#include "WallFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Environment.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::Object;
using arch::ObjectConstraint2;
using math::Quaternion;
using math::Transform3;
using V3 = math::Vector3<float>;

namespace
{
Transform3 validityAt(float x, float y, float z)
{
    return Transform3(V3(x, y, z), Quaternion::IDENTITY, V3(1, 1, 1));
}

// A 4 x 3 room from the origin, walls 0.2 thick (inner faces 0.1 inside
// the contour), and objects placed in it.
class PlacementValidity : public arch_test::WallFixture
{
protected:
    PlacementValidity()
    {
        contour = roomOfSize(4, 3);
        room = contour->room();
    }
    ~PlacementValidity() override { arch_test::destroyObjects(storey); }

    arch::NodeList* contour = nullptr;
    arch::Room* room = nullptr;
};

TEST_F(PlacementValidity, FirstRecordDecides)
{
    ASSERT_NE(nullptr, room);
    arch::Node* node = contour->firstNode();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        arch::EConstraintType type;
        std::vector<ObjectConstraint2> records;
        bool valid;
        const char* what;
    };
    const ObjectConstraint2 ground(nullptr, "Ground", validityAt(1, 1, 0));
    const ObjectConstraint2 floor(room, "floor", Transform3());
    const ObjectConstraint2 topSlabTop(room, "topSlabTop", Transform3());
    const ObjectConstraint2 ceiling(room, "ceiling", Transform3());
    const ObjectConstraint2 wallSide(node, "eNodeAnchorSideLeft_side", Transform3());
    const Case cases[] = {
        {arch::ConstraintTypeWallCollision, {}, false, "no record"},
        {arch::ConstraintTypeWallCollision, {ObjectConstraint2(nullptr, "Virtual2D", validityAt(0, 0, 2.5f))}, false,
         "viewed level"},
        {arch::ConstraintTypeWallCollision, {ObjectConstraint2(nullptr, "Virtual2D", validityAt(0, 0, 2.5f)), ground},
         false, "only the first counts"},
        {arch::ConstraintTypeWallCollision, {ground}, true, "ground"},
        {arch::ConstraintTypeWallCollision, {ObjectConstraint2(nullptr, "Ground", validityAt(50, -50, 50))}, true,
         "ground at the bounds"},
        {arch::ConstraintTypeWallCollision, {ObjectConstraint2(nullptr, "Ground", validityAt(50.5f, 0, 0))}, false,
         "ground beyond x"},
        {arch::ConstraintTypeFlyingAllowed, {ObjectConstraint2(nullptr, "Ground", validityAt(0, -50.5f, 0))}, false,
         "ground beyond y"},
        {arch::ConstraintTypeWallCollision, {ObjectConstraint2(nullptr, "Ground", validityAt(0, 0, 50.5f))}, false,
         "ground above the site"},
        {arch::ConstraintTypeWallCollision, {ObjectConstraint2(nullptr, "Ground", validityAt(nan, 0, 0))}, false,
         "ground at no number"},
        {arch::ConstraintTypeWallCollision, {ObjectConstraint2(nullptr, "Ground", validityAt(0, 0, -1.0f))}, false,
         "top under the ground"},
        {arch::ConstraintTypeWallCollision, {ObjectConstraint2(nullptr, "Ground", validityAt(0, 0, -0.998f))}, true,
         "top just above the ground"},
        {arch::ConstraintTypeRoof, {floor}, false, "roof on a floor"},
        {arch::ConstraintTypeRoof, {topSlabTop, floor}, true, "roof on a top slab"},
        {arch::ConstraintTypeRoof, {ground}, true, "roof on the ground"},
        {arch::ConstraintTypeHole, {ground}, false, "hole on the ground"},
        {arch::ConstraintTypeHole, {floor}, true, "hole in a floor"},
        {arch::ConstraintTypeWall, {wallSide}, true, "window on a wall"},
        {arch::ConstraintTypeWall, {floor}, false, "window on a floor"},
        {arch::ConstraintTypeWall, {ground}, false, "window on the ground"},
        {arch::ConstraintTypeRoomCeiling, {ceiling}, true, "lamp under a ceiling"},
        {arch::ConstraintTypeRoomCeiling, {floor}, false, "ceiling lamp on a floor"},
        {arch::eConstraintTypeChimney, {floor}, true, "chimney anywhere"},
    };
    for (const Case& c : cases)
    {
        const Object* object = arch_test::createObject(storey, c.type);
        EXPECT_EQ(c.valid, object->isPlacementValid(c.records)) << c.what;
    }
}

// A wardrobe whose back stands 0.0002 from the inner face of the room's
// first wall (y = 0.1) is attached to that face, and its record gives back
// the place the solver found.
TEST_F(PlacementValidity, ComputeConstraints2ForTransformAgainstAWall)
{
    const math::AABB3 wardrobeBox(V3(-0.5f, -0.3f, 0), V3(0.5f, 0.3f, 2));
    Object* wardrobe =
        arch_test::createObject(storey, arch::ConstraintTypeWallCollision, validityAt(2, 0.4002f, 0), wardrobeBox);
    Transform3 result;
    std::vector<ConstraintSurface> contacts;
    const std::vector<ObjectConstraint2> records = arch_test::attachmentsWhereItStands(*wardrobe, result, contacts);
    ASSERT_EQ(1u, records.size());
    const ObjectConstraint2& record = records[0];
    ASSERT_NE(nullptr, record.element);
    EXPECT_EQ(contour->firstNode(), record.element->asNode());
    EXPECT_NE(std::string::npos, record.surfaceId.find("_side")) << record.surfaceId;
    EXPECT_NEAR(0.4f, result.position.y, 1e-4f);
    arch_test::expectSamePlace(result, record.computeWorldTransform(wardrobeBox), 1e-5f);
    // Stored, the record keeps the wardrobe where the solver put it.
    wardrobe->setConstraints2WithoutCommand(records);
    arch_test::expectSamePlace(result, wardrobe->transform(), 1e-5f);

    // In the middle of the room nothing is within reach: a floor is never
    // approached straight up.
    Object* table = arch_test::createObject(storey, arch::ConstraintTypeWallCollision, validityAt(2, 1.5f, 0),
                                            math::AABB3(V3(-0.5f, -0.4f, 0), V3(0.5f, 0.4f, 0.75f)));
    contacts.clear();
    EXPECT_TRUE(arch_test::attachmentsWhereItStands(*table, result, contacts).empty());
}

// In the open nothing is in reach, but the surface an object was placed on
// holds it when that surface faces up: a table in the middle of the room stands on the floor or the ground,
// also raised above it, and its record keeps it there.
TEST_F(PlacementValidity, ThePreferredUpwardSurfaceHoldsAnObjectInTheOpen)
{
    ASSERT_NE(nullptr, room);
    const math::AABB3 tableBox(V3(-0.5f, -0.4f, 0), V3(0.5f, 0.4f, 0.75f));
    struct Case
    {
        const char* what;
        ConstraintSurface preferred;
        float z;
        const char* recorded; // nullptr: no record
    };
    const Case cases[] = {
        {"on the floor", room->getFloorConstraintSurface(), 0.0f, "floor"},
        {"raised above the floor", room->getFloorConstraintSurface(), 0.8f, "floor"},
        {"on the ground", arch::Environment::groundConstraintSurface(), 0.0f, "Ground"},
        {"under the ceiling, which faces down", room->getCeilingConstraintSurface(), 0.0f, nullptr},
        {"nothing preferred", ConstraintSurface(), 0.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Object* table =
            arch_test::createObject(storey, arch::ConstraintTypeWallCollision, validityAt(2, 1.5f, c.z), tableBox);
        const Transform3 current = table->transform();
        Transform3 result;
        std::vector<ConstraintSurface> contacts;
        std::vector<ObjectConstraint2> records;
        table->computeConstraints2ForTransform(result, current, current, c.preferred, {}, 0.001f, false, false, true,
                                               false, current.position, false, true, false, contacts, records);
        if (!c.recorded)
        {
            EXPECT_TRUE(records.empty());
        }
        else
        {
            ASSERT_EQ(1u, records.size());
            EXPECT_EQ(c.recorded, records[0].surfaceId);
            EXPECT_TRUE(table->isPlacementValid(records));
            table->setConstraints2WithoutCommand(records);
            arch_test::expectSamePlace(current, table->transform(), 1e-5f);
        }
        storey.destroyObjectWithoutCommand(table);
    }
}

// 0.0002 beside the right face of a neighbour: a cupboard is attached to a
// table's face; a roof touches another roof's face just the same but keeps
// no record: roofs rest on rooms (or the ground) only.
TEST_F(PlacementValidity, ARoofIsAttachedToRoomsOnly)
{
    const math::AABB3 box(V3(-0.5f, -0.3f, 0), V3(0.5f, 0.3f, 1));
    struct Case
    {
        arch::EConstraintType neighbourType;
        arch::EConstraintType type;
        bool recorded;
    };
    const Case cases[] = {{arch::ConstraintTypeWallCollision, arch::ConstraintTypeWallCollision, true},
                          {arch::ConstraintTypeRoof, arch::ConstraintTypeRoof, false}};
    for (const Case& c : cases)
    {
        Object* neighbour = arch_test::createObject(storey, c.neighbourType, validityAt(10, 10, 0), box);
        Object* object = arch_test::createObject(storey, c.type, validityAt(11.0002f, 10, 0), box);
        Transform3 result;
        std::vector<ConstraintSurface> contacts;
        const std::vector<ObjectConstraint2> records = arch_test::attachmentsWhereItStands(*object, result, contacts);
        const char* what = arch::constraintTypeName(c.type);
        // A roof may take more of the neighbour's faces (its inner and centre
        // planes); the right face is among them.
        ASSERT_FALSE(contacts.empty()) << what;
        bool rightFace = false;
        for (const ConstraintSurface& contact : contacts)
        {
            EXPECT_EQ(neighbour, contact.element) << what << " " << contact.id;
            rightFace = rightFace || contact.id == "Right_sideOut";
        }
        EXPECT_TRUE(rightFace) << what;
        EXPECT_NEAR(11.0f, result.position.x, 1e-4f) << what;
        ASSERT_EQ(c.recorded ? contacts.size() : 0u, records.size()) << what;
        if (c.recorded)
        {
            EXPECT_EQ(neighbour, records[0].element);
            EXPECT_EQ("Right_sideOut", records[0].surfaceId);
        }
        storey.destroyObjectWithoutCommand(object);
        storey.destroyObjectWithoutCommand(neighbour);
    }
}
} // namespace

namespace
{
// A door or window held by the room's first wall, (0,0)-(4,0), 0.2 thick
// and 2.5 high, on its centre plane: placed in the wall only where its
// centre stands in it, not where its record puts it past the wall's end,
// beside the wall or above its top.
TEST_F(PlacementValidity, AnOpeningIsPlacedOnlyWhereItsCentreStandsInItsWall)
{
    arch::Node* node = contour->firstNode();
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(math::Vector2<float>(4, 0), node->nextNode()->position());
    struct Case
    {
        V3 at;
        bool valid;
        const char* what;
    };
    const Case cases[] = {
        {V3(2.0f, 0.0f, 1.0f), true, "in the wall"},
        {V3(4.04f, 0.0f, 1.0f), true, "its centre at the wall's end"},
        {V3(4.6f, 0.0f, 1.0f), false, "past the wall's end"},
        {V3(2.0f, 0.4f, 1.0f), false, "beside the wall"},
        {V3(2.0f, 0.0f, 2.6f), false, "above the wall's top"},
    };
    for (const Case& c : cases)
    {
        const Transform3 place(c.at, Quaternion::IDENTITY, V3(1, 1, 1));
        const Object* object = arch_test::createObject(storey, arch::ConstraintTypeWall, place);
        ObjectConstraint2 record(node, "eNodeAnchorSideLeft_center", Transform3());
        record.setWorldTransform(object->localBox(), place);
        EXPECT_EQ(c.valid, object->isPlacementValid({record})) << c.what;
    }
}
} // namespace
