/*
 * Checks that an object is shown or hidden with the part of the building it hangs on. Wall objects
 * follow a wall chunk chosen by their height, ceiling objects follow the first room among their
 * records, and objects without records are shown. Each test builds walls or rooms, hides one of
 * them, then creates objects and reads their visibility, which must also follow when the wall or
 * ceiling is shown again later.
 */
#include "WallObjectFixture.h"

#include <gtest/gtest.h>

namespace
{
class ObjectVisibility : public arch_test::WallObjectFixture
{
};

// A wall from 0 to 2.5, hidden, under a shown wall from 2.5 to 5 on the same
// control points.
TEST_F(ObjectVisibility, WallObjectsFollowTheChunkAtTheirHeight)
{
    arch::NodeList* lower = draw({{0, 0}, {8, 0}});
    draw({{0, 0}, {8, 0}}, false, 2.5f, 2.5f);
    setSidesVisible(*lower, false);
    // Both chunks share their end points, so the height is what tells them apart here; the cases
    // mean nothing unless one is hidden and the other shown.
    ASSERT_FALSE(chunk({0, 0}, {8, 0}, 0.0f)->isVisible());
    ASSERT_TRUE(chunk({0, 0}, {8, 0}, 2.5f)->isVisible());

    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        float z;
        bool visible;
    };
    // All of these hang on the lower wall's first node, so type and height decide. The window
    // across both walls follows the hidden one, and the carpet stays visible because its type does
    // not follow the wall.
    const Case cases[] = {
        {"window in the hidden wall", arch::ConstraintTypeWall, 1.0f, false},
        {"shelf on the hidden wall", arch::ConstraintTypeWallAttached, 1.0f, false},
        {"window overlapping both walls", arch::ConstraintTypeWall, 2.0f, false},
        // Its box only touches the hidden chunk: the overlap is exactly 0.
        {"shelf on top of the hidden wall", arch::ConstraintTypeWallAttached, 2.5f, true},
        {"window in the shown wall", arch::ConstraintTypeWall, 3.0f, true},
        {"carpet against the hidden wall", arch::ConstraintTypeCarpet, 1.0f, true},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Moves each object 1 further along the wall of length 8: the six cases stand at 1 to 6,
        // and the window after the loop at 7.
        x += 1.0f;
        arch::Object* object = window(lower->firstNode(), x, c.z, 1.0f, c.type);
        // Makes sure the height in the table is the real bottom of the object, since the choice of
        // chunk depends on it.
        ASSERT_NEAR(c.z, object->getWorldBottom(), 1e-6f);
        EXPECT_EQ(c.visible, object->isVisible());
    }

    // Showing the wall shows what hangs on it.
    arch::Object* object = window(lower->firstNode(), 7, 1.0f);
    ASSERT_FALSE(object->isVisible());
    setSidesVisible(*lower, true);
    // The object itself was not touched in between; its visibility follows the wall's.
    EXPECT_TRUE(object->isVisible());
    EXPECT_EQ(chunk({0, 0}, {8, 0}, 0.0f), object->getAttachedWall());
}

TEST_F(ObjectVisibility, CeilingObjectsFollowTheFirstRoomTheyName)
{
    arch::NodeList* shownContour = square(0, 0, 4);
    arch::NodeList* hiddenContour = square(10, 0, 4);
    arch::Room* shown = roomOn(shownContour);
    arch::Room* hidden = roomOn(hiddenContour);
    // Hides one ceiling and leaves the other, so that the order of the records can change the
    // result.
    hidden->setIsCeilingVisibleWithoutCommand(false);
    arch::Node* node = shownContour->firstNode();
    struct Case
    {
        const char* name;
        std::vector<std::pair<arch::Element*, std::string>> records;
        bool visible;
    };
    // The second and third rows hold the same two rooms in opposite order and expect opposite
    // results. A node record is passed over, so the room after it still decides.
    const Case cases[] = {
        {"under a hidden ceiling", {{hidden, "ceiling"}}, false},
        {"hidden ceiling first", {{hidden, "ceiling"}, {shown, "ceiling"}}, false},
        {"shown ceiling first", {{shown, "ceiling"}, {hidden, "ceiling"}}, true},
        {"a node before the hidden ceiling", {{node, "eNodeAnchorSideLeft_side"}, {hidden, "ceiling"}}, false},
        {"no record", {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        arch::Object* lamp = attach(arch::ConstraintTypeRoomCeiling, c.records);
        EXPECT_EQ(c.visible, lamp->isVisible());
    }
    // Showing the ceiling shows the lamp.
    arch::Object* lamp = attach(arch::ConstraintTypeRoomCeiling, {{hidden, "ceiling"}});
    ASSERT_FALSE(lamp->isVisible());
    hidden->setIsCeilingVisibleWithoutCommand(true);
    EXPECT_TRUE(lamp->isVisible());
}

TEST_F(ObjectVisibility, ObjectsWithoutRecordsAreVisible)
{
    // Wall and ceiling types are included on purpose: with no record there is nothing to follow,
    // so they are shown and have no attached wall.
    for (arch::EConstraintType type :
         {arch::ConstraintTypeWall, arch::ConstraintTypeWallAttached, arch::ConstraintTypeRoomCeiling,
          arch::ConstraintTypeWallCollision})
    {
        SCOPED_TRACE(type);
        arch::Object* object = create(type);
        EXPECT_TRUE(object->isVisible());
        EXPECT_EQ(nullptr, object->getAttachedWall());
    }
}
} // namespace
